#pragma once
// Test helpers: outlines and menus written as compact text, "Menu...(File(Open),Edit)": a caption,
// its children in parentheses, siblings separated by commas.
#include "model/TMenuItem.h"
#include "model/TTreeNodes.h"

#include <string>
#include <vector>

// Builds nodes from lines indented by two blanks per level; returns the nodes in line order.
inline std::vector<TTreeNode*> BuildOutline(TTreeNodes& nodes, const std::vector<std::string>& lines)
{
    std::vector<TTreeNode*> made;
    std::vector<TTreeNode*> parents; // parents[level] = last node made at that level
    for (const std::string& line : lines) {
        std::size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ')
            ++blanks;
        const std::size_t level = blanks / 2;
        parents.resize(level + 1);
        TTreeNode* node = nodes.AddChild(level == 0 ? nullptr : parents[level - 1], line.substr(blanks));
        parents[level] = node;
        made.push_back(node);
    }
    return made;
}

inline std::string OutlineText(const TTreeNode* first)
{
    std::string text;
    for (const TTreeNode* node = first; node; node = node->GetNextSibling()) {
        if (node != first)
            text += ',';
        text += node->Text();
        if (node->HasChildren())
            text += '(' + OutlineText(node->GetFirstChild()) + ')';
    }
    return text;
}

inline std::string OutlineText(const TTreeNodes& nodes) { return OutlineText(nodes.GetFirstNode()); }

// The items below root (not root itself).
inline std::string MenuText(const TMenuItem* root)
{
    std::string text;
    for (const TMenuItem* item : root->Children()) {
        if (!text.empty())
            text += ',';
        text += item->Caption();
        if (item->HasChildren())
            text += '(' + MenuText(item) + ')';
    }
    return text;
}

// The items below root with every property that differs from a new item's:
// "File[checked,bitmap 2x1](Open[radio,group 3])".
inline std::string MenuPropsText(const TMenuItem* root)
{
    std::string out;
    for (const TMenuItem* item : root->Children()) {
        if (!out.empty())
            out += ',';
        out += item->Caption();
        std::string props;
        const auto add = [&props](const std::string& p) {
            if (!props.empty())
                props += ',';
            props += p;
        };
        if (!item->Visible())
            add("hidden");
        if (!item->Enabled())
            add("disabled");
        if (item->Checked())
            add("checked");
        if (item->Default())
            add("default");
        if (item->RadioItem())
            add("radio");
        if (item->GroupIndex() != 0)
            add("group " + std::to_string(item->GroupIndex()));
        if (item->Break() != mbNone)
            add(item->Break() == mbBreak ? "break" : "barbreak");
        if (item->HasBitmap() && !item->Bitmap().Empty())
            add("bitmap " + std::to_string(item->Bitmap().Width) + "x" + std::to_string(item->Bitmap().Height));
        if (!props.empty())
            out += '[' + props + ']';
        if (item->HasChildren())
            out += '(' + MenuPropsText(item) + ')';
    }
    return out;
}
