#include "stream/TNodeData.h"

#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "model/TTreeNodes.h"
#include "stream/TStream.h"
#include "base/TStreamLimits.h"

#include <array>
#include <cstring>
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
constexpr int ImageIndexAt = 0, SelectedIndexAt = 4, StateIndexAt = 8, OverlayIndexAt = 12, DataAt = 16,
              ChildCountAt = 20, TextLengthAt = 24, TextAt = 25;
static_assert(TextAt == TNodeData::FixedRecordSize);

void PutInt32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 24));
}

std::uint32_t GetUInt32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::int32_t GetInt32(const std::uint8_t* bytes) { return static_cast<std::int32_t>(GetUInt32(bytes)); }

// Reads the node data from a stream: every read is checked, and a fault names its offset
// counted from the first byte of the node data.
class NodeDataReader {
public:
    explicit NodeDataReader(TStream& stream) : FStream(stream), FStart(stream.Position()) {}

    std::int64_t Offset() { return FStream.Position() - FStart; }

    [[noreturn]] void Fail(const std::string& message, std::int64_t offset)
    {
        throw EReadError("Invalid node data: " + message + " at offset " + std::to_string(offset));
    }

    void ReadExactly(void* buffer, std::int64_t count, const char* what)
    {
        const std::int64_t offset = Offset();
        if (FStream.Read(buffer, count) != count)
            Fail(std::string("data end inside ") + what, offset);
    }

    std::int32_t ReadInt32(const char* what)
    {
        std::uint8_t bytes[4];
        ReadExactly(bytes, 4, what);
        return GetInt32(bytes);
    }

    // One record: size, then the record bytes; the text goes to text.
    NodeRecord ReadRecord(std::string& text)
    {
        const std::int64_t sizeOffset = Offset();
        const std::int32_t size = ReadInt32("a record size");
        if (size < TNodeData::MinRecordSize || size > TNodeData::MaxRecordSize)
            Fail("record size " + std::to_string(size) + " outside " + std::to_string(TNodeData::MinRecordSize) +
                     " to " + std::to_string(TNodeData::MaxRecordSize),
                 sizeOffset);
        std::array<std::uint8_t, TNodeData::MaxRecordSize> bytes{};
        ReadExactly(bytes.data(), size, "a node record");
        NodeRecord record{};
        record.ImageIndex = GetInt32(&bytes[ImageIndexAt]);
        record.SelectedIndex = GetInt32(&bytes[SelectedIndexAt]);
        record.StateIndex = GetInt32(&bytes[StateIndexAt]);
        record.OverlayIndex = GetInt32(&bytes[OverlayIndexAt]);
        record.Data = GetUInt32(&bytes[DataAt]);
        record.ChildCount = GetInt32(&bytes[ChildCountAt]);
        record.TextLength = bytes[TextLengthAt];
        if (TNodeData::FixedRecordSize + record.TextLength != size)
            Fail("record size " + std::to_string(size) + " disagrees with its text length " +
                     std::to_string(record.TextLength),
                 sizeOffset);
        if (record.ChildCount < 0)
            Fail("negative child count " + std::to_string(record.ChildCount), sizeOffset + 4 + ChildCountAt);
        text.assign(reinterpret_cast<const char*>(&bytes[TextAt]), record.TextLength);
        return record;
    }

private:
    TStream& FStream;
    std::int64_t FStart;
};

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
    out.reserve(4 + static_cast<std::size_t>(nodes.Count()) * 40);

    // Top-level nodes: the first node and its following siblings.
    std::vector<std::pair<const TTreeNode*, int>> pending; // node and its level, next on top
    std::int32_t topCount = 0;
    for (const TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNextSibling())
        ++topCount;
    PutInt32(out, static_cast<std::uint32_t>(topCount));
    for (int i = topCount - 1; i >= 0; --i)
        pending.emplace_back(nodes.TopLevelItem(i), 0);

    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (level >= TStreamLimits::MaxStreamDepth)
            throw EWriteError("The outline is nested deeper than " + std::to_string(TStreamLimits::MaxStreamDepth) +
                              " levels");
        const std::string& text = node->Text();
        const std::size_t length = std::min<std::size_t>(text.size(), MaxTextLength);
        PutInt32(out, static_cast<std::uint32_t>(FixedRecordSize + length));
        PutInt32(out, static_cast<std::uint32_t>(node->ImageIndex()));
        PutInt32(out, static_cast<std::uint32_t>(node->SelectedIndex()));
        PutInt32(out, static_cast<std::uint32_t>(node->StateIndex()));
        PutInt32(out, static_cast<std::uint32_t>(node->OverlayIndex()));
        PutInt32(out, node->Data());
        PutInt32(out, static_cast<std::uint32_t>(node->Count()));
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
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

void TNodeData::Read(TStream& stream, TTreeNodes& nodes)
{
    UpdateGuard update(nodes);
    nodes.Clear();

    NodeDataReader reader(stream);
    const std::int32_t topCount = reader.ReadInt32("the top-level count");
    if (topCount < 0)
        reader.Fail("negative top-level count " + std::to_string(topCount), 0);

    // One entry per open level: the parent of the nodes still to come there, and how many.
    struct Level {
        TTreeNode* Parent;
        std::int32_t Remaining;
    };
    std::vector<Level> levels{{nullptr, topCount}};
    std::string text;
    while (!levels.empty()) {
        if (levels.back().Remaining == 0) {
            levels.pop_back();
            continue;
        }
        --levels.back().Remaining;
        TTreeNode* parent = levels.back().Parent;
        // The record is read completely before its node is made, so a fault never leaves a
        // blank node behind.
        const std::int64_t entryOffset = reader.Offset();
        const NodeRecord record = reader.ReadRecord(text);
        if (record.ChildCount > 0 && levels.size() >= static_cast<std::size_t>(TStreamLimits::MaxStreamDepth))
            reader.Fail("nodes nested deeper than " + std::to_string(TStreamLimits::MaxStreamDepth) + " levels",
                        entryOffset);
        TTreeNode* node = nodes.AddChild(parent, text);
        node->SetImageIndex(record.ImageIndex);
        node->SetSelectedIndex(record.SelectedIndex);
        node->SetStateIndex(record.StateIndex);
        node->SetOverlayIndex(record.OverlayIndex);
        node->SetData(record.Data);
        if (record.ChildCount > 0)
            levels.push_back({node, record.ChildCount});
    }
}
