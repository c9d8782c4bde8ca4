#pragma once
#include <cstddef>
// Named limits of the stored formats: what the files can hold, and what protects the readers
// of stored files from hostile input.

class TStreamLimits {
public:
    // Deepest nesting the stream readers follow: object records inside object records,
    // collections inside collection items, lists inside lists, and the project file's node
    // data (a node inside a node). A menu or an outline is never nested anywhere near this
    // deep; the bound only keeps a crafted file from exhausting the stack.
    static constexpr int MaxStreamDepth = 256;

    // A short string (identifiers, names, class names, short string values, the project file's
    // node texts) is a length byte and its bytes, so it holds at most 255 bytes.
    static constexpr std::size_t MaxShortString = 255;

    // The longest caption the files keep whole: the project file stores each outline node's
    // text as a short string, so a longer caption would come back cut after a reload. The
    // designer's edits refuse longer captions and the design check warns about them.
    static constexpr std::size_t MaxCaptionBytes = MaxShortString;
};
