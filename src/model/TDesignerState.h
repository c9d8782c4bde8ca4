#pragma once
// The designer's unit-level state and its path operations, without any widget. The main window
// owns one, gives it the component that stands for the window (the owner of every menu and item
// the designer makes) and its outline tree view.
//
// The two trees: the outline (TTreeView) is the master copy of the menu's structure; DesignMenu
// holds the items with their properties. They are linked only by the item path of a node: the
// captions from the first level down to the node, leaving out every marker node ("Menu..."),
// joined by "=>" (the root's path is empty).
//
// Lifetimes:
//  - DesignMenu, the menus MenuRebuild makes, the items FindNode creates and the initial blank
//    TemplateItem are owned by the owner component. Destroying a menu destroys its items.
//  - A rebuild retires the previous DesignMenu. A retired menu is kept only while TemplateItem
//    refers to one of its items and is destroyed as soon as it does not (at once, usually), so
//    memory does not grow with the number of rebuilds. Pointers into a retired menu are
//    therefore not valid after the rebuild unless TemplateItem points there.
//  - An item that DelNode detaches (with its subtree) is taken from whatever component owned it
//    and belongs to this state; it is kept only while TemplateItem refers into it.
//  - Whenever the item TemplateItem refers to is about to be destroyed (whoever destroys it),
//    TemplateItem first becomes a copy of that item's properties, held by this state.
//  - CurrentItem becomes none when its item is destroyed; DesignMenu becomes none when its menu
//    is destroyed by someone else (the owner being destroyed first, say).
//  - Destroying the state releases the retired menus, detached items and copies it holds.
//
// No operation recurses along the outline or the menus, so any depth works.
#include "model/TNotifyEvent.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TComponent;
class TMenuItem;
class TPopupMenu;
class TTreeNode;
class TTreeView;

class TDesignerState {
public:
    // The caption of marker nodes (the outline's root among them).
    static constexpr const char* MarkerCaption = "Menu...";
    // The caption of separators.
    static constexpr const char* SeparatorCaption = "-";
    // Joins the segments of an item path.
    static constexpr const char* PathSeparator = "=>";
    // A rebuild makes at most this many items per outline node (plus MinRebuildItemLimit) and
    // raises EOutOfResources beyond. Marker nodes at the end of a submenu make the walk repeat
    // later parts of the outline; nested on purpose, they would make the count grow
    // exponentially with the depth. No outline made by hand comes near the limit.
    static constexpr std::size_t MaxRebuildItemsPerNode = 64;
    static constexpr std::size_t MinRebuildItemLimit = 1u << 16;

    // owner: the main window's component; outline: the outline tree view (may be set later).
    // Creates an empty DesignMenu and the blank TemplateItem, both owned by owner.
    TDesignerState(TComponent* owner, TTreeView* outline);
    ~TDesignerState();
    TDesignerState(const TDesignerState&) = delete;
    TDesignerState& operator=(const TDesignerState&) = delete;

    TComponent* Owner() const { return FOwner; }
    TTreeView* Outline() const { return FOutline; }
    void SetOutline(TTreeView* outline) { FOutline = outline; }

    // --- Unit-level state ---------------------------------------------------------------------
    TPopupMenu* DesignMenu() const { return FDesignMenu; }
    TMenuItem* CurrentItem() const { return FCurrentItem; }
    void SetCurrentItem(TMenuItem* item) { FCurrentItem = item; }
    // The item whose properties a rebuild copies to nodes without a counterpart. Setting it
    // releases retired menus and detached items it no longer refers into. nullptr gives a
    // fresh blank item held by the state.
    TMenuItem* TemplateItem() const { return FTemplateItem; }
    void SetTemplateItem(TMenuItem* item);
    const std::string& CurrentPath() const { return FCurrentPath; }
    void SetCurrentPath(const std::string& path) { FCurrentPath = path; }

    // The click handler that AddNode gives the item it creates (the window's N1Click).
    const TNotifyEvent& NewItemClick() const { return FNewItemClick; }
    void SetNewItemClick(const TNotifyEvent& handler) { FNewItemClick = handler; }

    // --- Path operations ----------------------------------------------------------------------
    // Puts the captions of node and its ancestors (marker nodes left out), each followed by "=>",
    // in front of working, and sets output to working less its last two characters. A nullptr
    // node leaves both as they were.
    static void SrNodeTree(const TTreeNode* node, std::string& working, std::string& output);
    // The item path of node; empty for nullptr.
    static std::string ItemPath(const TTreeNode* node);

    // The item that path names in DesignMenu: at each segment the first child with exactly that
    // caption ("-" never matches). Without create, nullptr when a segment fails; with create,
    // each missing item is made (owned by the owner, caption the segment, other properties at
    // their defaults) and appended, and the result is never nullptr (unless there is no
    // DesignMenu).
    TMenuItem* FindNode(const std::string& path, bool create);
    // Walks path ("-" matches here) and detaches the item the whole path names from its parent,
    // returning that parent; when a segment fails, returns the deepest item reached (DesignMenu's
    // root item when the first one fails) and detaches nothing. nullptr only without DesignMenu.
    TMenuItem* DelNode(const std::string& path);

    // Builds a new menu from the outline (GetBranch from its first top-level node, properties
    // from the items of the current DesignMenu or from TemplateItem, the alignment from the
    // current DesignMenu), makes it DesignMenu,
    // retires the old one and resolves CurrentPath and CurrentItem for the selected node
    // (ResolveSelected). If the walk fails, DesignMenu stays as it was, the partly built menu is
    // released and the error propagates.
    void MenuRebuild();
    // Makes items for node and its following siblings (and their subtrees) and appends them to
    // receiver, replacing marker nodes as the rebuild does. Sets CurrentPath per node.
    void GetBranch(TTreeNode* node, TMenuItem* receiver);

    // --- Operations of the window's commands ---------------------------------------------------
    // CurrentPath := the selected node's item path, CurrentItem := FindNode without creation;
    // with no node selected (or no outline) CurrentPath is empty and CurrentItem none.
    TMenuItem* ResolveSelected();
    // Destroys DesignMenu with its items and makes a new empty one owned by the owner (New
    // project, loads); CurrentItem becomes none. Returns the new menu.
    TPopupMenu* NewDesignMenu();
    // Makes menu (read elsewhere, owned by no component) DesignMenu, owned by the owner, and
    // destroys the previous DesignMenu with its items; CurrentItem becomes none. When another
    // component of the owner has menu's name, raises EComponentError and changes nothing (menu
    // is then destroyed).
    void AdoptDesignMenu(std::unique_ptr<TPopupMenu> menu);
    // What AddNode did: the node it appended, and whether it made an item for it (false when
    // the node's path already named one).
    struct TAdded {
        TTreeNode* Node = nullptr;
        bool ItemMade = false;
    };
    // Add: appends a node captioned caption as the last child of parent (a top-level node for
    // nullptr) and expands parent; CurrentPath := the new node's path; CurrentItem := FindNode
    // without creation; when that is none, FindNode with creation, and the item made gets
    // NewItemClick. Without an outline it does nothing.
    TAdded AddNode(TTreeNode* parent, const std::string& caption);
    // Delete: CurrentPath := node's path; CurrentItem := DelNode(CurrentPath); then node goes
    // from the outline with its subtree (the outline's listeners hear of a changed selection
    // inside). Returns what DelNode returned. For nullptr it only clears CurrentPath and
    // CurrentItem.
    TMenuItem* DeleteNode(TTreeNode* node);
    // A drop of the selected node on target: the dragged node's item (looked up without
    // creation, so that a drop adds nothing to the menu) becomes CurrentItem and TemplateItem (a
    // blank item when the path names none); then the move (onto a top-level target: first child
    // of the target; onto the dragged node's parent: nothing and no rebuild; onto a node with
    // children: its first child; otherwise right before the target) and the rebuild. In that
    // rebuild each moved node takes its properties from the item its old path named, so a moved
    // subtree keeps its own properties; only what named no item takes TemplateItem's. Where a
    // moved node's new path is also another node's, the first of them in the walk decides for
    // all (as a path resolves to its first match). Nothing happens when target or the selection
    // is nullptr.
    void DropOn(TTreeNode* target);

    // The keyboard moves of a node among the outline's nodes: up before its previous sibling,
    // down after its next sibling, out to its parent's level right after the parent, in as the
    // last child of its previous sibling. Top-level nodes (the root marker among them) never
    // move, and a node never moves out to the top level.
    enum class TMove { Up, Down, Out, In };
    // Whether Move would move node (false for nullptr).
    static bool CanMove(const TTreeNode* node, TMove move);
    // Moves node with its subtree and rebuilds; each moved node keeps the properties of the item
    // its old path named, as after a drop (TemplateItem is left as it is). The selection does not
    // change. Returns false, and does nothing, when CanMove is false.
    bool Move(TTreeNode* node, TMove move);
    // Add after: a node captioned caption right after node among its siblings; then as AddNode
    // (CurrentPath, CurrentItem, an item with NewItemClick when the path names none), the item
    // placed right after node's item when that has the same parent item. Nothing happens for
    // nullptr or a top-level node.
    TAdded AddAfter(TTreeNode* node, const std::string& caption);

    // Copy: appends to into an item for node and one for every node below it, in the outline's
    // order, each captioned as its node and with the properties a rebuild would give it (the
    // item its path names, else TemplateItem's). Click handlers are not copied.
    void CopyBranch(const TTreeNode* node, TMenuItem* into);
    // Paste: for each child of source (with its subtree), nodes right after selected, or as the
    // first children of selected when it is top-level (the root marker); then the rebuild, in
    // which each pasted node takes the properties of its source item. A pasted top node whose
    // caption one of its new siblings has already (an earlier pasted one included) gets a unique
    // one (UniqueCaption). The captions of the level are collected once per paste, so that the
    // time grows with the number of pasted nodes, not with its square. Returns the last pasted
    // top node (nullptr and nothing done without a selection or without children).
    TTreeNode* PasteAfter(TTreeNode* selected, const TMenuItem& source);
    // caption, or when a child of parent (a top-level node for nullptr) has it, caption followed
    // by " 2", " 3", ... whichever is free first, cut to stay within TStreamLimits::MaxCaptionBytes. Separators
    // and marker nodes keep their captions.
    std::string UniqueCaption(const TTreeNode* parent, const std::string& caption) const;
    // --- Bookkeeping (for tests and diagnostics) -----------------------------------------------
    int RetiredMenuCount() const { return static_cast<int>(FRetired.size()); }
    int DetachedItemCount() const { return static_cast<int>(FDetached.size()); }

private:
    // The sources of a drop's moved nodes, by their new item paths (defined in the .cpp).
    struct TMovedSources;
    // The captions taken among the children of one parent, for the unique captions of a command
    // (defined in the .cpp).
    class TTakenCaptions;

    void Rebuild(TMovedSources* moved);
    // The rebuild after moved (with its subtree) went from the path oldPath with oldSegments
    // segments to where it is now.
    void RebuildMoved(TTreeNode* moved, const std::string& oldPath, std::size_t oldSegments);
    void Walk(TTreeNode* node, TMenuItem* receiver, TMovedSources* moved);
    void ComponentDestroying(TComponent* component);
    void Retire(TPopupMenu* menu);
    void ReleaseUnreferenced();
    bool TemplateInside(const TMenuItem* top) const;
    static void DisownSubtree(TMenuItem* item);
    static bool IsMarker(const TTreeNode* node);
    // Appends the item path of node to path.
    static void AppendPath(const TTreeNode* node, std::string& path);

    TComponent* FOwner;
    TTreeView* FOutline;
    TPopupMenu* FDesignMenu = nullptr;
    TMenuItem* FCurrentItem = nullptr;
    TMenuItem* FTemplateItem = nullptr;
    std::string FCurrentPath;
    TNotifyEvent FNewItemClick;
    std::vector<TPopupMenu*> FRetired;                 // kept for TemplateItem; owned by FOwner
    std::vector<std::unique_ptr<TMenuItem>> FDetached; // detached subtrees kept for TemplateItem
    std::unique_ptr<TMenuItem> FTemplateCopy;          // a copy made when TemplateItem's item went
    int FListenerId = 0;
    bool FClosing = false;
};
