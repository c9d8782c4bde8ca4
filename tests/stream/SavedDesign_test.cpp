// The unsaved-changes check: the design against what was marked saved, as the files would hold it.
#include "model/TComponent.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/MenuFileTestTrees.h"
#include "stream/TSavedDesign.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Trees = MenuFileTestTrees;

class SavedDesignTest : public ::testing::Test {
protected:
    SavedDesignTest()
    {
        Outline->SetName("TreeView1");
        Trees::BuildExampleOutline(Outline->Items());
        Trees::BuildExampleMenu(Menu);
    }

    // The outline's node "Add".
    TTreeNode* AddNode() const { return Outline->Items().GetFirstNode()->GetFirstChild(); }

    TComponent Owner;
    TTreeView* Outline = new TTreeView(&Owner);
    TPopupMenu Menu{nullptr};
    TSavedDesign Saved;
};

TEST_F(SavedDesignTest, NothingMarkedDiffers)
{
    EXPECT_TRUE(Saved.Differs(&Menu, Outline));
    Saved.MarkSaved(&Menu, Outline);
    EXPECT_FALSE(Saved.Differs(&Menu, Outline));
}

// A change to either file counts, and so does its undoing by hand: the same bytes are no change.
TEST_F(SavedDesignTest, ChangesToEitherFileCountUntilTakenBack)
{
    Saved.MarkSaved(&Menu, Outline);
    TMenuItem* add = Menu.Items()->Items(0);
    add->SetChecked(true);
    EXPECT_TRUE(Saved.Differs(&Menu, Outline));
    add->SetChecked(false);
    EXPECT_FALSE(Saved.Differs(&Menu, Outline));

    AddNode()->SetText("Added");
    EXPECT_TRUE(Saved.Differs(&Menu, Outline));
    AddNode()->SetText("Add");
    EXPECT_FALSE(Saved.Differs(&Menu, Outline));

    Menu.SetAlignment(paRight);
    EXPECT_TRUE(Saved.Differs(&Menu, Outline));
    Saved.MarkSaved(&Menu, Outline);
    EXPECT_FALSE(Saved.Differs(&Menu, Outline));
}

// A design that Save project could not write (here: no menu) always differs, and marking it
// forgets the earlier mark.
TEST_F(SavedDesignTest, ADesignThatCannotBeWrittenDiffers)
{
    Saved.MarkSaved(&Menu, Outline);
    EXPECT_TRUE(Saved.Differs(nullptr, Outline));
    Saved.MarkSaved(nullptr, Outline);
    EXPECT_TRUE(Saved.Differs(nullptr, Outline));
    EXPECT_TRUE(Saved.Differs(&Menu, Outline));
}

} // namespace
