#pragma once
// Makes the trees of the design check from the model: a popup menu's items with their properties,
// and an outline's nodes. Walks without recursion, so any depth works.
#include "lint/TLintTree.h"

#include <vector>

class TPopupMenu;
class TTreeNode;
class TTreeNodes;

class TLintTreeBuilder {
public:
    // The menu's items with every property the rules judge; a bitmap counts the bytes that the
    // menu file would store for it.
    static TLintTree Menu(const TPopupMenu& menu);
    // The outline's nodes (see TLintTree::FromOutline for what the first level is). When nodes is
    // given, it receives every node of the tree in pre-order, and an entry's Source is the index
    // of its node there.
    static TLintTree Outline(const TTreeNodes& tree, std::vector<TTreeNode*>* nodes = nullptr);
};
