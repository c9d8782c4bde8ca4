#include "base/EOutOfResources.h"
#include "model/OutlineFixture.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class DesignerState : public ::testing::Test {
protected:
    TComponent Form;
    TTreeView Tree{&Form};
    TDesignerState State{&Form, &Tree};

    // Replaces the outline; returns its nodes in line order.
    std::vector<TTreeNode*> Outline(const std::vector<std::string>& lines)
    {
        Tree.Items().Clear();
        return BuildOutline(Tree.Items(), lines);
    }
    TTreeNode* Node(const std::string& text)
    {
        for (TTreeNode* node = Tree.Items().GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == text)
                return node;
        return nullptr;
    }
    TMenuItem* Root() { return State.DesignMenu()->Items(); }
    std::string Menu() { return MenuText(Root()); }
    // Appends a child with a caption to parent (or to the menu's top level).
    TMenuItem* AddItem(TMenuItem* parent, const std::string& caption)
    {
        auto* item = new TMenuItem(&Form);
        item->SetCaption(caption);
        (parent ? parent : Root())->Add(item);
        return item;
    }
};

// The menu below the root as text, with each item's check mark and group index.
std::string Marks(const TMenuItem* root)
{
    std::string text;
    for (const TMenuItem* item : root->Children()) {
        text += item->Caption() + (item->Checked() ? "+" : "") + std::to_string(item->GroupIndex()) + " ";
        if (item->HasChildren())
            text += "( " + Marks(item) + ") ";
    }
    return text;
}

} // namespace

TEST_F(DesignerState, ItemPathsLeaveMarkerNodesOut)
{
    const auto nodes = Outline({"Menu...", "  File", "    Open", "    Menu...", "      Recent", "Unable to edit..."});
    struct Case { int node; const char* path; };
    for (const Case& c : {Case{0, ""}, Case{1, "File"}, Case{2, "File=>Open"}, Case{3, "File"},
                          Case{4, "File=>Recent"}, Case{5, "Unable to edit..."}}) {
        std::string working;
        std::string output = "stale";
        TDesignerState::SrNodeTree(nodes[static_cast<std::size_t>(c.node)], working, output);
        EXPECT_EQ(output, c.path) << c.node;
        EXPECT_EQ(TDesignerState::ItemPath(nodes[static_cast<std::size_t>(c.node)]), c.path) << c.node;
    }
    // No node: the output is left as it was.
    std::string working;
    std::string output = "stale";
    TDesignerState::SrNodeTree(nullptr, working, output);
    EXPECT_EQ(output, "stale");
    // Captions are not escaped.
    nodes[1]->SetText("a=>b");
    EXPECT_EQ(TDesignerState::ItemPath(nodes[2]), "a=>b=>Open");
}

TEST_F(DesignerState, FindNodeTakesTheFirstExactMatchAndNeverMatchesASeparator)
{
    TMenuItem* file = AddItem(nullptr, "File");
    TMenuItem* open = AddItem(file, "Open");
    AddItem(file, "Open");
    TMenuItem* line = AddItem(file, "-");
    AddItem(line, "Below");
    AddItem(nullptr, "File");
    struct Case { const char* path; TMenuItem* expected; };
    for (const Case& c : {Case{"File", file}, Case{"File=>Open", open}, Case{"file", nullptr},
                          Case{"File ", nullptr}, Case{"File=>open", nullptr}, Case{"File=>-", nullptr},
                          Case{"File=>-=>Below", nullptr}, Case{"", nullptr}, Case{"File=>", nullptr},
                          Case{"Nope=>Open", nullptr}})
        EXPECT_EQ(State.FindNode(c.path, false), c.expected) << c.path;
    EXPECT_EQ(Menu(), "File(Open,Open,-(Below)),File");
}

TEST_F(DesignerState, FindNodeWithCreationAppendsWhatIsMissing)
{
    const int owned = Form.ComponentCount();
    TMenuItem* b = State.FindNode("a=>b", true);
    EXPECT_EQ(Menu(), "a(b)");
    EXPECT_EQ(State.FindNode("a=>b", true), b); // found now, nothing new
    State.FindNode("a=>-", true);
    State.FindNode("a=>-", true);               // a separator never matches: another one
    State.FindNode("a=>-=>x", true);            // and another, with x below it
    EXPECT_EQ(Menu(), "a(b,-,-,-(x))");
    TMenuItem* empty = State.FindNode("", true); // the root's path
    EXPECT_EQ(empty->Caption(), "");
    EXPECT_EQ(State.FindNode("", false), empty);
    EXPECT_EQ(Form.ComponentCount(), owned + 7);   // every made item belongs to the window
    EXPECT_EQ(b->Owner(), &Form);
    EXPECT_FALSE(b->OnClick().Assigned());

    // Appended after a sibling with group index 3, a new item gets 3.
    State.FindNode("a", false)->SetGroupIndex(3);
    EXPECT_EQ(State.FindNode("c", true)->GroupIndex(), 3);
}

TEST_F(DesignerState, DelNodeDetachesTheFirstMatchSeparatorsIncluded)
{
    struct Case { const char* path; const char* returned; const char* menuAfter; };
    const Case cases[] = {
        {"File=>-", "File", "File(Open,Open,-(Below),Exit),Edit"}, // the first separator of File
        {"File=>Open", "File", "File(Open,-,-(Below),Exit),Edit"}, // the first of two equal captions
        {"File=>Nope", "File", "File(Open,Open,-,-(Below),Exit),Edit"},
        {"Nope=>Open", "", "File(Open,Open,-,-(Below),Exit),Edit"},  // returns the root item
        {"", "", "File(Open,Open,-,-(Below),Exit),Edit"},
        {"Edit", "", "File(Open,Open,-,-(Below),Exit)"},
        {"File=>-=>Below", "-", "File(Open,Open,-,-(Below),Exit),Edit"}, // the first "-" has no Below
    };
    for (const Case& c : cases) {
        State.NewDesignMenu();
        TMenuItem* file = AddItem(nullptr, "File");
        AddItem(file, "Open");
        AddItem(file, "Open");
        AddItem(file, "-");
        AddItem(AddItem(file, "-"), "Below");
        AddItem(file, "Exit");
        AddItem(nullptr, "Edit");
        const int owned = Form.ComponentCount();
        TMenuItem* returned = State.DelNode(c.path);
        EXPECT_EQ(returned == Root() ? "" : returned->Caption(), c.returned) << c.path;
        EXPECT_EQ(Menu(), c.menuAfter) << c.path;
        const bool detached = Menu() != "File(Open,Open,-,-(Below),Exit),Edit";
        // A detached item is released (nothing refers to it) and no longer the window's.
        EXPECT_EQ(Form.ComponentCount(), owned - (detached ? 1 : 0)) << c.path;
        EXPECT_EQ(State.DetachedItemCount(), 0) << c.path;
    }
}

TEST_F(DesignerState, RebuildCarriesPropertiesOverByPath)
{
    Outline({"Menu...", "  File", "    Open", "  Edit"});
    TMenuItem* file = AddItem(nullptr, "File");
    TMenuItem* open = AddItem(file, "Open");
    TMenuItem* edit = AddItem(nullptr, "Edit");
    AddItem(nullptr, "Gone");
    file->SetChecked(true);
    file->SetBreak(mbBarBreak);
    open->SetVisible(false);
    open->SetEnabled(false);
    open->SetRadioItem(true);
    open->SetDefault(true);
    open->Bitmap().Width = 2;
    open->Bitmap().Height = 1;
    open->Bitmap().Pixels = {1, 2};
    edit->SetGroupIndex(7);
    edit->SetOnClick(TNotifyEvent(this, "N1Click", [](TComponent*) {}));
    edit->SetHint("hint");
    edit->SetShortCut(0x4045);
    Tree.SetSelected(Node("Open"));
    TPopupMenu* old = State.DesignMenu();

    State.MenuRebuild();
    ASSERT_NE(State.DesignMenu(), old);
    EXPECT_EQ(Menu(), "File(Open),Edit");                 // "Gone" has no node
    const TMenuItem* newFile = Root()->Items(0);
    const TMenuItem* newOpen = newFile->Items(0);
    const TMenuItem* newEdit = Root()->Items(1);
    EXPECT_TRUE(newFile->Checked());
    EXPECT_EQ(newFile->Break(), mbBarBreak);
    EXPECT_FALSE(newOpen->Visible());
    EXPECT_FALSE(newOpen->Enabled());
    EXPECT_TRUE(newOpen->RadioItem());
    EXPECT_TRUE(newOpen->Default());
    EXPECT_EQ(newOpen->Bitmap().Pixels, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(newEdit->GroupIndex(), 7);
    // Not carried: click handlers, hints, shortcuts. New items have no owner.
    EXPECT_FALSE(newEdit->OnClick().Assigned());
    EXPECT_EQ(newEdit->Hint(), "");
    EXPECT_EQ(newEdit->ShortCut(), 0);
    EXPECT_EQ(newEdit->Owner(), nullptr);
    EXPECT_EQ(State.DesignMenu()->Owner(), &Form);
    EXPECT_EQ(State.DesignMenu()->Alignment(), paLeft);
    // CurrentItem follows the selection into the new menu; the old menu is gone.
    EXPECT_EQ(State.CurrentPath(), "File=>Open");
    EXPECT_EQ(State.CurrentItem(), newOpen);
    EXPECT_EQ(State.RetiredMenuCount(), 0);
}

TEST_F(DesignerState, NodesWithoutCounterpartTakeTheTemplatesProperties)
{
    Outline({"Menu...", "  File", "    New", "      Deep", "  -", "    UnderLine", "  File", "  Pair", "  Pair"});
    TMenuItem* file = AddItem(nullptr, "File");
    AddItem(nullptr, "-")->SetChecked(true);
    TMenuItem* pair = AddItem(nullptr, "Pair");
    pair->SetEnabled(false);
    file->SetVisible(false);
    auto* templ = new TMenuItem(&Form);
    templ->SetChecked(true);
    templ->SetGroupIndex(4);
    State.SetTemplateItem(templ);

    State.MenuRebuild();
    // File+ marks a checked item; the numbers are group indexes.
    EXPECT_EQ(Marks(Root()), "File0 ( New+4 ( Deep+4 ) ) -+4 ( UnderLine+4 ) File4 Pair4 Pair4 ");
    EXPECT_FALSE(Root()->Items(0)->Visible());   // File from the old File
    EXPECT_FALSE(Root()->Items(2)->Visible());   // the second File node too
    EXPECT_FALSE(Root()->Items(3)->Enabled());   // both Pair nodes from the first Pair
    EXPECT_FALSE(Root()->Items(4)->Enabled());
}

TEST_F(DesignerState, RebuildCopiesWithoutReconcilingButRaisesGroupIndexesOnAppend)
{
    Outline({"Menu...", "  A", "  B", "  C"});
    // Built without parents, so the rules did not act: A and B are both checked radio items
    // of group 5 and both default; C has group 2 after B's 5.
    for (const char* caption : {"A", "B", "C"}) {
        auto* item = new TMenuItem(&Form);
        item->SetCaption(caption);
        item->SetRadioItem(true);
        item->SetChecked(true);
        item->SetDefault(true);
        item->SetGroupIndex(caption[0] == 'C' ? 2 : 5);
        Root()->Add(item);
    }
    State.MenuRebuild();
    EXPECT_EQ(Marks(Root()), "A+5 B+5 C+5 ");
    EXPECT_TRUE(Root()->Items(0)->Default());
    EXPECT_TRUE(Root()->Items(1)->Default());
}

TEST_F(DesignerState, RebuildGivesEveryItemItsOwnBitmap)
{
    Outline({"Menu...", "  A"});
    TMenuItem* a = AddItem(nullptr, "A");
    a->Bitmap().Width = 1;
    a->Bitmap().Height = 1;
    a->Bitmap().Pixels = {7};
    State.SetTemplateItem(a); // keeps the old menu alive so that its item can be changed
    State.MenuRebuild();
    a->Bitmap().Clear();
    EXPECT_EQ(Root()->Items(0)->Bitmap().Pixels, std::vector<std::uint32_t>{7});
    EXPECT_FALSE(Root()->Items(0)->Bitmap().Empty());
}

TEST_F(DesignerState, RebuildKeepsTheAlignment)
{
    Outline({"Menu...", "  A"});
    for (TPopupAlignment alignment : {paRight, paCenter, paLeft}) {
        State.DesignMenu()->SetAlignment(alignment);
        TPopupMenu* old = State.DesignMenu();
        State.MenuRebuild();
        ASSERT_NE(State.DesignMenu(), old);
        EXPECT_EQ(State.DesignMenu()->Alignment(), alignment);
    }
}

// Marker nodes ("Menu...") in every position.
TEST_F(DesignerState, MarkerNodesAreReplacedByTheNodeThatFollows)
{
    struct Case { const char* what; std::vector<std::string> outline; const char* menu; };
    const Case cases[] = {
        {"the usual outline", {"Menu...", "  File", "    Open", "  Edit", "Later"}, "File(Open),Edit"},
        {"a root without children", {"Menu...", "Other", "  X", "Next"}, "Other(X),Next"},
        {"a lone root", {"Menu..."}, ""},
        {"a marker with children", {"Menu...", "  A", "  Menu...", "    M1", "    M2", "  B"}, "A,M1,M2"},
        {"a marker without children", {"Menu...", "  A", "  Menu...", "  B"}, "A,B"},
        {"a childless marker ending a submenu",
         {"Menu...", "  A", "    A1", "    Menu...", "  B", "    B1", "  C"}, "A(A1,B(B1),C),B(B1),C"},
        {"a marker ending the outline", {"Menu...", "  A", "  Menu..."}, "A"},
        {"a marker replacing a marker", {"Menu...", "  A", "    Menu...", "  Menu...", "    X"},
         "A(Menu...(X)),X"},
    };
    for (const Case& c : cases) {
        Outline(c.outline);
        State.MenuRebuild();
        EXPECT_EQ(Menu(), c.menu) << c.what;
    }
}

// Nested markers at the end of submenus make the walk repeat parts of the outline, three times
// more with each level: allowed up to a limit, refused beyond it like any failing walk.
TEST_F(DesignerState, AFailingWalkLeavesDesignMenuAsItWas)
{
    auto repeating = [](int levels) {
        std::vector<std::string> lines{"Menu..."};
        std::string indent = "  ";
        for (int level = 0; level < levels; ++level) {
            for (const char* line : {"a", "  c1", "    Menu...", "  c2", "  Menu...", "b"})
                lines.push_back(indent + line);
            indent += "  ";
        }
        lines.push_back(indent + "x");
        return lines;
    };
    auto countItems = [](const TMenuItem* root) {
        std::size_t count = 0;
        std::vector<const TMenuItem*> stack{root};
        while (!stack.empty()) {
            const TMenuItem* item = stack.back();
            stack.pop_back();
            count += item->Children().size();
            stack.insert(stack.end(), item->Children().begin(), item->Children().end());
        }
        return count;
    };
    Outline(repeating(7));
    State.MenuRebuild();
    EXPECT_EQ(countItems(Root()), 9838u); // 44 nodes, made as the walk rules say

    Outline({"Menu...", "  Keep"});
    State.MenuRebuild();
    TPopupMenu* before = State.DesignMenu();
    TMenuItem* keep = Root()->Items(0);
    Tree.SetSelected(Node("Menu..."));
    State.ResolveSelected();
    Outline(repeating(10));
    EXPECT_THROW(State.MenuRebuild(), EOutOfResources);
    EXPECT_EQ(State.DesignMenu(), before);
    EXPECT_EQ(Root()->Items(0), keep);
    EXPECT_EQ(Menu(), "Keep");
    EXPECT_EQ(State.RetiredMenuCount(), 0);
    EXPECT_EQ(Form.ComponentCount(), 3); // tree, menu, blank template: the partial menu is gone
}

// With no node selected there is no path: CurrentPath is empty and CurrentItem none, even though
// the empty path names an item here.
TEST_F(DesignerState, NoSelectionMeansNoPathAndNoItem)
{
    Outline({"Menu...", "  A"});
    AddItem(nullptr, "");
    Tree.SetSelected(Node("A"));
    State.ResolveSelected();
    ASSERT_EQ(State.CurrentPath(), "A");
    Tree.SetSelected(nullptr);
    State.MenuRebuild();
    EXPECT_EQ(State.CurrentPath(), "");
    EXPECT_EQ(State.CurrentItem(), nullptr);
    State.SetCurrentPath("A");
    State.SetCurrentItem(Root()->Items(0));
    EXPECT_EQ(State.ResolveSelected(), nullptr);
    EXPECT_EQ(State.CurrentPath(), "");
}

TEST_F(DesignerState, AddGivesTheClickHandlerOnlyToTheItemItMakes)
{
    int window = 0;
    int clicks = 0;
    State.SetNewItemClick(TNotifyEvent(&window, "N1Click", [&](TComponent*) { ++clicks; }));
    Outline({"Menu...", "  File", "  -"});
    TMenuItem* file = State.AddNodeItem(Node("File"));
    EXPECT_EQ(State.CurrentItem(), file);
    EXPECT_EQ(file->OnClick(), State.NewItemClick());
    file->Click();
    EXPECT_EQ(clicks, 1);

    // A node whose caption a sibling already has: no new item.
    TTreeNode* twin = Tree.Items().AddChild(Tree.Items().GetFirstNode(), "File");
    EXPECT_EQ(State.AddNodeItem(twin), file);
    EXPECT_EQ(Menu(), "File");

    // Below a separator node: a further separator item without handler, the new item below it.
    TTreeNode* below = Tree.Items().AddChild(Node("-"), "Sub");
    TMenuItem* sub = State.AddNodeItem(below);
    EXPECT_EQ(Menu(), "File,-(Sub)");
    EXPECT_TRUE(sub->OnClick().Assigned());
    EXPECT_FALSE(sub->Parent()->OnClick().Assigned());
    EXPECT_EQ(State.CurrentPath(), "-=>Sub");

    // Delete: here "-" matches, and the result is the detached item's former parent.
    TMenuItem* line = sub->Parent();
    EXPECT_EQ(State.DeleteNodeItem(below), line);
    EXPECT_EQ(State.CurrentItem(), line);
    EXPECT_EQ(Menu(), "File,-");
}

TEST_F(DesignerState, DropMovesTheNodeAndMovedSubtreesTakeTheMovedItemsProperties)
{
    Outline({"Menu...", "  A", "    A1", "      A11", "  B", "    B1"});
    State.MenuRebuild();
    // Give each item its own group index to see where properties come from.
    std::uint8_t group = 1;
    for (const char* path : {"A", "A=>A1", "A=>A1=>A11", "B", "B=>B1"})
        State.FindNode(path, false)->SetHelpContext(group++); // marker only, not carried
    State.FindNode("A=>A1", false)->SetChecked(true);
    State.FindNode("A=>A1=>A11", false)->SetVisible(false);
    State.FindNode("B=>B1", false)->SetEnabled(false);

    // A1 onto B (which has children): A1 becomes B's first child.
    Tree.SetSelected(Node("A1"));
    State.DropOn(Node("B"));
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(A,B(A1(A11),B1))");
    EXPECT_EQ(Menu(), "A,B(A1(A11),B1)");
    const TMenuItem* a1 = State.FindNode("B=>A1", false);
    const TMenuItem* a11 = State.FindNode("B=>A1=>A11", false);
    EXPECT_TRUE(a1->Checked());
    EXPECT_TRUE(a11->Checked());  // from the template, the moved item
    EXPECT_TRUE(a11->Visible());  // its own old properties are lost
    EXPECT_EQ(State.CurrentItem(), a1);
    EXPECT_EQ(State.CurrentPath(), "B=>A1");
    EXPECT_FALSE(State.FindNode("B=>B1", false)->Enabled()); // B1 kept its path
    EXPECT_EQ(State.RetiredMenuCount(), 1);                  // TemplateItem still points there

    // B1 onto itself (no children): it stays, with its own properties, and the menu is rebuilt.
    Tree.SetSelected(Node("B1"));
    TPopupMenu* before = State.DesignMenu();
    State.DropOn(Node("B1"));
    EXPECT_NE(State.DesignMenu(), before);
    EXPECT_EQ(Menu(), "A,B(A1(A11),B1)");
    EXPECT_FALSE(State.FindNode("B=>B1", false)->Enabled());
    EXPECT_EQ(State.RetiredMenuCount(), 1); // the earlier one was released

    // Onto its own parent: nothing moves and there is no rebuild.
    before = State.DesignMenu();
    State.DropOn(Node("B"));
    EXPECT_EQ(State.DesignMenu(), before);
    EXPECT_EQ(Menu(), "A,B(A1(A11),B1)");

    // Onto the root: first top-level item.
    Tree.SetSelected(Node("A1"));
    State.DropOn(Node("Menu..."));
    EXPECT_EQ(Menu(), "A1(A11),A,B(B1)");
    EXPECT_TRUE(State.FindNode("A1", false)->Checked());

    // Onto a node without children elsewhere: right before it.
    Tree.SetSelected(Node("A"));
    State.DropOn(Node("B1"));
    EXPECT_EQ(Menu(), "A1(A11),B(A,B1)");

    // Dragging the root onto itself: the lookup with creation appends an item with an empty
    // caption; the rebuild drops it again and CurrentItem is none.
    Tree.SetSelected(Node("Menu..."));
    State.DropOn(Node("Menu..."));
    EXPECT_EQ(Menu(), "A1(A11),B(A,B1)");
    EXPECT_EQ(State.CurrentItem(), nullptr);
    EXPECT_EQ(State.TemplateItem()->Caption(), "");
}

TEST_F(DesignerState, DraggingASeparatorOntoItsParentAppendsASeparatorItem)
{
    Outline({"Menu...", "  A", "    -", "    X"});
    State.MenuRebuild();
    Tree.SetSelected(Node("-"));
    State.DropOn(Node("A"));
    EXPECT_EQ(Menu(), "A(-,X,-)");
    EXPECT_EQ(State.TemplateItem(), Root()->Items(0)->Items(2));
}

// Rebuilds do not accumulate menus: each retired menu goes unless TemplateItem points into it.
TEST_F(DesignerState, RetiredMenusAreReleasedOnceTemplateItemLeavesThem)
{
    Outline({"Menu...", "  A", "    B"});
    const int owned = Form.ComponentCount();
    std::vector<TComponent*> destroyed;
    int menusDestroyed = 0;
    const int id = TComponent::AddDestroyListener([&](TComponent* c) {
        destroyed.push_back(c);
        menusDestroyed += c->ClassName() == "TPopupMenu" ? 1 : 0;
    });
    for (int i = 0; i < 100; ++i)
        State.MenuRebuild();
    EXPECT_EQ(Form.ComponentCount(), owned);
    EXPECT_EQ(State.RetiredMenuCount(), 0);
    // Every old menu went, with its root item and (but the first, empty one) its two items.
    EXPECT_EQ(menusDestroyed, 100);
    EXPECT_EQ(destroyed.size(), 2u + 99u * 4u);

    TMenuItem* b = State.FindNode("A=>B", false);
    b->SetChecked(true);
    State.SetTemplateItem(b);
    TPopupMenu* kept = State.DesignMenu();
    for (int i = 0; i < 10; ++i)
        State.MenuRebuild();
    EXPECT_EQ(State.RetiredMenuCount(), 1);
    EXPECT_EQ(b->GetParentMenu(), kept);
    EXPECT_TRUE(State.TemplateItem()->Checked());
    destroyed.clear();
    State.SetTemplateItem(nullptr); // a blank item: the kept menu goes
    TComponent::RemoveDestroyListener(id);
    EXPECT_EQ(State.RetiredMenuCount(), 0);
    EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), kept), destroyed.end());
    EXPECT_FALSE(State.TemplateItem()->Checked());
    EXPECT_EQ(State.TemplateItem()->Parent(), nullptr);
}

// TemplateItem never refers to a destroyed item: it becomes a copy of the item's properties.
TEST_F(DesignerState, TemplateItemOutlivesTheDestructionOfItsItem)
{
    Outline({"Menu...", "  A", "  New"});
    TMenuItem* a = AddItem(nullptr, "A");
    a->SetChecked(true);
    a->SetGroupIndex(9);
    a->SetBreak(mbBreak);
    State.SetTemplateItem(a);
    State.SetCurrentItem(a);
    State.NewDesignMenu(); // destroys a
    EXPECT_EQ(State.CurrentItem(), nullptr);
    TMenuItem* copy = State.TemplateItem();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->Caption(), "A");
    EXPECT_TRUE(copy->Checked());
    EXPECT_EQ(copy->Owner(), nullptr);
    State.MenuRebuild(); // no counterparts: both nodes take the copy's properties
    EXPECT_EQ(Marks(Root()), "A+9 New+9 ");
    EXPECT_EQ(Root()->Items(1)->Break(), mbBreak);
}

// A detached item belongs to the state: not freed with the menu it left, released once
// TemplateItem no longer points into it.
TEST_F(DesignerState, DetachedItemsBelongToTheStateUntilTemplateItemLetsGo)
{
    // As a read makes them: every item owned by the menu itself.
    TPopupMenu* menu = State.DesignMenu();
    auto* a = new TMenuItem(menu);
    a->SetCaption("A");
    auto* a1 = new TMenuItem(menu);
    a1->SetCaption("A1");
    Root()->Add(a);
    a->Add(a1);
    State.SetTemplateItem(a1);
    EXPECT_EQ(State.DelNode("A"), Root());
    EXPECT_EQ(State.DetachedItemCount(), 1);
    EXPECT_EQ(menu->ComponentCount(), 0);
    EXPECT_EQ(a->Owner(), nullptr);
    State.NewDesignMenu();
    EXPECT_EQ(State.TemplateItem(), a1); // still the detached item, alive
    EXPECT_EQ(a1->Caption(), "A1");
    EXPECT_EQ(a1->Parent(), a);

    std::vector<TComponent*> destroyed;
    const int id = TComponent::AddDestroyListener([&](TComponent* c) { destroyed.push_back(c); });
    auto* other = AddItem(nullptr, "B");
    State.SetTemplateItem(other);
    TComponent::RemoveDestroyListener(id);
    EXPECT_EQ(State.DetachedItemCount(), 0);
    EXPECT_EQ(destroyed, (std::vector<TComponent*>{a, a1}));
}

// Either may go first; LeakSanitizer checks that nothing stays behind.
TEST(DesignerStateLifetime, OwnerOrStateMayBeDestroyedFirst)
{
    for (bool ownerFirst : {false, true}) {
        auto form = std::make_unique<TComponent>();
        TTreeView tree;
        auto state = std::make_unique<TDesignerState>(form.get(), &tree);
        BuildOutline(tree.Items(), {"Menu...", "  A", "    B"});
        TMenuItem* b = state->FindNode("A=>B", true);
        state->SetTemplateItem(b);
        state->MenuRebuild();                              // keeps a retired menu
        state->SetTemplateItem(state->FindNode("A", false));
        state->DelNode("A");                               // and a detached item
        ASSERT_EQ(state->RetiredMenuCount() + state->DetachedItemCount(), 1);
        state->SetTemplateItem(state->FindNode("X=>Y", true));
        state->DropOn(nullptr);
        if (ownerFirst) {
            form.reset();
            EXPECT_EQ(state->DesignMenu(), nullptr);
            EXPECT_EQ(state->FindNode("A", false), nullptr);
            EXPECT_EQ(state->TemplateItem()->Caption(), "Y"); // a copy, the window's item is gone
            state->MenuRebuild();                             // still works, menus without owner
            EXPECT_EQ(MenuText(state->DesignMenu()->Items()), "A(B)");
        }
        state.reset();
        form.reset();
    }
}

// Walks of every kind work on an outline far deeper than any file holds.
TEST_F(DesignerState, DeepOutlinesNeedNoRecursion)
{
    constexpr int depth = 1500;
    TTreeNode* last = Tree.Items().AddChild(nullptr, "Menu...");
    for (int i = 0; i < depth; ++i)
        last = Tree.Items().AddChild(last, "n");
    Tree.SetSelected(last);
    TMenuItem* deepest = State.AddNodeItem(last);
    ASSERT_NE(deepest, nullptr);
    State.MenuRebuild();
    EXPECT_NE(State.CurrentItem(), nullptr);
    EXPECT_EQ(State.CurrentItem()->Parent()->Parent()->Caption(), "n");
    EXPECT_EQ(State.CurrentPath().size(), depth * 3u - 2u); // "n=>n=>...=>n"
    State.SetTemplateItem(State.CurrentItem()); // keeps the subtree once it is detached
    EXPECT_EQ(State.DelNode("n"), Root());
    EXPECT_EQ(State.DetachedItemCount(), 1);
    EXPECT_EQ(Menu(), "");
    State.SetTemplateItem(nullptr);             // releases the deep subtree
    EXPECT_EQ(State.DetachedItemCount(), 0);
}
