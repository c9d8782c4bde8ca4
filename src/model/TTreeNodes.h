#pragma once
// The nodes of a tree view: the top-level nodes with their subtrees, the selected node, and the
// listeners that follow changes. Deleting a subtree works without recursion at any depth.
//
// Selection: when the selected node is deleted (or lies in a deleted subtree) the selection
// moves to the deleted subtree's next sibling, else its previous sibling, else its parent, else
// to none, and SelectionChanged is reported after the removal. Adding and moving nodes never
// changes the selection.
#include "model/TTreeNode.h"

#include <string>
#include <vector>

class TTreeView;
class TTreeViewListener;

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* owner = nullptr);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TTreeView* Owner() const { return FOwner; }

    // Number of nodes in the whole tree.
    int Count() const { return FCount; }
    // The first top-level node, nullptr when the tree is empty.
    TTreeNode* GetFirstNode() const;
    int TopLevelCount() const;
    TTreeNode* TopLevelItem(int index) const;

    // The Add functions answer the new node; nullptr (and nothing added) when the given node
    // belongs to another tree.
    // Appends a node as the last child of parent (the last top-level node for nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    // As AddChild, as the first child.
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text);
    // Appends a node as the last sibling of sibling (the last top-level node for nullptr).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    // Inserts a node immediately before sibling (the last top-level node for nullptr).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);

    // Removes node with its subtree and destroys them.
    void Delete(TTreeNode* node);
    // Removes and destroys every node; the selection becomes none.
    void Clear();

    // While updating (calls nest) no per-node structure change is reported; the outermost
    // BeginUpdate reports NodesAboutToBeReset, the matching EndUpdate NodesReset. A selection
    // change made while updating is reported after NodesReset, since a view cannot follow it
    // before it knows the new nodes.
    void BeginUpdate();
    void EndUpdate();

    TTreeNode* Selected() const { return FSelected; }
    // Selects node (nullptr: none); reports SelectionChanged when the selection changes.
    void SetSelected(TTreeNode* node);

    // Listeners are not owned; a listener must be removed before it is destroyed.
    void AddListener(TTreeViewListener* listener);
    void RemoveListener(TTreeViewListener* listener);

private:
    friend class TTreeNode;

    TTreeNode* NewNode(TTreeNode* parent, std::size_t index, const std::string& text);
    TTreeNode* ParentOrRoot(TTreeNode* node) { return node ? node : &FRoot; }
    static void Reindex(TTreeNode* parent, std::size_t from);
    void DestroySubtree(TTreeNode* node);
    void MoveNode(TTreeNode* node, TTreeNode* newParent, std::size_t newIndex);
    template <class F> void Notify(F&& call);
    template <class F> void NotifyStructure(F&& call);
    void NodeChanged(TTreeNode* node);
    void NodeExpandedChanged(TTreeNode* node);
    void NotifySelection();
    TTreeNode* External(TTreeNode* parent) { return parent == &FRoot ? nullptr : parent; }

    TTreeView* FOwner;
    TTreeNode FRoot{this};   // hidden root; its children are the top-level nodes
    int FCount = 0;
    TTreeNode* FSelected = nullptr;
    int FUpdating = 0;
    bool FSelectionPending = false; // a selection change made while updating, not yet reported
    std::vector<TTreeViewListener*> FListeners;
};
