#include "base/EComponentError.h"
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
        const TTreeNode* node = nodes[static_cast<std::size_t>(c.node)];
        SCOPED_TRACE(testing::Message() << "line " << c.node << ", '" << node->Text() << "'");
        std::string working;
        std::string output = "stale";
        TDesignerState::SrNodeTree(node, working, output);
        EXPECT_EQ(output, c.path);
        EXPECT_EQ(TDesignerState::ItemPath(node), c.path);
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
                          Case{"Nope=>Open", nullptr}}) {
        SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
        EXPECT_EQ(State.FindNode(c.path, false), c.expected);
    }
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
        SCOPED_TRACE(testing::Message() << "path '" << c.path << "'");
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
        EXPECT_EQ(returned == Root() ? "" : returned->Caption(), c.returned);
        EXPECT_EQ(Menu(), c.menuAfter);
        const bool detached = Menu() != "File(Open,Open,-,-(Below),Exit),Edit";
        // A detached item is released (nothing refers to it) and no longer the window's.
        EXPECT_EQ(Form.ComponentCount(), owned - (detached ? 1 : 0));
        EXPECT_EQ(State.DetachedItemCount(), 0);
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
        SCOPED_TRACE(c.what);
        Outline(c.outline);
        EXPECT_NO_THROW(State.MenuRebuild());
        EXPECT_EQ(Menu(), c.menu);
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
    Outline({"Menu..."});
    TTreeNode* root = Node("Menu...");
    root->Collapse();
    const TDesignerState::TAdded added = State.AddNode(root, "File");
    EXPECT_TRUE(added.ItemMade);
    EXPECT_EQ(added.Node, root->GetLastChild());
    EXPECT_EQ(added.Node->Text(), "File");
    EXPECT_TRUE(root->Expanded());
    TMenuItem* file = State.CurrentItem();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file, State.FindNode("File", false));
    EXPECT_EQ(State.CurrentPath(), "File");
    EXPECT_EQ(file->OnClick(), State.NewItemClick());
    file->Click();
    EXPECT_EQ(clicks, 1);
    TTreeNode* line = State.AddNode(root, "-").Node;
    EXPECT_EQ(Menu(), "File,-");

    // A node whose caption a sibling already has: no new item.
    const TDesignerState::TAdded twin = State.AddNode(root, "File");
    EXPECT_FALSE(twin.ItemMade);
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(File,-,File)");
    EXPECT_EQ(State.CurrentItem(), file);
    EXPECT_EQ(Menu(), "File,-");
    State.DeleteNode(twin.Node); // the path names the first File's item: that one goes
    EXPECT_EQ(Menu(), "-");

    // Below a separator node: a further separator item without handler, the new item below it.
    State.MenuRebuild(); // one separator item again, for the separator node
    ASSERT_EQ(Menu(), "File,-");
    const TDesignerState::TAdded below = State.AddNode(line, "Sub");
    EXPECT_TRUE(below.ItemMade);
    TMenuItem* sub = State.CurrentItem();
    EXPECT_EQ(Menu(), "File,-,-(Sub)");
    EXPECT_TRUE(sub->OnClick().Assigned());
    EXPECT_FALSE(sub->Parent()->OnClick().Assigned());
    EXPECT_EQ(State.CurrentPath(), "-=>Sub");

    // Delete: here "-" matches, the first separator item goes (which has no Sub), and the result
    // is the deepest item reached; the node goes with its subtree.
    State.MenuRebuild();
    ASSERT_EQ(Menu(), "File,-(Sub)");
    TMenuItem* newLine = Root()->Items(1);
    EXPECT_EQ(State.DeleteNode(below.Node), newLine);
    EXPECT_EQ(State.CurrentItem(), newLine);
    EXPECT_EQ(State.CurrentPath(), "-=>Sub");
    EXPECT_EQ(Menu(), "File,-");
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(File,-)");

    // Without a node, Delete only clears the path and the item.
    EXPECT_EQ(State.DeleteNode(nullptr), nullptr);
    EXPECT_EQ(State.CurrentPath(), "");
    EXPECT_EQ(State.CurrentItem(), nullptr);
}

TEST_F(DesignerState, DropMovesTheNodeWhereTheTargetSays)
{
    Outline({"Menu...", "  A", "    A1", "      A11", "  B", "    B1"});
    State.MenuRebuild();

    // A1 onto B (which has children): A1 becomes B's first child.
    Tree.SetSelected(Node("A1"));
    State.DropOn(Node("B"));
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(A,B(A1(A11),B1))");
    EXPECT_EQ(Menu(), "A,B(A1(A11),B1)");
    const TMenuItem* a1 = State.FindNode("B=>A1", false);
    EXPECT_EQ(State.CurrentItem(), a1);
    EXPECT_EQ(State.CurrentPath(), "B=>A1");
    EXPECT_EQ(State.TemplateItem()->Caption(), "A1"); // the dragged node's item, in the retired menu
    EXPECT_NE(State.TemplateItem(), a1);
    EXPECT_EQ(State.RetiredMenuCount(), 1);

    // B1 onto itself (no children): it stays, and the menu is rebuilt.
    Tree.SetSelected(Node("B1"));
    TPopupMenu* before = State.DesignMenu();
    State.DropOn(Node("B1"));
    EXPECT_NE(State.DesignMenu(), before);
    EXPECT_EQ(Menu(), "A,B(A1(A11),B1)");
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

    // Onto a node without children elsewhere: right before it.
    Tree.SetSelected(Node("A"));
    State.DropOn(Node("B1"));
    EXPECT_EQ(Menu(), "A1(A11),B(A,B1)");
}

namespace {

void GiveBitmap(TMenuItem* item, int width)
{
    item->Bitmap().Width = width;
    item->Bitmap().Height = 1;
    item->Bitmap().Pixels.assign(static_cast<std::size_t>(width), 0xFF000000u);
}

} // namespace

// Every item has its own properties; a moved subtree keeps them at its new place. Separators
// name no item and take TemplateItem's (the dragged node's), as in every rebuild; the marker
// node inside the subtree is transparent to paths.
TEST_F(DesignerState, MovedItemsKeepTheirOwnProperties)
{
    struct Case { const char* what; const char* dragged; const char* target; const char* props; };
    const Case cases[] = {
        {"to another parent", "A1", "B",
         "A[default],B[disabled](A1[checked,bitmap 1x1](A11[hidden,barbreak],-[checked,bitmap 1x1],"
         "A12[radio,bitmap 2x1]),B1[break]),C[group 3]"},
        {"to the root", "A1", "Menu...",
         "A1[checked,bitmap 1x1](A11[hidden,barbreak],-[checked,bitmap 1x1],A12[radio,bitmap 2x1]),"
         "A[default],B[disabled](B1[break]),C[group 3]"},
        {"before a node of another parent", "A1", "B1",
         "A[default],B[disabled](A1[checked,bitmap 1x1](A11[hidden,barbreak],-[checked,bitmap 1x1],"
         "A12[radio,bitmap 2x1]),B1[break]),C[group 3]"},
        {"before a top-level node", "A1", "C",
         "A[default],B[disabled](B1[break]),A1[checked,bitmap 1x1](A11[hidden,barbreak],"
         "-[checked,bitmap 1x1],A12[radio,bitmap 2x1]),C[group 3]"},
        {"a top-level subtree into a submenu", "A", "B1",
         "B[disabled](A[default](A1[checked,bitmap 1x1](A11[hidden,barbreak],-[default],"
         "A12[radio,bitmap 2x1])),B1[break]),C[group 3]"},
        {"into the marker node below its parent", "A11", "A12",
         "A[default](A1[checked,bitmap 1x1](-[hidden,barbreak],A11[hidden,barbreak],A12[radio,bitmap 2x1])),"
         "B[disabled](B1[break]),C[group 3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outline({"Menu...", "  A", "    A1", "      A11", "      -", "      Menu...", "        A12", "  B",
                 "    B1", "  C"});
        State.SetTemplateItem(nullptr);
        State.MenuRebuild();
        State.FindNode("A", false)->SetDefault(true);
        TMenuItem* a1 = State.FindNode("A=>A1", false);
        a1->SetChecked(true);
        GiveBitmap(a1, 1);
        TMenuItem* a11 = State.FindNode("A=>A1=>A11", false);
        a11->SetVisible(false);
        a11->SetBreak(mbBarBreak);
        TMenuItem* a12 = State.FindNode("A=>A1=>A12", false);
        a12->SetRadioItem(true);
        GiveBitmap(a12, 2);
        State.FindNode("B", false)->SetEnabled(false);
        State.FindNode("B=>B1", false)->SetBreak(mbBreak);
        State.FindNode("C", false)->SetGroupIndex(3);
        ASSERT_EQ(MenuPropsText(Root()), "A[default](A1[checked,bitmap 1x1](A11[hidden,barbreak],-,A12[radio,bitmap 2x1])),"
                                 "B[disabled](B1[break]),C[group 3]");

        Tree.SetSelected(Node(c.dragged));
        State.DropOn(Node(c.target));
        EXPECT_EQ(MenuPropsText(Root()), c.props);
        EXPECT_EQ(State.CurrentItem(), State.FindNode(TDesignerState::ItemPath(Node(c.dragged)), false));
        // The next rebuild finds every item at its path: nothing changes.
        State.MenuRebuild();
        EXPECT_EQ(MenuPropsText(Root()), c.props);
    }
}

// Where a moved node's new path is also another node's, the first one made decides for both,
// as a path resolves to its first match; the old path resolves to its first match as well.
// (The children of the second namesake keep theirs for this rebuild only: no path reaches them.)
TEST_F(DesignerState, AMovedPathSharedWithAnotherNodeTakesTheFirstNodesProperties)
{
    struct Case { const char* what; int dragged; const char* target; const char* props; };
    const Case cases[] = {
        {"moved ahead of its namesake", 2, "Z", "X(Y[checked]),Z(Y[checked](Q[hidden]),Y[checked](P[break]),W)"},
        {"moved after its namesake", 2, "W", "X(Y[checked]),Z(Y[disabled](P[break]),Y[disabled](Q[hidden]),W)"},
        {"the second of two namesakes moved", 4, "Z", "X(Y[checked](Q[hidden])),Z(Y[checked],Y[checked](P[break]),W)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // X holds Y twice: the second has no item of its own and shares the first one's.
        const auto nodes = Outline({"Menu...", "  X", "    Y", "      Q", "    Y", "  Z", "    Y", "      P", "    W"});
        State.NewDesignMenu();
        for (const char* path : {"X=>Y=>Q", "Z=>Y=>P", "Z=>W"})
            State.FindNode(path, true);
        State.FindNode("X=>Y", false)->SetChecked(true);
        State.FindNode("X=>Y=>Q", false)->SetVisible(false);
        State.FindNode("Z=>Y", false)->SetEnabled(false);
        State.FindNode("Z=>Y=>P", false)->SetBreak(mbBreak);
        Tree.SetSelected(nodes[static_cast<std::size_t>(c.dragged)]);
        State.DropOn(Node(c.target));
        EXPECT_EQ(MenuPropsText(Root()), c.props);
    }
}

// A drop that moves nothing adds nothing to the menu: the dragged node's item is looked up, not
// made. Where it names none, TemplateItem is a blank item of no menu.
TEST_F(DesignerState, ADropThatMovesNothingAddsNothing)
{
    struct Case { const char* what; const char* dragged; const char* target; bool rebuilds; const char* templ; };
    const Case cases[] = {
        {"a separator onto its own parent", "-", "A", false, nullptr},
        {"a node onto its own parent", "X", "A", false, "X"},
        {"the root onto itself", "Menu...", "Menu...", true, nullptr},
        {"the root onto a node below it", "Menu...", "X", true, nullptr},
        {"a node onto its own subtree", "A", "X", true, "A"},
        {"a node with children onto itself", "A", "A", true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outline({"Menu...", "  A", "    -", "    X", "  B"});
        State.SetTemplateItem(nullptr);
        State.MenuRebuild();
        State.FindNode("A=>X", false)->SetChecked(true);
        State.FindNode("B", false)->SetBreak(mbBreak);
        const std::string before = MenuPropsText(Root());
        TPopupMenu* menu = State.DesignMenu();
        const int owned = Form.ComponentCount();
        Tree.SetSelected(Node(c.dragged));
        State.DropOn(Node(c.target));
        EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(A(-,X),B)");
        EXPECT_EQ(MenuPropsText(Root()), before);
        EXPECT_EQ(State.DesignMenu() != menu, c.rebuilds);
        EXPECT_EQ(Form.ComponentCount(), owned + (c.rebuilds && c.templ ? 1 : 0)); // + the kept retired menu
        if (c.templ) {
            EXPECT_EQ(State.TemplateItem()->Caption(), c.templ);
        } else {
            EXPECT_EQ(State.TemplateItem()->Parent(), nullptr);
            EXPECT_EQ(State.TemplateItem()->Caption(), "");
            EXPECT_EQ(State.CurrentItem(), nullptr);
        }
    }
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

// A menu read elsewhere becomes DesignMenu, owned by the owner; it may have the previous one's
// name. A name another component of the owner has is refused, and nothing changes.
TEST_F(DesignerState, AdoptedMenuReplacesDesignMenu)
{
    State.DesignMenu()->SetName("Loaded");
    TMenuItem* a = AddItem(nullptr, "A");
    State.SetTemplateItem(a);
    State.SetCurrentItem(a);
    std::vector<TComponent*> destroyed;
    const int id = TComponent::AddDestroyListener([&](TComponent* c) { destroyed.push_back(c); });

    Tree.SetName("TreeView1");
    auto clash = std::make_unique<TPopupMenu>();
    clash->SetName("TREEVIEW1");
    const TPopupMenu* refused = clash.get();
    TPopupMenu* before = State.DesignMenu();
    EXPECT_THROW(State.AdoptDesignMenu(std::move(clash)), EComponentError);
    EXPECT_EQ(State.DesignMenu(), before);
    EXPECT_EQ(before->Name(), "Loaded");
    EXPECT_EQ(State.CurrentItem(), a);
    EXPECT_EQ(destroyed.front(), refused);
    EXPECT_EQ(std::find(destroyed.begin(), destroyed.end(), before), destroyed.end());
    EXPECT_EQ(Form.FindComponent("TreeView1"), &Tree);

    auto menu = std::make_unique<TPopupMenu>();
    menu->SetName("Loaded");
    TPopupMenu* adopted = menu.get();
    State.AdoptDesignMenu(std::move(menu));
    TComponent::RemoveDestroyListener(id);
    EXPECT_EQ(State.DesignMenu(), adopted);
    EXPECT_EQ(adopted->Owner(), &Form);
    EXPECT_EQ(Form.FindComponent("Loaded"), adopted);
    EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), before), destroyed.end());
    EXPECT_EQ(State.CurrentItem(), nullptr);
    EXPECT_EQ(State.TemplateItem()->Caption(), "A"); // a copy of the destroyed item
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
        SCOPED_TRACE(ownerFirst ? "the owner destroyed first" : "the state destroyed first");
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
    for (int i = 0; i < depth - 1; ++i)
        last = Tree.Items().AddChild(last, "n");
    last = State.AddNode(last, "n").Node;
    Tree.SetSelected(last);
    ASSERT_NE(State.CurrentItem(), nullptr);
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

// The keyboard moves, at the edges of the outline: a top-level node (the root marker among
// them) never moves, nothing moves past the first or last sibling, nothing moves out to the top
// level, and a first child cannot move in. What moves takes its subtree and stays selected.
TEST_F(DesignerState, KeyboardMovesStopAtTheEdgesOfTheOutline)
{
    using M = TDesignerState::TMove;
    struct Case { const char* node; M move; const char* outline; };
    const char* const unchanged = "Menu...(A(A1,A2(A21)),B,C)";
    const Case cases[] = {
        {"Menu...", M::Up, unchanged},   {"Menu...", M::Down, unchanged},
        {"Menu...", M::Out, unchanged},  {"Menu...", M::In, unchanged},
        {"A", M::Up, unchanged},         {"A", M::Out, unchanged},
        {"A", M::In, unchanged},         {"C", M::Down, unchanged},
        {"A1", M::Up, unchanged},        {"A1", M::In, unchanged},
        {"A2", M::Down, unchanged},      {"A21", M::Up, unchanged},
        {"A", M::Down, "Menu...(B,A(A1,A2(A21)),C)"},
        {"B", M::Down, "Menu...(A(A1,A2(A21)),C,B)"},
        {"C", M::Up, "Menu...(A(A1,A2(A21)),C,B)"},
        {"A2", M::Up, "Menu...(A(A2(A21),A1),B,C)"},
        {"A1", M::Down, "Menu...(A(A2(A21),A1),B,C)"},
        {"A1", M::Out, "Menu...(A(A2(A21)),A1,B,C)"},
        {"A21", M::Out, "Menu...(A(A1,A2,A21),B,C)"},
        {"A2", M::In, "Menu...(A(A1(A2(A21))),B,C)"},
        {"B", M::In, "Menu...(A(A1,A2(A21),B),C)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " move " << static_cast<int>(c.move));
        Outline({"Menu...", "  A", "    A1", "    A2", "      A21", "  B", "  C"});
        State.MenuRebuild();
        TTreeNode* node = Node(c.node);
        Tree.SetSelected(node);
        TPopupMenu* before = State.DesignMenu();
        const bool moves = std::string(c.outline) != unchanged;
        EXPECT_EQ(TDesignerState::CanMove(node, c.move), moves);
        EXPECT_EQ(State.Move(node, c.move), moves);
        EXPECT_EQ(OutlineText(Tree.Items()), c.outline);
        EXPECT_EQ(Tree.Selected(), node);
        if (!moves) {
            EXPECT_EQ(State.DesignMenu(), before); // no rebuild either
            continue;
        }
        EXPECT_EQ(Menu(), OutlineText(Tree.Items().GetFirstNode()->GetFirstChild()));
        EXPECT_EQ(State.CurrentItem(), State.FindNode(TDesignerState::ItemPath(node), false));
        EXPECT_EQ(State.CurrentPath(), TDesignerState::ItemPath(node));
    }
    EXPECT_FALSE(TDesignerState::CanMove(nullptr, M::Up));
}

// A node moved out or in keeps its own properties and so does everything below it; TemplateItem
// is not touched by a keyboard move.
TEST_F(DesignerState, KeyboardMovesKeepEachItemsOwnProperties)
{
    using M = TDesignerState::TMove;
    Outline({"Menu...", "  A", "    A1", "      A11", "  B"});
    State.MenuRebuild();
    State.FindNode("A", false)->SetDefault(true);
    TMenuItem* a1 = State.FindNode("A=>A1", false);
    a1->SetChecked(true);
    GiveBitmap(a1, 2);
    State.FindNode("A=>A1=>A11", false)->SetBreak(mbBarBreak);
    State.FindNode("B", false)->SetGroupIndex(4);
    const TMenuItem* templateItem = State.TemplateItem();

    // Group indexes follow the item rules: appended after a higher one, an item takes it.
    struct Step { const char* node; M move; const char* props; };
    const Step steps[] = {
        {"A1", M::Out, "A[default],A1[checked,bitmap 2x1](A11[barbreak]),B[group 4]"},
        {"A1", M::Down, "A[default],B[group 4],A1[checked,group 4,bitmap 2x1](A11[barbreak])"},
        {"A1", M::In, "A[default],B[group 4](A1[checked,group 4,bitmap 2x1](A11[barbreak]))"},
        {"B", M::Up, "B[group 4](A1[checked,group 4,bitmap 2x1](A11[barbreak])),A[default,group 4]"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.node << " move " << static_cast<int>(s.move));
        Tree.SetSelected(Node(s.node));
        ASSERT_TRUE(State.Move(Node(s.node), s.move));
        EXPECT_EQ(MenuPropsText(Root()), s.props);
    }
    EXPECT_EQ(State.TemplateItem(), templateItem);
}

TEST_F(DesignerState, AddAfterPutsTheNodeAndItsItemRightAfterTheSibling)
{
    Outline({"Menu...", "  A", "    A1", "    A2", "  B"});
    State.MenuRebuild();
    State.FindNode("A=>A2", false)->SetGroupIndex(2);
    State.SetNewItemClick(TNotifyEvent(this, "N1Click", [](TComponent*) {}));

    const TDesignerState::TAdded added = State.AddAfter(Node("A1"), "New");
    ASSERT_TRUE(added.Node);
    EXPECT_TRUE(added.ItemMade);
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(A(A1,New,A2),B)");
    EXPECT_EQ(Menu(), "A(A1,New,A2),B"); // in step without a rebuild
    EXPECT_EQ(State.CurrentPath(), "A=>New");
    EXPECT_EQ(State.CurrentItem(), State.FindNode("A=>New", false));
    EXPECT_EQ(State.CurrentItem()->OnClick().MethodName(), "N1Click");
    EXPECT_EQ(State.CurrentItem()->GroupIndex(), 0);

    // After the last sibling; then a caption a sibling has: a node but no item.
    EXPECT_TRUE(State.AddAfter(Node("B"), "C").ItemMade);
    EXPECT_EQ(Menu(), "A(A1,New,A2),B,C");
    const TDesignerState::TAdded twin = State.AddAfter(Node("A1"), "A2");
    EXPECT_FALSE(twin.ItemMade);
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(A(A1,A2,New,A2),B,C)");
    EXPECT_EQ(Menu(), "A(A1,New,A2),B,C");
    EXPECT_EQ(State.CurrentItem(), State.FindNode("A=>A2", false));

    // The root (any top-level node) has no siblings to add to.
    EXPECT_FALSE(State.AddAfter(Node("Menu..."), "X").Node);
    EXPECT_FALSE(State.AddAfter(nullptr, "X").Node);
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(A(A1,A2,New,A2),B,C)");
}

// Copy and paste of a subtree: the pasted nodes keep the copied items' properties (bitmaps
// included); a top node whose caption a new sibling has gets "Open 2", "Open 3", ...; pasting on
// the root puts the nodes first below it.
TEST_F(DesignerState, PastedNodesKeepTheirPropertiesUnderUniqueCaptions)
{
    Outline({"Menu...", "  File", "    Open", "      Recent", "    -", "  Edit"});
    State.MenuRebuild();
    TMenuItem* open = State.FindNode("File=>Open", false);
    open->SetChecked(true);
    GiveBitmap(open, 3);
    State.FindNode("File=>Open=>Recent", false)->SetBreak(mbBreak);

    TPopupMenu clipboard;
    State.CopyBranch(Node("Open"), clipboard.Items());
    EXPECT_EQ(MenuPropsText(clipboard.Items()), "Open[checked,bitmap 3x1](Recent[break])");

    // Duplicate: right after the node itself.
    TTreeNode* copy = State.PasteAfter(Node("Open"), *clipboard.Items());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Text(), "Open 2");
    // Again after the original, and after the copy: the next free numbers.
    EXPECT_EQ(State.PasteAfter(Node("Open"), *clipboard.Items())->Text(), "Open 3");
    EXPECT_EQ(State.PasteAfter(copy, *clipboard.Items())->Text(), "Open 4");
    EXPECT_EQ(OutlineText(Tree.Items()),
              "Menu...(File(Open(Recent),Open 3(Recent),Open 2(Recent),Open 4(Recent),-),Edit)");
    EXPECT_EQ(MenuPropsText(Root()),
              "File(Open[checked,bitmap 3x1](Recent[break]),Open 3[checked,bitmap 3x1](Recent[break]),"
              "Open 2[checked,bitmap 3x1](Recent[break]),Open 4[checked,bitmap 3x1](Recent[break]),-),Edit");
    // The pasted items are the menu's own: changing one leaves the others.
    State.FindNode("File=>Open 3", false)->SetChecked(false);
    EXPECT_TRUE(State.FindNode("File=>Open", false)->Checked());

    // On the root: first below it; a caption no sibling has stays as it is.
    EXPECT_EQ(State.PasteAfter(Tree.Items().GetFirstNode(), *clipboard.Items())->Text(), "Open");
    EXPECT_EQ(OutlineText(Tree.Items()).substr(0, 27), "Menu...(Open(Recent),File(O");
    EXPECT_EQ(MenuPropsText(Root()).substr(0, 40), "Open[checked,bitmap 3x1](Recent[break]),");

    // Nothing to paste, or nothing selected: nothing happens.
    TPopupMenu empty;
    EXPECT_FALSE(State.PasteAfter(Node("Edit"), *empty.Items()));
    EXPECT_FALSE(State.PasteAfter(nullptr, *clipboard.Items()));
}

// A paste of many top nodes (plain text of many lines) numbers each as a paste of that node alone
// would: against the level's captions and the nodes pasted before it, each numbered caption taken
// from then on, the cut of a long caption kept within the stored length as the numbers grow.
TEST_F(DesignerState, PastedLinesGetTheCaptionsThatOnePasteEachWouldGive)
{
    Outline({"Menu...", "  A", "  A 3", "  " + std::string(255, 'x')});
    State.MenuRebuild();
    TPopupMenu lines;
    for (const char* caption : {"A", "A", "A 2", "A", "B", "B", "-", "-"}) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(caption);
        lines.Items()->Add(item);
    }
    TTreeNode* last = State.PasteAfter(Node("A"), *lines.Items());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Text(), "-"); // the last pasted top node
    EXPECT_EQ(OutlineText(Tree.Items()).substr(0, 50), "Menu...(A,A 2,A 4,A 2 2,A 5,B,B 2,-,-,A 3,xxxxxxxx");
    EXPECT_EQ(MenuText(Root()).substr(0, 42), "A,A 2,A 4,A 2 2,A 5,B,B 2,-,-,A 3,xxxxxxxx");

    // Nine more of a caption of the longest length: " 2" to " 10", and " 10" cuts one more byte
    // than " 9".
    TPopupMenu longLines;
    for (int i = 0; i < 9; ++i) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(std::string(255, 'x'));
        longLines.Items()->Add(item);
    }
    const std::string x255(255, 'x');
    TTreeNode* ninth = State.PasteAfter(Node(x255), *longLines.Items());
    ASSERT_TRUE(ninth);
    EXPECT_EQ(ninth->Text(), std::string(252, 'x') + " 10");
    EXPECT_EQ(ninth->GetPrevSibling()->Text(), std::string(253, 'x') + " 9");
    EXPECT_EQ(Node(x255)->GetNextSibling()->Text(), std::string(253, 'x') + " 2");
}

TEST_F(DesignerState, UniqueCaptionsNumberTheTakenOnes)
{
    Outline({"Menu...", "  Open", "  Open 2", "  -", "  " + std::string(255, 'x')});
    const TTreeNode* root = Tree.Items().GetFirstNode();
    struct Case { std::string caption; std::string unique; };
    for (const Case& c : {Case{"Save", "Save"}, Case{"Open", "Open 3"}, Case{"Open 2", "Open 2 2"},
                          Case{"-", "-"}, Case{"Menu...", "Menu..."},
                          Case{std::string(255, 'x'), std::string(253, 'x') + " 2"}}) {
        SCOPED_TRACE(c.caption.substr(0, 20));
        EXPECT_EQ(State.UniqueCaption(root, c.caption), c.unique);
    }
    EXPECT_EQ(State.UniqueCaption(nullptr, "Menu..."), "Menu...");
    EXPECT_EQ(State.UniqueCaption(nullptr, "Other"), "Other");
}
