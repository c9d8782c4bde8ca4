#include "model/OutlineFixture.h"
#include "model/TDesignSnapshot.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "model/TUndoHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UndoHistory : public ::testing::Test {
protected:
    TComponent Form;
    TTreeView Tree{&Form};
    TDesignerState State{&Form, &Tree};
    TUndoHistory History;

    // A design of items below the root in submenus of 50, with its menu built.
    void Design(int items)
    {
        TTreeNode* root = Tree.Items().AddChild(nullptr, "Menu...");
        TTreeNode* submenu = nullptr;
        for (int i = 0; i < items; ++i) {
            if (i % 50 == 0)
                submenu = Tree.Items().AddChild(root, "Submenu " + std::to_string(i));
            else
                Tree.Items().AddChild(submenu, "Item " + std::to_string(i));
        }
        State.MenuRebuild();
    }
    TDesignSnapshot Take() { return TDesignSnapshot::Take(State, {}, History.Newest()); }
};

} // namespace

// Undo gives back the snapshot before the step, Redo the one that was current at the undo; a
// new step empties the redo side.
TEST_F(UndoHistory, UndoAndRedoGoThroughTheSteps)
{
    Design(3);
    TMenuItem* item = State.FindNode("Submenu 0=>Item 1", false);
    const TDesignSnapshot unchecked = Take();
    History.Record(Take());
    item->SetChecked(true);
    const TDesignSnapshot checked = Take();
    EXPECT_FALSE(checked == unchecked);
    ASSERT_TRUE(History.CanUndo());
    EXPECT_FALSE(History.CanRedo());

    const TDesignSnapshot before = History.Undo(Take());
    EXPECT_TRUE(before == unchecked);
    before.Restore(State);
    EXPECT_FALSE(State.FindNode("Submenu 0=>Item 1", false)->Checked());
    ASSERT_TRUE(History.CanRedo());
    const TDesignSnapshot after = History.Redo(Take());
    EXPECT_TRUE(after == checked);
    after.Restore(State);
    EXPECT_EQ(MenuPropsText(State.DesignMenu()->Items()), "Submenu 0(Item 1[checked],Item 2)");
    EXPECT_EQ(OutlineText(Tree.Items()), "Menu...(Submenu 0(Item 1,Item 2))");

    History.Undo(Take());
    History.Record(Take());
    EXPECT_FALSE(History.CanRedo());
    History.Clear();
    EXPECT_FALSE(History.CanUndo() || History.CanRedo());
    EXPECT_EQ(History.Bytes(), 0u);
}

// A step of a 5,000-item design costs its lists and what changed, not a whole copy: a few
// hundred steps fit the byte budget (at least the 100 promised).
TEST_F(UndoHistory, ManyStepsOfALargeDesignStayWithinTheBounds)
{
    Design(5000);
    std::size_t bytesOfFirst = 0;
    for (std::size_t step = 0; step < 400; ++step) {
        History.Record(Take());
        if (step == 0)
            bytesOfFirst = History.Bytes();
        TMenuItem* item = State.FindNode("Submenu 100=>Item " + std::to_string(101 + step % 40), false);
        ASSERT_TRUE(item);
        item->SetChecked(!item->Checked());
        ASSERT_LE(History.Bytes(), TUndoHistory::MaxBytes);
    }
    EXPECT_GE(History.UndoCount(), 200u);
    EXPECT_LT(History.UndoCount(), 400u); // the budget did drop the oldest
    // Each later step shares the records with the one before: only its lists are its own.
    EXPECT_LT(History.Bytes() / History.UndoCount(), bytesOfFirst / 2);
}

TEST_F(UndoHistory, TheStepCountIsBounded)
{
    Design(3);
    TMenuItem* item = State.FindNode("Submenu 0=>Item 1", false);
    for (std::size_t step = 0; step < TUndoHistory::MaxSteps + 50; ++step) {
        History.Record(Take());
        item->SetVisible(!item->Visible());
    }
    EXPECT_EQ(History.UndoCount(), TUndoHistory::MaxSteps);
}

// Steps that each replace the whole design (every caption new) are dropped, oldest first, once
// they pass the byte budget; the newest always stays.
TEST_F(UndoHistory, TheByteBudgetDropsTheOldestSteps)
{
    Design(5000);
    for (int step = 0; step < 400; ++step) {
        for (TTreeNode* node = Tree.Items().GetFirstNode()->GetFirstChild(); node; node = node->GetNext())
            node->SetText(node->Text() + (step % 2 ? "a" : "b"));
        History.Record(Take());
        ASSERT_LE(History.Bytes(), TUndoHistory::MaxBytes);
    }
    EXPECT_LT(History.UndoCount(), 400u);
    EXPECT_GE(History.UndoCount(), 1u);
}
