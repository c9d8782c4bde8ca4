// The project file: the worked example byte for byte, reading into the live tree view, the
// context-menu reference against the main window, settings of other writers, and failures.
#include "base/EReadError.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/MenuFileFixtures.h"
#include "stream/MenuFileTestTrees.h"
#include "stream/TGlobalRoots.h"
#include "stream/TMemoryStream.h"
#include "stream/TPendingReferences.h"
#include "stream/TProjectFile.h"

#include "support/ExpectThrow.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Trees = MenuFileTestTrees;

// Writes the view through TProjectFile::Write into a memory stream and returns the bytes as a
// string, so a test can compare them with the fixtures or search them for an encoded entry.
std::string Save(TTreeView& view)
{
    TMemoryStream stream;
    TProjectFile::Write(stream, &view);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// Any EReadError thrown by TProjectFile::Read reaches the caller; the tests rely on that to check
// failures and what they leave behind.
void Load(TTreeView& view, std::string_view file)
{
    TMemoryStream stream{std::string(file)};
    TProjectFile::Read(stream, &view);
}

// A file with the example's settings and the given entries (already encoded) before the end.
std::string ProjectWith(const std::string& properties)
{
    // The header is 24 bytes: "TPF0" (4), a length byte 9 and "TTreeView" (10), then a length byte
    // 9 and "TreeView1" (10). This is why every error in these tests names offset 24 for the first
    // entry. The two zero bytes after the entries close the file.
    return std::string("TPF0\x09TTreeView\x09TreeView1", 24) + properties + std::string(2, '\0');
}

// The main window: the global root "MainForm" owning the outline's context menu "LV_Menu" and
// the outline "TreeView1", laid out as the designer lays it out.
struct ProjectFileTest : ::testing::Test {
    TComponent MainForm;
    // LV_Menu and TreeView1 are created with MainForm as their owner, so the reader finds the menu
    // under MainForm by its name.
    TPopupMenu* LV_Menu = new TPopupMenu(&MainForm);
    TTreeView* TreeView1 = new TTreeView(&MainForm);

    // These settings are the ones in the example file, so saving TreeView1 with the example
    // outline gives MenuFileFixtures::ExampleProject() byte for byte.
    ProjectFileTest()
    {
        MainForm.SetName("MainForm");
        LV_Menu->SetName("LV_Menu");
        TreeView1->SetName("TreeView1");
        TreeView1->SetBounds(8, 40, 161, 297);
        TreeView1->SetDragMode(dmAutomatic);
        TFont font;
        font.SetCharset(204);
        // The high bit is set, so the unsigned constant is cast to a negative int32 and stored as
        // it stands.
        font.SetColor(static_cast<std::int32_t>(0x80000008u));
        font.SetHeight(-11);
        font.SetName("MS Sans Serif");
        TreeView1->SetFont(font);
        TreeView1->SetParentFont(false);
        TreeView1->SetHideSelection(false);
        TreeView1->SetIndent(19);
        TreeView1->SetReadOnly(true);
        TreeView1->SetTabOrder(0);
        TreeView1->SetPopupMenu(LV_Menu);
        // The single root "Menu..." is the outline that the failure tests expect to see again when
        // no node data was applied.
        TreeView1->Items().AddChild(nullptr, "Menu...");
        // With MainForm registered as a global root, a read can resolve the file's context-menu
        // reference to LV_Menu.
        TGlobalRoots::Add(&MainForm);
    }
    // TGlobalRoots is shared by every test, so the registration must be undone here.
    ~ProjectFileTest() override
    {
        TGlobalRoots::Remove(&MainForm);
        TPendingReferences::Drop(nullptr);
    }
};

TEST_F(ProjectFileTest, WorkedExampleIsWrittenByteForByte)
{
    Trees::BuildExampleOutline(TreeView1->Items());
    EXPECT_EQ(Save(*TreeView1), MenuFileFixtures::ExampleProject());

    // Without nodes there is no node data at all.
    TreeView1->Items().Clear();
    EXPECT_EQ(Save(*TreeView1),
              std::string(MenuFileFixtures::ExampleProjectHead) + std::string(MenuFileFixtures::ExampleProjectTail));
}

TEST_F(ProjectFileTest, ReadingSetsTheSettingsReplacesTheNodesAndResolvesTheContextMenu)
{
    // The target starts with a different name and one node ("old"). The read must rename it and
    // replace that node.
    TTreeView view;
    view.SetName("Other");
    view.Items().AddChild(nullptr, "old");
    Load(view, MenuFileFixtures::ExampleProject());

    EXPECT_EQ(view.Name(), "TreeView1");
    EXPECT_EQ(view.Left(), 8);
    EXPECT_EQ(view.Top(), 40);
    EXPECT_EQ(view.Width(), 161);
    EXPECT_EQ(view.Height(), 297);
    EXPECT_EQ(view.DragMode(), dmAutomatic);
    EXPECT_EQ(view.Font(), TreeView1->Font());
    EXPECT_FALSE(view.ParentFont());
    EXPECT_FALSE(view.HideSelection());
    EXPECT_EQ(view.Indent(), 19);
    EXPECT_TRUE(view.ReadOnly());
    EXPECT_EQ(view.TabOrder(), 0);
    // The menu is found through the global root MainForm, so no reference is left pending.
    EXPECT_EQ(view.PopupMenu(), LV_Menu);
    EXPECT_EQ(Trees::Outline(view.Items()), "Menu...[Add,Edit[Left,Right],-,Exit]");
    EXPECT_EQ(view.Selected(), nullptr);
    EXPECT_EQ(TPendingReferences::Count(), 0u);
}

TEST_F(ProjectFileTest, ReadingIntoTheLiveOutlineKeepsItsNameAndGivesTheSameFileBack)
{
    Load(*TreeView1, MenuFileFixtures::ExampleProject());
    EXPECT_EQ(TreeView1->Name(), "TreeView1");
    EXPECT_EQ(Save(*TreeView1), MenuFileFixtures::ExampleProject());
}

TEST_F(ProjectFileTest, ContextMenuReferenceWithoutTheMainWindow)
{
    // With no global root, the LV_Menu name cannot be resolved during this read.
    TGlobalRoots::Remove(&MainForm);
    // Nothing to keep: the reference stays pending until a main window exists.
    TTreeView view;
    Load(view, MenuFileFixtures::ExampleProject());
    EXPECT_EQ(view.PopupMenu(), nullptr);
    EXPECT_EQ(TPendingReferences::Count(), 1u);

    // A view that has a context menu keeps it, and the reference is dropped.
    TPopupMenu own;
    TTreeView second;
    second.SetPopupMenu(&own);
    // The second view already has a context menu, and the read leaves it in place.
    Load(second, MenuFileFixtures::ExampleProject());
    EXPECT_EQ(second.PopupMenu(), &own);

    // Once the main window is there, the next read resolves the pending one as well.
    TGlobalRoots::Add(&MainForm);
    TTreeView third;
    Load(third, MenuFileFixtures::ExampleProject());
    EXPECT_EQ(third.PopupMenu(), LV_Menu);
    EXPECT_EQ(view.PopupMenu(), LV_Menu);
    EXPECT_EQ(TPendingReferences::Count(), 0u);
}

TEST_F(ProjectFileTest, FileWithoutNodeDataLeavesTheNodesUntouched)
{
    Trees::BuildExampleOutline(TreeView1->Items());
    TTreeNode* selected = TreeView1->Items().GetFirstNode()->Item(1);
    TreeView1->SetSelected(selected);
    // Head and tail alone hold no Items.Data entry, so both the nodes and the selected node must
    // stay as they were.
    Load(*TreeView1, std::string(MenuFileFixtures::ExampleProjectHead) + std::string(MenuFileFixtures::ExampleProjectTail));
    EXPECT_EQ(Trees::Outline(TreeView1->Items()), "Menu...[Add,Edit[Left,Right],-,Exit]");
    EXPECT_EQ(TreeView1->Selected(), selected);
}

TEST_F(ProjectFileTest, FaultBeforeTheNodeDataLeavesTheNodesAsTheyWere)
{
    TPopupMenu own;
    TreeView1->SetPopupMenu(&own);
    std::string file = MenuFileFixtures::ExampleProject();
    // The replacement is as long as the bytes it replaces (9), so no later offset in the file
    // moves.
    file.replace(200, 9, std::string("\x06Indent\x06\x00", 9)); // Indent as a string: wrong kind
    EXPECT_THROW(Load(*TreeView1, file), EReadError);
    // The fault comes before the node data, so the nodes keep their state from the fixture's
    // constructor.
    EXPECT_EQ(Trees::Outline(TreeView1->Items()), "Menu...");
    EXPECT_EQ(TreeView1->PopupMenu(), &own);
}

TEST_F(ProjectFileTest, PathThroughTheContextMenuReferenceIsRefused)
{
    // The tree view refers to the main window's menu: a file must not reach into it.
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { Load(*TreeView1, ProjectWith(std::string("\x13PopupMenu.Alignment\x07\x08paCenter", 30))); },
        "Error reading TreeView1.PopupMenu.Alignment at offset 24: Invalid property path"));
    // The refused path must not have changed LV_Menu's alignment.
    EXPECT_EQ(LV_Menu->Alignment(), paLeft);
}

TEST_F(ProjectFileTest, FaultInsideTheNodeDataKeepsTheNodesReadAndTheContextMenu)
{
    TPopupMenu own;
    TreeView1->SetPopupMenu(&own);
    std::string file = MenuFileFixtures::ExampleProject();
    // The fourth entry ("Left", data offset 105) claims a record size of 281.
    file[225 + 105] = '\x19';
    file[225 + 106] = '\x01';
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { Load(*TreeView1, file); },
        "Error reading TreeView1.Items.Data at offset 209: Invalid node data: record size 281 outside 25 to 280 at offset 330"));
    // Nodes read before the bad record are kept. Nothing from "Left" onward is kept.
    EXPECT_EQ(Trees::Outline(TreeView1->Items()), "Menu...[Add,Edit]");
    EXPECT_EQ(TreeView1->PopupMenu(), &own);
    EXPECT_EQ(TPendingReferences::Count(), 0u);
}

TEST_F(ProjectFileTest, EveryTruncationFails)
{
    const std::string full = MenuFileFixtures::ExampleProject();
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        TTreeView view;
        view.Items().AddChild(nullptr, "old");
        // Each shorter prefix must fail, from 0 bytes up to one byte short of the full file.
        EXPECT_THROW(Load(view, full.substr(0, length)), EReadError);
        const std::string outline = Trees::Outline(view.Items());
        // The node data are applied only once the whole binary value is there.
        EXPECT_EQ(outline, length < 225 + 235 ? "old" : "Menu...[Add,Edit[Left,Right],-,Exit]");
        // No prefix sets the context menu, even though MainForm is registered as a root.
        EXPECT_EQ(view.PopupMenu(), nullptr);
    }
    // None of the failed reads may leave a reference pending.
    EXPECT_EQ(TPendingReferences::Count(), 0u);
}

TEST_F(ProjectFileTest, SettingsThatThisSystemNeverWritesStillReadAndWriteBack)
{
    const std::string file = ProjectWith(
        std::string("\x05" "Color" "\x07\x05" "clRed", 13) + std::string("\x09ShowLines\x08", 11) +
        std::string("\x09" "Font.Size\x02\x0C", 12) + std::string("\x0A" "Font.Style\x0B\x06" "fsBold\x08" "fsItalic\x00", 29) +
        std::string("\x07" "Anchors\x0B\x06" "akLeft\x00", 17) + std::string("\x14" "Constraints.MinWidth\x02\x32", 23) +
        std::string("\x06" "Cursor\x07\x0B" "crHourGlass", 20) + std::string("\x08" "OnChange\x0D", 10) +
        std::string("\x09IsControl\x09", 11));
    TTreeView view;
    Load(view, file);
    // Font.Size 12 is read as Font.Height -16. At 229 the save writes Font.Height (0xF0, which is
    // -16 as a signed byte) and does not write Font.Size.
    EXPECT_EQ(view.Font().Height(), -16);
    EXPECT_EQ(view.Font().Style(), (1u << fsBold) | (1u << fsItalic));
    // Setting font entries from the file leaves ParentFont false.
    EXPECT_FALSE(view.ParentFont());

    const std::string saved = Save(view);
    for (const char* expected : {"\x05" "Color\x07\x05" "clRed", "\x09ShowLines\x08", "\x07" "Anchors\x0B\x06" "akLeft",
                                 "\x14" "Constraints.MinWidth\x02\x32", "\x06" "Cursor\x07\x0B" "crHourGlass",
                                 "\x09IsControl\x09", "\x0B" "Font.Height\x02\xF0"})
        EXPECT_NE(saved.find(expected), std::string::npos) << expected;
    EXPECT_EQ(saved.find("Font.Size"), std::string::npos);
    // The OnChange entry holds nil, and nothing is written back for it.
    EXPECT_EQ(saved.find("OnChange"), std::string::npos);

    TTreeView copy;
    Load(copy, saved);
    // A second read and write gives the same bytes, so the written form is stable.
    EXPECT_EQ(Save(copy), saved);
}

TEST_F(ProjectFileTest, MalformedProjectFilesFail)
{
    const struct {
        const char* Name;
        std::string Properties;
        const char* Message; // each entry begins at offset 24, after the header
    } cases[] = {
        {"unknown property", std::string("\x07Unknown\x09", 9), "Error reading TreeView1.Unknown at offset 24: Property Unknown does not exist"},
        {"font property that does not exist", std::string("\x09" "Font.Bold\x09", 11), "Error reading TreeView1.Font.Bold at offset 24: Property Bold does not exist"},
        {"path through a reference", std::string("\x0EPopupMenu.Name\x06\x01x", 18), "Error reading TreeView1.PopupMenu.Name at offset 24: Invalid property path"},
        {"nil for the fonts", std::string("\x04" "Font\x0D", 6), "Error reading TreeView1.Font at offset 24: Cannot assign nil to a TFont"},
        {"nil for the nodes", std::string("\x05" "Items\x0D", 7), "Error reading TreeView1.Items at offset 24: Cannot assign nil to a TTreeNodes"},
        {"node data of the wrong kind", std::string("\x0A" "Items.Data\x06\x01x", 14), "Error reading TreeView1.Items.Data at offset 24: Binary value expected at offset 35"},
        {"unknown charset", std::string("\x0C" "Font.Charset\x07\x03" "XYZ", 18), "Error reading TreeView1.Font.Charset at offset 24: Invalid property value XYZ"},
        {"event naming a method", std::string("\x07OnClick\x07\x0BTreeView1Cl", 21), "Error reading TreeView1.OnClick at offset 24: Method TreeView1Cl not found"},
    };
    ForEachRow(cases, [&](const auto& c) {
        TTreeView view;
        // Each message names the property path and the offset where its entry begins.
        EXPECT_TRUE(ExpectThrow<EReadError>([&] { Load(view, ProjectWith(c.Properties)); }, c.Message));
    });

    TMemoryStream example{MenuFileFixtures::ExampleProject()};
    // Read needs a target view; passed nullptr, it throws.
    EXPECT_THROW(TProjectFile::Read(example, nullptr), EReadError); // never a tree view made on the side

    // A project file holds no child objects: a menu item there is refused and nothing stays.
    TTreeView view(&MainForm);
    // The count taken before the read shows that the refused TMenuItem child does not stay among
    // MainForm's components.
    const int components = MainForm.ComponentCount();
    EXPECT_THROW(Load(view, std::string("TPF0\x09TTreeView\x00\x00\x09TMenuItem\x00\x00\x00\x00", 30)), EReadError);
    EXPECT_EQ(MainForm.ComponentCount(), components);
}

TEST_F(ProjectFileTest, LongCaptionIsStoredCutTo255Bytes)
{
    TreeView1->Items().GetFirstNode()->SetText(std::string(300, 'c'));
    const std::string file = Save(*TreeView1);
    TTreeView view;
    Load(view, file);
    // The 255-byte limit matches the record-size range in the node-data error: 280 − 25 = 255.
    EXPECT_EQ(view.Items().GetFirstNode()->Text(), std::string(255, 'c'));
}

} // namespace
