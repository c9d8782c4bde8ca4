/*
 * Captures and restores the designer's outline and design menu as flat depth-first record lists,
 * each record with its child count, so neither direction needs recursion. Take shares unchanged
 * records with the previous snapshot: Nearby looks for an equal record near the same index,
 * adjusted by a running shift, and a match reuses its shared pointer instead of making a copy.
 * FOwnBytes estimates only the memory this snapshot adds: new copies plus its own vectors and
 * strings. Restore rebuilds nodes and items from the child counts, and operator== compares
 * pointers first and values only where the pointers differ.
 */
#include "model/TDesignSnapshot.h"

#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeNode.h"
#include "model/TTreeNodes.h"
#include "model/TTreeView.h"

#include <utility>

namespace {

std::size_t TextBytes(const std::string& text)
{
    // Heap bytes are counted only when the capacity exceeds 15, taken as the short-string buffer;
    // the +1 is the terminator. Example: capacity 31 counts 32, and capacity 15 counts 0.
    return text.capacity() > 15 ? text.capacity() + 1 : 0; // beyond the short-string buffer
}

std::size_t ImageBytes(const TMenuItem& item)
{
    // Counts the bitmap object plus the capacity of its pixel and palette vectors at four bytes an
    // element and of Indexes at one byte an element; 0 without a bitmap.
    if (!item.HasBitmap())
        return 0;
    const TBitmap& bitmap = item.Bitmap();
    return sizeof(TBitmap) + bitmap.Pixels.capacity() * sizeof(std::uint32_t)
        + bitmap.Palette.capacity() * sizeof(std::uint32_t) + bitmap.Indexes.capacity();
}

// Every property a menu file or a later edit can see, the caption included; not the children.
bool SameItem(const TMenuItem& a, const TMenuItem& b)
{
    // The bitmaps are compared only when both items have one, since HasBitmap must already match;
    // the click handler, hint, help context and image index count as well.
    return a.Caption() == b.Caption() && a.HasBitmap() == b.HasBitmap()
        && (!a.HasBitmap() || a.Bitmap() == b.Bitmap()) && a.Visible() == b.Visible()
        && a.Enabled() == b.Enabled() && a.Checked() == b.Checked() && a.Default() == b.Default()
        && a.RadioItem() == b.RadioItem() && a.GroupIndex() == b.GroupIndex() && a.Break() == b.Break()
        && a.OnClick() == b.OnClick() && a.ShortCut() == b.ShortCut() && a.HelpContext() == b.HelpContext()
        && a.Hint() == b.Hint() && a.ImageIndex() == b.ImageIndex();
}

// Finds an equal record of the previous snapshot near the same position: the lists of two
// snapshots usually differ by a few records inserted or removed, so after a difference the
// search goes on with the position shifted. Returns nullptr when none of the three candidates
// is equal.
template <class Record, class Equal>
const Record* Nearby(const std::vector<Record>* previous, std::size_t index, std::ptrdiff_t& shift, Equal&& equal)
{
    if (!previous)
        return nullptr;
    // Tries the current shift first, then one further, then one back; a match at +1 or -1 moves
    // the shift for later records. Example: previous A B C D E and new A B C X D E: X matches
    // nothing and is copied, D then matches previous[3] with delta -1 so shift becomes -1, and E
    // matches previous[4] at delta 0.
    for (const std::ptrdiff_t delta : {std::ptrdiff_t(0), std::ptrdiff_t(1), std::ptrdiff_t(-1)}) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(index) + shift + delta;
        if (at < 0 || at >= static_cast<std::ptrdiff_t>(previous->size()))
            continue;
        const Record& record = (*previous)[static_cast<std::size_t>(at)];
        if (equal(record)) {
            shift += delta;
            return &record;
        }
    }
    return nullptr;
}

} // namespace

// The outline is recorded in GetNext order and the menu in pre-order from an explicit stack.
// FCurrentItem and FTemplateIndex use 0 for the root item and index + 1 for FItems[index], which
// is the indexing of the made list in Restore.
TDesignSnapshot TDesignSnapshot::Take(const TDesignerState& state, std::vector<std::string> controls,
                                      const TDesignSnapshot* previous)
{
    TDesignSnapshot snapshot;
    snapshot.FControls = std::move(controls);
    std::size_t own = 0;

    // The outline in depth-first order.
    if (const TTreeView* outline = state.Outline()) {
        const TTreeNodes& nodes = outline->Items();
        snapshot.FNodes.reserve(static_cast<std::size_t>(nodes.Count()));
        snapshot.FTopLevel = static_cast<std::uint32_t>(nodes.TopLevelCount());
        std::ptrdiff_t shift = 0;
        for (const TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
            const std::size_t index = snapshot.FNodes.size();
            // FSelected is the selected node's position in FNodes.
            if (node == nodes.Selected())
                snapshot.FSelected = index;
            // A node matches a previous record only when its text, expanded state, all four image
            // indexes and Data are equal.
            const auto equal = [node](const TNodeRecord& record) {
                const TNodeValues& v = *record.Values;
                return v.Text == node->Text() && v.Expanded == node->Expanded()
                    && v.ImageIndex == node->ImageIndex() && v.SelectedIndex == node->SelectedIndex()
                    && v.StateIndex == node->StateIndex() && v.OverlayIndex == node->OverlayIndex()
                    && v.Data == node->Data();
            };
            std::shared_ptr<const TNodeValues> values;
            if (const TNodeRecord* same = Nearby(previous ? &previous->FNodes : nullptr, index, shift, equal)) {
                values = same->Values;
            } else {
                values = std::make_shared<const TNodeValues>(
                    TNodeValues{node->Text(), node->Expanded(), node->ImageIndex(), node->SelectedIndex(),
                                node->StateIndex(), node->OverlayIndex(), node->Data()});
                // Each new copy adds its values, a fixed 16, and the text's heap bytes; a reused
                // record adds nothing here.
                own += sizeof(TNodeValues) + 16 + TextBytes(values->Text);
            }
            // The child count is what lets Restore rebuild the nesting.
            snapshot.FNodes.push_back({std::move(values), static_cast<std::uint32_t>(node->Count())});
        }
    }

    // DesignMenu's items in depth-first order.
    if (const TPopupMenu* menu = state.DesignMenu()) {
        snapshot.FHasMenu = true;
        snapshot.FAlignment = static_cast<std::uint8_t>(menu->Alignment());
        snapshot.FAutoPopup = menu->AutoPopup();
        snapshot.FOwnerDraw = menu->OwnerDraw();
        snapshot.FParentBiDiMode = menu->ParentBiDiMode();
        snapshot.FHelpContext = menu->HelpContext();
        const TMenuItem* root = menu->Items();
        snapshot.FTopItems = static_cast<std::uint32_t>(root->Count());
        // The root item never gets a record of its own, which is why it takes index 0 and every
        // record is shifted up by one.
        if (state.CurrentItem() == root)
            snapshot.FCurrentItem = 0;
        if (state.TemplateItem() == root)
            snapshot.FTemplateIndex = 0;
        std::ptrdiff_t shift = 0;
        // Children are pushed in reverse so the first child comes off the stack first, which keeps
        // pre-order.
        std::vector<const TMenuItem*> stack(root->Children().rbegin(), root->Children().rend());
        while (!stack.empty()) {
            const TMenuItem* item = stack.back();
            stack.pop_back();
            const std::size_t index = snapshot.FItems.size();
            if (item == state.CurrentItem())
                snapshot.FCurrentItem = index + 1;
            if (item == state.TemplateItem())
                snapshot.FTemplateIndex = index + 1;
            const auto equal = [item](const TItemRecord& record) { return SameItem(*item, *record.Item); };
            std::shared_ptr<const TMenuItem> copy;
            if (const TItemRecord* same = Nearby(previous ? &previous->FItems : nullptr, index, shift, equal)) {
                copy = same->Item;
            } else {
                // The copy has no owner and is filled by AssignProperties; its children come from
                // their own records.
                auto made = std::make_shared<TMenuItem>(nullptr);
                made->AssignProperties(*item);
                own += sizeof(TMenuItem) + 16 + TextBytes(made->Caption()) + ImageBytes(*made);
                copy = std::move(made);
            }
            snapshot.FItems.push_back({std::move(copy), static_cast<std::uint32_t>(item->Count())});
            stack.insert(stack.end(), item->Children().rbegin(), item->Children().rend());
        }
    }
    // CurrentItem outside DesignMenu (nothing leaves it there) is recorded as none.
    snapshot.FCurrentPath = state.CurrentPath();
    // A template item not found in the menu is kept as a separate copy, reused from the previous
    // snapshot when SameItem holds.
    if (snapshot.FTemplateIndex == None && state.TemplateItem()) {
        const TMenuItem* item = state.TemplateItem();
        if (previous && previous->FTemplateCopy && SameItem(*item, *previous->FTemplateCopy)) {
            snapshot.FTemplateCopy = previous->FTemplateCopy;
        } else {
            auto made = std::make_shared<TMenuItem>(nullptr);
            made->AssignProperties(*item);
            own += sizeof(TMenuItem) + TextBytes(made->Caption()) + ImageBytes(*made);
            snapshot.FTemplateCopy = std::move(made);
        }
    }

    // Capacities, not sizes, are counted, because reserved room is memory held.
    own += sizeof(TDesignSnapshot) + snapshot.FNodes.capacity() * sizeof(TNodeRecord)
        + snapshot.FItems.capacity() * sizeof(TItemRecord) + TextBytes(snapshot.FCurrentPath);
    for (const std::string& control : snapshot.FControls)
        own += sizeof(std::string) + TextBytes(control);
    snapshot.FOwnBytes = own;
    return snapshot;
}

// Refills the outline between BeginUpdate and EndUpdate, then asks the state for a new design menu
// and fills it. Without an outline the first part is skipped; without a new menu the function
// returns and leaves the current item and template as they were.
void TDesignSnapshot::Restore(TDesignerState& state) const
{
    // The outline: the nodes from the records, each run of siblings in order.
    if (TTreeView* outline = state.Outline()) {
        TTreeNodes& nodes = outline->Items();
        nodes.BeginUpdate();
        nodes.Clear();
        TTreeNode* selected = nullptr;
        struct Level {
            TTreeNode* parent;
            std::uint32_t left;
        };
        // Each level holds a parent and how many children it still takes; the bottom level is the
        // top level, with FTopLevel nodes, and is never popped. Example: top 2 and records A(1),
        // B(0), C(0): A goes on top and leaves 1, B goes under A, A's level reaches 0 and is
        // popped, and C goes on top.
        std::vector<Level> stack{{nullptr, FTopLevel}};
        for (std::size_t i = 0; i < FNodes.size(); ++i) {
            while (stack.size() > 1 && stack.back().left == 0)
                stack.pop_back();
            const TNodeRecord& record = FNodes[i];
            const TNodeValues& v = *record.Values;
            TTreeNode* node = nodes.AddChild(stack.back().parent, v.Text);
            --stack.back().left;
            node->SetImageIndex(v.ImageIndex);
            node->SetSelectedIndex(v.SelectedIndex);
            node->SetStateIndex(v.StateIndex);
            node->SetOverlayIndex(v.OverlayIndex);
            node->SetData(v.Data);
            node->SetExpanded(v.Expanded);
            if (i == FSelected)
                selected = node;
            if (record.Children > 0)
                stack.push_back({node, record.Children});
        }
        // selected stays nullptr when no record index equals FSelected, which clears the
        // selection.
        nodes.SetSelected(selected);
        nodes.EndUpdate();
    }

    // DesignMenu: a new menu with the recorded settings and items.
    TPopupMenu* menu = state.NewDesignMenu();
    if (!menu)
        return;
    menu->SetAlignment(static_cast<TPopupAlignment>(FAlignment));
    menu->SetAutoPopup(FAutoPopup);
    menu->SetOwnerDraw(FOwnerDraw);
    menu->SetParentBiDiMode(FParentBiDiMode);
    menu->SetHelpContext(FHelpContext);
    // made follows Take's indexing: made[0] is the root, and made[i + 1] is the item of FItems[i].
    std::vector<TMenuItem*> made;
    made.reserve(FItems.size() + 1);
    made.push_back(menu->Items());
    struct Level {
        TMenuItem* parent;
        std::uint32_t left;
    };
    std::vector<Level> stack{{menu->Items(), FTopItems}};
    for (const TItemRecord& record : FItems) {
        while (stack.size() > 1 && stack.back().left == 0)
            stack.pop_back();
        // The unique_ptr is released only after Add returns, so the item is freed if Add throws.
        auto item = std::make_unique<TMenuItem>(nullptr);
        item->AssignProperties(*record.Item);
        stack.back().parent->Add(item.get());
        --stack.back().left;
        TMenuItem* added = item.release();
        made.push_back(added);
        if (record.Children > 0)
            stack.push_back({added, record.Children});
    }

    // An index outside made leaves no current item.
    state.SetCurrentItem(FCurrentItem < made.size() ? made[FCurrentItem] : nullptr);
    state.SetCurrentPath(FCurrentPath);
    if (FTemplateIndex < made.size()) {
        state.SetTemplateItem(made[FTemplateIndex]);
    } else {
        state.SetTemplateItem(nullptr); // a blank item held by the state
        // The blank item the state now holds takes the stored copy's properties.
        if (FTemplateCopy)
            state.TemplateItem()->AssignProperties(*FTemplateCopy);
    }
}

bool TDesignSnapshot::operator==(const TDesignSnapshot& other) const
{
    // Records match when the child counts match and the values are either the same shared pointer
    // or equal, so records shared through Nearby are not read; FOwnBytes is not compared.
    const auto sameNodes = [](const std::vector<TNodeRecord>& a, const std::vector<TNodeRecord>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].Children != b[i].Children
                || (a[i].Values != b[i].Values && !(*a[i].Values == *b[i].Values)))
                return false;
        return true;
    };
    const auto sameItems = [](const std::vector<TItemRecord>& a, const std::vector<TItemRecord>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].Children != b[i].Children || (a[i].Item != b[i].Item && !SameItem(*a[i].Item, *b[i].Item)))
                return false;
        return true;
    };
    // Template copies match when both are null, both are the same pointer, or SameItem holds for
    // the two.
    const bool sameTemplate = FTemplateCopy == other.FTemplateCopy
        || (FTemplateCopy && other.FTemplateCopy && SameItem(*FTemplateCopy, *other.FTemplateCopy));
    return FTopLevel == other.FTopLevel && FSelected == other.FSelected && FTopItems == other.FTopItems
        && FHasMenu == other.FHasMenu && FAlignment == other.FAlignment && FAutoPopup == other.FAutoPopup
        && FOwnerDraw == other.FOwnerDraw && FParentBiDiMode == other.FParentBiDiMode
        && FHelpContext == other.FHelpContext && FCurrentItem == other.FCurrentItem
        && FCurrentPath == other.FCurrentPath && FTemplateIndex == other.FTemplateIndex && sameTemplate
        && FControls == other.FControls && sameNodes(FNodes, other.FNodes) && sameItems(FItems, other.FItems);
}
