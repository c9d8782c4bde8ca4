/*
 * Tests for TTreeNodes and TTreeView that build outlines from indented text with BuildOutline,
 * change them through node and collection methods, and compare the result as OutlineText. Nested
 * children appear in parentheses and siblings are separated by commas, as the expected strings
 * show. RecordingListener turns each notification into one line, so a test can check the exact
 * order of events by comparing the whole log. Most tests attach the listener only after building,
 * so building is not logged. They detach it before checking, so nothing later adds to the log.
 * Find walks the outline depth-first through GetFirstNode and GetNext.
 */
#include "model/OutlineFixture.h"
#include "model/TPopupMenu.h"
#include "model/TTreeNodes.h"
#include "model/TTreeView.h"
#include "model/TTreeViewListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes every notification as a short line.
class RecordingListener : public TTreeViewListener {
public:
    // Lines in the order the notifications arrive; tests compare the whole vector, so an extra or
    // missing event fails them.
    std::vector<std::string> Log;

    // A null node prints as "-", so a top-level parent or an empty selection reads, for example,
    // "insert? - 0" or "selected -".
    static std::string Name(const TTreeNode* node) { return node ? node->Text() : "-"; }
    void NodeAboutToBeInserted(TTreeNode* parent, int index) override { Add("insert? " + Name(parent) + " " + std::to_string(index)); }
    void NodeInserted(TTreeNode* node) override { Add("inserted " + Name(node)); }
    void NodeAboutToBeRemoved(TTreeNode* node) override { Add("remove? " + Name(node)); }
    // The node is already gone here, so only its former parent and index can be logged.
    void NodeRemoved(TTreeNode* parent, int index) override { Add("removed " + Name(parent) + " " + std::to_string(index)); }
    // The index is the target position counted in the list before the move: A1 added after A2 in
    // A(A1,A2) logs index 2.
    void NodeAboutToBeMoved(TTreeNode* node, TTreeNode* parent, int index) override
    {
        Add("move? " + Name(node) + " " + Name(parent) + " " + std::to_string(index));
    }
    void NodeMoved(TTreeNode* node) override { Add("moved " + Name(node)); }
    void NodesAboutToBeReset() override { Add("reset?"); }
    void NodesReset() override { Add("reset"); }
    void NodeChanged(TTreeNode* node) override { Add("changed " + Name(node)); }
    void NodeExpandedChanged(TTreeNode* node) override { Add("expanded " + Name(node)); }
    void SelectionChanged(TTreeNode* node) override { Add("selected " + Name(node)); }

private:
    void Add(const std::string& line) { Log.push_back(line); }
};

// The tree R(A(A1,A2),B,C(C1)), two spaces of indent per level.
const std::vector<std::string> Sample = {"R", "  A", "    A1", "    A2", "  B", "  C", "    C1"};

// Returns the first node in depth-first order with exactly this text, or null; tests rely on
// captions being unique.
TTreeNode* Find(TTreeNodes& nodes, const std::string& text)
{
    for (TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == text)
            return node;
    return nullptr;
}

} // namespace

TEST(TTreeNodes, StructureLevelsAndDepthFirstOrder)
{
    TTreeNodes nodes;
    BuildOutline(nodes, {"R", "  A", "    A1", "  B", "S"});
    TTreeNode* a = Find(nodes, "A");
    // AddChildFirst puts A0 before A1, Insert puts AB just before B, and Add on A1 appends A2 as
    // the last child of A1's parent.
    nodes.AddChildFirst(a, "A0");
    nodes.Insert(Find(nodes, "B"), "AB");
    nodes.Add(Find(nodes, "A1"), "A2");
    EXPECT_EQ(OutlineText(nodes), "R(A(A0,A1,A2),AB,B),S");
    EXPECT_EQ(nodes.Count(), 8);
    EXPECT_EQ(nodes.TopLevelCount(), 2);

    std::string order;
    for (TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        order += node->Text() + std::to_string(node->Level()) + std::to_string(node->Index()) + " ";
    // Each entry is text, level, then index within the parent: "A121" is A1 at level 2, index 1.
    EXPECT_EQ(order, "R00 A10 A020 A121 A222 AB11 B12 S01 ");

    TTreeNode* a1 = Find(nodes, "A1");
    EXPECT_EQ(Find(nodes, "R")->Parent(), nullptr);
    EXPECT_TRUE(a1->HasAsParent(a));
    EXPECT_TRUE(a1->HasAsParent(Find(nodes, "R")));
    EXPECT_FALSE(a1->HasAsParent(a1));
    EXPECT_FALSE(a->HasAsParent(a1));
    EXPECT_FALSE(a1->HasAsParent(nullptr));
    EXPECT_EQ(a1->GetPrevSibling()->Text(), "A0");
    EXPECT_EQ(Find(nodes, "A2")->GetNext()->Text(), "AB"); // up one level
    EXPECT_EQ(Find(nodes, "B")->GetNext()->Text(), "S");   // up to the top level
    EXPECT_EQ(Find(nodes, "S")->GetNext(), nullptr);
    // Default image indexes are 0 for image and selected, and -1 for state and overlay.
    EXPECT_EQ(a1->ImageIndex(), 0);
    EXPECT_EQ(a1->SelectedIndex(), 0);
    EXPECT_EQ(a1->StateIndex(), -1);
    EXPECT_EQ(a1->OverlayIndex(), -1);
    EXPECT_EQ(a1->Data(), 0u);
    EXPECT_FALSE(a1->Expanded());
}

TEST(TTreeNodes, MoveToByAttachMode)
{
    struct Case { const char* node; const char* destination; TNodeAttachMode mode; const char* after; };
    const Case cases[] = {
        {"A2", "B", naAddFirst, "R(A2,A(A1),B,C(C1))"},
        {"A2", "R", naAddFirst, "A2,R(A(A1),B,C(C1))"},      // onto a top-level node
        {"C1", "A1", naInsert, "R(A(C1,A1,A2),B,C)"},
        {"A2", "A1", naInsert, "R(A(A2,A1),B,C(C1))"},
        {"A1", "A2", naInsert, "R(A(A1,A2),B,C(C1))"},       // already right before it
        {"B", "B", naInsert, "R(A(A1,A2),B,C(C1))"},         // onto itself: stays
        {"A", "A", naAddFirst, "R(A(A1,A2),B,C(C1))"},       // already first
        {"B", "B", naAddFirst, "R(B,A(A1,A2),C(C1))"},
        {"A1", "C1", naAdd, "R(A(A2),B,C(C1,A1))"},
        {"A1", "A2", naAdd, "R(A(A2,A1),B,C(C1))"},
        {"B", "C", naAddChild, "R(A(A1,A2),C(C1,B))"},
        {"B", "C", naAddChildFirst, "R(A(A1,A2),C(B,C1))"},
        {"A", "A1", naAddFirst, "R(A(A1,A2),B,C(C1))"},      // destination below the node: nothing
        {"R", "C1", naInsert, "R(A(A1,A2),B,C(C1))"},
        {"A", "A", naAddChild, "R(A(A1,A2),B,C(C1))"},       // own child: nothing
        {"B", nullptr, naAddFirst, "R(A(A1,A2),B,C(C1))"},   // no destination: nothing
    };
    // Each case starts from a fresh Sample with the moved node selected, to show that a move, even
    // a refused one, keeps the selection.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " to " << (c.destination ? c.destination : "none")
                                        << ", mode " << static_cast<int>(c.mode));
        TTreeNodes nodes;
        BuildOutline(nodes, Sample);
        TTreeNode* node = Find(nodes, c.node);
        nodes.SetSelected(node);
        node->MoveTo(c.destination ? Find(nodes, c.destination) : nullptr, c.mode);
        EXPECT_EQ(OutlineText(nodes), c.after);
        EXPECT_EQ(nodes.Selected(), node);
        EXPECT_EQ(nodes.Count(), 7);
        // Indexes stay consistent with the lists.
        for (TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
            EXPECT_EQ(n->Parent() ? n->Parent()->Item(n->Index()) : nodes.TopLevelItem(n->Index()), n) << n->Text();
    }
}

TEST(TTreeNodes, MoveExpandsTheNewParentAndIsReportedWithThePreMoveIndex)
{
    TTreeNodes nodes;
    RecordingListener listener;
    BuildOutline(nodes, Sample);
    nodes.AddListener(&listener);
    Find(nodes, "A1")->MoveTo(Find(nodes, "A2"), naAdd);  // forward within a parent
    Find(nodes, "B")->MoveTo(Find(nodes, "C1"), naInsert); // into another parent
    // Inserting a node before itself changes nothing, so neither a move nor an expansion is
    // logged.
    Find(nodes, "A2")->MoveTo(Find(nodes, "A2"), naInsert); // nothing changes: not reported
    nodes.RemoveListener(&listener);
    // Each real move is logged as move?, moved, then the new parent's expansion; "move? B C 0" is
    // B going before C1 at index 0.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"move? A1 A 2", "moved A1", "expanded A", "move? B C 0",
                                                      "moved B", "expanded C"}));
    EXPECT_TRUE(Find(nodes, "C")->Expanded());
}

TEST(TTreeNodes, NotificationsOfInsertRemoveAndChange)
{
    TTreeNodes nodes;
    RecordingListener listener;
    nodes.AddListener(&listener);
    TTreeNode* r = nodes.AddChild(nullptr, "R");
    TTreeNode* a = nodes.AddChild(r, "A");
    nodes.AddChildFirst(r, "Z");
    // Setting the same text sends no notification; a new text or a new state index each send
    // "changed".
    a->SetText("A");  // unchanged: nothing
    a->SetText("A'");
    a->SetStateIndex(2);
    a->Expand();
    // A' sits at index 1 because Z was added first, hence "removed R 1".
    a->Delete();
    // Between BeginUpdate and EndUpdate no single insert is reported, only reset? and reset around
    // the batch.
    nodes.BeginUpdate();
    nodes.AddChild(r, "X"); // not reported one by one
    nodes.EndUpdate();
    nodes.RemoveListener(&listener);
    EXPECT_EQ(listener.Log, (std::vector<std::string>{
                                "insert? - 0", "inserted R", "insert? R 0", "inserted A", "insert? R 0",
                                "inserted Z", "changed A'", "changed A'", "expanded A'", "remove? A'",
                                "removed R 1", "reset?", "reset"}));
}

// Which node is selected after deleting a node whose subtree holds the selection.
TEST(TTreeNodes, DeletingTheSelectionSelectsNextThenPreviousThenParent)
{
    struct Case { const char* selected; const char* deleted; const char* after; };
    const Case cases[] = {
        {"A", "A", "B"},     // next sibling
        {"C", "C", "B"},     // previous sibling
        {"C1", "C1", "C"},   // parent
        {"A2", "A", "B"},    // the selection was inside the deleted subtree
        {"R", "R", nullptr}, // the whole outline
        {"B", "A", "B"},     // selection elsewhere: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.deleted << " with " << c.selected << " selected");
        TTreeNodes nodes;
        BuildOutline(nodes, Sample);
        RecordingListener listener;
        nodes.SetSelected(Find(nodes, c.selected));
        nodes.AddListener(&listener);
        Find(nodes, c.deleted)->Delete();
        nodes.RemoveListener(&listener);
        const TTreeNode* selected = nodes.Selected();
        EXPECT_EQ(selected ? selected->Text() : "none", c.after ? c.after : "none");
        // A "selected" line must close the log only when the selection changed; deleting R gives
        // "selected -", while deleting A with B selected must not end with "selected B".
        const bool moved = std::string(c.selected) != (c.after ? c.after : "");
        EXPECT_EQ(listener.Log.back() == std::string("selected ") + (c.after ? c.after : "-"), moved);
    }
}

TEST(TTreeNodes, ClearSelectsNothingAndAVeryDeepOutlineGoesWithoutRecursion)
{
    TTreeNodes nodes;
    TTreeNode* last = nodes.AddChild(nullptr, "R");
    // A chain 200,001 nodes deep; walking it with GetNext and deleting it from the top must both
    // finish without recursing per level.
    for (int i = 0; i < 200'000; ++i)
        last = nodes.AddChild(last, "x");
    nodes.SetSelected(last);
    EXPECT_EQ(last->Level(), 200'000);
    int walked = 0;
    for (TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        ++walked;
    EXPECT_EQ(walked, 200'001);
    nodes.GetFirstNode()->Delete();
    EXPECT_EQ(nodes.Count(), 0);
    // Deleting the subtree that held the selection leaves nothing selected once the outline is
    // empty.
    EXPECT_EQ(nodes.Selected(), nullptr);

    BuildOutline(nodes, Sample);
    nodes.SetSelected(Find(nodes, "A1"));
    RecordingListener listener;
    nodes.AddListener(&listener);
    nodes.Clear();
    nodes.RemoveListener(&listener);
    EXPECT_EQ(nodes.Count(), 0);
    // Clear reports the reset and then the selection dropping to none, in that order.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"reset?", "reset", "selected -"}));
}

TEST(TTreeView, DefaultsAndAPopupMenuReferenceThatFollowsItsComponent)
{
    TComponent form;
    TTreeView tree(&form);
    EXPECT_EQ(tree.ClassName(), "TTreeView");
    EXPECT_EQ(tree.DragMode(), dmManual);
    EXPECT_TRUE(tree.HideSelection());
    EXPECT_TRUE(tree.ParentFont());
    EXPECT_FALSE(tree.ReadOnly());
    // Defaults a new tree view starts with, including its font.
    EXPECT_EQ(tree.TabOrder(), -1);
    EXPECT_EQ(tree.Indent(), 19);
    EXPECT_EQ(tree.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(tree.Font().Height(), -11);
    EXPECT_EQ(tree.PopupMenu(), nullptr);

    auto* menu = new TPopupMenu(&form);
    tree.SetPopupMenu(menu);
    EXPECT_EQ(tree.PopupMenu(), menu);
    // Destroying the menu clears the tree's reference, so PopupMenu never returns a destroyed
    // component.
    delete menu;
    EXPECT_EQ(tree.PopupMenu(), nullptr);
    TPopupMenu other;
    tree.SetPopupMenu(&other);
    // Setting null drops a reference to a menu that is still alive.
    tree.SetPopupMenu(nullptr);
    EXPECT_EQ(tree.PopupMenu(), nullptr);
}

// A view cannot follow a selection change before it has the new nodes: inside an update (as when
// a file's node data replaces the outline) the change is reported after the reset, once.
TEST(TTreeNodes, SelectionChangesInsideAnUpdateAreReportedAfterTheReset)
{
    TTreeNodes nodes;
    BuildOutline(nodes, Sample);
    nodes.SetSelected(Find(nodes, "A1"));
    RecordingListener listener;
    nodes.AddListener(&listener);
    nodes.BeginUpdate();
    nodes.Clear();
    nodes.AddChild(nullptr, "New");
    // Inside the update the new selection is held back; only reset? has been logged so far.
    nodes.SetSelected(nodes.GetFirstNode());
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"reset?"}));
    nodes.EndUpdate();
    nodes.RemoveListener(&listener);
    // EndUpdate logs the reset first and then one selection change to the new node.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"reset?", "reset", "selected New"}));
}
