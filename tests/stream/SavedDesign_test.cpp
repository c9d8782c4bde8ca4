// The unsaved-changes check: the design against what was marked saved, as the files would hold it.
#include "model/TComponent.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/MenuFileTestTrees.h"
#include "stream/TSavedDesign.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// The design's files on disk, changed behind the designer's back.
class KeptFilesTest : public ::testing::Test {
protected:
    using TChange = TSavedDesign::TFileChange;
    using TChanges = std::vector<TChange>;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = std::filesystem::temp_directory_path() / (std::string("vantrel-kept-") + info->name() + "-"
                                                               + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Project = (Folder / "shop.mp").string();
        Menu = (Folder / "shop.pum").string();
        WriteAll(Project, "project");
        WriteAll(Menu, "menu bytes");
        Saved.KeepFiles({Project, Menu});
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Sets a file's modification time a whole second away from what it was, so that the status
    // differs even where the file system keeps coarse times.
    void Touch(const std::string& file, int seconds = 2)
    {
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
    }

    std::filesystem::path Folder;
    TSavedDesign Saved;
    std::string Project;
    std::string Menu;
};

TEST(FileStamp, HashIsFnv1a64)
{
    const struct {
        const char* Text;
        std::uint64_t Hash;
    } cases[] = {{"", 0xcbf29ce484222325ULL}, {"a", 0xaf63dc4c8601ec8cULL}, {"foobar", 0x85944171f73967e8ULL}};
    for (const auto& c : cases) {
        const std::string text = c.Text;
        EXPECT_EQ(TFileStamp::Hash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), c.Hash) << text;
    }
}

TEST_F(KeptFilesTest, OnlyOtherBytesOrAMissingFileCount)
{
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});
    // The same bytes written again at another time: no change.
    WriteAll(Menu, "menu bytes");
    Touch(Menu);
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});
    // Other bytes of the same size at another time: found by the hash.
    WriteAll(Menu, "MENU BYTES");
    Touch(Menu, 4);
    EXPECT_EQ(Saved.CheckFiles(), (TChanges{{Menu, false}}));
    EXPECT_TRUE(Saved.ChangedOnDisk(Menu));
    EXPECT_FALSE(Saved.ChangedOnDisk(Project));
    // Another size; and a removed file.
    WriteAll(Project, "a longer project");
    std::filesystem::remove(Menu);
    EXPECT_EQ(Saved.CheckFiles(), (TChanges{{Project, false}, {Menu, true}}));
    EXPECT_TRUE(Saved.ChangedOnDisk(Project));
}

// Each change is returned once; a later new change is returned again, and so is a removed file
// that comes back.
TEST_F(KeptFilesTest, EachChangeIsReturnedOnce)
{
    WriteAll(Project, "project 2");
    EXPECT_EQ(Saved.CheckFiles(), (TChanges{{Project, false}}));
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});
    EXPECT_TRUE(Saved.AnyChangedOnDisk());
    WriteAll(Project, "project 3!");
    EXPECT_EQ(Saved.CheckFiles(), (TChanges{{Project, false}}));

    std::filesystem::remove(Menu);
    EXPECT_EQ(Saved.CheckFiles(), (TChanges{{Menu, true}}));
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});
    WriteAll(Menu, "menu bytes");
    EXPECT_EQ(Saved.CheckFiles(), (TChanges{{Menu, false}}));
}

// The designer's own writes and loads are no change by another program.
TEST_F(KeptFilesTest, OwnWritesAndNewFilesClearTheChange)
{
    WriteAll(Menu, "changed elsewhere");
    WriteAll(Project, "changed elsewhere");
    ASSERT_EQ(Saved.CheckFiles().size(), 2u);
    WriteAll(Menu, "saved here");
    Saved.KeepWritten(Menu);
    EXPECT_FALSE(Saved.ChangedOnDisk(Menu));
    EXPECT_TRUE(Saved.ChangedOnDisk(Project));
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});
    // A written file that is not kept stays untracked.
    const std::string other = (Folder / "other.pum").string();
    WriteAll(other, "x");
    Saved.KeepWritten(other);
    WriteAll(other, "xy");
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});

    Saved.KeepFiles({Menu});
    EXPECT_FALSE(Saved.AnyChangedOnDisk());
    WriteAll(Project, "no longer kept");
    EXPECT_EQ(Saved.CheckFiles(), TChanges{});
}

} // namespace
