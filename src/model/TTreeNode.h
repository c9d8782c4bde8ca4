#pragma once
// A node of a tree view's outline: a caption (Text), a parent, ordered children, an expanded flag
// and the per-node values a project file stores (image, selected-image, state and overlay index,
// data value). Nodes are created and destroyed only through their TTreeNodes; Parent() of a
// top-level node is nullptr.
#include <cstdint>
#include <string>
#include <vector>

class TTreeNodes;

// Where MoveTo puts a node relative to its destination D.
enum TNodeAttachMode : std::uint8_t {
    naAdd = 0,           // last child of D's parent (last top-level node when D is top-level)
    naAddFirst = 1,      // first child of D's parent
    naAddChild = 2,      // last child of D
    naAddChildFirst = 3, // first child of D
    naInsert = 4         // immediately before D among D's siblings
};

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    TTreeNodes* Owner() const { return FOwner; }

    const std::string& Text() const { return FText; }
    void SetText(const std::string& text);

    // nullptr for a top-level node.
    TTreeNode* Parent() const;
    // 0 for a top-level node.
    int Level() const;
    // Position among its siblings (the top-level nodes for a top-level node).
    int Index() const { return FIndex; }

    int Count() const { return static_cast<int>(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    // The child at index, nullptr when out of range.
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in depth-first order: the first child; else the next sibling; else the next
    // sibling of the nearest ancestor that has one; else nullptr.
    TTreeNode* GetNext() const;

    // True when node is a strict ancestor of this node (false for nullptr and for itself).
    bool HasAsParent(const TTreeNode* node) const;

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value);
    void Expand() { SetExpanded(true); }
    void Collapse() { SetExpanded(false); }

    // True when this is the selected node of its tree.
    bool Selected() const;

    std::int32_t ImageIndex() const { return FImageIndex; }        // 0 for a new node
    void SetImageIndex(std::int32_t value);
    std::int32_t SelectedIndex() const { return FSelectedIndex; }  // 0
    void SetSelectedIndex(std::int32_t value);
    std::int32_t StateIndex() const { return FStateIndex; }        // -1
    void SetStateIndex(std::int32_t value);
    std::int32_t OverlayIndex() const { return FOverlayIndex; }    // -1
    void SetOverlayIndex(std::int32_t value);
    // The user-data value (a 32-bit pointer value in the project file); 0 for a new node.
    std::uint32_t Data() const { return FData; }
    void SetData(std::uint32_t value) { FData = value; }

    // Removes the node with its whole subtree and destroys them (see TTreeNodes::Delete).
    void Delete();

    // Moves the node with its subtree relative to destination (see TNodeAttachMode). Nothing
    // moves when destination is nullptr, belongs to another tree, or lies below this node
    // (destination->HasAsParent(this)); a child mode with destination == this moves nothing
    // either. The selection does not change; the new parent (if any) is expanded.
    void MoveTo(TTreeNode* destination, TNodeAttachMode mode);

private:
    friend class TTreeNodes;
    explicit TTreeNode(TTreeNodes* owner) : FOwner(owner) {}
    ~TTreeNode() = default;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;     // the hidden root for a top-level node
    std::vector<TTreeNode*> FChildren;
    int FIndex = 0;
    std::string FText;
    bool FExpanded = false;
    std::int32_t FImageIndex = 0;
    std::int32_t FSelectedIndex = 0;
    std::int32_t FStateIndex = -1;
    std::int32_t FOverlayIndex = -1;
    std::uint32_t FData = 0;
};
