#include "model/TMenuItem.h"

#include "base/EMenuError.h"
#include "model/TPopupMenu.h"

#include <algorithm>
#include <functional>

namespace {

// Submenus up to this size are searched by a plain scan; larger ones get a caption index.
constexpr std::size_t FindIndexThreshold = 16;

const TBitmap& EmptyTransparentBitmap()
{
    static const TBitmap bitmap = [] {
        TBitmap b;
        b.Transparent = true;
        return b;
    }();
    return bitmap;
}

} // namespace

// An open-addressing table (linear probing, at most half full) from a caption to the first child
// that has it. Slots hold the caption's hash and the child; the caption itself is the child's.
struct TMenuItem::FindIndex {
    struct Slot {
        std::size_t Hash = 0;
        TMenuItem* Item = nullptr;
    };
    std::vector<Slot> Slots;
    std::size_t Used = 0;

    static std::size_t HashOf(std::string_view caption) { return std::hash<std::string_view>{}(caption); }

    explicit FindIndex(const std::vector<TMenuItem*>& items)
    {
        Resize(items.size());
        // Inserts land anywhere in a large table, and the children's captions are not in the
        // caches either: hash a few children ahead and load the slots they need while the
        // current one is inserted.
        constexpr std::size_t Ahead = 16;
        std::size_t hashes[Ahead];
        const std::size_t mask = Slots.size() - 1;
        const std::size_t count = items.size();
        for (std::size_t i = 0; i < count + Ahead; ++i) {
            if (i >= Ahead)
                Add(items[i - Ahead], i - Ahead, hashes[i % Ahead]); // frees the ring entry for i
            if (i < count) {
                hashes[i % Ahead] = HashOf(items[i]->FCaption);
                __builtin_prefetch(&Slots[hashes[i % Ahead] & mask], 1);
                if (i + Ahead < count)
                    __builtin_prefetch(&items[i + Ahead]->FCaption);
            }
        }
    }

    void Resize(std::size_t count)
    {
        std::size_t size = 16;
        while (size < 2 * count + 2)
            size *= 2;
        Slots.assign(size, Slot{});
        Used = 0;
    }

    // Adds item, child number position, unless an earlier child has its caption. Items are
    // added in child order.
    void Add(TMenuItem* item, std::size_t position) { Add(item, position, HashOf(item->FCaption)); }

    void Add(TMenuItem* item, std::size_t position, std::size_t hash)
    {
        item->FFindPosition = position;
        item->FFirstOfCaption = false;
        const std::size_t mask = Slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = Slots[i];
            if (!slot.Item) {
                slot = Slot{hash, item};
                ++Used;
                item->FFirstOfCaption = true;
                return;
            }
            if (slot.Hash == hash && slot.Item->FCaption == item->FCaption)
                return;
        }
    }

    TMenuItem* Find(std::string_view caption) const
    {
        const std::size_t hash = HashOf(caption);
        const std::size_t mask = Slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = Slots[i];
            if (!slot.Item)
                return nullptr;
            if (slot.Hash == hash && slot.Item->FCaption == caption)
                return slot.Item;
        }
    }

    bool Full() const { return 2 * (Used + 1) > Slots.size(); }
};

struct TMenuItem::Marked {
    std::vector<TMenuItem*> Defaults;
    std::vector<TMenuItem*> CheckedRadios;
};

namespace {

void Join(std::vector<TMenuItem*>& list, TMenuItem* item, std::int32_t& slot)
{
    if (slot >= 0)
        return;
    slot = static_cast<std::int32_t>(list.size());
    list.push_back(item);
}

// Takes the item out by moving the last one into its place.
template <class Slot> void Leave(std::vector<TMenuItem*>& list, std::int32_t& slot, Slot slotOf)
{
    if (slot < 0)
        return;
    TMenuItem* last = list.back();
    list[static_cast<std::size_t>(slot)] = last;
    slotOf(last) = slot;
    list.pop_back();
    slot = -1;
}

} // namespace

TMenuItem::Marked& TMenuItem::MarkedChildren()
{
    if (!FMarked)
        FMarked = std::make_unique<Marked>();
    return *FMarked;
}

void TMenuItem::Enlist()
{
    if (!FParent)
        return;
    Marked& marked = FParent->MarkedChildren();
    if (FDefault)
        Join(marked.Defaults, this, FDefaultSlot);
    else
        Leave(marked.Defaults, FDefaultSlot, [](TMenuItem* item) -> std::int32_t& { return item->FDefaultSlot; });
    if (FChecked && FRadioItem)
        Join(marked.CheckedRadios, this, FRadioSlot);
    else
        Leave(marked.CheckedRadios, FRadioSlot, [](TMenuItem* item) -> std::int32_t& { return item->FRadioSlot; });
}

void TMenuItem::Delist()
{
    if (!FParent || !FParent->FMarked)
        return;
    Marked& marked = *FParent->FMarked;
    Leave(marked.Defaults, FDefaultSlot, [](TMenuItem* item) -> std::int32_t& { return item->FDefaultSlot; });
    Leave(marked.CheckedRadios, FRadioSlot, [](TMenuItem* item) -> std::int32_t& { return item->FRadioSlot; });
}

struct TMenuItem::Extras {
    TNotifyEvent OnClick;
    std::uint16_t ShortCut = 0;
    std::int32_t HelpContext = 0;
    std::string Hint;
    std::int32_t ImageIndex = -1;
};

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::Extras& TMenuItem::MutableExtras()
{
    if (!FExtras)
        FExtras = std::make_unique<Extras>();
    return *FExtras;
}

const TNotifyEvent& TMenuItem::OnClick() const { return FExtras ? FExtras->OnClick : DefaultExtras().OnClick; }
std::uint16_t TMenuItem::ShortCut() const { return FExtras ? FExtras->ShortCut : 0; }
std::int32_t TMenuItem::HelpContext() const { return FExtras ? FExtras->HelpContext : 0; }
const std::string& TMenuItem::Hint() const { return FExtras ? FExtras->Hint : DefaultExtras().Hint; }
std::int32_t TMenuItem::ImageIndex() const { return FExtras ? FExtras->ImageIndex : -1; }

void TMenuItem::SetOnClick(const TNotifyEvent& handler)
{
    if (FExtras || handler.Assigned())
        MutableExtras().OnClick = handler;
}

void TMenuItem::SetShortCut(std::uint16_t value)
{
    if (FExtras || value != 0)
        MutableExtras().ShortCut = value;
}

void TMenuItem::SetHelpContext(std::int32_t value)
{
    if (FExtras || value != 0)
        MutableExtras().HelpContext = value;
}

void TMenuItem::SetHint(const std::string& value)
{
    if (FExtras || !value.empty())
        MutableExtras().Hint = value;
}

void TMenuItem::SetImageIndex(std::int32_t value)
{
    if (FExtras || value != -1)
        MutableExtras().ImageIndex = value;
}

void TMenuItem::InvalidateFind() const { FFind.reset(); }

TMenuItem::~TMenuItem()
{
    // Listeners may still read this item's properties.
    BeginDestroy();
    DestroySubtree();
    if (FParent)
        FParent->Remove(this);
}

void TMenuItem::DestroySubtree()
{
    // Reverse pre-order without recursion or a list: always go down to the last child's last
    // descendant, destroy it (a childless last child, so it leaves its parent's list at once)
    // and go on from its parent.
    TMenuItem* current = this;
    for (;;) {
        if (!current->FItems.empty()) {
            current = current->FItems.back();
            continue;
        }
        if (current == this)
            return;
        TMenuItem* parent = current->FParent;
        delete current;
        current = parent;
    }
}

void TMenuItem::SetCaption(const std::string& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    if (FParent)
        FParent->InvalidateFind();
}

TBitmap& TMenuItem::Bitmap()
{
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Transparent = true;
    }
    return *FBitmap;
}

const TBitmap& TMenuItem::Bitmap() const { return FBitmap ? *FBitmap : EmptyTransparentBitmap(); }

void TMenuItem::SetBitmap(const TBitmap& bitmap)
{
    if (FBitmap.get() == &bitmap)
        return;
    if (FBitmap)
        *FBitmap = bitmap;
    else
        FBitmap = std::make_unique<TBitmap>(bitmap);
}

void TMenuItem::UncheckRadioSiblings()
{
    if (!FParent || !FChecked || !FRadioItem)
        return;
    // The other checked radio items are the only siblings this can change.
    std::vector<TMenuItem*>& checked = FParent->MarkedChildren().CheckedRadios;
    for (std::size_t i = 0; i < checked.size();) {
        TMenuItem* sibling = checked[i];
        if (sibling != this && sibling->FGroupIndex == FGroupIndex) {
            sibling->FChecked = false;
            sibling->Enlist(); // moves the last one to place i
        } else {
            ++i;
        }
    }
}

void TMenuItem::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    Enlist();
    UncheckRadioSiblings();
}

void TMenuItem::SetRadioItem(bool value)
{
    if (value == FRadioItem)
        return;
    FRadioItem = value;
    Enlist();
    UncheckRadioSiblings();
}

void TMenuItem::SetDefault(bool value)
{
    if (value == FDefault)
        return;
    if (value && FParent) {
        // The default siblings are the only ones this can change.
        std::vector<TMenuItem*>& defaults = FParent->MarkedChildren().Defaults;
        for (TMenuItem* sibling : defaults) {
            sibling->FDefault = false;
            sibling->FDefaultSlot = -1;
        }
        defaults.clear();
    }
    FDefault = value;
    Enlist();
}

void TMenuItem::SetGroupIndex(std::uint8_t value)
{
    if (value == FGroupIndex)
        return;
    if (FParent) {
        const auto& siblings = FParent->FItems;
        const auto index = static_cast<std::size_t>(MenuIndex());
        // Group indexes never decrease along a submenu, so the sibling before this item has the
        // highest index of all earlier siblings.
        if (index > 0 && siblings[index - 1]->FGroupIndex > value)
            throw EMenuError("Group index " + std::to_string(value) + " is lower than that of an earlier item");
        for (std::size_t i = index + 1; i < siblings.size() && siblings[i]->FGroupIndex < value; ++i)
            siblings[i]->FGroupIndex = value;
    }
    FGroupIndex = value;
    UncheckRadioSiblings();
}

void TMenuItem::Click()
{
    // A copy: the handler may change or destroy this item.
    const TNotifyEvent handler = OnClick();
    handler(this);
}

void TMenuItem::AssignProperties(const TMenuItem& source, bool withCaption)
{
    if (&source == this)
        return;
    if (source.HasBitmap())
        SetBitmap(*source.FBitmap);
    else
        FBitmap.reset();
    SetVisible(source.FVisible);
    SetEnabled(source.FEnabled);
    SetRadioItem(source.FRadioItem);
    SetDefault(source.FDefault);
    SetChecked(source.FChecked);
    SetGroupIndex(source.FGroupIndex);
    SetBreak(source.FBreak);
    SetOnClick(source.OnClick());
    SetShortCut(source.ShortCut());
    SetHelpContext(source.HelpContext());
    SetHint(source.Hint());
    SetImageIndex(source.ImageIndex());
    if (withCaption)
        SetCaption(source.FCaption);
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EMenuError("Menu index " + std::to_string(index) + " out of bounds");
    return FItems[static_cast<std::size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    // From the back: the last child is the one most often asked for (appending, destroying).
    for (std::size_t i = FItems.size(); i-- > 0;)
        if (FItems[i] == item)
            return static_cast<int>(i);
    return -1;
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::InsertAt(std::size_t index, TMenuItem* item)
{
    if (!item)
        throw EMenuError("Cannot insert a missing menu item");
    if (item->FParent)
        throw EMenuError("Menu item inserted twice");
    if (item == this || item->FMenu)
        throw EMenuError("Cannot insert a menu item into itself");
    if (item->HasChildren())
        for (const TMenuItem* up = FParent; up; up = up->FParent)
            if (up == item)
                throw EMenuError("Cannot insert a menu item into its own submenu");
    if (index > 0 && item->FGroupIndex < FItems[index - 1]->FGroupIndex)
        item->FGroupIndex = FItems[index - 1]->FGroupIndex;
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(index), item);
    for (std::size_t i = index + 1; i < FItems.size() && FItems[i]->FGroupIndex < item->FGroupIndex; ++i)
        FItems[i]->FGroupIndex = item->FGroupIndex;
    item->FParent = this;
    item->Enlist();
    if (FFind) {
        if (index + 1 == FItems.size() && !FFind->Full())
            FFind->Add(item, index); // appended: becomes the first of its caption only if it is new
        else
            InvalidateFind();
    }
}

void TMenuItem::Add(TMenuItem* item) { InsertAt(FItems.size(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (index < 0 || index > Count())
        throw EMenuError("Menu index " + std::to_string(index) + " out of bounds");
    InsertAt(static_cast<std::size_t>(index), item);
}

void TMenuItem::Delete(int index)
{
    TMenuItem* item = Items(index);
    item->Delist();
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    InvalidateFind();
}

void TMenuItem::Remove(TMenuItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
}

void TMenuItem::Clear() { DestroySubtree(); }

TMenuItem* TMenuItem::Find(std::string_view caption) const
{
    if (FItems.size() <= FindIndexThreshold) {
        for (TMenuItem* item : FItems)
            if (item->FCaption == caption)
                return item;
        return nullptr;
    }
    if (!FFind) {
        FFind = std::make_unique<FindIndex>(FItems);
        FFindHint = 0;
    }
    // The child found last, then the one after it.
    for (std::size_t i = FFindHint > 0 ? FFindHint - 1 : 0; i <= FFindHint && i < FItems.size(); ++i) {
        TMenuItem* candidate = FItems[i];
        if (candidate->FFirstOfCaption && candidate->FCaption == caption) {
            FFindHint = i + 1;
            // The next lookup most likely asks for the next child: start loading it now.
            if (FFindHint < FItems.size())
                __builtin_prefetch(&FItems[FFindHint]->FCaption);
            return candidate;
        }
    }
    TMenuItem* found = FFind->Find(caption);
    if (found)
        FFindHint = found->FFindPosition + 1;
    return found;
}

TMenuItem* TMenuItem::TopItem()
{
    TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item;
}

TPopupMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

const TMenuItem::Extras& TMenuItem::DefaultExtras()
{
    static const Extras extras;
    return extras;
}
