#pragma once
// A menu item: its properties and its submenu, an ordered list of child items.
//
// The item keeps these rules; rules 2 to 4 act only on an item that has a parent:
//  1. Add (and Insert) first raises the new child's GroupIndex to that of the child before it
//     when it is lower, so group indexes never decrease along a submenu.
//  2. SetGroupIndex below the group index of an earlier sibling raises EMenuError and changes
//     nothing; a higher value raises every later sibling whose index is lower to the new value.
//  3. When SetChecked, SetRadioItem or SetGroupIndex changes the value and leaves the item both
//     checked and a radio item, every other sibling that is a radio item with the same group
//     index is unchecked.
//  4. SetDefault from false to true clears Default on every sibling.
//  5. Delete/Remove detach a child with its subtree without destroying it; destroying an item
//     destroys its whole subtree (without recursion, so any depth is safe).
//
// The parent item does not own its children as a TComponent: Owner() is whatever component the
// item was created with (often none). Destroying an item, whoever does it, takes it out of its
// parent's list.
#include "graphics/TBitmap.h"
#include "model/TComponent.h"
#include "model/TNotifyEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPopupMenu;

enum TMenuBreak : std::uint8_t { mbNone = 0, mbBreak = 1, mbBarBreak = 2 };

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    ~TMenuItem() override;

    std::string ClassName() const override { return "TMenuItem"; }

    // --- Properties -------------------------------------------------------------------------
    // Captions are 8-bit texts compared byte for byte; "-" makes a separator.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool IsLine() const { return FCaption == "-"; }

    // An item always has a bitmap object: asking for it creates an empty one with the
    // transparent flag set when the item has none yet. The const overload does not create; it
    // answers a shared empty transparent bitmap instead.
    TBitmap& Bitmap();
    const TBitmap& Bitmap() const;
    bool HasBitmap() const { return FBitmap != nullptr; }
    // Copies the image by value (the item gets its own copy).
    void SetBitmap(const TBitmap& bitmap);

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);              // rule 3
    bool Default() const { return FDefault; }
    void SetDefault(bool value);              // rule 4
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);            // rule 3
    std::uint8_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(std::uint8_t value);   // rules 2 and 3; EMenuError
    TMenuBreak Break() const { return FBreak; }
    void SetBreak(TMenuBreak value) { FBreak = value; }

    const TNotifyEvent& OnClick() const;
    void SetOnClick(const TNotifyEvent& handler);
    // Runs OnClick with this item as the sender (nothing when unassigned).
    void Click();

    // Kept at their defaults by the designer, carried for files that hold them.
    std::uint16_t ShortCut() const;             // 0: no shortcut
    void SetShortCut(std::uint16_t value);
    std::int32_t HelpContext() const;           // 0
    void SetHelpContext(std::int32_t value);
    const std::string& Hint() const;            // empty
    void SetHint(const std::string& value);
    std::int32_t ImageIndex() const;            // -1: none
    void SetImageIndex(std::int32_t value);

    // Copies every item property of source (not Name, not the children) through the setters,
    // starting with Bitmap, Visible, Enabled, RadioItem, Default, Checked, GroupIndex, Break, then
    // OnClick, ShortCut, HelpContext, Hint, ImageIndex. On an item without a parent no sibling
    // rule acts. Caption is copied too unless withCaption is false.
    void AssignProperties(const TMenuItem& source, bool withCaption = true);

    // --- The submenu ------------------------------------------------------------------------
    int Count() const { return static_cast<int>(FItems.size()); }
    bool HasChildren() const { return !FItems.empty(); }
    // The child at index (EMenuError when out of range).
    TMenuItem* Items(int index) const;
    const std::vector<TMenuItem*>& Children() const { return FItems; }
    TMenuItem* Parent() const { return FParent; }
    // Position among the parent's children, -1 without parent.
    int MenuIndex() const;
    // Index of a child, -1 when item is no child of this one.
    int IndexOf(const TMenuItem* item) const;

    // Appends item (rule 1). EMenuError when item is none, already has a parent, or is this item
    // or one of its ancestors.
    void Add(TMenuItem* item);
    // Inserts item before the child at index (0..Count()). Rule 1 against the child before it;
    // later children whose group index is lower are raised to the new child's.
    void Insert(int index, TMenuItem* item);
    // Detaches the child at index with its subtree (not destroyed; the caller owns it now).
    // EMenuError when out of range.
    void Delete(int index);
    // Detaches item if it is a child of this one.
    void Remove(TMenuItem* item);
    // Destroys every child with its subtree.
    void Clear();

    // The first child whose caption equals caption exactly, or nullptr. Does not scan the
    // children linearly for large submenus (an index is kept while the submenu is unchanged).
    TMenuItem* Find(std::string_view caption) const;

    // The popup menu whose root item this is (set only on a menu's invisible root item).
    TPopupMenu* OwnerMenu() const { return FMenu; }
    // The menu the item belongs to (through its topmost ancestor), or nullptr.
    TPopupMenu* GetParentMenu() const;
    // The topmost ancestor (this item when it has no parent).
    TMenuItem* TopItem();

private:
    friend class TPopupMenu;

    struct FindIndex;
    void InvalidateFind() const;
    void UncheckRadioSiblings();
    // Puts the item into its parent's lists of marked children, or takes it out, as its flags
    // now say (Enlist), or takes it out of both (Delist, before it leaves the parent).
    void Enlist();
    void Delist();
    void InsertAt(std::size_t index, TMenuItem* item);
    void DestroySubtree();

    std::string FCaption;
    std::unique_ptr<TBitmap> FBitmap;
    bool FVisible = true;
    bool FEnabled = true;
    bool FChecked = false;
    bool FDefault = false;
    bool FRadioItem = false;
    std::uint8_t FGroupIndex = 0;
    TMenuBreak FBreak = mbNone;
    // The click handler and the properties the designer never sets, kept apart so that the
    // items of large menus stay small; nullptr while all of them are at their defaults.
    struct Extras;
    std::unique_ptr<Extras> FExtras;
    Extras& MutableExtras();
    static const Extras& DefaultExtras();

    TMenuItem* FParent = nullptr;
    TPopupMenu* FMenu = nullptr;
    std::vector<TMenuItem*> FItems;
    // The children that are default, and those that are checked radio items, in no order, so
    // that rules 3 and 4 visit only these instead of every sibling; made when first needed. A
    // child's place in them is kept in the child (-1: not in the list).
    struct Marked;
    std::unique_ptr<Marked> FMarked;
    Marked& MarkedChildren();
    std::int32_t FDefaultSlot = -1;
    std::int32_t FRadioSlot = -1;
    // Caption -> first child with that caption; built on demand for large submenus, extended
    // when a child is appended and dropped whenever the children otherwise change or a child's
    // caption changes.
    mutable std::unique_ptr<FindIndex> FFind;
    // Lookups usually follow the children in order: the position after the last child found
    // is tried first. Meaningful only while FFind exists: a child's position and whether it is
    // the first of its caption, as its parent's index recorded them.
    mutable std::size_t FFindHint = 0;
    mutable std::size_t FFindPosition = 0;
    mutable bool FFirstOfCaption = false;
};
