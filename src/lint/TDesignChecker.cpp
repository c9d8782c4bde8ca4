/*
 * Runs design rules over a menu tree, an outline tree, or both, and hands each finding to a
 * callback. A Checker first pairs outline nodes with menu items (Match), then runs caption, level
 * and item rules, each of which records a compact finding through Add: rule, severity, entry
 * index, find order and message. Give then sorts each tree's findings by pre-order rank, merges
 * the two lists by place, and builds each full TLintFinding only as it is handed out. Match must
 * run before the other rules, because Whole reads the menu-to-outline map it fills. RuleIndex and
 * RuleList must keep the same order, since one indexes the other.
 */
#include "lint/TDesignChecker.h"
#include "codepage/TCodePage.h"
#include "base/TStreamLimits.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// The order of the rules; findings of one entry follow it.
enum RuleIndex {
    // Each value indexes RuleList and is also the tie-break between findings on the same entry, so
    // a new rule needs its entry at the same position in both.
    DuplicateCaption,
    PathSeparator,
    MarkerBelowRoot,
    CaptionLength,
    ProjectMismatch,
    SeparatorPosition,
    SeparatorChildren,
    SeveralDefaults,
    RadioGroup,
    AcceleratorClash,
    EmptySubmenu,
    BreakIgnored,
    BitmapSize,
    ShortcutClash,
    DeepNesting,
};

// Ids are what the ignore set, IsRule and finding.Id use; descriptions are for listing the rules.
const std::vector<TDesignChecker::TRule> RuleList = {
    {"duplicate-caption", "two siblings with the same caption"},
    {"path-separator", "a caption holding \"=>\""},
    {"marker-below-root", "a node captioned \"Menu...\" below the root"},
    {"caption-length", "a caption longer than 255 bytes"},
    {"project-mismatch", "a node that names no item of the menu, or an item that no node names"},
    {"separator-position", "a separator first or last in its level or column, or next to another"},
    {"separator-children", "a separator holding sub-items"},
    {"several-defaults", "more than one default item in one level"},
    {"radio-group", "radio items apart, several checked, alone, or a checked plain item in their group (not 0)"},
    {"accelerator-clash", "two items of one level with the same \"&\" letter, \"& \", or a caption ending in \"&\""},
    {"empty-submenu", "an item whose sub-items are all invisible"},
    {"break-ignored", "a break on an invisible item or on the first visible item of a level"},
    {"bitmap-size", "a bitmap that is not 16 x 16, or (note) one stored in more than 4 KB"},
    {"shortcut-clash", "two items of one menu with the same shortcut"},
    {"deep-nesting", "(note) items nested deeper than five levels"},
};

// Joins the segments with " / ", for example {"File", "Open"} gives "File / Open". An empty path
// gives an empty string.
std::string Join(const std::vector<std::string>& path)
{
    std::string out;
    for (const std::string& segment : path) {
        if (!out.empty())
            out += " / ";
        out += segment;
    }
    return out;
}


// The accelerator of a caption as the native popup finds it: in the text before the first tab
// (the rest is the shortcut column), the character after the first single "&" ("&&" stands for
// "&" itself). Texts are decoded through the menu's code page, so a double-byte character is one
// accelerator.
struct TAccelerator {
    std::u16string Key;       // the character (a surrogate pair stays two units); empty for none
    bool Trailing = false;    // the text before the tab ends in a single "&"
    bool Space = false;       // the first single "&" is followed by a space
};

// For example, "Save && &Exit\tCtrl+X" is cut at the tab, the "&&" is skipped, and the "&E" gives
// the key "E". "Open&" gives only Trailing.
TAccelerator FindAccelerator(const TCodePage& page, const std::string& caption)
{
    TAccelerator found;
    std::u16string text = page.ToUnicode(caption);
    if (const std::size_t tab = text.find(u'\t'); tab != std::u16string::npos)
        text.resize(tab);
    bool decided = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // A single "&" as the last unit is Trailing even after a key was found. "A&&" never gets
        // here, because the pair is skipped as a whole.
        if (i + 1 == text.size()) {
            found.Trailing = true;
            break;
        }
        const char16_t next = text[i + 1];
        // Only the first single "&" decides Key or Space; later ones are stepped over like "&&".
        if (next != u'&' && !decided) {
            decided = true;
            if (next == u' ')
                found.Space = true;
            else {
                // A high surrogate takes its following unit with it; one that is the last unit is
                // taken alone.
                const bool pair = next >= 0xD800 && next <= 0xDBFF && i + 2 < text.size();
                found.Key = text.substr(i + 1, pair ? 2 : 1);
            }
        }
        // Skips the unit after the "&", so "&&" is used up as a pair and its second "&" cannot
        // start a marker.
        ++i;
    }
    return found;
}

// Only the two break kinds reach this, because callers test for NoBreak first.
const char* BreakName(TLintEntry::TBreak kind) { return kind == TLintEntry::BarBreak ? "bar break" : "column break"; }

// Holds one run's state: the two trees, which are not owned and may be null, the ignore set by
// reference, the code page, the menu-to-outline pairing and the findings of each tree.
class Checker {
public:
    Checker(const TLintTree* menu, const TLintTree* outline, const std::set<std::string>& ignore,
            const std::string& charset)
        : FMenu(menu), FOutline(outline), FIgnore(ignore), FPage(charset)
    {
    }

    // The order of these calls fixes each finding's Order, which breaks ties in the sort after
    // place and rule.
    void Run(const std::function<void(const TLintFinding&)>& each)
    {
        if (FMenu && FOutline)
            Match();
        // Caption rules read the outline when one is given and the menu otherwise. The rules on
        // lengths, separators and ampersands prefer the menu.
        const TLintTree* namingTree = FOutline ? FOutline : FMenu;
        const TLintTree* primary = FMenu ? FMenu : FOutline;
        if (namingTree)
            CaptionRules(*namingTree);
        if (FOutline)
            Markers(*FOutline);
        if (primary) {
            CaptionLengths(*primary);
            ForEachLevel(*primary, [&](const std::vector<int>& siblings) { Separators(*primary, siblings); });
            Ampersands(*primary);
            SeparatorsWithChildren(*primary);
        }
        // Default, radio, accelerator, break and item rules read item properties, so they run only
        // for a menu tree that carries them.
        if (FMenu && FMenu->HasProperties()) {
            const TLintTree& menu = *FMenu;
            ForEachLevel(menu, [&](const std::vector<int>& siblings) {
                Defaults(menu, siblings);
                Radios(menu, siblings);
                Accelerators(menu, siblings);
                Breaks(menu, siblings);
            });
            ItemRules(menu);
        }
        Give(each);
    }

private:
    // A finding as it is kept until all are known: the entry it is about, not its path yet, so
    // that many findings on a deep design take little room.
    struct TFound {
        RuleIndex Rule;
        TLintSeverity Severity;
        int Entry;
        int Order; // the order it was found in
        std::string Message;
    };

    // The findings in menu order: by the entry's place (its child index on every level), then by
    // rule, then as found; outline findings before menu findings of the same place. Each tree's
    // findings are sorted by pre-order rank, then the two lists are merged by place. Every
    // finding is made whole just before it is given, and dropped after.
    void Give(const std::function<void(const TLintFinding&)>& each)
    {
        // Both lists are sorted into menu order first, so the merge below only has to compare the
        // head of each list.
        SortByRank(FMenu, FMenuFound);
        SortByRank(FOutline, FOutlineFound);
        std::size_t m = 0, o = 0;
        std::vector<int> menuPlace, outlinePlace;
        if (m < FMenuFound.size())
            menuPlace = FMenu->Place(FMenuFound[m].Entry);
        if (o < FOutlineFound.size())
            outlinePlace = FOutline->Place(FOutlineFound[o].Entry);
        while (m < FMenuFound.size() || o < FOutlineFound.size()) {
            bool fromOutline = o < FOutlineFound.size();
            if (fromOutline && m < FMenuFound.size()) {
                // Places compare as vectors, element by element: outline place {0, 2} comes before
                // menu place {1}. On an equal place the outline wins unless its rule comes later.
                if (menuPlace != outlinePlace)
                    fromOutline = outlinePlace < menuPlace;
                else
                    fromOutline = FOutlineFound[o].Rule <= FMenuFound[m].Rule;
            }
            if (fromOutline) {
                each(Whole(*FOutline, FOutlineFound[o], outlinePlace));
                // Place is computed again only when the entry changes, because consecutive
                // findings on one entry share it.
                if (++o < FOutlineFound.size() && FOutlineFound[o].Entry != FOutlineFound[o - 1].Entry)
                    outlinePlace = FOutline->Place(FOutlineFound[o].Entry);
            } else {
                each(Whole(*FMenu, FMenuFound[m], menuPlace));
                if (++m < FMenuFound.size() && FMenuFound[m].Entry != FMenuFound[m - 1].Entry)
                    menuPlace = FMenu->Place(FMenuFound[m].Entry);
            }
        }
    }

    // Ranks come from an explicit stack; children are pushed in reverse so that the first child
    // pops first. For example, root children {3, 5}, where 3 has child 4, give ranks 3→0, 4→1,
    // 5→2. Order is unique, so the sort gives a total order even though std::sort is not stable.
    static void SortByRank(const TLintTree* tree, std::vector<TFound>& found)
    {
        if (!tree || found.empty())
            return;
        // Pre-order rank of every entry, without recursion.
        std::vector<int> rank(static_cast<std::size_t>(tree->Count()), 0);
        int next = 0;
        std::vector<int> stack(tree->Children(-1).rbegin(), tree->Children(-1).rend());
        while (!stack.empty()) {
            const int index = stack.back();
            stack.pop_back();
            rank[static_cast<std::size_t>(index)] = next++;
            const std::vector<int>& children = tree->Children(index);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        std::sort(found.begin(), found.end(), [&rank](const TFound& a, const TFound& b) {
            const int ra = rank[static_cast<std::size_t>(a.Entry)], rb = rank[static_cast<std::size_t>(b.Entry)];
            if (ra != rb)
                return ra < rb;
            if (a.Rule != b.Rule)
                return a.Rule < b.Rule;
            return a.Order < b.Order;
        });
    }

    // The message is moved out because each finding is given only once. Captions are collected
    // from the entry up to the top level, then reversed so they read from the top down.
    TLintFinding Whole(const TLintTree& tree, TFound& found, const std::vector<int>& place) const
    {
        TLintFinding finding;
        finding.Id = RuleList[found.Rule].Id;
        finding.Severity = found.Severity;
        finding.Path = tree.Path(found.Entry);
        finding.Message = std::move(found.Message);
        found.Message = std::string();
        finding.Place = place;
        finding.InOutline = &tree == FOutline;
        for (int i = found.Entry; i >= 0; i = tree[i].Parent)
            finding.Captions.push_back(tree[i].Caption);
        std::reverse(finding.Captions.begin(), finding.Captions.end());
        // A menu finding borrows the Source of the outline node Match paired with it. It has none
        // when there was no outline or no pairing.
        if (&tree == FOutline)
            finding.Source = tree[found.Entry].Source;
        else if (FOutline && !FMenuToOutline.empty() && FMenuToOutline[static_cast<std::size_t>(found.Entry)] >= 0)
            finding.Source = (*FOutline)[FMenuToOutline[static_cast<std::size_t>(found.Entry)]].Source;
        return finding;
    }

    // Ignored rules are dropped here, before anything is stored. FOrder is shared by both trees,
    // so Order is the global find order.
    void Add(RuleIndex rule, const TLintTree& tree, int entry, std::string message,
             TLintSeverity severity = TLintSeverity::Warning)
    {
        if (FIgnore.count(RuleList[rule].Id))
            return;
        std::vector<TFound>& found = &tree == FOutline ? FOutlineFound : FMenuFound;
        found.push_back(TFound{rule, severity, entry, FOrder++, std::move(message)});
    }

    std::string Name(const TLintTree& tree, int entry) const { return Join(tree.Path(entry)); }

    // Visits the first level (Children(-1)) and then every entry that has children; a leaf yields
    // no level.
    template <class F> static void ForEachLevel(const TLintTree& tree, F&& each)
    {
        each(tree.Children(-1));
        for (int i = 0; i < tree.Count(); ++i)
            if (!tree.Children(i).empty())
                each(tree.Children(i));
    }

    // --- Outline and menu paired ------------------------------------------------------------

    // A sibling as paths name it: the item it is below (an index, -1 for the first level), its
    // caption and its place among the siblings with that caption.
    struct SiblingKey {
        int Parent;
        std::string_view Caption;
        int Occurrence;
        bool operator==(const SiblingKey&) const = default;
    };
    struct SiblingKeyHash {
        std::size_t operator()(const SiblingKey& key) const
        {
            // Only spreads keys over buckets; operator== decides equality, so a collision costs
            // only time.
            return std::hash<std::string_view>()(key.Caption) * 31 + static_cast<std::size_t>(key.Parent) * 131 +
                   static_cast<std::size_t>(key.Occurrence);
        }
    };

    // Pairs outline nodes with menu items level by level, from the first level down: a node's
    // item is the child of its parent's item with the same caption at the same place among equal
    // captions. Marker nodes are transparent: their children count among the marker's siblings,
    // in outline order.
    void Match()
    {
        const TLintTree& menu = *FMenu;
        const TLintTree& outline = *FOutline;
        // Menu items indexed by parent, caption and occurrence, so each outline node needs one
        // lookup.
        std::unordered_map<SiblingKey, int, SiblingKeyHash> items;
        items.reserve(static_cast<std::size_t>(menu.Count()));
        for (int i = 0; i < menu.Count(); ++i)
            items.emplace(SiblingKey{menu[i].Parent, menu[i].Caption, menu.Occurrence(i)}, i);

        const auto count = static_cast<std::size_t>(outline.Count());
        std::vector<int> item(count, -1);       // a node's item; -1 for none
        // A marker inherits its own effective parent, so a chain of nested markers collapses to
        // the nearest non-marker ancestor.
        std::vector<int> effective(count, -1);  // a marker's own effective parent node
        std::vector<bool> marker(count, false);
        // Occurrences among effective siblings: (effective parent node, caption) -> count so far.
        std::unordered_map<SiblingKey, int, SiblingKeyHash> seen;
        seen.reserve(count);
        // Pre-order walk: a parent is handled before its children, so item[parent] is known when a
        // child looks itself up.
        std::vector<int> stack(outline.Children(-1).rbegin(), outline.Children(-1).rend());
        FMenuToOutline.assign(static_cast<std::size_t>(menu.Count()), -1);
        while (!stack.empty()) {
            const int index = stack.back();
            stack.pop_back();
            const auto at = static_cast<std::size_t>(index);
            const TLintEntry& node = outline[index];
            int parent = node.Parent;
            // For example, a first-level "Menu..." node (index 0) holding "File": effective[0] is
            // -1, so File counts as a first-level sibling.
            if (parent >= 0 && marker[static_cast<std::size_t>(parent)])
                parent = effective[static_cast<std::size_t>(parent)];
            const std::vector<int>& children = outline.Children(index);
            stack.insert(stack.end(), children.rbegin(), children.rend());
            if (node.Caption == TLintTree::MarkerCaption) {
                marker[at] = true;
                effective[at] = parent;
                continue;
            }
            // The key's occurrence is fixed at 0, so this counts per effective parent and caption.
            // The first node with a caption gets 1, the next 2.
            const int occurrence = ++seen[SiblingKey{parent, node.Caption, 0}];
            const int parentItem = parent >= 0 ? item[static_cast<std::size_t>(parent)] : -1;
            // A node is looked up only on the first level or under a paired parent; under an
            // unpaired parent it goes straight to the report below.
            if (parent < 0 || parentItem >= 0) {
                const auto found = items.find(SiblingKey{parentItem, node.Caption, occurrence});
                if (found != items.end()) {
                    item[at] = found->second;
                    FMenuToOutline[static_cast<std::size_t>(found->second)] = index;
                    continue;
                }
            }
            // A separator takes the template's properties anyway; a second node with a caption
            // is found by its path as the first one (duplicate-caption says so).
            if (node.IsSeparator() || occurrence > 1)
                continue;
            Add(ProjectMismatch, outline, index,
                "no item of the menu has this path: the next rebuild gives the node blank properties");
        }
        // Any menu item that no outline node claimed is reported, after the whole outline has been
        // walked.
        for (int i = 0; i < menu.Count(); ++i)
            if (FMenuToOutline[static_cast<std::size_t>(i)] < 0)
                Add(ProjectMismatch, menu, i,
                    "no node of the outline names this item: the next rebuild drops it with its properties");
    }

    // --- Captions -----------------------------------------------------------------------------

    void CaptionRules(const TLintTree& tree)
    {
        // Levels as the rebuild counts them: marker nodes of an outline are no level of their own.
        std::vector<int> markersAbove(static_cast<std::size_t>(tree.Count()), 0);
        // Works in index order and reads markersAbove[parent], so every parent's index must come
        // before its children's.
        for (int i = 0; i < tree.Count(); ++i) {
            const TLintEntry& entry = tree[i];
            const auto at = static_cast<std::size_t>(i);
            if (entry.Parent >= 0) {
                const auto parent = static_cast<std::size_t>(entry.Parent);
                markersAbove[at] = markersAbove[parent] +
                                   (&tree == FOutline && tree[entry.Parent].Caption == TLintTree::MarkerCaption ? 1 : 0);
            }
            const int depth = entry.Depth - markersAbove[at];
            // Separators and markers are left out; only the second and later siblings with one
            // caption are reported, each naming the first.
            if (!entry.IsSeparator() && entry.Caption != TLintTree::MarkerCaption && tree.Occurrence(i) > 1) {
                Add(DuplicateCaption, tree, i,
                    "caption repeats " + tree.Segment(tree.FirstSameCaption(i)) +
                        " of this level: the designer edits and rebuilds it from the first one's properties");
            }
            if (entry.Caption.find("=>") != std::string::npos)
                Add(PathSeparator, tree, i,
                    "caption holds \"=>\": item paths read it as nested items, so the item is not found "
                    "and the next rebuild makes one item of it again");
            const bool marker = &tree == FOutline && entry.Caption == TLintTree::MarkerCaption;
            // Only the first level beyond the limit is noted, so deeper descendants do not repeat
            // the note.
            if (depth == TDesignChecker::MaxComfortableDepth + 1 && !marker)
                Add(DeepNesting, tree, i,
                    "item is nested " + std::to_string(depth) +
                        " levels deep; menus nested deeper than five levels are hard to use",
                    TLintSeverity::Note);
        }
    }

    void Markers(const TLintTree& outline)
    {
        for (int i = 0; i < outline.Count(); ++i)
            if (outline[i].Caption == TLintTree::MarkerCaption)
                Add(MarkerBelowRoot, outline, i,
                    "\"Menu...\" below the root is a marker: item paths leave it out and the rebuild puts "
                    "the node that follows it in its place");
    }

    // The caption's length is counted in bytes as stored, not in characters.
    void CaptionLengths(const TLintTree& tree)
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (tree[i].Caption.size() > TStreamLimits::MaxCaptionBytes)
                Add(CaptionLength, tree, i,
                    "caption is " + std::to_string(tree[i].Caption.size()) +
                        " bytes long: the project file keeps only " + std::to_string(TStreamLimits::MaxCaptionBytes) +
                        ", so after a reload the item is not found and its properties are lost");
    }

    // Runs on every entry, visible or not. The clash check between siblings is in Accelerators.
    void Ampersands(const TLintTree& tree)
    {
        for (int i = 0; i < tree.Count(); ++i) {
            const TAccelerator found = FindAccelerator(FPage, tree[i].Caption);
            if (found.Space)
                Add(AcceleratorClash, tree, i,
                    "\"& \" marks no letter: \"&&\" was probably meant, for an \"&\" of its own");
            if (found.Trailing)
                Add(AcceleratorClash, tree, i, "text before the shortcut ends with a single \"&\", which marks no letter");
        }
    }

    void SeparatorsWithChildren(const TLintTree& tree)
    {
        for (int i = 0; i < tree.Count(); ++i)
            if (tree[i].IsSeparator() && !tree.Children(i).empty())
                Add(SeparatorChildren, tree, i,
                    "separator holds sub-items: no path reaches them, the panel cannot edit them, the preview "
                    "does not show them and every rebuild makes them anew from the template");
    }

    // --- Levels -------------------------------------------------------------------------------

    // Columns of the visible entries: a break opens a new column (not on the first visible
    // entry); a separator that carries the break is drawn as the first row of the new column.
    void Separators(const TLintTree& tree, const std::vector<int>& siblings)
    {
        // Without properties every entry counts as visible and no entry breaks, so the level is
        // one column.
        const bool props = tree.HasProperties();
        std::vector<std::vector<int>> columns;
        std::size_t seen = 0;
        for (const int index : siblings) {
            const TLintEntry& entry = tree[index];
            if (props && !entry.Visible)
                continue;
            // A break on the first counted entry opens no column; seen counts visible entries, not
            // all siblings.
            const bool opensColumn = props && entry.BreakKind != TLintEntry::NoBreak && seen > 0;
            ++seen;
            if (opensColumn || columns.empty())
                columns.emplace_back();
            columns.back().push_back(index);
        }
        const char* where = columns.size() > 1 ? "column" : "level";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::vector<int>& column = columns[c];
            // The else-if chain gives each separator at most one finding. For example, in [A, sep,
            // sep, B] the second sep is reported as following another.
            for (std::size_t p = 0; p < column.size(); ++p) {
                const int index = column[p];
                if (!tree[index].IsSeparator())
                    continue;
                if (p == 0 && c > 0)
                    Add(SeparatorPosition, tree, index,
                        std::string("separator carries the ") + BreakName(tree[index].BreakKind) +
                            ": it is drawn as the first row of the new column");
                else if (p == 0)
                    Add(SeparatorPosition, tree, index, std::string("separator is first in its ") + where);
                else if (p + 1 == column.size())
                    Add(SeparatorPosition, tree, index, std::string("separator is last in its ") + where);
                else if (tree[column[p - 1]].IsSeparator())
                    Add(SeparatorPosition, tree, index, "separator follows another with no visible item between");
            }
        }
    }

    // The first default item is kept as the reference; every later one is reported against it.
    void Defaults(const TLintTree& tree, const std::vector<int>& siblings)
    {
        int first = -1;
        for (const int index : siblings) {
            if (!tree[index].Default)
                continue;
            if (first < 0)
                first = index;
            else
                Add(SeveralDefaults, tree, index,
                    "a second default item in this level besides " + tree.Segment(first) +
                        ": a level shows only one");
        }
    }

    void Radios(const TLintTree& tree, const std::vector<int>& siblings)
    {
        // Places are positions in the siblings list, not entry indexes, so the siblings between
        // two radio items can be scanned.
        std::map<int, std::vector<std::size_t>> groups; // group index -> places of its radio items
        for (std::size_t p = 0; p < siblings.size(); ++p)
            if (tree[siblings[p]].RadioItem)
                groups[tree[siblings[p]].GroupIndex].push_back(p);
        for (const auto& [group, places] : groups) {
            const std::string name = "group " + std::to_string(group);
            if (places.size() == 1) {
                Add(RadioGroup, tree, siblings[places[0]],
                    "radio item is alone in " + name + ": nothing else can take its check mark");
                continue;
            }
            int checked = -1;
            for (std::size_t k = 0; k < places.size(); ++k) {
                const int index = siblings[places[k]];
                if (k > 0) {
                    // Any visible sibling in the gap breaks the group, a separator or another
                    // group's radio item too. Each gap is reported at most once.
                    for (std::size_t q = places[k - 1] + 1; q < places[k]; ++q) {
                        const TLintEntry& between = tree[siblings[q]];
                        if (between.Visible) {
                            Add(RadioGroup, tree, index,
                                "radio item of " + name + " is apart from the earlier ones: " +
                                    tree.Segment(siblings[q]) + " stands between");
                            break;
                        }
                    }
                }
                if (tree[index].Checked) {
                    if (checked < 0)
                        checked = index;
                    else
                        Add(RadioGroup, tree, index,
                            "a second checked radio item in " + name + " besides " + tree.Segment(checked));
                }
            }
        }
        for (const int index : siblings) {
            const TLintEntry& entry = tree[index];
            // Checking a radio item unchecks only radio siblings: a checked plain item keeps its mark
            // in any group. In group 0, where every item starts, that is the usual check box beside
            // a radio group; in a group the designer chose, it is most likely meant as one of them.
            if (!entry.RadioItem && entry.Checked && entry.GroupIndex != 0 && groups.count(entry.GroupIndex))
                Add(RadioGroup, tree, index,
                    "checked item is no radio item but shares group index " + std::to_string(entry.GroupIndex) +
                        " with radio items");
        }
    }

    void Accelerators(const TLintTree& tree, const std::vector<int>& siblings)
    {
        // Keys are lower-cased, so "&a" and "&A" clash. The first visible, enabled item with a
        // letter owns it.
        std::map<std::u16string, int> owner; // lower-cased letter -> the first item with it
        for (const int index : siblings) {
            const TLintEntry& entry = tree[index];
            if (!entry.Visible || !entry.Enabled || entry.IsSeparator())
                continue;
            const TAccelerator found = FindAccelerator(FPage, entry.Caption);
            if (found.Key.empty())
                continue;
            // "?" stands in when the key cannot be written back in the menu's code page.
            const auto [at, fresh] = owner.emplace(TCodePage::Lower(found.Key), index);
            if (!fresh)
                Add(AcceleratorClash, tree, index,
                    "accelerator \"&" + FPage.FromUnicode(found.Key).value_or("?") + "\" is also taken by " +
                        tree.Segment(at->second));
        }
    }

    void Breaks(const TLintTree& tree, const std::vector<int>& siblings)
    {
        // visibleSeen is updated only after the check, so a break on the first visible item itself
        // is reported.
        bool visibleSeen = false;
        for (const int index : siblings) {
            const TLintEntry& entry = tree[index];
            if (entry.BreakKind != TLintEntry::NoBreak) {
                if (!entry.Visible)
                    Add(BreakIgnored, tree, index,
                        std::string(BreakName(entry.BreakKind)) + " on an invisible item has no effect");
                else if (!visibleSeen)
                    Add(BreakIgnored, tree, index,
                        std::string(BreakName(entry.BreakKind)) + " on the first visible item of a level has no effect");
            }
            visibleSeen = visibleSeen || entry.Visible;
        }
    }

    // --- Single items and the whole menu ------------------------------------------------------

    void ItemRules(const TLintTree& tree)
    {
        // Shortcuts are collected across the whole tree, not per level. The first item with a
        // value owns it, and every later one is reported.
        std::unordered_map<int, int> shortcuts;
        for (int i = 0; i < tree.Count(); ++i) {
            const TLintEntry& entry = tree[i];
            const std::vector<int>& children = tree.Children(i);
            // Only visible items are reported: an item whose children are all invisible.
            if (entry.Visible && !children.empty() &&
                std::none_of(children.begin(), children.end(), [&](int c) { return tree[c].Visible; }))
                Add(EmptySubmenu, tree, i, "every sub-item is invisible: the item shows an arrow that opens nothing");
            if (entry.HasBitmap) {
                // An unreadable bitmap is reported instead of its size. The note on stored bytes
                // is checked independently.
                if (!entry.BitmapReadable)
                    Add(BitmapSize, tree, i, "bitmap holds no valid BMP image: the menu file cannot be loaded");
                else if (entry.BitmapWidth != TDesignChecker::BitmapSide || entry.BitmapHeight != TDesignChecker::BitmapSide)
                    Add(BitmapSize, tree, i,
                        "bitmap is " + std::to_string(entry.BitmapWidth) + " x " + std::to_string(entry.BitmapHeight) +
                            ", not 16 x 16: the menu scales or centres it in its cell");
                if (entry.BitmapBytes > TDesignChecker::LargeBitmapBytes)
                    Add(BitmapSize, tree, i,
                        "bitmap takes " + std::to_string(entry.BitmapBytes) + " bytes in the menu file, more than 4 KB",
                        TLintSeverity::Note);
            }
            if (entry.ShortCut != 0) {
                const auto [at, fresh] = shortcuts.emplace(entry.ShortCut, i);
                if (!fresh)
                    Add(ShortcutClash, tree, i,
                        "shortcut " + TDesignChecker::ShortCutText(entry.ShortCut) + " is also on " + Name(tree, at->second));
            }
        }
    }

    const TLintTree* FMenu;
    const TLintTree* FOutline;
    // A reference: the ignore set must outlive the Checker. Check keeps it alive by building and
    // running the Checker in one expression.
    const std::set<std::string>& FIgnore;
    TCodePage FPage;
    // Empty until Match runs; Whole tests for that before indexing it.
    std::vector<int> FMenuToOutline; // per menu entry, its outline entry or -1
    std::vector<TFound> FMenuFound, FOutlineFound;
    int FOrder = 0;
};

} // namespace

const std::vector<TDesignChecker::TRule>& TDesignChecker::Rules() { return RuleList; }

// A linear search over the ids in RuleList.
bool TDesignChecker::IsRule(const std::string& id)
{
    return std::any_of(RuleList.begin(), RuleList.end(), [&](const TRule& rule) { return id == rule.Id; });
}

// Collects every finding into a vector by copying each one from the callback.
std::vector<TLintFinding> TDesignChecker::Check(const TLintTree* menu, const TLintTree* outline,
                                                const std::set<std::string>& ignore, const std::string& charset)
{
    std::vector<TLintFinding> out;
    Check(menu, outline, ignore, charset, [&out](const TLintFinding& finding) { out.push_back(finding); });
    return out;
}

// Uses a fresh Checker on each call, so no findings or pairings carry over between calls.
void TDesignChecker::Check(const TLintTree* menu, const TLintTree* outline, const std::set<std::string>& ignore,
                           const std::string& charset, const std::function<void(const TLintFinding&)>& each)
{
    Checker(menu, outline, ignore, charset).Run(each);
}

// Bit 0x4000 gives Ctrl, 0x2000 Shift, 0x8000 Alt, and the low byte is the key. For example,
// 0x4053 gives "Ctrl+S", 0x70 gives "F1", and 0x2E gives "Key $2E".
std::string TDesignChecker::ShortCutText(int shortCut)
{
    std::string text;
    if (shortCut & 0x4000)
        text += "Ctrl+";
    if (shortCut & 0x2000)
        text += "Shift+";
    if (shortCut & 0x8000)
        text += "Alt+";
    const int key = shortCut & 0xFF;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        text += static_cast<char>(key);
    else if (key >= 0x70 && key <= 0x87)
        text += "F" + std::to_string(key - 0x6F);
    else {
        // Two hex digits from the high and low nibble of the key byte.
        static const char digits[] = "0123456789ABCDEF";
        text += "Key $";
        text += digits[key >> 4];
        text += digits[key & 15];
    }
    return text;
}
