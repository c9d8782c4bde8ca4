/*
 * Converts model objects into design-check trees without recursion. Menu walks the popup menu's
 * items depth-first with an explicit stack and copies each item's properties into an entry.
 * Outline flattens the tree nodes into a pre-order list with parent indexes and hands it to
 * TLintTree::FromOutline.
 */
#include "lint/TLintTreeBuilder.h"

#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeNodes.h"

#include <utility>

TLintTree TLintTreeBuilder::Menu(const TPopupMenu& menu)
{
    TLintTree tree(true);
    // Items still to add, with the index of the entry that receives them; next on top.
    std::vector<std::pair<const TMenuItem*, int>> pending;
    // Children are pushed in reverse so the first child is popped first; this gives pre-order and
    // keeps the menu's sibling order. Each child carries the index of its parent's entry, which
    // has already been added.
    const auto push = [&](const TMenuItem* parent, int entry) {
        const std::vector<TMenuItem*>& children = parent->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, entry);
    };
    push(menu.Items(), -1);
    while (!pending.empty()) {
        const auto [item, parent] = pending.back();
        pending.pop_back();
        TLintEntry entry;
        entry.Caption = item->Caption();
        entry.Visible = item->Visible();
        entry.Enabled = item->Enabled();
        entry.Checked = item->Checked();
        entry.Default = item->Default();
        entry.RadioItem = item->RadioItem();
        entry.GroupIndex = item->GroupIndex();
        // Any Break value other than mbBarBreak and mbBreak becomes NoBreak.
        entry.BreakKind = item->Break() == mbBarBreak ? TLintEntry::BarBreak
                          : item->Break() == mbBreak  ? TLintEntry::Break
                                                      : TLintEntry::NoBreak;
        entry.ShortCut = item->ShortCut();
        // A bitmap that is present but empty leaves HasBitmap false, as if there were none;
        // BitmapBytes is the size of the saved stream data.
        if (item->HasBitmap() && !item->Bitmap().Empty()) {
            const TBitmap& bitmap = item->Bitmap();
            entry.HasBitmap = true;
            entry.BitmapWidth = bitmap.Width;
            entry.BitmapHeight = bitmap.Height;
            entry.BitmapBytes = static_cast<std::int64_t>(bitmap.SaveToStreamData().size());
        }
        // An item's children are pushed only after its entry is added, because they need its
        // index.
        push(item, tree.Add(parent, std::move(entry)));
    }
    return tree;
}

TLintTree TLintTreeBuilder::Outline(const TTreeNodes& tree, std::vector<TTreeNode*>* nodes)
{
    std::vector<TLintTree::TOutlineNode> list;
    list.reserve(static_cast<std::size_t>(tree.Count()));
    if (nodes)
        nodes->clear();
    // The ancestors of the node at hand with their indexes, innermost last.
    std::vector<std::pair<const TTreeNode*, int>> ancestors;
    for (TTreeNode* node = tree.GetFirstNode(); node; node = node->GetNext()) {
        const TTreeNode* parent = node->Parent();
        // GetNext yields pre-order, so the entries popped here are finished subtrees. A node whose
        // parent is not on the stack empties it and is recorded as top-level, as a real top-level
        // node is.
        while (!ancestors.empty() && ancestors.back().first != parent)
            ancestors.pop_back();
        const int at = static_cast<int>(list.size());
        // Source is the node's index in nodes when that vector is asked for, else -1.
        list.push_back({node->Text(), ancestors.empty() ? -1 : ancestors.back().second, nodes ? at : -1});
        ancestors.emplace_back(node, at);
        if (nodes)
            nodes->push_back(node);
    }
    return TLintTree::FromOutline(list);
}
