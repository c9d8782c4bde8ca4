#pragma once
// What a view of a tree view's nodes is told. Every structural change comes as a pair, before and
// after, so an item model can bracket it (beginInsertRows/endInsertRows and so on). Between
// NodesAboutToBeReset and NodesReset (Clear, BeginUpdate/EndUpdate) no per-node structure calls
// are made. All parents are nullptr for the top level. Every method has an empty default.
class TTreeNode;

class TTreeViewListener {
public:
    virtual ~TTreeViewListener() = default;

    // A new node will become child number index of parent.
    virtual void NodeAboutToBeInserted(TTreeNode* /*parent*/, int /*index*/) {}
    virtual void NodeInserted(TTreeNode* /*node*/) {}
    // node and its subtree are about to go; they are still in place.
    virtual void NodeAboutToBeRemoved(TTreeNode* /*node*/) {}
    // The node that was child number index of parent is gone.
    virtual void NodeRemoved(TTreeNode* /*parent*/, int /*index*/) {}
    // node (still in place) will move to newParent; destinationIndex counts in newParent's
    // children before the move (as QAbstractItemModel::beginMoveRows wants it). Moves that
    // change nothing are not reported.
    virtual void NodeAboutToBeMoved(TTreeNode* /*node*/, TTreeNode* /*newParent*/, int /*destinationIndex*/) {}
    virtual void NodeMoved(TTreeNode* /*node*/) {}
    // The whole tree is about to change / has changed.
    virtual void NodesAboutToBeReset() {}
    virtual void NodesReset() {}
    // Text or one of the stored indexes changed.
    virtual void NodeChanged(TTreeNode* /*node*/) {}
    virtual void NodeExpandedChanged(TTreeNode* /*node*/) {}
    // The selected node changed (nullptr: none), by SetSelected or because the selected node
    // was deleted.
    virtual void SelectionChanged(TTreeNode* /*selected*/) {}
};
