#include "base/EMenuError.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A parent with children whose group indexes are given (each raised by rule 1 as it is added).
std::unique_ptr<TMenuItem> MenuWithGroups(const std::vector<int>& groups)
{
    auto parent = std::make_unique<TMenuItem>();
    for (int group : groups) {
        auto* item = new TMenuItem();
        item->SetGroupIndex(static_cast<std::uint8_t>(group));
        parent->Add(item);
    }
    return parent;
}

std::vector<int> Groups(const TMenuItem& parent)
{
    std::vector<int> result;
    for (const TMenuItem* item : parent.Children())
        result.push_back(item->GroupIndex());
    return result;
}

// Children of one parent with the given radio/checked/group settings, set before they are added
// so that no rule acts while building.
struct Flags { bool radio; bool checked; int group; bool isDefault = false; };

std::unique_ptr<TMenuItem> MenuWith(const std::vector<Flags>& children)
{
    auto parent = std::make_unique<TMenuItem>();
    for (const Flags& f : children) {
        auto* item = new TMenuItem();
        item->SetRadioItem(f.radio);
        item->SetChecked(f.checked);
        item->SetGroupIndex(static_cast<std::uint8_t>(f.group));
        item->SetDefault(f.isDefault);
        parent->Add(item);
    }
    return parent;
}

std::string CheckedMarks(const TMenuItem& parent)
{
    std::string marks;
    for (const TMenuItem* item : parent.Children())
        marks += item->Checked() ? 'x' : '.';
    return marks;
}

} // namespace

TEST(TMenuItem, DefaultsOfANewItem)
{
    TMenuItem item;
    EXPECT_EQ(item.Caption(), "");
    EXPECT_FALSE(item.HasBitmap());
    EXPECT_TRUE(item.Visible());
    EXPECT_TRUE(item.Enabled());
    EXPECT_FALSE(item.Checked());
    EXPECT_FALSE(item.Default());
    EXPECT_FALSE(item.RadioItem());
    EXPECT_EQ(item.GroupIndex(), 0);
    EXPECT_EQ(item.Break(), mbNone);
    EXPECT_FALSE(item.OnClick().Assigned());
    EXPECT_EQ(item.ShortCut(), 0);
    EXPECT_EQ(item.HelpContext(), 0);
    EXPECT_EQ(item.Hint(), "");
    EXPECT_EQ(item.ImageIndex(), -1);
    EXPECT_EQ(item.Name(), "");
}

// Rule 1: appending raises the new child's group index to the last child's.
TEST(TMenuItem, AddRaisesTheGroupIndexToTheLastChilds)
{
    struct Case { std::vector<int> before; int added; int expected; };
    for (const Case& c : {Case{{}, 0, 0}, Case{{3}, 0, 3}, Case{{3}, 2, 3}, Case{{3}, 7, 7},
                          Case{{1, 5}, 2, 5}, Case{{5, 5}, 255, 255}}) {
        SCOPED_TRACE(testing::Message() << c.added << " after "
                                        << (c.before.empty() ? -1 : c.before.back()) << " (-1: none)");
        auto parent = MenuWithGroups(c.before);
        auto* item = new TMenuItem();
        item->SetGroupIndex(static_cast<std::uint8_t>(c.added));
        parent->Add(item);
        EXPECT_EQ(item->GroupIndex(), c.expected);
    }
}

// Rule 2: setting the group index of child number `index`.
TEST(TMenuItem, SetGroupIndexRefusesValuesBelowAnEarlierSiblingAndRaisesLaterOnes)
{
    struct Case { std::vector<int> before; int index; int value; bool fails; std::vector<int> after; };
    const Case cases[] = {
        {{3, 3, 4}, 1, 2, true, {3, 3, 4}},          // below an earlier sibling: refused, nothing changes
        {{1, 3, 3}, 2, 2, true, {1, 3, 3}},          // below the sibling just before
        {{3, 3, 4}, 0, 2, false, {2, 3, 4}},         // the first child may go down
        {{0, 2, 4}, 1, 1, false, {0, 1, 4}},         // down, still not below an earlier one
        {{0, 1, 2, 9}, 1, 5, false, {0, 5, 5, 9}},   // later siblings below 5 are raised, 9 stays
        {{0, 0, 0}, 0, 255, false, {255, 255, 255}},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(testing::Message() << "row " << n << ": child " << c.index << " set to " << c.value);
        auto parent = MenuWithGroups(c.before);
        TMenuItem* item = parent->Items(c.index);
        if (c.fails)
            EXPECT_THROW(item->SetGroupIndex(static_cast<std::uint8_t>(c.value)), EMenuError);
        else
            EXPECT_NO_THROW(item->SetGroupIndex(static_cast<std::uint8_t>(c.value)));
        EXPECT_EQ(Groups(*parent), c.after);
    }
}

// Rule 3, table: which setter runs on child 0, and which siblings stay checked.
TEST(TMenuItem, ACheckedRadioItemUnchecksTheRadioItemsOfItsGroup)
{
    enum Setter { Checked, Radio, Group };
    struct Case { const char* what; std::vector<Flags> children; Setter setter; int value; std::string after; };
    const Case cases[] = {
        {"checking a radio item", {{true, false, 1}, {true, true, 1}, {false, true, 1}, {true, true, 2}},
         Checked, 1, "x.xx"},
        {"making a checked item a radio item", {{false, true, 1}, {true, true, 1}, {true, true, 1}},
         Radio, 1, "x.."},
        {"moving a checked radio item into a group", {{true, true, 0}, {true, true, 1}, {true, true, 2}},
         Group, 1, "x.x"},
        {"checking a plain item leaves radio items alone", {{false, false, 1}, {true, true, 1}},
         Checked, 1, "xx"},
        {"setting Checked again is no change", {{true, true, 1}, {true, true, 1}}, Checked, 1, "xx"},
        {"making an unchecked item a radio item", {{false, false, 1}, {true, true, 1}}, Radio, 1, ".x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = MenuWith(c.children);
        TMenuItem* item = parent->Items(0);
        switch (c.setter) {
        case Checked: item->SetChecked(c.value != 0); break;
        case Radio: item->SetRadioItem(c.value != 0); break;
        case Group: EXPECT_NO_THROW(item->SetGroupIndex(static_cast<std::uint8_t>(c.value))); break;
        }
        EXPECT_EQ(CheckedMarks(*parent), c.after);
    }
}

TEST(TMenuItem, DefaultTakesTheMarkFromEverySibling)
{
    auto parent = MenuWith({{false, false, 0, true}, {false, false, 0, false}, {false, false, 0, true}});
    parent->Items(1)->SetDefault(true);
    EXPECT_FALSE(parent->Items(0)->Default());
    EXPECT_TRUE(parent->Items(1)->Default());
    EXPECT_FALSE(parent->Items(2)->Default());
    parent->Items(1)->SetDefault(false);
    EXPECT_FALSE(parent->Items(1)->Default());
}

// Rules 3 and 4 follow children that leave, are destroyed, or stop being default or radio items.
TEST(TMenuItem, SiblingRulesFollowChildrenThatChange)
{
    auto parent = MenuWith({{false, false, 0, true}, {true, true, 1}, {true, true, 1}, {true, false, 1}, {false, false, 0}});
    TMenuItem other;
    TMenuItem* moved = parent->Items(0); // default
    parent->Delete(0);
    other.Add(moved);
    TMenuItem* leaving = parent->Items(0); // a checked radio item
    parent->Remove(leaving);
    other.Add(leaving);
    // Children now: checked radio, radio, plain.
    parent->Items(2)->SetDefault(true);
    parent->Items(1)->SetChecked(true);
    EXPECT_TRUE(moved->Default()) << "a default item that left keeps its mark";
    EXPECT_TRUE(leaving->Checked()) << "a radio item that left keeps its check";
    EXPECT_EQ(CheckedMarks(*parent), ".x.");

    // A radio item made plain is no longer unchecked; one destroyed is no longer visited.
    parent->Items(1)->SetRadioItem(false);
    parent->Items(0)->SetChecked(true);
    EXPECT_EQ(CheckedMarks(*parent), "xx.");
    delete parent->Items(0);
    parent->Items(0)->SetRadioItem(true); // checked radio item of group 1 again
    parent->Items(1)->SetDefault(false);
    auto* added = new TMenuItem;
    added->SetRadioItem(true);
    added->SetChecked(true);
    added->SetGroupIndex(1);
    added->SetDefault(true);
    parent->Add(added);
    EXPECT_EQ(CheckedMarks(*parent), "x.x") << "adding changes no sibling";
    parent->Items(0)->SetChecked(false);
    parent->Items(0)->SetChecked(true);
    parent->Items(0)->SetDefault(true);
    EXPECT_EQ(CheckedMarks(*parent), "x..");
    EXPECT_TRUE(parent->Items(0)->Default());
    EXPECT_FALSE(added->Default());
    delete added;
    parent->Items(0)->SetDefault(false);
    parent->Items(0)->SetDefault(true);
    EXPECT_TRUE(parent->Items(0)->Default());
}

// Rules 2 to 4 act only on an item with a parent.
TEST(TMenuItem, RulesDoNotActWithoutAParent)
{
    TMenuItem item;
    item.SetRadioItem(true);
    item.SetChecked(true);
    item.SetDefault(true);
    item.SetGroupIndex(9);
    item.SetGroupIndex(0);
    EXPECT_TRUE(item.Checked());
    EXPECT_TRUE(item.Default());
    EXPECT_EQ(item.GroupIndex(), 0);
}

// Rule 5 and the submenu's bookkeeping.
TEST(TMenuItem, DeleteDetachesWithTheSubtreeAndDestroyingDestroysIt)
{
    std::vector<TComponent*> destroyed;
    const int id = TComponent::AddDestroyListener([&](TComponent* c) { destroyed.push_back(c); });
    auto root = std::make_unique<TMenuItem>();
    auto* a = new TMenuItem();
    auto* b = new TMenuItem();
    auto* a1 = new TMenuItem();
    root->Add(a);
    root->Add(b);
    a->Add(a1);
    root->Delete(0);
    EXPECT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Items(0), b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_THROW(root->Delete(1), EMenuError);
    EXPECT_THROW(root->Items(-1), EMenuError);

    delete b; // leaves its parent's list
    EXPECT_EQ(root->Count(), 0);
    delete a; // takes a1 along
    EXPECT_EQ(destroyed, (std::vector<TComponent*>{b, a, a1}));
    TComponent::RemoveDestroyListener(id);
}

TEST(TMenuItem, AddRefusesItemsThatWouldBreakTheTree)
{
    TMenuItem root;
    auto* a = new TMenuItem();
    auto* b = new TMenuItem();
    root.Add(a);
    a->Add(b);
    EXPECT_THROW(root.Add(nullptr), EMenuError);
    EXPECT_THROW(root.Add(b), EMenuError);   // already in a submenu
    EXPECT_THROW(a->Add(a), EMenuError);     // itself
    root.Delete(0);
    std::unique_ptr<TMenuItem> detached(a);
    EXPECT_THROW(b->Add(a), EMenuError);     // its own ancestor
    TPopupMenu menu;
    EXPECT_THROW(root.Add(menu.Items()), EMenuError); // a menu's root item
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(root.Count(), 0);
}

TEST(TMenuItem, InsertKeepsGroupIndexesFromDecreasing)
{
    auto parent = MenuWithGroups({1, 2, 6});
    auto* item = new TMenuItem();
    item->SetGroupIndex(4);
    parent->Insert(1, item);
    EXPECT_EQ(Groups(*parent), (std::vector<int>{1, 4, 4, 6}));
    auto* first = new TMenuItem();
    parent->Insert(0, first);
    EXPECT_EQ(parent->Items(0), first);
    auto stray = std::make_unique<TMenuItem>();
    EXPECT_THROW(parent->Insert(9, stray.get()), EMenuError);
    EXPECT_EQ(stray->Parent(), nullptr);
}

// Destruction does not recurse: a chain far deeper than any stack allows goes in one piece.
TEST(TMenuItem, DestroyingAVeryDeepSubmenuDoesNotRecurse)
{
    auto root = std::make_unique<TMenuItem>();
    TMenuItem* last = root.get();
    for (int i = 0; i < 200'000; ++i) {
        auto* item = new TMenuItem();
        last->Add(item);
        last = item;
    }
    EXPECT_EQ(last->TopItem(), root.get());
    root.reset();
}

TEST(TMenuItem, BitmapIsCreatedOnDemandAndCopiedByValue)
{
    TMenuItem item;
    const TMenuItem& constItem = item;
    EXPECT_TRUE(constItem.Bitmap().Empty());
    EXPECT_FALSE(item.HasBitmap()); // asking the const item creates nothing
    TBitmap& bitmap = item.Bitmap();
    EXPECT_TRUE(item.HasBitmap());
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_TRUE(bitmap.Transparent);

    TBitmap image;
    image.Width = 1;
    image.Height = 1;
    image.BitsPerPixel = 24;
    image.Pixels = {0xFF102030u};
    item.SetBitmap(image);
    image.Pixels[0] = 0;
    EXPECT_EQ(item.Bitmap().Pixels[0], 0xFF102030u);

    TMenuItem copy;
    copy.AssignProperties(item);
    item.Bitmap().Clear();
    EXPECT_EQ(copy.Bitmap().Pixels, std::vector<std::uint32_t>{0xFF102030u});
}

// Find answers the first child with exactly the caption, for small submenus and for large ones
// (which are indexed) alike, and follows changes of the submenu.
TEST(TMenuItem, FindAnswersTheFirstExactMatchAfterEveryKindOfChange)
{
    for (int filler : {0, 40}) {
        SCOPED_TRACE(testing::Message() << filler << " fillers");
        TMenuItem parent;
        for (int i = 0; i < filler; ++i) {
            auto* item = new TMenuItem();
            std::string caption = "f";
            caption += std::to_string(i);
            item->SetCaption(caption);
            parent.Add(item);
        }
        auto add = [&](const std::string& caption) {
            auto* item = new TMenuItem();
            item->SetCaption(caption);
            parent.Add(item);
            return item;
        };
        TMenuItem* open1 = add("Open");
        TMenuItem* open2 = add("Open");
        add("Open ");
        // Every child is found by its caption, in any order of lookups.
        for (int i = filler - 1; i >= 0; i -= 3)
            EXPECT_EQ(parent.Find(parent.Items(i)->Caption()), parent.Items(i)) << "child " << i;
        EXPECT_EQ(parent.Find("Open"), open1);
        EXPECT_EQ(parent.Find("open"), nullptr);
        EXPECT_EQ(parent.Find("Open "), parent.Items(parent.Count() - 1));
        EXPECT_EQ(parent.Find(""), nullptr);

        open1->SetCaption("Close");                    // a child renamed
        EXPECT_EQ(parent.Find("Open"), open2);
        EXPECT_EQ(parent.Find("Close"), open1);
        parent.Remove(open2);                          // a child detached
        std::unique_ptr<TMenuItem> detached(open2);
        EXPECT_EQ(parent.Find("Open"), nullptr);
        auto* early = new TMenuItem();
        early->SetCaption("Open ");
        parent.Insert(0, early);                       // inserted before the old match
        EXPECT_EQ(parent.Find("Open "), early);
        TMenuItem* late = add("Close");                // appended after an existing match
        EXPECT_EQ(parent.Find("Close"), open1);
        delete open1;                                  // a child destroyed
        EXPECT_EQ(parent.Find("Close"), late);
    }
}

TEST(TMenuItem, ClickHandlersCanBeComparedAndRun)
{
    int form = 0;
    int other = 0;
    std::vector<TComponent*> senders;
    const TNotifyEvent handler(&form, "N1Click", [&](TComponent* sender) { senders.push_back(sender); });
    TMenuItem item;
    item.Click(); // no handler: nothing happens
    EXPECT_FALSE(item.OnClick().Assigned());
    EXPECT_TRUE(item.OnClick() == TNotifyEvent());
    item.SetOnClick(handler);
    item.Click();
    EXPECT_EQ(senders, std::vector<TComponent*>{&item});
    EXPECT_TRUE(item.OnClick() == TNotifyEvent(&form, "N1Click", [](TComponent*) {}));
    EXPECT_FALSE(item.OnClick() == TNotifyEvent(&other, "N1Click", [](TComponent*) {}));
    EXPECT_FALSE(item.OnClick() == TNotifyEvent(&form, "N2Click", [](TComponent*) {}));
    EXPECT_FALSE(item.OnClick() == TNotifyEvent());
    EXPECT_FALSE(TNotifyEvent(&form, "N1Click", nullptr).Assigned());
}

TEST(TPopupMenu, DefaultsAndItsItemsGoWithItWhoeverOwnsThem)
{
    TComponent form;
    auto* menu = new TPopupMenu(&form);
    EXPECT_EQ(menu->Alignment(), paLeft);
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_EQ(menu->Items()->OwnerMenu(), menu);
    EXPECT_EQ(menu->ClassName(), "TPopupMenu");
    // Items as a read makes them (owned by the menu), as a lookup makes them (owned by the
    // form) and as a rebuild makes them (no owner), mixed in one tree.
    auto* read = new TMenuItem(menu);
    auto* looked = new TMenuItem(&form);
    auto* built = new TMenuItem();
    menu->Items()->Add(read);
    read->Add(looked);
    looked->Add(built);
    EXPECT_EQ(built->GetParentMenu(), menu);
    EXPECT_EQ(form.ComponentCount(), 2);
    delete menu;
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(TPopupMenu, AnOwnerDestroyedFirstTakesItsItemsOutOfTheMenu)
{
    auto form = std::make_unique<TComponent>();
    TPopupMenu menu;
    auto* item = new TMenuItem(form.get());
    menu.Items()->Add(item);
    form.reset();
    EXPECT_EQ(menu.Items()->Count(), 0);
}
