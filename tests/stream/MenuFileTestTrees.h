/*
 * Builds the example outline and menu that the file tests share, and turns tree nodes and menu
 * item trees into one-line strings that a test can compare in one check. BuildExampleOutline and
 * BuildExampleMenu make the same captions in the same nesting: the outline under a top-level
 * "Menu..." node, the menu under its root item. Each menu item is made and attached through
 * AddItem. Outline and Menu walk their trees recursively, so one string covers a whole read or
 * built result.
 */
#pragma once
// Builders and one-line dumps of the menus and outlines the file tests use.
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeNodes.h"

#include <string>

class MenuFileTestTrees {
public:
    // "Menu..." holding "Add", "Edit" (with "Left" and "Right"), "-" and "Exit".
    static void BuildExampleOutline(TTreeNodes& nodes)
    {
        // Clearing first makes the outline the only content, whatever the nodes held before.
        nodes.Clear();
        // A null parent makes a top-level node; every other node hangs below this one, so the
        // outline has one top-level node.
        TTreeNode* root = nodes.AddChild(nullptr, "Menu...");
        nodes.AddChild(root, "Add");
        TTreeNode* edit = nodes.AddChild(root, "Edit");
        nodes.AddChild(edit, "Left");
        nodes.AddChild(edit, "Right");
        nodes.AddChild(root, "-");
        nodes.AddChild(root, "Exit");
    }

    // The menu of the same outline: paCenter; "Add" the default item; "Left" (checked) and
    // "Right" radio items in group 1; "Exit" disabled.
    static void BuildExampleMenu(TPopupMenu& menu)
    {
        menu.SetAlignment(paCenter);
        // Nothing is cleared here: the items are appended after any the menu already holds.
        TMenuItem* add = AddItem(menu.Items(), "Add");
        add->SetDefault(true);
        TMenuItem* edit = AddItem(menu.Items(), "Edit");
        TMenuItem* left = AddItem(edit, "Left");
        left->SetGroupIndex(1);
        left->SetRadioItem(true);
        left->SetChecked(true);
        TMenuItem* right = AddItem(edit, "Right");
        right->SetGroupIndex(1);
        right->SetRadioItem(true);
        AddItem(menu.Items(), "-");
        AddItem(menu.Items(), "Exit")->SetEnabled(false);
    }

    static TMenuItem* AddItem(TMenuItem* parent, const std::string& caption)
    {
        // The new item is owned by the parent's menu, passed as a TComponent pointer, or has no
        // owner when the parent has no menu.
        auto* item = new TMenuItem(parent->GetParentMenu() ? static_cast<TComponent*>(parent->GetParentMenu()) : nullptr);
        item->SetCaption(caption);
        // The caption is set before the item joins the parent's children.
        parent->Add(item);
        return item;
    }

    // Texts with their children in brackets: "Menu...[Add,Edit[Left,Right],-,Exit]".
    static std::string Outline(const TTreeNodes& nodes)
    {
        std::string out;
        // Only top-level nodes are visited here, through their sibling links; AppendNode adds the
        // rest. An empty tree gives "".
        for (const TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNextSibling()) {
            if (!out.empty())
                out += ',';
            AppendNode(out, node);
        }
        return out;
    }

    // Captions with their sub-items in brackets, each followed by the properties that differ
    // from a new item's: "Add{default}", "Left{checked,radio,group=1}", ...
    static std::string Menu(const TMenuItem* parent)
    {
        std::string out;
        // For example, the item "Left" of the example menu gives "Left{checked,radio,group=1}"
        // inside "Edit[...]".
        for (const TMenuItem* item : parent->Children()) {
            if (!out.empty())
                out += ',';
            out += item->Caption();
            std::string props;
            // Appends the name to props when on is true, with a comma only before the second and
            // later names.
            auto flag = [&](bool on, const char* name) {
                if (on)
                    props += std::string(props.empty() ? "" : ",") + name;
            };
            flag(!item->Visible(), "hidden");
            flag(!item->Enabled(), "disabled");
            flag(item->Checked(), "checked");
            flag(item->Default(), "default");
            flag(item->RadioItem(), "radio");
            // Group index 0 is a new item's value and is left out; any other value is written as a
            // decimal number.
            if (item->GroupIndex() != 0)
                props += std::string(props.empty() ? "" : ",") + "group=" + std::to_string(item->GroupIndex());
            // Each of the two break kinds has its own name; any other Break value adds nothing.
            flag(item->Break() == mbBreak, "break");
            flag(item->Break() == mbBarBreak, "barbreak");
            // The bitmap is shown by its size only, so OnePixelBitmap gives "bitmap=1x1".
            if (!item->Bitmap().Empty())
                props += std::string(props.empty() ? "" : ",") + "bitmap=" + std::to_string(item->Bitmap().Width) +
                         "x" + std::to_string(item->Bitmap().Height);
            if (!props.empty())
                out += "{" + props + "}";
            // Sub-items are formatted by the same function and put in brackets after the caption
            // and properties.
            if (item->Count() > 0)
                out += "[" + Menu(item) + "]";
        }
        return out;
    }

private:
    static void AppendNode(std::string& out, const TTreeNode* node)
    {
        out += node->Text();
        // A leaf returns here so that it gets no empty "[]".
        if (!node->HasChildren())
            return;
        out += '[';
        for (int i = 0; i < node->Count(); ++i) {
            if (i > 0)
                out += ',';
            AppendNode(out, node->Item(i));
        }
        out += ']';
    }
};
