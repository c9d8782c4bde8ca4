#pragma once
// A copy of everything the designer's later edits depend on, to go back to: the outline (every
// node with its caption and stored values, the selected node), DesignMenu (every item with all
// its properties, click handlers included, and the menu's own settings), CurrentItem,
// CurrentPath and TemplateItem (its place in DesignMenu, or a copy of its properties: a rebuild
// only reads them), plus values that the window keeps in its controls (opaque texts here).
//
// Captions are kept whole, whatever their length. Records of nodes and items are immutable
// and shared with the snapshot taken before, where they are equal, so a history of many
// snapshots of a large design costs little more than the parts that changed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDesignerState;
class TMenuItem;
class TTreeNode;

class TDesignSnapshot {
public:
    TDesignSnapshot() = default;

    // Copies state (its outline and DesignMenu) together with the window's values. Records equal
    // to those of previous (a snapshot of the same design taken earlier, may be nullptr) are
    // shared with it.
    static TDesignSnapshot Take(const TDesignerState& state, std::vector<std::string> controls,
                                const TDesignSnapshot* previous = nullptr);

    // Puts the copy back into state: the outline's nodes and selection (inside one update of the
    // outline, which reports the selection after the nodes), a new DesignMenu, CurrentItem,
    // CurrentPath and TemplateItem. The window's values are Controls(), for the caller.
    void Restore(TDesignerState& state) const;

    const std::vector<std::string>& Controls() const { return FControls; }

    // The same design and the same window values.
    bool operator==(const TDesignSnapshot& other) const;

    // The memory this snapshot holds that the previous one (given to Take) does not share, in
    // bytes, roughly: its lists and its new records with their texts and images.
    std::size_t OwnBytes() const { return FOwnBytes; }

private:
    struct TNodeValues {
        std::string Text;
        bool Expanded = false;
        std::int32_t ImageIndex = 0;
        std::int32_t SelectedIndex = 0;
        std::int32_t StateIndex = -1;
        std::int32_t OverlayIndex = -1;
        std::uint32_t Data = 0;
        bool operator==(const TNodeValues&) const = default;
    };
    // A record and the number of its children; the tree in depth-first order.
    struct TNodeRecord {
        std::shared_ptr<const TNodeValues> Values;
        std::uint32_t Children = 0;
    };
    struct TItemRecord {
        std::shared_ptr<const TMenuItem> Item; // the properties only, no children
        std::uint32_t Children = 0;
    };
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    std::vector<TNodeRecord> FNodes;       // top-level nodes and their subtrees
    std::uint32_t FTopLevel = 0;
    std::size_t FSelected = None;          // depth-first index in FNodes
    std::vector<TItemRecord> FItems;       // DesignMenu's items below its root item
    std::uint32_t FTopItems = 0;
    bool FHasMenu = false;
    std::uint8_t FAlignment = 0;
    bool FAutoPopup = true;
    bool FOwnerDraw = false;
    bool FParentBiDiMode = true;
    std::int32_t FHelpContext = 0;
    std::size_t FCurrentItem = None;       // 0: the root item, i + 1: FItems[i]
    std::string FCurrentPath;
    std::size_t FTemplateIndex = None;     // as FCurrentItem, when TemplateItem is in DesignMenu
    std::shared_ptr<const TMenuItem> FTemplateCopy; // otherwise its properties (or none)
    std::vector<std::string> FControls;
    std::size_t FOwnBytes = 0;
};
