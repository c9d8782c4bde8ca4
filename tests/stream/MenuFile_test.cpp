// The menu file: byte-exact writing, round trips, the item rules while reading, and what a failed
// read leaves in the menu.
#include "base/EClassNotFound.h"
#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "stream/MenuFileFixtures.h"
#include "stream/MenuFileTestTrees.h"
#include "stream/TClassRegistry.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TMenuItemDescription.h"

#include "support/ExpectThrow.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Trees = MenuFileTestTrees;

std::string Save(TPopupMenu& menu)
{
    TMemoryStream stream;
    TMenuFile::Write(stream, &menu);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

void Load(TPopupMenu& menu, std::string_view file)
{
    TMemoryStream stream{std::string(file)};
    TMenuFile::Read(stream, &menu);
}

// An item record with the given properties (already encoded) and children.
std::string ItemRecord(const std::string& properties, const std::string& children = {})
{
    return std::string("\x09TMenuItem\x00", 11) + properties + std::string(1, '\0') + children + std::string(1, '\0');
}

std::string CaptionProperty(const std::string& caption)
{
    return "\x07" "Caption" "\x06" + std::string(1, static_cast<char>(caption.size())) + caption;
}

std::string GroupIndexProperty(int value) { return std::string("\x0AGroupIndex\x02", 12) + static_cast<char>(value); }

std::string MenuFileOf(const std::string& items)
{
    return std::string("TPF0\x0ATPopupMenu\x00\x00", 17) + items + std::string(1, '\0');
}

TBitmap OnePixelBitmap()
{
    TBitmap bitmap;
    bitmap.Width = 1;
    bitmap.Height = 1;
    bitmap.BitsPerPixel = 24;
    bitmap.Pixels = {0xFF000000u | MenuFileFixtures::OnePixelColor};
    return bitmap;
}

// The design menu as the designer has it: owned by the main window.
struct MenuFileTest : ::testing::Test {
    TComponent MainWindow;
    TPopupMenu* Menu = new TPopupMenu(&MainWindow);
};

TEST_F(MenuFileTest, MenuItemIsRegisteredAtStartWithItsAncestors)
{
    EXPECT_NE(TClassRegistry::FindClass("TMenuItem"), nullptr);
    EXPECT_NE(TClassRegistry::FindClass("tmenuitem"), nullptr);
    EXPECT_NE(TClassRegistry::FindClass("TComponent"), nullptr);
    EXPECT_NE(TClassRegistry::FindClass("TPersistent"), nullptr);
}

TEST_F(MenuFileTest, ComponentRecordIsOwnedByTheMenuAndJoinsNoItemList)
{
    // A plain component is created with the menu as its owner, like the items; it has no attach
    // rule, so it stands in no item list, and the writer (which writes the items) leaves it out.
    const std::string component("\x0ATComponent\x00\x00\x00", 14);
    Load(*Menu, MenuFileOf(ItemRecord(CaptionProperty("A")) + component + ItemRecord(CaptionProperty("B"))));
    EXPECT_EQ(Trees::Menu(Menu->Items()), "A,B");
    ASSERT_EQ(Menu->ComponentCount(), 3);
    EXPECT_EQ(Menu->Components()[1]->ClassName(), "TComponent");
    EXPECT_EQ(Save(*Menu), MenuFileOf(ItemRecord(CaptionProperty("A")) + ItemRecord(CaptionProperty("B"))));

    // An item inside such a record has no item list to join: the read fails and frees both.
    TPopupMenu second(&MainWindow);
    int destroyed = 0;
    const int id = TComponent::AddDestroyListener([&](TComponent*) { ++destroyed;
});
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { Load(second, MenuFileOf(std::string("\x0ATComponent\x00\x00", 13) + ItemRecord("") + std::string(1, '\0'))); },
        "A menu item cannot be a child of TComponent"));
    TComponent::RemoveDestroyListener(id);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(second.ComponentCount(), 0);
}

TEST_F(MenuFileTest, PersistentRecordIsRefused)
{
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { Load(*Menu, MenuFileOf(ItemRecord(CaptionProperty("A")) + std::string("\x0BTPersistent\x00\x00\x00", 15))); },
        "Class TPersistent is no component and cannot be read as an object at offset 41"));
    EXPECT_EQ(Trees::Menu(Menu->Items()), "A");
    EXPECT_EQ(Menu->ComponentCount(), 1);
}

TEST_F(MenuFileTest, PropertiesOfTheRootItemAreAppliedToItAndNotWrittenAgain)
{
    const std::string rootItem = std::string("\x0DItems.Caption\x06\x04Root", 20) + std::string("\x0DItems.Visible\x08", 15) +
                                 std::string("\x0BItems.Break\x07\x07mbBreak", 21);
    const std::string items = ItemRecord(CaptionProperty("A"));
    Load(*Menu, std::string("TPF0\x0ATPopupMenu\x00", 16) + rootItem + std::string(1, '\0') + items + std::string(1, '\0'));
    EXPECT_EQ(Menu->Items()->Caption(), "Root");
    EXPECT_FALSE(Menu->Items()->Visible());
    EXPECT_EQ(Menu->Items()->Break(), mbBreak);
    EXPECT_EQ(Trees::Menu(Menu->Items()), "A");
    EXPECT_EQ(Save(*Menu), MenuFileOf(items));
}

TEST_F(MenuFileTest, WorkedExamplesAreWrittenByteForByte)
{
    EXPECT_EQ(Save(*Menu), MenuFileFixtures::EmptyMenu);
    Menu->SetAlignment(paCenter);
    EXPECT_EQ(Save(*Menu), MenuFileFixtures::EmptyCenteredMenu);

    Menu->SetAlignment(paLeft);
    Trees::BuildExampleMenu(*Menu);
    EXPECT_EQ(Save(*Menu), MenuFileFixtures::ExampleMenu);

    // Handlers are never written, and the bitmap goes before the caption.
    TMenuItem* add = Menu->Items()->Items(0);
    add->SetOnClick(TNotifyEvent(&MainWindow, "N1Click", [](TComponent*) {}));
    EXPECT_EQ(Save(*Menu), MenuFileFixtures::ExampleMenu);
    add->SetBitmap(OnePixelBitmap());
    EXPECT_EQ(Save(*Menu), MenuFileFixtures::ExampleMenuWithBitmap);
}

TEST_F(MenuFileTest, WorkedExamplesReadBackToTheSameMenu)
{
    Load(*Menu, MenuFileFixtures::ExampleMenuWithBitmap);
    EXPECT_EQ(Menu->Alignment(), paCenter);
    EXPECT_EQ(Trees::Menu(Menu->Items()),
              "Add{default,bitmap=1x1},Edit[Left{checked,radio,group=1},Right{radio,group=1}],-,Exit{disabled}");
    const TMenuItem* add = Menu->Items()->Items(0);
    EXPECT_EQ(add->Bitmap().BitsPerPixel, 24);
    EXPECT_EQ(add->Bitmap().Pixels.at(0) & 0xFFFFFFu, MenuFileFixtures::OnePixelColor);
    EXPECT_FALSE(add->OnClick().Assigned());
    EXPECT_EQ(Save(*Menu), MenuFileFixtures::ExampleMenuWithBitmap);

    // Every item is owned by the menu, whatever its depth, and unnamed.
    EXPECT_EQ(Menu->ComponentCount(), 6);
    for (TComponent* component : Menu->Components()) {
        EXPECT_EQ(component->ClassName(), "TMenuItem");
        EXPECT_EQ(component->Name(), "");
        EXPECT_FALSE(component->HasState(TComponentState::csLoading));
    }
    EXPECT_EQ(Menu->Name(), "");
}

TEST_F(MenuFileTest, EveryItemPropertyAndAlignmentSurviveARoundTrip)
{
    Menu->SetAlignment(paRight);
    Trees::AddItem(Menu->Items(), ""); // nothing to store
    TMenuItem* hidden = Trees::AddItem(Menu->Items(), "hidden");
    hidden->SetVisible(false);
    TMenuItem* breaks = Trees::AddItem(Menu->Items(), "break");
    breaks->SetBreak(mbBreak);
    TMenuItem* bar = Trees::AddItem(breaks, "bar");
    bar->SetBreak(mbBarBreak);
    bar->SetBitmap(OnePixelBitmap());
    TMenuItem* deep = Trees::AddItem(Trees::AddItem(bar, "level3"), "level4");
    deep->SetChecked(true);
    TMenuItem* high = Trees::AddItem(Menu->Items(), "high group");
    high->SetGroupIndex(200);
    high->SetRadioItem(true);
    const std::string longCaption(300, 'L');
    Trees::AddItem(Menu->Items(), longCaption)->SetEnabled(false);
    Trees::AddItem(Menu->Items(), "\xC0\xFF ANSI \x80");

    const std::string file = Save(*Menu);
    // An item with nothing to store is its header and two 0 bytes.
    EXPECT_NE(file.find(std::string("\x00\x09TMenuItem\x00\x00\x00\x09TMenuItem", 24)), std::string::npos);
    EXPECT_NE(file.find(std::string("\x0AGroupIndex\x03\xC8\x00", 14)), std::string::npos);  // 2-byte integer
    EXPECT_NE(file.find(std::string("\x07" "Caption" "\x0C\x2C\x01\x00\x00", 13) + longCaption), std::string::npos);

    TPopupMenu copy(&MainWindow);
    Load(copy, file);
    EXPECT_EQ(copy.Alignment(), paRight);
    EXPECT_EQ(Trees::Menu(copy.Items()), Trees::Menu(Menu->Items()));
    EXPECT_EQ(copy.Items()->Items(4)->Caption(), longCaption);
    const TBitmap& readBitmap = copy.Items()->Items(2)->Items(0)->Bitmap();
    EXPECT_EQ(readBitmap.Pixels, bar->Bitmap().Pixels);
    EXPECT_EQ(readBitmap.SaveToBmp(), bar->Bitmap().SaveToBmp());
    EXPECT_EQ(Save(copy), file);
}

TEST_F(MenuFileTest, ItemRulesApplyWhileReading)
{
    // An item without a stored group index follows its predecessor's.
    Load(*Menu, MenuFileOf(ItemRecord(CaptionProperty("A") + GroupIndexProperty(2)) + ItemRecord(CaptionProperty("B"))));
    EXPECT_EQ(Trees::Menu(Menu->Items()), "A{group=2},B{group=2}");

    // Checking a radio item unchecks the other one of its group; Default is exclusive.
    const std::string radio = std::string("\x09RadioItem\x09", 11);
    const std::string checked = std::string("\x07" "Checked\x09", 9);
    const std::string isDefault = std::string("\x07" "Default\x09", 9);
    TPopupMenu second(&MainWindow);
    Load(second, MenuFileOf(ItemRecord(CaptionProperty("R1") + checked + isDefault + radio) +
                            ItemRecord(CaptionProperty("R2") + checked + isDefault + radio)));
    EXPECT_EQ(Trees::Menu(second.Items()), "R1{radio},R2{checked,default,radio}");
}

TEST_F(MenuFileTest, GroupIndexBelowAnEarlierSiblingFailsAndKeepsTheItemsBefore)
{
    const std::string file =
        MenuFileOf(ItemRecord(CaptionProperty("A") + GroupIndexProperty(2)) + ItemRecord(CaptionProperty("B") + GroupIndexProperty(1)));
    // The reader's message carries the menu error of the item's setter.
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { Load(*Menu, file); },
        "Error reading TMenuItem.GroupIndex at offset 76: Group index 1 is lower than that of an earlier item"));
    EXPECT_EQ(Trees::Menu(Menu->Items()), "A{group=2}");
    EXPECT_EQ(Menu->ComponentCount(), 1);
}

TEST_F(MenuFileTest, BitmapData)
{
    const std::string bitmapData = "\x0B" "Bitmap.Data" "\x0A";
    // An image size of 0 is an empty bitmap.
    Load(*Menu, MenuFileOf(ItemRecord(bitmapData + std::string("\x04\x00\x00\x00\x00\x00\x00\x00", 8))));
    ASSERT_EQ(Menu->Items()->Count(), 1);
    EXPECT_TRUE(Menu->Items()->Items(0)->Bitmap().Empty());

    // An image that is no BMP fails the read; the item is dropped.
    TPopupMenu second(&MainWindow);
    const std::string notBmp = bitmapData + std::string("\x0A\x00\x00\x00\x06\x00\x00\x00XXXXXX", 14);
    // The image begins at file offset 74: the error names the file offset, not the image's own.
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { Load(second, MenuFileOf(ItemRecord(CaptionProperty("ok")) + ItemRecord(notBmp + CaptionProperty("bad")))); },
        "Error reading TMenuItem.Bitmap.Data at offset 53: Bitmap image is not valid: the file does not begin with \"BM\" at offset 74"));
    EXPECT_EQ(Trees::Menu(second.Items()), "ok");

    // An image size beyond the value is refused the same way.
    TPopupMenu third(&MainWindow);
    EXPECT_THROW(Load(third, MenuFileOf(ItemRecord(bitmapData + std::string("\x04\x00\x00\x00\xFF\x00\x00\x00", 8)))),
                 EReadError);
    EXPECT_EQ(third.Items()->Count(), 0);
}

TEST_F(MenuFileTest, FailedReadDropsTheFailingItemAndEveryItemEnclosingIt)
{
    const std::string bad = "\x07" "Unknown" "\x09";
    const std::string file = MenuFileOf(
        ItemRecord(CaptionProperty("A"), ItemRecord(CaptionProperty("A1"))) +
        ItemRecord(CaptionProperty("B"), ItemRecord(CaptionProperty("B1")) +
                                             ItemRecord(CaptionProperty("B2"), ItemRecord(CaptionProperty("B21") + bad))) +
        ItemRecord(CaptionProperty("C")));
    EXPECT_THROW(Load(*Menu, file), EReadError);
    EXPECT_EQ(Trees::Menu(Menu->Items()), "A[A1]");
    EXPECT_EQ(Menu->ComponentCount(), 2); // nothing of B is left behind, not even as a component
}

TEST_F(MenuFileTest, NestingBeyondTheReadersDepthFailsAndDropsTheWholeBranch)
{
    // Items nested far deeper than the reader follows: the read fails without exhausting the
    // stack, and since every item encloses the failing one, none is left.
    const int levels = 5000;
    std::string nested;
    for (int i = 0; i < levels; ++i)
        nested += std::string("\x09TMenuItem\x00", 11) + CaptionProperty("x") + std::string(1, '\0');
    nested += std::string(levels, '\0'); // each item's end of children
    EXPECT_THROW(Load(*Menu, MenuFileOf(ItemRecord(CaptionProperty("kept")) + nested)), EReadError);
    EXPECT_EQ(Trees::Menu(Menu->Items()), "kept");
    EXPECT_EQ(Menu->ComponentCount(), 1);
}

TEST_F(MenuFileTest, EveryTruncationFailsAndLeavesOnlyCompleteItems)
{
    const std::string full(MenuFileFixtures::ExampleMenu);
    const std::string fullMenu = "Add{default},Edit[Left{checked,radio,group=1},Right{radio,group=1}],-,Exit{disabled}";
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        TPopupMenu menu(&MainWindow);
        EXPECT_THROW(Load(menu, full.substr(0, length)), EReadError);
        // What is left is a leading part of the menu, made of complete items.
        const std::string left = Trees::Menu(menu.Items());
        EXPECT_EQ(fullMenu.compare(0, left.size(), left), 0) << left;
        if (!left.empty()) {
            EXPECT_TRUE(fullMenu.size() == left.size() || fullMenu[left.size()] == ',') << left;
        }
        EXPECT_EQ(menu.ComponentCount(), menu.Items()->Count() + (menu.Items()->Count() >= 2 ? 2 : 0));
    }
}

TEST_F(MenuFileTest, BadStreamsRaiseTheReadersErrors)
{
    TMemoryStream none{std::string(MenuFileFixtures::EmptyMenu)};
    EXPECT_THROW(TMenuFile::Read(none, nullptr), EReadError); // never a menu made on the side
    EXPECT_THROW(TMenuFile::Write(none, nullptr), EWriteError);

    EXPECT_THROW(Load(*Menu, "TPF1"), EReadError);
    EXPECT_THROW(Load(*Menu, "TPF0"), EReadError);
    EXPECT_THROW(Load(*Menu, MenuFileOf(std::string("\x09TMenuIten\x00\x00\x00", 13))), EClassNotFound);
    EXPECT_THROW(Load(*Menu, MenuFileOf(ItemRecord("\x07" "Caption" "\x02\x05"))), EReadError); // wrong kind
    EXPECT_THROW(Load(*Menu, MenuFileOf(ItemRecord("\x05" "Items" "\x0D"))), EReadError);        // unknown
    EXPECT_THROW(Load(*Menu, std::string("TPF0\x0ATPopupMenu\x00\x05Items\x0D\x00\x00", 25)), EReadError); // read-only
    EXPECT_EQ(Menu->Items()->Count(), 0);
}

TEST_F(MenuFileTest, ReadingAppendsAfterItemsTheMenuAlreadyHas)
{
    Trees::AddItem(Menu->Items(), "Existing");
    Load(*Menu, MenuFileFixtures::ExampleMenu);
    EXPECT_EQ(Menu->Items()->Count(), 5);
    EXPECT_EQ(Menu->Items()->Items(0)->Caption(), "Existing");
}

TEST_F(MenuFileTest, ValuesOfOtherWritersRead)
{
    // Stored names of other programs: a component name, the design position, a shortcut as text
    // and as a number, owner drawing and a right-to-left mode; written back as read.
    const std::string file =
        std::string("TPF0\x0ATPopupMenu\x05PopUp", 21) + "\x09OwnerDraw\x09" + "\x08" "BiDiMode\x07\x0D" "bdRightToLeft" +
        "\x04Left\x03\x88\x01" + std::string("\x03Top\x02\x10\x00", 7) +
        ItemRecord("\x08ShortCut\x03\x53\x40" + std::string("\x03" "Tag\x02\x07", 6)) +
        ItemRecord("\x0CShortCutText\x06\x0DShift+Ctrl+" "F1") + std::string(1, '\0');
    Load(*Menu, file);
    EXPECT_EQ(Menu->Name(), "PopUp");
    EXPECT_TRUE(Menu->OwnerDraw());
    EXPECT_FALSE(Menu->ParentBiDiMode());
    EXPECT_EQ(Menu->DesignLeft(), 392);
    EXPECT_EQ(Menu->DesignTop(), 16);
    EXPECT_EQ(Menu->Items()->Items(0)->ShortCut(), 0x4053);
    EXPECT_EQ(Menu->Items()->Items(0)->Tag(), 7);
    EXPECT_EQ(Menu->Items()->Items(1)->ShortCut(), 0x6070);

    TPopupMenu copy;
    Load(copy, Save(*Menu));
    EXPECT_EQ(copy.Name(), "PopUp");
    EXPECT_TRUE(copy.OwnerDraw());
    EXPECT_FALSE(copy.ParentBiDiMode());
    EXPECT_EQ(copy.DesignInfo(), Menu->DesignInfo());
    EXPECT_EQ(copy.Items()->Items(1)->ShortCut(), 0x6070);
    EXPECT_EQ(Save(copy), Save(*Menu));
}

TEST(MenuFileData, StoredExampleFilesAreTheWorkedExamples)
{
    auto read = [](const char* name) {
        std::ifstream in(std::string(VANTREL_TEST_DATA) + "/files/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("empty.pum"), MenuFileFixtures::EmptyMenu);
    EXPECT_EQ(read("example.pum"), MenuFileFixtures::ExampleMenu);
    EXPECT_EQ(read("example-bitmap.pum"), MenuFileFixtures::ExampleMenuWithBitmap);
    EXPECT_EQ(read("example.mp"), MenuFileFixtures::ExampleProject());
}

TEST(MenuItemShortCutText, NamesKeysWithModifiers)
{
    const struct {
        const char* Text;
        std::uint16_t ShortCut;
    } cases[] = {
        {"Ctrl+S", 0x4053}, {"ctrl+s", 0x4053}, {"Shift+Ctrl+F1", 0x6070}, {"Alt+F12", 0x807B}, {"Del", 0x2E},
        {"Shift+Ins", 0x202D}, {"F13", 0},      {"Ctrl+", 0},              {"", 0},             {"Ctrl+Foo", 0},
        {"9", 0x39},
    };
    ForEachRow(cases, [&](const auto& c) {
        EXPECT_EQ(TMenuItemDescription::TextToShortCut(c.Text), c.ShortCut) << c.Text;
    });
}

TEST(MenuItemShortCutText, TextOfAShortCut)
{
    const struct {
        std::uint16_t ShortCut;
        const char* Text;
    } cases[] = {
        {0x4053, "Ctrl+S"}, {0x604F, "Shift+Ctrl+O"}, {0x71, "F2"}, {0x2E, "Del"}, {0xE07B, "Shift+Ctrl+Alt+F12"},
        {0x8030, "Alt+0"}, {0x2008, "Shift+BkSp"}, {0x20, "Space"},
        {0, ""},      // no shortcut
        {0x4000, ""}, // a modifier alone
        {0x4061, ""}, // a key without a name (numeric keypad 1)
        {0x7C, ""},   // F13
        {0x0153, ""}, // a bit that belongs to no modifier
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMenuItemDescription::ShortCutToText(c.ShortCut), c.Text) << c.ShortCut;
}

TEST(MenuItemShortCutText, EveryTextReadsBackAsItsShortCut)
{
    int named = 0;
    for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
        const auto shortCut = static_cast<std::uint16_t>(value);
        const std::string text = TMenuItemDescription::ShortCutToText(shortCut);
        if (text.empty())
            continue;
        ++named;
        ASSERT_EQ(TMenuItemDescription::TextToShortCut(text), shortCut) << text;
    }
    // 8 modifier combinations of 26 letters, 10 digits, 12 function keys and 15 named keys.
    EXPECT_EQ(named, 8 * (26 + 10 + 12 + 15));
}

TEST_F(MenuFileTest, WriteThatTheStreamCannotCompleteRaisesAndKeepsWhatWasWritten)
{
    Trees::BuildExampleMenu(*Menu);
    TMemoryStream stream;
    stream.SetWriteLimit(100);
    EXPECT_THROW(TMenuFile::Write(stream, Menu), EWriteError);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), MenuFileFixtures::ExampleMenu.substr(0, 100));
}

} // namespace
