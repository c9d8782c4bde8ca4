/*
 * Builds the flat entry tree of the design check and derives display names from it. Add appends
 * each entry with its parent index, records its place among its siblings and gives it its own
 * child list, with FChildren slot 0 holding the first level. Occurrence, SameCaptionCount and
 * FirstSameCaption share caches that Number fills lazily; Add marks them stale by clearing
 * FOccurrence. Segment, Path and Place follow Parent links upward and then reverse, so no walk
 * recurses. FromOutline turns a pre-order node list into a tree and drops every node whose parent
 * was dropped.
 */
#include "lint/TLintTree.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

TLintTree TLintTree::FromOutline(const std::vector<TOutlineNode>& nodes)
{
    // mapped holds each input node's tree index, or Excluded when it is left out, or Root for a
    // marker at index 0.
    constexpr int Excluded = -2;
    constexpr int Root = -3; // the root marker: its children come to the first level
    TLintTree tree(false);
    tree.Reserve(static_cast<int>(nodes.size()));
    std::vector<int> mapped(nodes.size(), Excluded);
    bool rootIsMarker = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TOutlineNode& node = nodes[i];
        if (node.Parent < 0) {
            // Only the very first node can be the marker; when rootIsMarker is false, a later node
            // captioned "Menu..." is an ordinary first-level item.
            if (i == 0 && node.Caption == MarkerCaption) {
                rootIsMarker = true;
                mapped[i] = Root;
                continue;
            }
            if (rootIsMarker)
                continue;
            TLintEntry entry;
            entry.Caption = node.Caption;
            entry.Source = node.Source;
            mapped[i] = tree.Add(-1, std::move(entry));
            continue;
        }
        // A parent index that is not earlier than the node counts as excluded, so a list out of
        // pre-order loses that subtree instead of reading an unset slot. Example: nodes
        // Menu...(-1), A(0), B(-1), C(2): A joins the first level, B is skipped as a top-level
        // node after the marker, and C is excluded because its parent is.
        const int parent = node.Parent < static_cast<int>(i) ? mapped[static_cast<std::size_t>(node.Parent)] : Excluded;
        if (parent == Excluded)
            continue;
        TLintEntry entry;
        entry.Caption = node.Caption;
        entry.Source = node.Source;
        // Children of the marker are added at the first level.
        mapped[i] = tree.Add(parent == Root ? -1 : parent, std::move(entry));
    }
    return tree;
}

void TLintTree::Reserve(int count)
{
    // A negative count reserves nothing; FChildren gets one extra slot for the first level's list.
    const auto size = static_cast<std::size_t>(std::max(count, 0));
    FEntries.reserve(size);
    FPosition.reserve(size);
    FChildren.reserve(size + 1);
}

// parent must be -1 or an existing index; Depth is 1 on the first level.
int TLintTree::Add(int parent, TLintEntry entry)
{
    const int index = Count();
    entry.Parent = parent;
    entry.Depth = parent < 0 ? 1 : FEntries[static_cast<std::size_t>(parent)].Depth + 1;
    // siblings refers into FChildren, so it must be used before FChildren.emplace_back, which may
    // reallocate and invalidate the reference.
    std::vector<int>& siblings = FChildren[static_cast<std::size_t>(parent + 1)];
    FPosition.push_back(static_cast<int>(siblings.size()));
    siblings.push_back(index);
    FEntries.push_back(std::move(entry));
    FChildren.emplace_back();
    // Emptying FOccurrence makes its size differ from the entry count, which is how Number knows
    // to recompute.
    FOccurrence.clear();
    return index;
}

const std::vector<int>& TLintTree::Children(int parent) const
{
    return FChildren[static_cast<std::size_t>(parent + 1)];
}

// Recomputes only when the cache size differs from the entry count. The defaults suit a lone
// sibling: occurrence 1, count 1, first same itself. For each list of two or more siblings, the
// first pass numbers each caption's occurrences in order, and the second gives every entry the
// final count. Example: siblings A, B, A get occurrences 1, 1, 2 and counts 2, 1, 2, and both A
// entries get the first A as FirstSame.
void TLintTree::Number() const
{
    if (FOccurrence.size() == FEntries.size())
        return;
    FOccurrence.assign(FEntries.size(), 1);
    FSameCount.assign(FEntries.size(), 1);
    FFirstSame.resize(FEntries.size());
    for (std::size_t i = 0; i < FFirstSame.size(); ++i)
        FFirstSame[i] = static_cast<int>(i);
    // Per caption of one level: how many so far, and the first of them.
    std::unordered_map<std::string_view, std::pair<int, int>> seen;
    for (const std::vector<int>& siblings : FChildren) {
        if (siblings.size() < 2)
            continue;
        seen.clear();
        for (const int index : siblings) {
            const auto at = static_cast<std::size_t>(index);
            // Captions are compared byte for byte, letter case included; try_emplace stores (0,
            // index) only for a caption not seen yet, so the stored index is the first sibling
            // with that caption.
            auto [it, fresh] = seen.try_emplace(FEntries[at].Caption, 0, index);
            FOccurrence[at] = ++it->second.first;
            FFirstSame[at] = it->second.second;
        }
        for (const int index : siblings) {
            const auto at = static_cast<std::size_t>(index);
            FSameCount[at] = seen[FEntries[at].Caption].first;
        }
    }
}

int TLintTree::FirstSameCaption(int index) const
{
    Number();
    return FFirstSame[static_cast<std::size_t>(index)];
}

int TLintTree::Occurrence(int index) const
{
    Number();
    return FOccurrence[static_cast<std::size_t>(index)];
}

int TLintTree::SameCaptionCount(int index) const
{
    Number();
    return FSameCount[static_cast<std::size_t>(index)];
}

namespace {

// A caption that could be read as something else in a path: empty, holding the separator " / "
// or a control character, beginning with a quote, or ending like a place number ("Open#2").
bool NeedsQuotes(const std::string& caption)
{
    if (caption.empty() || caption.front() == '"' || caption.find(" / ") != std::string::npos)
        return true;
    if (std::any_of(caption.begin(), caption.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return true;
    // Only the text after the last '#' matters: "Open#2" and "#7" need quotes, while "Open#" and
    // "A#2b" do not.
    const std::size_t hash = caption.find_last_of('#');
    return hash != std::string::npos && hash + 1 < caption.size() &&
           std::all_of(caption.begin() + static_cast<std::ptrdiff_t>(hash) + 1, caption.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Inside quotes, a quote or backslash gets a backslash, newline and tab are written by name, and
// other control bytes become \x with two uppercase hex digits; bytes 0x80 and above pass through
// unchanged. Example: two siblings captioned Open become Open#1 and Open#2.
std::string TLintTree::Segment(int index) const
{
    const TLintEntry& entry = (*this)[index];
    std::string segment;
    segment.reserve(entry.Caption.size() + 8);
    if (NeedsQuotes(entry.Caption)) {
        static const char digits[] = "0123456789ABCDEF";
        segment.push_back('"');
        for (const char c : entry.Caption) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                segment.push_back('\\');
                segment.push_back(c);
            } else if (c == '\n') {
                segment += "\\n";
            } else if (c == '\t') {
                segment += "\\t";
            } else if (byte < 0x20 || byte == 0x7F) {
                segment += "\\x";
                segment.push_back(digits[byte >> 4]);
                segment.push_back(digits[byte & 15]);
            } else {
                segment.push_back(c);
            }
        }
        segment.push_back('"');
    } else {
        segment.append(entry.Caption);
    }
    // The suffix follows any closing quote; an entry whose IsSeparator is true gets it even when
    // its caption is unique.
    if (entry.IsSeparator() || SameCaptionCount(index) > 1) {
        segment.push_back('#');
        segment.append(std::to_string(Occurrence(index)));
    }
    return segment;
}

std::vector<std::string> TLintTree::Path(int index) const
{
    std::vector<std::string> path;
    // Stops past the first level, where Parent is -1; the reverse puts the outermost segment
    // first.
    for (int i = index; i >= 0; i = (*this)[i].Parent)
        path.push_back(Segment(i));
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<int> TLintTree::Place(int index) const
{
    std::vector<int> place;
    // Position counts all siblings from 0, separators included, unlike the 1-based Occurrence
    // among same captions.
    for (int i = index; i >= 0; i = (*this)[i].Parent)
        place.push_back(Position(i));
    std::reverse(place.begin(), place.end());
    return place;
}
