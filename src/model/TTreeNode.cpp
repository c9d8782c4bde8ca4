/*
 * Node-side operations of a tree outline. Each setter stores a changed value and reports it to the
 * owning TTreeNodes, which tells listeners. Navigation reads FParent, FChildren and the FIndex
 * that the owner keeps current. Every node hangs below the owner's hidden root, whose own FParent
 * is null, and Parent, Level and HasAsParent hide that root. MoveTo only works out the target
 * parent and the index the node will have once it has left its current list, then lets the owner
 * do the move.
 */
#include "model/TTreeNode.h"

#include "model/TTreeNodes.h"

void TTreeNode::SetText(const std::string& text)
{
    // An equal value returns without notifying, so listeners hear only of real changes.
    if (text == FText)
        return;
    FText = text;
    FOwner->NodeChanged(this);
}

// A parent that has no parent of its own is the hidden root, and it is reported as nullptr.
TTreeNode* TTreeNode::Parent() const { return FParent && FParent->FParent ? FParent : nullptr; }

int TTreeNode::Level() const
{
    int level = 0;
    // The hidden root is not counted, so a child of a top-level node has level 1.
    for (const TTreeNode* up = FParent; up && up->FParent; up = up->FParent)
        ++level;
    return level;
}

TTreeNode* TTreeNode::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FChildren[static_cast<std::size_t>(index)];
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    if (!FParent)
        return nullptr;
    // FIndex equals the position in the parent's list because the owner reindexes after every
    // insert, erase and move.
    const auto next = static_cast<std::size_t>(FIndex) + 1;
    return next < FParent->FChildren.size() ? FParent->FChildren[next] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    if (!FParent || FIndex == 0)
        return nullptr;
    return FParent->FChildren[static_cast<std::size_t>(FIndex) - 1];
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!FChildren.empty())
        return FChildren.front();
    // Walks up through Parent(), which stops below the hidden root, so after the last node of the
    // last top-level subtree the result is nullptr.
    for (const TTreeNode* node = this; node; node = node->Parent())
        if (TTreeNode* sibling = node->GetNextSibling())
            return sibling;
    return nullptr;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const
{
    if (!node)
        return false;
    for (const TTreeNode* up = Parent(); up; up = up->Parent())
        if (up == node)
            return true;
    return false;
}

void TTreeNode::SetExpanded(bool value)
{
    if (value == FExpanded)
        return;
    FExpanded = value;
    FOwner->NodeExpandedChanged(this);
}

bool TTreeNode::Selected() const { return FOwner->Selected() == this; }

void TTreeNode::SetImageIndex(std::int32_t value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->NodeChanged(this);
}

void TTreeNode::SetSelectedIndex(std::int32_t value)
{
    if (value == FSelectedIndex)
        return;
    FSelectedIndex = value;
    FOwner->NodeChanged(this);
}

void TTreeNode::SetStateIndex(std::int32_t value)
{
    if (value == FStateIndex)
        return;
    FStateIndex = value;
    FOwner->NodeChanged(this);
}

void TTreeNode::SetOverlayIndex(std::int32_t value)
{
    if (value == FOverlayIndex)
        return;
    FOverlayIndex = value;
    FOwner->NodeChanged(this);
}

void TTreeNode::Delete() { FOwner->Delete(this); }

void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode)
{
    // The hidden root (no FParent) can be neither moved nor used as a destination.
    if (!destination || destination->FOwner != FOwner || !destination->FParent || !FParent)
        return;
    // Moving a node below its own descendant would cut the subtree off from the tree.
    if (destination->HasAsParent(this))
        return;
    TTreeNode* newParent = nullptr;
    std::size_t index = 0; // position once this node has left its current list
    switch (mode) {
    case naAdd:
        newParent = destination->FParent;
        // When the node already sits under newParent it leaves that list first, so with 3 children
        // the last position is then 2.
        index = newParent->FChildren.size() - (newParent == FParent ? 1 : 0);
        break;
    case naAddFirst:
        newParent = destination->FParent;
        index = 0;
        break;
    case naAddChild:
        if (destination == this)
            return;
        newParent = destination;
        index = newParent->FChildren.size() - (newParent == FParent ? 1 : 0);
        break;
    case naAddChildFirst:
        if (destination == this)
            return;
        newParent = destination;
        index = 0;
        break;
    case naInsert:
        newParent = destination->FParent;
        // If this node comes before D in the same list, D moves down by one once the node is
        // removed: a node at 1 with D at 3 gives index 2, which is D's position after removal.
        // When D is this node the index equals its own, and MoveNode returns without change.
        index = static_cast<std::size_t>(destination->FIndex);
        if (destination == this)
            break;
        if (newParent == FParent && FIndex < destination->FIndex)
            --index;
        break;
    default:
        return;
    }
    FOwner->MoveNode(this, newParent, index);
    // Skips the hidden root when the node has become top-level.
    if (newParent->FParent)
        newParent->SetExpanded(true);
}
