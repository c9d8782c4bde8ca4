#pragma once
// The tree the design check judges: menu items with their stored properties, or outline nodes
// with captions only. Entries are kept in one vector, each with its parent's index, so no walk
// over the tree needs recursion and any depth works.
//
// The display path of an entry (see TLintFinding) is made here: the segment of an entry is its
// caption, "#N" added when the caption occurs more than once among its siblings; separators
// always carry "-#N"; a caption that could be misread is quoted ("..." with \" and \\ escaped,
// a newline as \n, a tab as \t, other control bytes as \xHH): one holding " / " or a control byte,
// an empty one, one that begins with a quote and one ending in "#" and digits ("Open#2" is not
// the second "Open").
#include "lint/TLintEntry.h"

#include <string>
#include <vector>

class TLintTree {
public:
    // One outline node, listed parents before children (the node data's pre-order).
    struct TOutlineNode {
        std::string Caption;
        int Parent = -1;  // index in the list; -1 for a top-level node
        int Source = -1;
    };

    // The caption of marker nodes.
    static constexpr const char* MarkerCaption = "Menu...";

    explicit TLintTree(bool hasProperties) : FHasProperties(hasProperties) {}

    // The outline's first level as the rebuild walks it: when the first top-level node is a marker
    // (the root "Menu..."), its children; the top-level nodes after it are never walked and are
    // left out. Otherwise every top-level node is an item of the first level.
    static TLintTree FromOutline(const std::vector<TOutlineNode>& nodes);

    // Room for count entries (a hint; the tree grows as needed).
    void Reserve(int count);

    // Appends entry as the last child of parent (-1: the first level); returns its index. Sets
    // the entry's Parent and Depth.
    int Add(int parent, TLintEntry entry);

    bool HasProperties() const { return FHasProperties; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    const TLintEntry& operator[](int index) const { return FEntries[static_cast<std::size_t>(index)]; }
    // The children of parent in order (-1: the first level).
    const std::vector<int>& Children(int parent) const;
    // The entry's place among its siblings (0-based).
    int Position(int index) const { return FPosition[static_cast<std::size_t>(index)]; }

    // The entry's display segment, and its display path (segments from the first level down).
    std::string Segment(int index) const;
    std::vector<std::string> Path(int index) const;
    // The child index on every level from the first down to the entry.
    std::vector<int> Place(int index) const;
    // 1-based place of the entry among the siblings with the same caption, and how many there are.
    int Occurrence(int index) const;
    int SameCaptionCount(int index) const;
    // The first sibling with the entry's caption (the entry itself when it is the first).
    int FirstSameCaption(int index) const;

private:
    void Number() const;

    bool FHasProperties;
    std::vector<TLintEntry> FEntries;
    std::vector<int> FPosition;
    std::vector<std::vector<int>> FChildren{1}; // [0]: the first level; [i + 1]: entry i's
    mutable std::vector<int> FOccurrence;      // filled by Number() when stale
    mutable std::vector<int> FSameCount;
    mutable std::vector<int> FFirstSame;
};
