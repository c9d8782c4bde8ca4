#pragma once
// Limits that protect the readers of stored files from hostile input.

class TStreamLimits {
public:
    // Deepest nesting the stream readers follow: object records inside object records,
    // collections inside collection items, lists inside lists, and the project file's node
    // data (a node inside a node). A menu or an outline is never nested anywhere near this
    // deep; the bound only keeps a crafted file from exhausting the stack.
    static constexpr int MaxStreamDepth = 256;
};
