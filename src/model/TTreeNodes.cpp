/*
 * Owns every node of one tree below the hidden root FRoot and keeps the child lists, FIndex,
 * FCount and the selection consistent, telling registered listeners about each change. Structural
 * changes send an about-to notice before the lists change and a done notice after. Between
 * BeginUpdate and the matching EndUpdate these notices are suppressed, and listeners get one reset
 * pair instead. Selection notices raised during an update are deferred and sent once at the
 * outermost EndUpdate. Nodes call back into NodeChanged, NodeExpandedChanged and MoveNode, so
 * every change passes through here.
 */
#include "model/TTreeNodes.h"

#include "model/TTreeViewListener.h"

#include <algorithm>

TTreeNodes::TTreeNodes(TTreeView* owner) : FOwner(owner) {}

TTreeNodes::~TTreeNodes()
{
    // Silent: listeners may already be gone.
    FSelected = nullptr;
    // Tells no listener and leaves the selection null, so nothing can reach the destroyed nodes.
    for (TTreeNode* node : FRoot.FChildren)
        DestroySubtree(node);
    FRoot.FChildren.clear();
}

template <class F> void TTreeNodes::Notify(F&& call)
{
    // Returns early without copying the list when there are no listeners.
    if (FListeners.empty())
        return;
    // A copy: a listener may remove itself while it is told.
    const std::vector<TTreeViewListener*> listeners = FListeners;
    for (TTreeViewListener* listener : listeners)
        call(*listener);
}

template <class F> void TTreeNodes::NotifyStructure(F&& call)
{
    // Only structure notices are suppressed during an update; selection goes through
    // NotifySelection, which defers the notice instead.
    if (FUpdating == 0)
        Notify(std::forward<F>(call));
}

void TTreeNodes::NodeChanged(TTreeNode* node)
{
    NotifyStructure([&](TTreeViewListener& l) { l.NodeChanged(node); });
}

void TTreeNodes::NodeExpandedChanged(TTreeNode* node)
{
    NotifyStructure([&](TTreeViewListener& l) { l.NodeExpandedChanged(node); });
}

TTreeNode* TTreeNodes::GetFirstNode() const { return FRoot.GetFirstChild(); }

int TTreeNodes::TopLevelCount() const { return FRoot.Count(); }

TTreeNode* TTreeNodes::TopLevelItem(int index) const { return FRoot.Item(index); }

void TTreeNodes::Reindex(TTreeNode* parent, std::size_t from)
{
    // Sets FIndex of every child from position from onward; callers pass the first position whose
    // contents shifted.
    for (std::size_t i = from; i < parent->FChildren.size(); ++i)
        parent->FChildren[i]->FIndex = static_cast<int>(i);
}

TTreeNode* TTreeNodes::NewNode(TTreeNode* parent, std::size_t index, const std::string& text)
{
    // A parent from another tree yields nullptr and no notice.
    if (parent->FOwner != this)
        return nullptr;
    TTreeNode* external = External(parent);
    NotifyStructure([&](TTreeViewListener& l) { l.NodeAboutToBeInserted(external, static_cast<int>(index)); });
    auto* node = new TTreeNode(this);
    node->FText = text;
    node->FParent = parent;
    try {
        parent->FChildren.insert(parent->FChildren.begin() + static_cast<std::ptrdiff_t>(index), node);
    } catch (...) {
        delete node;
        throw;
    }
    // Later siblings shift up by one: inserting at 1 among 3 children renumbers positions 1 to 3.
    Reindex(parent, index);
    ++FCount;
    NotifyStructure([&](TTreeViewListener& l) { l.NodeInserted(node); });
    return node;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    TTreeNode* p = ParentOrRoot(parent);
    return NewNode(p, p->FChildren.size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& text)
{
    return NewNode(ParentOrRoot(parent), 0, text);
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text)
{
    // For a top-level sibling, FParent is the hidden root, so the node becomes the last top-level
    // node.
    TTreeNode* p = sibling ? sibling->FParent : &FRoot;
    return NewNode(p, p->FChildren.size(), text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text)
{
    if (!sibling)
        return NewNode(&FRoot, FRoot.FChildren.size(), text);
    // The new node takes the sibling's position and so goes before it.
    return NewNode(sibling->FParent, static_cast<std::size_t>(sibling->FIndex), text);
}

void TTreeNodes::DestroySubtree(TTreeNode* node)
{
    // Pre-order collection with an explicit stack; nodes are only deleted, not unlinked, since
    // the whole subtree goes.
    std::vector<TTreeNode*> stack{node};
    // Iterative, so the call depth does not grow with the depth of the tree; each deleted node
    // lowers FCount.
    while (!stack.empty()) {
        TTreeNode* current = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), current->FChildren.begin(), current->FChildren.end());
        delete current;
        --FCount;
    }
}

void TTreeNodes::Delete(TTreeNode* node)
{
    // Null nodes, nodes of another tree and the hidden root are ignored.
    if (!node || node->FOwner != this || !node->FParent)
        return;
    TTreeNode* parent = node->FParent;
    const auto index = static_cast<std::size_t>(node->FIndex);
    const bool selectionGoes = FSelected && (FSelected == node || FSelected->HasAsParent(node));
    TTreeNode* newSelection = nullptr;
    // The new selection is picked while the tree is intact: next sibling, else previous sibling,
    // else the parent, which is nullptr for a top-level node. For example, deleting B among A, B,
    // C while a child of B is selected selects C.
    if (selectionGoes) {
        newSelection = node->GetNextSibling();
        if (!newSelection)
            newSelection = node->GetPrevSibling();
        if (!newSelection)
            newSelection = node->Parent();
    }
    NotifyStructure([&](TTreeViewListener& l) { l.NodeAboutToBeRemoved(node); });
    parent->FChildren.erase(parent->FChildren.begin() + static_cast<std::ptrdiff_t>(index));
    Reindex(parent, index);
    // Cleared during destruction so that no listener call sees a pointer into the removed subtree;
    // the replacement is reported only after NodeRemoved.
    if (selectionGoes)
        FSelected = nullptr;
    DestroySubtree(node);
    TTreeNode* external = External(parent);
    NotifyStructure([&](TTreeViewListener& l) { l.NodeRemoved(external, static_cast<int>(index)); });
    if (selectionGoes) {
        FSelected = newSelection;
        NotifySelection();
    }
}

void TTreeNodes::Clear()
{
    BeginUpdate();
    const bool hadSelection = FSelected != nullptr;
    FSelected = nullptr;
    std::vector<TTreeNode*> top;
    // Emptying FRoot first means the root lists no destroyed node while the subtrees go.
    top.swap(FRoot.FChildren);
    for (TTreeNode* node : top)
        DestroySubtree(node);
    // The selection notice waits for EndUpdate, which then reports nullptr.
    if (hadSelection)
        FSelectionPending = true;
    EndUpdate();
}

void TTreeNodes::NotifySelection()
{
    if (FUpdating > 0) {
        FSelectionPending = true;
        return;
    }
    FSelectionPending = false;
    TTreeNode* selected = FSelected;
    Notify([&](TTreeViewListener& l) { l.SelectionChanged(selected); });
}

void TTreeNodes::BeginUpdate()
{
    // Only the outermost call notifies; nested calls just count.
    if (FUpdating++ == 0)
        Notify([&](TTreeViewListener& l) { l.NodesAboutToBeReset(); });
}

void TTreeNodes::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the counter never goes below zero.
    if (FUpdating == 0)
        return;
    if (--FUpdating == 0) {
        Notify([&](TTreeViewListener& l) { l.NodesReset(); });
        if (FSelectionPending)
            NotifySelection();
    }
}

void TTreeNodes::SetSelected(TTreeNode* node)
{
    // nullptr clears the selection; a node of another tree or the hidden root is ignored.
    if (node && (node->FOwner != this || !node->FParent))
        return;
    if (node == FSelected)
        return;
    FSelected = node;
    NotifySelection();
}

void TTreeNodes::MoveNode(TTreeNode* node, TTreeNode* newParent, std::size_t newIndex)
{
    TTreeNode* oldParent = node->FParent;
    const auto oldIndex = static_cast<std::size_t>(node->FIndex);
    if (oldParent == newParent && oldIndex == newIndex)
        return;
    // newIndex counts positions after removal, but listeners are told the position before it:
    // within one list, moving from 1 to newIndex 2 reports 3.
    const std::size_t destination = (oldParent == newParent && newIndex >= oldIndex) ? newIndex + 1 : newIndex;
    TTreeNode* external = External(newParent);
    NotifyStructure([&](TTreeViewListener& l) { l.NodeAboutToBeMoved(node, external, static_cast<int>(destination)); });
    oldParent->FChildren.erase(oldParent->FChildren.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    Reindex(oldParent, oldIndex);
    newParent->FChildren.insert(newParent->FChildren.begin() + static_cast<std::ptrdiff_t>(newIndex), node);
    node->FParent = newParent;
    // Within one list, only positions from the smaller of the two indexes onward have changed.
    Reindex(newParent, oldParent == newParent ? std::min(oldIndex, newIndex) : newIndex);
    NotifyStructure([&](TTreeViewListener& l) { l.NodeMoved(node); });
}

void TTreeNodes::AddListener(TTreeViewListener* listener)
{
    // Null and already registered listeners are ignored.
    if (listener && std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end())
        FListeners.push_back(listener);
}

void TTreeNodes::RemoveListener(TTreeViewListener* listener)
{
    // Removes every occurrence; an absent listener is not an error.
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}
