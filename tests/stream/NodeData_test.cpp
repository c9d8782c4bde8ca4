// The node data of a tree view: bytes of known outlines, round trips, and malformed data.
#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "model/TTreeNodes.h"
#include "stream/MenuFileFixtures.h"
#include "stream/MenuFileTestTrees.h"
#include "stream/TMemoryStream.h"
#include "stream/TNodeData.h"
#include "base/TStreamLimits.h"

#include "support/ExpectThrow.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Copies the bytes into a string so that EXPECT_EQ can compare them with the fixture strings and
// print them on failure.
std::string AsString(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

void ReadInto(TTreeNodes& nodes, std::string_view data)
{
    // Views the string's chars as bytes without copying; the span covers exactly data.size()
    // bytes.
    TNodeData::Read(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), nodes);
}

// Little-endian 32-bit value: 280 (0x118) gives the bytes 0x18, 0x01, 0x00, 0x00, and -1 gives
// four 0xFF bytes.
std::string Int32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

// One node entry as stored; size < 0 means "the right size".
std::string Entry(const std::string& text, std::int32_t children, std::int32_t size = -1)
{
    // The size counts the 24 bytes of the six 32-bit fields, the length byte and the text, but not
    // the size field itself. So Entry("Menu...", 0) has size 32 and takes 36 bytes in all.
    std::string out = Int32(size < 0 ? 25 + static_cast<std::int32_t>(text.size()) : size);
    // Five fields with the values a freshly read node shows (0, 0, -1, -1, 0), then the child
    // count.
    out += Int32(0) + Int32(0) + Int32(-1) + Int32(-1) + Int32(0) + Int32(children);
    // The text length is stored in one byte, right before the text.
    out += static_cast<char>(text.size());
    out += text;
    return out;
}

// A chain of `levels` nodes, each the only child of the one before.
std::string Chain(int levels)
{
    // One top-level node. Each entry has one child, except the last, which has none; Chain(3)
    // gives child counts 1, 1, 0.
    std::string out = Int32(1);
    for (int i = 0; i < levels; ++i)
        out += Entry("n", i + 1 < levels ? 1 : 0);
    return out;
}

TEST(NodeData, ExampleOutlineIsWrittenByteForByte)
{
    TTreeNodes nodes;
    MenuFileTestTrees::BuildExampleOutline(nodes);
    EXPECT_EQ(AsString(TNodeData::Save(nodes)), MenuFileFixtures::ExampleNodeData);

    TTreeNodes bare;
    bare.AddChild(nullptr, "Menu...");
    EXPECT_EQ(AsString(TNodeData::Save(bare)), MenuFileFixtures::BareOutlineNodeData);

    TMemoryStream stream;
    // Two bytes written first show that Write puts the node data at the stream's current position
    // and does not start at offset 0.
    stream.Write("xy", 2); // written at the stream's position
    TNodeData::Write(bare, stream);
    EXPECT_EQ(AsString(stream.Bytes()), "xy" + std::string(MenuFileFixtures::BareOutlineNodeData));
}

TEST(NodeData, ReadingReplacesEveryNodeWithNewCollapsedUnselectedNodes)
{
    TTreeNodes nodes;
    // The old nodes are expanded and selected, to show that none of that state survives the read.
    TTreeNode* old = nodes.AddChild(nullptr, "Menu...");
    nodes.AddChild(old, "Old");
    old->Expand();
    nodes.SetSelected(old);

    ReadInto(nodes, MenuFileFixtures::ExampleNodeData);

    EXPECT_EQ(MenuFileTestTrees::Outline(nodes), "Menu...[Add,Edit[Left,Right],-,Exit]");
    // The seven nodes are Menu..., Add, Edit, Left, Right, - and Exit; the old nodes are gone.
    EXPECT_EQ(nodes.Count(), 7);
    EXPECT_EQ(nodes.Selected(), nullptr);
    // GetNext visits every node at every depth, not only the top-level ones.
    for (TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        EXPECT_FALSE(node->Expanded()) << node->Text();
        EXPECT_EQ(node->ImageIndex(), 0);
        EXPECT_EQ(node->SelectedIndex(), 0);
        EXPECT_EQ(node->StateIndex(), -1);
        EXPECT_EQ(node->OverlayIndex(), -1);
        EXPECT_EQ(node->Data(), 0u);
    }
}

TEST(NodeData, RoundTripKeepsSeveralTopLevelNodesIndexesAndData)
{
    TTreeNodes nodes;
    TTreeNode* a = nodes.AddChild(nullptr, "A");
    TTreeNode* a1 = nodes.AddChild(a, "A1");
    nodes.AddChild(a1, "A11");
    nodes.AddChild(nullptr, "");
    // Bytes outside ASCII are stored and read back unchanged.
    TTreeNode* c = nodes.AddChild(nullptr, "C\xE9\x80");
    c->SetImageIndex(7);
    // A negative index and one above 65535 show that the full 32-bit range is kept.
    c->SetSelectedIndex(-3);
    c->SetStateIndex(2);
    c->SetOverlayIndex(100000);
    c->SetData(0xDEADBEEFu);

    const std::vector<std::uint8_t> data = TNodeData::Save(nodes);
    // The three top-level nodes are A, the empty one and C.
    EXPECT_EQ(AsString(data).substr(0, 4), Int32(3)); // top-level count

    TTreeNodes copy;
    TNodeData::Read(data, copy);
    EXPECT_EQ(MenuFileTestTrees::Outline(copy), "A[A1[A11]],,C\xE9\x80");
    const TTreeNode* readC = copy.TopLevelItem(2);
    EXPECT_EQ(readC->ImageIndex(), 7);
    EXPECT_EQ(readC->SelectedIndex(), -3);
    EXPECT_EQ(readC->StateIndex(), 2);
    EXPECT_EQ(readC->OverlayIndex(), 100000);
    EXPECT_EQ(readC->Data(), 0xDEADBEEFu);
    EXPECT_EQ(AsString(TNodeData::Save(copy)), AsString(data));
}

TEST(NodeData, TextLongerThan255BytesIsCutToTheLargestRecord)
{
    TTreeNodes nodes;
    nodes.AddChild(nullptr, std::string(300, 'x'));
    const std::string data = AsString(TNodeData::Save(nodes));
    // A 4-byte count, a 4-byte size and a record of 280 bytes, that is 25 plus a text cut to 255
    // bytes.
    ASSERT_EQ(data.size(), 4u + 4u + 280u);
    EXPECT_EQ(data.substr(4, 4), Int32(280));
    // The length byte comes after the count, the size field and the six 32-bit fields: 4 + 4 + 24
    // = 32.
    EXPECT_EQ(static_cast<unsigned char>(data[4 + 4 + 24]), 255u);

    TTreeNodes copy;
    ReadInto(copy, data);
    EXPECT_EQ(copy.GetFirstNode()->Text(), std::string(255, 'x'));
}

TEST(NodeData, EmptyTreeWritesACountOfZeroAndReadsAsEmpty)
{
    TTreeNodes nodes;
    EXPECT_EQ(AsString(TNodeData::Save(nodes)), Int32(0));
    nodes.AddChild(nullptr, "gone");
    // A count of 0 also removes the node added before, so reading replaces the tree and does not
    // append to it.
    ReadInto(nodes, Int32(0));
    EXPECT_EQ(nodes.Count(), 0);
}

struct MalformedCase {
    const char* Name;
    std::string Data;
    const char* NodesLeft; // the outline after the failed read
    // Each case's message is compared after this fixed prefix.
    const char* Message;   // after "Invalid node data: "
};

TEST(NodeData, MalformedDataRaisesEReadErrorAndKeepsTheNodesReadBefore)
{
    // Declares two children, so data that holds fewer ends early.
    const std::string menuEntry = Entry("Menu...", 2);
    const std::vector<MalformedCase> cases = {
        {"no count", "", "", "the top-level count is cut short (4 bytes needed, 0 left) at offset 0"},
        {"count cut short", std::string("\x01\x00", 2), "", "the top-level count is cut short (4 bytes needed, 2 left) at offset 0"},
        {"negative top-level count", Int32(-1), "", "negative top-level count -1 at offset 0"},
        {"record size 24", Int32(1) + Entry("", 0, 24), "", "record size 24 outside 25 to 280 at offset 4"},
        {"record size 281", Int32(1) + Entry(std::string(255, 'a'), 0, 281) + "x", "", "record size 281 outside 25 to 280 at offset 4"},
        {"negative record size", Int32(1) + Int32(-25), "", "record size -25 outside 25 to 280 at offset 4"},
        {"size disagrees with text length", Int32(1) + Entry("abc", 0, 27) + "pad", "", "record size 27 disagrees with its text length 3 at offset 4"},
        {"size says shorter than text", Int32(2) + Entry("A", 0) + Entry("abc", 0, 26), "A", "record size 26 disagrees with its text length 3 at offset 34"},
        {"negative child count", Int32(1) + Entry("A", -1), "", "negative child count -1 at offset 28"},
        {"record cut short", Int32(1) + Entry("Menu...", 0).substr(0, 20), "", "a node record is cut short (32 bytes needed, 16 left) at offset 8"},
        {"ends before the last child", Int32(1) + menuEntry + Entry("Add", 0), "Menu...[Add]", "a record size is cut short (4 bytes needed, 0 left) at offset 72"},
        {"ends before the last top-level node", Int32(3) + Entry("A", 0) + Entry("B", 1) + Entry("B1", 0), "A,B[B1]", "a record size is cut short (4 bytes needed, 0 left) at offset 95"},
        {"huge child count without data", Int32(1) + Entry("A", 0x7FFFFFFF) + Entry("A1", 0), "A[A1]", "a record size is cut short (4 bytes needed, 0 left) at offset 65"},
    };
    // Every case starts from a tree holding "old". No expected outline includes it, so the old
    // nodes are cleared even when the read fails at offset 0.
    ForEachRow(cases, [&](const MalformedCase& c) {
        TTreeNodes nodes;
        nodes.AddChild(nullptr, "old");
        EXPECT_TRUE(ExpectThrow<EReadError>([&] { ReadInto(nodes, c.Data); }, std::string("Invalid node data: ") + c.Message));
        EXPECT_EQ(MenuFileTestTrees::Outline(nodes), c.NodesLeft);
    });
}

TEST(NodeData, ErrorNamesTheOffsetOfTheBadRecord)
{
    TTreeNodes nodes;
    // Offset 34 is the 4-byte count plus the 30 bytes of Entry("A"), which is where the bad second
    // record starts.
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { ReadInto(nodes, Int32(2) + Entry("A", 0) + Entry("abc", 0, 29) + "pad"); },
        "Invalid node data: record size 29 disagrees with its text length 3 at offset 34"));
}

TEST(NodeData, NestingIsBoundedByTheStreamDepthWithoutRecursion)
{
    constexpr int limit = TStreamLimits::MaxStreamDepth;
    TTreeNodes nodes;
    // A chain of exactly MaxStreamDepth levels is still read in full.
    ReadInto(nodes, Chain(limit));
    EXPECT_EQ(nodes.Count(), limit);

    // One level more fails; what was read before the too-deep node stays.
    EXPECT_THROW(ReadInto(nodes, Chain(limit + 1)), EReadError);
    // After the failed read, limit - 1 nodes remain, and none of the limit nodes read before them.
    EXPECT_EQ(nodes.Count(), limit - 1);

    // Far deeper data fails the same way, without exhausting the stack.
    EXPECT_THROW(ReadInto(nodes, Chain(200000)), EReadError);

    // The writer refuses what the reader would refuse, rather than write a file that cannot
    // be read back.
    TTreeNodes deep;
    TTreeNode* node = nullptr;
    for (int i = 0; i < limit; ++i)
        node = deep.AddChild(node, "n");
    // Each "n" record takes 4 + 25 + 1 = 30 bytes, after the 4-byte top-level count.
    EXPECT_EQ(TNodeData::Save(deep).size(), 4u + static_cast<std::size_t>(limit) * 30u);
    deep.AddChild(node, "n");
    // One level past the limit makes Save throw EWriteError instead of returning data.
    EXPECT_THROW(TNodeData::Save(deep), EWriteError);
}

} // namespace
