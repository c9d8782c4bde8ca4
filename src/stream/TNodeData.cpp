/*
 * Converts a tree's nodes to and from the flat node-data bytes. Save walks the tree in pre-order
 * with an explicit stack of (node, level) pairs and appends one size-prefixed record per node;
 * Write only hands Save's bytes to the stream. Read clears the tree inside an update guard. It
 * rebuilds the tree with a stack of open levels, each holding a parent and how many of its
 * children are still to come. ReadRecord reads each record fully before Read adds its node, and
 * any fault raises EReadError with the failing field's offset.
 */
#include "stream/TNodeData.h"

#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "base/TLittleEndian.h"
#include "base/TSpanReader.h"
#include "model/TTreeNodes.h"
#include "stream/TStream.h"
#include "base/TStreamLimits.h"

#include <string>
#include <utility>

namespace {

// The record as stored after its size field.
struct NodeRecord {
    std::int32_t ImageIndex;
    std::int32_t SelectedIndex;
    std::int32_t StateIndex;
    std::int32_t OverlayIndex;
    std::uint32_t Data;
    std::int32_t ChildCount;
    std::uint8_t TextLength;
};
// Offsets inside the record: the child count follows five 4-byte fields (5 * 4 = 20), and the text
// follows the child count and the length byte (20 + 4 + 1 = 25).
constexpr std::size_t ChildCountAt = 20, TextAt = 25;
// Ties the text offset to the header's fixed size, so changing one without the other stops the
// build.
static_assert(TextAt == TNodeData::FixedRecordSize);

[[noreturn]] void Fail(const std::string& message, std::uint64_t offset)
{
    throw EReadError("Invalid node data: " + message + " at offset " + std::to_string(offset));
}

// One record: its size, then the record bytes; the text goes to text. Fails at the offset of the
// field that is wrong, before anything of the record is used.
NodeRecord ReadRecord(TSpanReader& in, std::string& text)
{
    const std::uint64_t sizeOffset = in.Offset();
    in.Need(4, "a record size");
    const std::int32_t size = in.I32("a record size");
    // The size is bounded before Sub is called, so a corrupt value cannot reach past the data: 25
    // with no text, 280 with 255 bytes of text.
    if (size < TNodeData::MinRecordSize || size > TNodeData::MaxRecordSize)
        in.FailAt("record size " + std::to_string(size) + " outside " + std::to_string(TNodeData::MinRecordSize) +
                      " to " + std::to_string(TNodeData::MaxRecordSize),
                  sizeOffset);
    // bytes spans exactly this record, so the field reads below cannot run into the next entry.
    TSpanReader bytes = in.Sub(static_cast<std::size_t>(size), "a node record");
    NodeRecord record{};
    record.ImageIndex = bytes.I32("a node record");
    record.SelectedIndex = bytes.I32("a node record");
    record.StateIndex = bytes.I32("a node record");
    record.OverlayIndex = bytes.I32("a node record");
    record.Data = bytes.U32("a node record");
    record.ChildCount = bytes.I32("a node record");
    record.TextLength = bytes.U8("a node record");
    // The size must equal 25 plus the length byte: size 30 needs TextLength 5, and a length byte
    // of 6 fails here at the size field's offset.
    if (TNodeData::FixedRecordSize + record.TextLength != size)
        in.FailAt("record size " + std::to_string(size) + " disagrees with its text length " +
                      std::to_string(record.TextLength),
                  sizeOffset);
    // The error names the child-count field itself, 20 bytes into the record, rather than the size
    // field.
    if (record.ChildCount < 0)
        in.FailAt("negative child count " + std::to_string(record.ChildCount), bytes.OffsetOf(ChildCountAt));
    const auto chars = bytes.Bytes(record.TextLength, "a node record");
    text.assign(chars.begin(), chars.end());
    return record;
}

// Keeps the tree's listeners from hearing about every single node while it is replaced.
class UpdateGuard {
public:
    explicit UpdateGuard(TTreeNodes& nodes) : FNodes(nodes) { FNodes.BeginUpdate(); }
    ~UpdateGuard() { FNodes.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    TTreeNodes& FNodes;
};

} // namespace

std::vector<std::uint8_t> TNodeData::Save(const TTreeNodes& nodes)
{
    std::vector<std::uint8_t> out;
    // Only a capacity hint: four bytes for the top-level count plus about 40 bytes per node
    // counted by nodes.Count().
    out.reserve(4 + static_cast<std::size_t>(nodes.Count()) * 40);

    // Top-level nodes: the first node and its following siblings.
    std::vector<std::pair<const TTreeNode*, int>> pending; // node and its level, next on top
    std::int32_t topCount = 0;
    // The top-level count comes from following the first node's sibling chain.
    for (const TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNextSibling())
        ++topCount;
    TLittleEndian::Append32(out, static_cast<std::uint32_t>(topCount));
    // Pushed in reverse so that the first top-level node ends up on top and is popped first, which
    // keeps pre-order.
    for (int i = topCount - 1; i >= 0; --i)
        pending.emplace_back(nodes.TopLevelItem(i), 0);

    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        // Top-level nodes are level 0, so any node at level MaxStreamDepth or deeper is refused;
        // Read refuses the same nodes.
        if (level >= TStreamLimits::MaxStreamDepth)
            throw EWriteError("The outline is nested deeper than " + std::to_string(TStreamLimits::MaxStreamDepth) +
                              " levels");
        const std::string& text = node->Text();
        // Longer text is cut, and the size field is built from the cut length: a 300-byte text is
        // written with length 255 and size 280.
        const std::size_t length = std::min<std::size_t>(text.size(), MaxTextLength);
        TLittleEndian::Append32(out, static_cast<std::uint32_t>(FixedRecordSize + length));
        // Signed indexes are cast to their 32-bit pattern, which Read's I32 turns back into the
        // same signed value.
        TLittleEndian::Append32(out, static_cast<std::uint32_t>(node->ImageIndex()));
        TLittleEndian::Append32(out, static_cast<std::uint32_t>(node->SelectedIndex()));
        TLittleEndian::Append32(out, static_cast<std::uint32_t>(node->StateIndex()));
        TLittleEndian::Append32(out, static_cast<std::uint32_t>(node->OverlayIndex()));
        TLittleEndian::Append32(out, node->Data());
        TLittleEndian::Append32(out, static_cast<std::uint32_t>(node->Count()));
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
        // The children go on the stack in reverse, right after their parent's record, so they are
        // written before the parent's next sibling and in their own order.
        for (int i = node->Count() - 1; i >= 0; --i)
            pending.emplace_back(node->Item(i), level + 1);
    }
    return out;
}

void TNodeData::Write(const TTreeNodes& nodes, TStream& stream)
{
    const std::vector<std::uint8_t> bytes = Save(nodes);
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TNodeData::Read(std::span<const std::uint8_t> data, TTreeNodes& nodes, std::uint64_t offset)
{
    // BeginUpdate runs before Clear, and EndUpdate runs on every exit, including when an
    // EReadError leaves the loop midway.
    UpdateGuard update(nodes);
    nodes.Clear();

    TSpanReader in(data, &Fail, offset);
    in.Need(4, "the top-level count");
    const std::int32_t topCount = in.I32("the top-level count");
    if (topCount < 0)
        in.FailAt("negative top-level count " + std::to_string(topCount), offset);

    // One entry per open level: the parent of the nodes still to come there, and how many.
    struct Level {
        TTreeNode* Parent;
        std::int32_t Remaining;
    };
    // The bottom level stands for the top-level nodes, with nullptr as their parent.
    std::vector<Level> levels{{nullptr, topCount}};
    std::string text;
    while (!levels.empty()) {
        // Once a level is used up it is popped, and the loop resumes at the parent's level with
        // the parent's next sibling. For example, top count 1, A with 2 children, then B and C
        // with 0: A pushes {A,2}, B and C go under A, then {A,0} and {null,0} are popped.
        if (levels.back().Remaining == 0) {
            levels.pop_back();
            continue;
        }
        // The count drops before the record is read, so each iteration takes exactly one entry
        // from the current level.
        --levels.back().Remaining;
        TTreeNode* parent = levels.back().Parent;
        // The record is read completely before its node is made, so a fault never leaves a
        // blank node behind.
        const std::uint64_t entryOffset = in.Offset();
        const NodeRecord record = ReadRecord(in, text);
        // A level is only opened for a node with children. A childless node is accepted at any
        // depth the stack has reached, and a node with children is refused once levels.size()
        // reaches the limit.
        if (record.ChildCount > 0 && levels.size() >= static_cast<std::size_t>(TStreamLimits::MaxStreamDepth))
            in.FailAt("nodes nested deeper than " + std::to_string(TStreamLimits::MaxStreamDepth) + " levels",
                      entryOffset);
        TTreeNode* node = nodes.AddChild(parent, text);
        node->SetImageIndex(record.ImageIndex);
        node->SetSelectedIndex(record.SelectedIndex);
        node->SetStateIndex(record.StateIndex);
        node->SetOverlayIndex(record.OverlayIndex);
        node->SetData(record.Data);
        // Pushed after the node exists, so the next records become its children. With zero
        // children the same level continues with the next sibling.
        if (record.ChildCount > 0)
            levels.push_back({node, record.ChildCount});
    }
}
