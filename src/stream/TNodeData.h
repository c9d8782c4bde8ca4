#pragma once
// The node data of a tree view: the binary value "Items.Data" of a project file.
//
// Layout (all integers signed 32-bit little-endian): the number of top-level nodes, then one
// entry per node in pre-order (a node, then its children's entries, then its next sibling).
// An entry is a record size S = 25 + L followed by S record bytes: image, selected-image, state
// and overlay index, the data value, the number of direct children, the text length L (one
// byte, 0 to 255) and the L bytes of the text, cut to 255 bytes when written.
//
// Both directions walk the tree with an explicit stack, never by recursion; reading refuses
// nodes nested deeper than TStreamLimits::MaxStreamDepth.
#include "base/TStreamLimits.h"

#include <cstdint>
#include <span>
#include <vector>

class TStream;
class TTreeNodes;

class TNodeData {
public:
    // The fixed part of a record: five indexes/values, the child count and the length byte.
    static constexpr int FixedRecordSize = 25;
    // The longest text a record holds (its length is one byte).
    static constexpr int MaxTextLength = static_cast<int>(TStreamLimits::MaxShortString);
    static constexpr int MinRecordSize = FixedRecordSize;
    static constexpr int MaxRecordSize = FixedRecordSize + MaxTextLength;

    // The node data of every node of nodes.
    static std::vector<std::uint8_t> Save(const TTreeNodes& nodes);
    // Appends the node data to stream (EWriteError when the stream takes fewer bytes).
    static void Write(const TTreeNodes& nodes, TStream& stream);

    // Replaces every node of nodes by the nodes of data. The old nodes go first. On malformed
    // data raises EReadError naming the file offset of the field that failed (`offset` is the
    // file offset of data's first byte); the nodes read completely before the fault stay in the
    // tree. New nodes are collapsed and none is selected.
    static void Read(std::span<const std::uint8_t> data, TTreeNodes& nodes, std::uint64_t offset = 0);
};
