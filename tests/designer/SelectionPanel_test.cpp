// Selecting nodes (mouse, keyboard, right button) and the property panel: what runs when, the
// caption field with its echo and rebuilds, the check boxes, the group index and its key filter,
// the break box and the two bitmap buttons.
#include "DesignerTestSupport.h"

#include "base/EConvertError.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace DesignerTest;

// Drives one TMainForm through real mouse and key events. Each test checks three things against
// each other: the node the outline selects, what the property panel shows, and the item the form's
// state holds as current. Where a test checks for a rebuild, it calls MarkDesignMenu before the
// action and DesignMenuRebuilt after it.
class SelectionPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        // Menu... > File > (Open, -, Exit), Edit > Copy, Help
        file = AddNode(*form, Root(*form), "File");
        open = AddNode(*form, file, "Open");
        separator = AddNode(*form, file, "-");
        exitNode = AddNode(*form, file, "Exit");
        edit = AddNode(*form, Root(*form), "Edit");
        copy = AddNode(*form, edit, "Copy");
        help = AddNode(*form, Root(*form), "Help");
        // If the window cannot be shown and made active, init fails and the test slot is not run.
        QVERIFY(ShowActive(*form));
    }
    // After the reset the node pointers dangle until the next init assigns them again.
    void cleanup() { form.reset(); }

    void mousePressReportsChangeThenReleaseReportsClick()
    {
        // Mouse events go to the viewport, the widget of a Qt item view that receives mouse input.
        QWidget* viewport = form->TreeView1->viewport();
        // Marked before the press, so the rebuild check sees only what the press did.
        MarkDesignMenu(*form);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, NodePoint(*form, open));
        // The change ran during the press: panel filled, caption echoed, menu rebuilt once.
        QVERIFY(form->Outline().Selected() == open);
        QVERIFY(form->GroupBox3->isVisible());
        QCOMPARE(form->e_caption->text(), QString("Open"));
        QVERIFY(DesignMenuRebuilt(*form));
        QVERIFY(form->State().CurrentItem() == ItemOf(*form, open));

        // Marked again so the release is measured on its own.
        MarkDesignMenu(*form);
        // TamperPanel ticks Checked without running a handler; Open's item is unchecked, so only a
        // refill from the item can clear the box again.
        TamperPanel();
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, NodePoint(*form, open));
        // The click ran the selection handling again: the panel is filled anew, nothing rebuilt.
        QCOMPARE(form->cb_Checked->isChecked(), false);
        QVERIFY(!DesignMenuRebuilt(*form));
        QVERIFY(form->State().CurrentItem() == ItemOf(*form, open));
        // The item stays unchecked: the refill wrote the item into the panel, never the tampered
        // box into the item.
        QVERIFY(!ItemOf(*form, open)->Checked());
    }

    void pressOnSelectedNodeOrEmptySpaceRunsOnlyTheClick_data()
    {
        QTest::addColumn<bool>("onEmptySpace");
        QTest::newRow("selected node") << false;
        QTest::newRow("empty space") << true;
    }

    void pressOnSelectedNodeOrEmptySpaceRunsOnlyTheClick()
    {
        QFETCH(bool, onEmptySpace);
        // Open is selected first, so a press on it cannot change the selection.
        ClickNode(*form, open);
        QWidget* viewport = form->TreeView1->viewport();
        // For the empty-space row the point is 5 pixels above the viewport's lower edge, under the
        // last row.
        const QPoint point = onEmptySpace ? QPoint(20, viewport->height() - 5) : NodePoint(*form, open);
        // This proves no node lies at that point, so the row cannot quietly test a node instead.
        QVERIFY(!onEmptySpace || form->TreeView1->GetNodeAt(point.x(), point.y()) == nullptr);
        TamperPanel();
        // A press that leaves the selection as it was reports no change, so the tampered box
        // survives it.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(form->cb_Checked->isChecked(), true); // no change reported
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(form->cb_Checked->isChecked(), false); // the click refilled the panel
        QVERIFY(form->Outline().Selected() == open);
    }

    void pressAndDragSelectsWithoutAClick()
    {
        QWidget* viewport = form->TreeView1->viewport();
        const QPoint from = NodePoint(*form, open);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QVERIFY(form->Outline().Selected() == open);
        QVERIFY(form->GroupBox3->isVisible());
        // Tampering after the press means only a click, not the change already reported, could
        // refill the box.
        TamperPanel();
        // The offscreen platform ends a drag at once; the drag was still started by the moves.
        QTest::mouseMove(viewport, from + QPoint(0, 15));
        // The release lands 30 pixels below the press, on another row, after the two moves started
        // a drag.
        QTest::mouseMove(viewport, from + QPoint(0, 30));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 30));
        QCOMPARE(form->cb_Checked->isChecked(), true); // no click was reported
        QVERIFY(form->Outline().Selected() == open);
        // Open is still File's first child: the drag dropped nothing elsewhere.
        QCOMPARE(Root(*form)->GetFirstChild()->GetFirstChild(), open); // nothing moved
    }

    void rightClickKeepsSelectionAndOpensContextMenu()
    {
        ClickNode(*form, open);
        QWidget* viewport = form->TreeView1->viewport();
        const QPoint point = NodePoint(*form, copy);
        TamperPanel();
        // A right-button click neither selects Copy nor runs the click handling.
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, point);
        QVERIFY(form->Outline().Selected() == open);
        QCOMPARE(form->cb_Checked->isChecked(), true); // nothing ran

        QStringList entries;
        bool delEnabled = false;
        // The callback runs while the popup is open. It records the visible entries and whether
        // Delete is enabled at that moment, then closes the popup so the test can go on.
        ModalAnswer answer(
            [&](QWidget* popup) {
                // Hidden actions are skipped, so the comparison below sees only what a user could
                // pick.
                for (QAction* a : popup->actions())
                    if (a->isVisible())
                        entries << a->text();
                delEnabled = form->N_LV_Del->isEnabled();
                popup->close();
            },
            true);
        // The context event is built by hand at Copy's point, with the global position mapped from
        // the viewport.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        QVERIFY(answer.Answered());
        QCOMPARE(entries, QStringList({"Add", "Delete"}));
        // Delete is enabled while Open, a normal item, stays selected.
        QVERIFY(delEnabled);
        QVERIFY(form->Outline().Selected() == open);
    }

    void keyboardSelectionReportsOnlyTheChange()
    {
        form->TreeView1->setFocus();
        QVERIFY(form->Outline().Selected() == Root(*form));
        MarkDesignMenu(*form);
        // From the root, Down moves to File, the next node in the tree's order.
        QTest::keyClick(form->TreeView1, Qt::Key_Down);
        QVERIFY(form->Outline().Selected() == file);
        QVERIFY(form->GroupBox3->isVisible());
        QCOMPARE(form->e_caption->text(), QString("File"));
        QVERIFY(DesignMenuRebuilt(*form));
        TamperPanel();
        // The short wait lets any queued handling run; a click following the key would clear the
        // tampered box.
        QTest::qWait(20);
        QCOMPARE(form->cb_Checked->isChecked(), true); // no click follows a key
        // Moving on shows each item's properties as a click does.
        ItemOf(*form, open)->SetChecked(true);
        // Open's item was checked above without touching the panel, so the box reads true only if
        // moving there refilled the panel from the item.
        QTest::keyClick(form->TreeView1, Qt::Key_Down);
        QVERIFY(form->Outline().Selected() == open);
        QCOMPARE(form->cb_Checked->isChecked(), true);
        QCOMPARE(form->e_caption->text(), QString("Open"));
        QTest::keyClick(form->TreeView1, Qt::Key_Down);
        QVERIFY(form->Outline().Selected() == separator);
        // The third Down from the root passes File and Open and reaches the "-" node, which shows
        // the placeholder.
        QVERIFY(form->DummyGroupBox->isVisible());
    }

    void rootAndSeparatorShowThePlaceholder_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("root") << "root";
        QTest::newRow("separator") << "separator";
    }

    void rootAndSeparatorShowThePlaceholder()
    {
        QFETCH(QString, which);
        // Both rows first show a normal item's panel and then must hide it.
        TTreeNode* node = which == "root" ? Root(*form) : separator;
        ClickNode(*form, open);
        QVERIFY(form->GroupBox3->isVisible());
        ClickNode(*form, node);
        QVERIFY(!form->GroupBox3->isVisible());
        QVERIFY(form->DummyGroupBox->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Item is a root menu or separator"));
        // Root and separator leave no current item, so the panel handlers have nothing to write
        // to.
        QVERIFY(form->State().CurrentItem() == nullptr);
        QCOMPARE(form->e_caption->text(), QString("Open")); // keeps the last caption shown
    }

    void panelShowsTheItemAndFillingChangesNothing()
    {
        TMenuItem* item = ItemOf(*form, open);
        item->SetVisible(false);
        item->SetEnabled(false);
        item->SetRadioItem(true);
        item->SetChecked(true);
        item->SetDefault(true);
        item->SetGroupIndex(3);
        item->SetBreak(mbBarBreak);
        // A 1×1, 24-bit image is enough to make the item's bitmap non-empty.
        TBitmap image;
        image.Width = image.Height = 1;
        image.BitsPerPixel = 24;
        image.Pixels = {0xFF102030};
        item->SetBitmap(image);
        ClickNode(*form, exitNode); // boxes at the defaults, then all change for Open
        // Every box and field changes value when Open's panel fills, so each handler runs; the
        // checks below show the values arrive unchanged.
        ClickNode(*form, open);
        QVERIFY(form->GroupBox3->isVisible());
        QCOMPARE(form->cb_Visible->isChecked(), false);
        QCOMPARE(form->cb_Enabled->isChecked(), false);
        QCOMPARE(form->cb_Checked->isChecked(), true);
        QCOMPARE(form->cb_Default->isChecked(), true);
        QCOMPARE(form->cb_Radio->isChecked(), true);
        QCOMPARE(form->e_GroupIndex->text(), QString("3"));
        QCOMPARE(form->cb_Break->currentText(), QString("BarBreak"));
        // With a bitmap the open button is disabled and the clear button enabled; Exit shows the
        // reverse below.
        QVERIFY(!form->b_bit_open->isEnabled());
        QVERIFY(form->b_bit_clear->isEnabled());

        // The item now is the new menu's; it has every property it had.
        TMenuItem* now = ItemOf(*form, open);
        // Filling the panel put "Open" over "Exit" in the caption field, and that echo rebuilt the
        // menu; the item is therefore looked up again and must be the state's current item.
        QVERIFY(form->State().CurrentItem() == now);
        QVERIFY(!now->Visible() && !now->Enabled() && now->Checked() && now->Default() && now->RadioItem());
        QCOMPARE(int(now->GroupIndex()), 3);
        QCOMPARE(now->Break(), mbBarBreak);
        QVERIFY(!now->Bitmap().Empty());

        // Back to Exit: the boxes change again and write Exit's own values back.
        ClickNode(*form, exitNode);
        TMenuItem* exitItem = ItemOf(*form, exitNode);
        // Writing Exit's own values back leaves it at the defaults.
        QVERIFY(exitItem->Visible() && exitItem->Enabled() && !exitItem->Checked() && !exitItem->Default());
        QVERIFY(!exitItem->RadioItem());
        QCOMPARE(int(exitItem->GroupIndex()), 3); // raised by Open's group index, as before
        // Unticking Default for Exit does not take the mark from Open.
        QVERIFY(ItemOf(*form, open)->Default()); // Exit did not take the default mark
        QVERIFY(form->b_bit_open->isEnabled());
        QVERIFY(!form->b_bit_clear->isEnabled());
    }

    void typingACaptionRenamesAndRebuildsEachKeystroke()
    {
        ClickNode(*form, open);
        form->e_caption->setFocus();
        // end(false) puts the cursor after "Open" without a selection, so each key appends.
        form->e_caption->end(false);
        for (const QString& expected : {QString("OpenX"), QString("OpenXY")}) {
            MarkDesignMenu(*form);
            // The key typed is the last letter of the expected text: X, then Y.
            QTest::keyClick(form->e_caption, expected.back().toLatin1());
            QVERIFY(DesignMenuRebuilt(*form));
            QCOMPARE(QString::fromStdString(open->Text()), expected);
            // The tree's model shows the new text too, read through the outline's index of the
            // node.
            QCOMPARE(form->TreeView1->model()->data(form->TreeView1->Outline()->IndexOf(open)).toString(), expected);
            // After each rebuild the renamed node still resolves to an item, and the state points
            // at that same item.
            QVERIFY(ItemOf(*form, open) != nullptr);
            QVERIFY(form->State().CurrentItem() == ItemOf(*form, open));
        }
        // Ticking "Checked" right after typing reaches the menu that the preview shows.
        QTest::mouseClick(form->cb_Checked, Qt::LeftButton);
        // Paths join captions with "=>"; after the rename the old path finds nothing.
        QVERIFY(form->State().FindNode("File=>OpenXY", false)->Checked());
        QVERIFY(form->State().FindNode("File=>Open", false) == nullptr);
        // Backspace works in the caption field, unlike in the group index field, and the checked
        // mark survives the rebuild under the shorter name.
        QTest::keyClick(form->e_caption, Qt::Key_Backspace);
        QCOMPARE(open->Text(), std::string("OpenX"));
        QVERIFY(form->State().FindNode("File=>OpenX", false)->Checked());
    }

    void selectingAnEqualCaptionRebuildsNothing()
    {
        // The second "Open" sits under Edit, another parent, so it has its own path and its own
        // item.
        TTreeNode* second = AddNode(*form, edit, "Open"); // Edit > Copy, Open
        ClickNode(*form, open);
        MarkDesignMenu(*form);
        ClickNode(*form, second);
        // The caption field already holds "Open", so echoing the equal caption changes no text and
        // no rebuild follows.
        QVERIFY(!DesignMenuRebuilt(*form));
        QVERIFY(form->GroupBox3->isVisible());
        QVERIFY(form->State().CurrentItem() == ItemOf(*form, second));
    }

    // The echo's rebuild gives every node an item, also a second sibling with a caption that Add
    // left without one (its path named the first one's): the menu that Save project would write
    // changes, and no step is recorded (selecting is no edit).
    void theEchoGivesASecondEqualCaptionItsItemWithoutAStep()
    {
        TTreeNode* twin = AddNode(*form, file, "Open"); // File > Open, -, Exit, Open
        // Add looked up the twin by its path File=>Open, which names the first Open, so both nodes
        // share one item and File still lists three children.
        QVERIFY(ItemOf(*form, twin) == ItemOf(*form, open));
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File(Open,-,Exit),Edit(Copy),Help"));
        ClickNode(*form, exitNode);
        // Clearing the history first makes the count a baseline that only this selection could
        // raise.
        form->History().Clear();
        const std::size_t steps = form->History().UndoCount();
        ClickNode(*form, twin); // the field showed "Exit": the echo rebuilds
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()),
                 std::string("File(Open,-,Exit,Open),Edit(Copy),Help"));
        QCOMPARE(form->History().UndoCount(), steps);
    }

    void emptyingTheCaptionPutsItBack()
    {
        ClickNode(*form, open);
        form->e_caption->setFocus();
        form->e_caption->selectAll();
        MarkDesignMenu(*form);
        // With all text selected, Backspace would empty the field; the field puts "Open" back, the
        // node keeps its name, and a rebuild is still reported.
        QTest::keyClick(form->e_caption, Qt::Key_Backspace);
        QCOMPARE(form->e_caption->text(), QString("Open"));
        QCOMPARE(open->Text(), std::string("Open"));
        QVERIFY(DesignMenuRebuilt(*form));
        QVERIFY(form->State().CurrentItem() == ItemOf(*form, open));
    }

    void aSeparatorCaptionKeepsNodeAndFieldTogether()
    {
        ClickNode(*form, open);
        ItemOf(*form, open)->SetChecked(true);
        form->e_caption->setFocus();
        form->e_caption->selectAll();
        // Typing '-' over the selection makes Open a separator node.
        QTest::keyClick(form->e_caption, '-');
        QCOMPARE(open->Text(), std::string("-"));
        QVERIFY(form->State().CurrentItem() == nullptr); // a separator resolves to no item
        // Appending 'y' gives "-y", a normal caption again, so a new item is found under File.
        QTest::keyClick(form->e_caption, 'y');
        QCOMPARE(open->Text(), std::string("-y"));
        QCOMPARE(form->e_caption->text(), QString("-y"));
        QCOMPARE(file->Text(), std::string("File"));
        TMenuItem* renamed = ItemOf(*form, open);
        QVERIFY(renamed);
        QVERIFY(form->State().CurrentItem() == renamed);
        // The new item's parent still has File's caption: renaming a child did not touch it.
        QCOMPARE(renamed->Parent()->Caption(), std::string("File"));
    }

    void aMarkerCaptionNeverRenamesTheParentItem()
    {
        ClickNode(*form, exitNode);
        form->e_caption->setFocus();
        form->e_caption->selectAll();
        // keyClicks types each character in turn; the text begins with "Menu...", the root node's
        // text, as Dump shows below.
        QTest::keyClicks(form->e_caption, "Menu...x");
        QCOMPARE(exitNode->Text(), std::string("Menu...x"));
        QCOMPARE(file->Text(), std::string("File"));
        TMenuItem* fileItem = form->State().FindNode("File", false);
        QVERIFY(fileItem);
        // The text becomes a child of File, and no top-level item with that caption appears.
        QVERIFY(fileItem->Find("Menu...x") != nullptr);
        QVERIFY(form->State().FindNode("Menu...x", false) == nullptr);
    }

    void checkBoxesWriteTheCurrentItem_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("Visible") << "cb_Visible";
        QTest::newRow("Enabled") << "cb_Enabled";
        QTest::newRow("Checked") << "cb_Checked";
        QTest::newRow("Default") << "cb_Default";
        QTest::newRow("Radioitem") << "cb_Radio";
    }

    void checkBoxesWriteTheCurrentItem()
    {
        QFETCH(QString, box);
        ClickNode(*form, open);
        // The box is looked up by object name, taken from the row's data.
        auto* check = form->findChild<QCheckBox*>(box);
        const bool before = check->isChecked();
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(check->isChecked(), !before);
        TMenuItem* item = ItemOf(*form, open);
        const bool values[] = {item->Visible(), item->Enabled(), item->Checked(), item->Default(), item->RadioItem()};
        // The list has the same order as values, so the index picks the property that belongs to
        // the clicked box.
        const auto which = QStringList({"cb_Visible", "cb_Enabled", "cb_Checked", "cb_Default", "cb_Radio"}).indexOf(box);
        QCOMPARE(values[which], !before);
        // Setting the box from code to its present state runs nothing; a real change runs the handler.
        check->setChecked(before);
        const bool after[] = {item->Visible(), item->Enabled(), item->Checked(), item->Default(), item->RadioItem()};
        QCOMPARE(after[which], before);
    }

    void defaultMovesBetweenSiblings()
    {
        ClickNode(*form, exitNode);
        // Ticking Default for Exit first gives Open a sibling to take the mark from.
        QTest::mouseClick(form->cb_Default, Qt::LeftButton);
        ClickNode(*form, open);
        QTest::mouseClick(form->cb_Default, Qt::LeftButton);
        QVERIFY(ItemOf(*form, open)->Default());
        QVERIFY(!ItemOf(*form, exitNode)->Default());
    }

    void groupIndexTakenOverByTheRadioBox()
    {
        ClickNode(*form, open);
        form->e_GroupIndex->setFocus();
        form->e_GroupIndex->selectAll();
        // The typed key replaces the selected "0" with "3".
        QTest::keyClick(form->e_GroupIndex, '3');
        QCOMPARE(form->e_GroupIndex->text(), QString("3"));
        QCOMPARE(int(ItemOf(*form, open)->GroupIndex()), 0); // typing alone takes nothing over
        // Ticking and then unticking the radio box takes the typed group index over; the item ends
        // with RadioItem off.
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        TMenuItem* item = ItemOf(*form, open);
        QVERIFY(!item->RadioItem());
        QCOMPARE(int(item->GroupIndex()), 3);
        // Exit, a later sibling of Open, is raised to the same index; File, one level up, keeps 0.
        QCOMPARE(int(ItemOf(*form, exitNode)->GroupIndex()), 3);
        QCOMPARE(int(form->State().FindNode("File", false)->GroupIndex()), 0);
        // The round trip of the panel gives the same value back.
        ClickNode(*form, exitNode);
        ClickNode(*form, open);
        QCOMPARE(form->e_GroupIndex->text(), QString("3"));
        QCOMPARE(int(ItemOf(*form, open)->GroupIndex()), 3);
    }

    void groupIndexBelowAnEarlierSiblingIsReported()
    {
        ClickNode(*form, open);
        // setText fills the field without key events, so the key filter is not involved.
        form->e_GroupIndex->setText("5");
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        ClickNode(*form, exitNode);
        QCOMPARE(form->e_GroupIndex->text(), QString("5"));
        // 2 is below 5, the index of Open, an earlier sibling.
        form->e_GroupIndex->setText("2");
        // PressOk answers the message box that reports the lower index.
        ModalAnswer answer(PressOk);
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        QVERIFY(answer.Answered());
        TMenuItem* item = ItemOf(*form, exitNode);
        QVERIFY(item->RadioItem());
        // Exit keeps 5, set when Open's index was taken over, and not the typed 2.
        QCOMPARE(int(item->GroupIndex()), 5);
    }

    void groupIndexKeyFilter_data()
    {
        QTest::addColumn<QString>("keys"); // letters are typed; "<" Backspace, "L" Left, "H" Home, "E" End, "v"/"x" Ctrl+V/X
        QTest::addColumn<QString>("expected");
        // The field starts at "0" with the cursor at its end, so a digit is appended after the
        // zero.
        QTest::newRow("digit appended") << "5" << "05";
        QTest::newRow("letter") << "a" << "0";
        QTest::newRow("minus") << "-" << "0";
        QTest::newRow("blank") << " " << "0";
        // Backspace is filtered as well, so keys cannot erase the zero.
        QTest::newRow("backspace") << "<" << "0";
        // The clipboard holds "77", and a paste still leaves "0".
        QTest::newRow("paste") << "v" << "0";
        QTest::newRow("cut") << "x" << "0";
        QTest::newRow("home then digit") << "H7" << "70";
        // Traced: "1" gives "01", Left moves the cursor in front of the 1, then "9" gives "091".
        QTest::newRow("left then digit") << "1L9" << "091";
        // Home and then End put the cursor back at the end before "4" is typed.
        QTest::newRow("end after home") << "HE4" << "04";
    }

    void groupIndexKeyFilter()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        ClickNode(*form, open);
        // Digits on the clipboard make the paste row show that pasting itself is refused, not just
        // pasted non-digits.
        QApplication::clipboard()->setText("77");
        QLineEdit* field = form->e_GroupIndex;
        field->setFocus();
        field->end(false);
        for (QChar k : keys) {
            switch (k.toLatin1()) {
            case '<': QTest::keyClick(field, Qt::Key_Backspace); break;
            case 'L': QTest::keyClick(field, Qt::Key_Left); break;
            case 'H': QTest::keyClick(field, Qt::Key_Home); break;
            case 'E': QTest::keyClick(field, Qt::Key_End); break;
            case 'v': QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); break;
            // Everything is selected first, so an unfiltered Ctrl+X would empty the field.
            case 'x': field->selectAll(); QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier); break;
            // Every other character is typed as itself; '<', 'L', 'H', 'E', 'v' and 'x' are taken
            // by the cases above and never typed.
            default: QTest::keyClick(field, k.toLatin1()); break;
            }
        }
        QCOMPARE(field->text(), expected);
    }

    void groupIndexOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: a conversion error
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("255") << "255" << 255;
        // Only the low 8 bits of the integer are kept: 256 gives 0, and 300 − 256 gives 44.
        QTest::newRow("256 wraps") << "256" << 0;
        QTest::newRow("300 keeps the low bits") << "300" << 44;
        QTest::newRow("leading zeros") << "007" << 7;
        // In two's complement, -1 has all low bits set, giving 255; -2147483648 has a low byte of
        // 0.
        QTest::newRow("negative") << "-1" << 255;
        QTest::newRow("plus sign") << "+12" << 12;
        // 2147483647 is the largest int and its low byte is 255; 2147483648 is beyond int and
        // fails.
        QTest::newRow("largest integer") << "2147483647" << 255;
        QTest::newRow("smallest integer") << "-2147483648" << 0;
        QTest::newRow("too large") << "2147483648" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("sign only") << "-" << -1;
        QTest::newRow("blank inside") << "1 2" << -1;
        // The "other digits" row must fail too, as the empty, letter, sign-only and inner-blank
        // rows do.
        QTest::newRow("other digits") << QString::fromUtf8("\u0663") << -1;
    }

    void groupIndexOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        if (expected < 0) {
            // Rows marked -1 must throw EConvertError instead of returning.
            QVERIFY_THROWS_EXCEPTION(EConvertError, TMainForm::GroupIndexOf(text));
        } else {
            // The cast lets the result compare with the int column.
            QCOMPARE(int(TMainForm::GroupIndexOf(text)), expected);
        }
    }

    void breakBoxRunsOnlyForTheUser()
    {
        ClickNode(*form, open);
        form->cb_Break->setFocus();
        // Down in the focused combo box changes the index as a user would, and that runs the
        // handler: first Break, then BarBreak.
        QTest::keyClick(form->cb_Break, Qt::Key_Down);
        QCOMPARE(form->cb_Break->currentText(), QString("Break"));
        QCOMPARE(ItemOf(*form, open)->Break(), mbBreak);
        QTest::keyClick(form->cb_Break, Qt::Key_Down);
        QCOMPARE(ItemOf(*form, open)->Break(), mbBarBreak);
        form->cb_Break->setCurrentIndex(0); // from code: nothing runs
        QCOMPARE(ItemOf(*form, open)->Break(), mbBarBreak);
    }

    void openAndDeleteBitmap()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath("one.bmp");
        const QString bad = dir.filePath("text.bmp");
        // One file is a valid one-pixel bitmap; the other holds plain text under a .bmp name.
        WriteFile(good, OnePixelBmp());
        WriteFile(bad, "this is no bitmap");
        ClickNode(*form, open);

        // A file that is no bitmap: "Error!", buttons unchanged, no bitmap, no rebuild.
        MarkDesignMenu(*form);
        QString message;
        // Both answers are set up before the click. The QFileDialog one picks the bad file; the
        // QMessageBox one records the message and presses OK.
        ModalAnswer pickBad(
            [&](QWidget* w) {
                QCOMPARE(w->windowTitle(), QString("Load bitmap"));
                auto* dialog = qobject_cast<QFileDialog*>(w);
                // The dialog must offer exactly one filter, for .bmp files.
                QCOMPARE(dialog->nameFilters(), QStringList({"Bitmaps *.bmp (*.bmp)"}));
                AnswerFileDialog(w, bad);
            },
            false, "QFileDialog");
        ModalAnswer errorBox(
            [&](QWidget* w) {
                message = qobject_cast<QMessageBox*>(w)->text();
                PressOk(w);
            },
            false, "QMessageBox");
        QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
        QVERIFY(pickBad.Answered());
        QCOMPARE(message, QString("Error!"));
        // After the failed load the buttons keep the state for an item without a bitmap.
        QVERIFY(form->b_bit_open->isEnabled());
        QVERIFY(!form->b_bit_clear->isEnabled());
        QVERIFY(ItemOf(*form, open)->Bitmap().Empty());
        QVERIFY(!DesignMenuRebuilt(*form));

        // Cancel: nothing at all.
        ModalAnswer cancel([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
        QVERIFY(cancel.Answered());
        // No modal widget is left open after the cancel.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!DesignMenuRebuilt(*form));

        // A real bitmap: loaded, menu rebuilt, buttons swapped.
        ModalAnswer pickGood([&](QWidget* w) { AnswerFileDialog(w, good); });
        QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
        QVERIFY(pickGood.Answered());
        QVERIFY(DesignMenuRebuilt(*form));
        QVERIFY(!form->b_bit_open->isEnabled());
        QVERIFY(form->b_bit_clear->isEnabled());
        // A width of 1 shows the file's image reached the item.
        QCOMPARE(ItemOf(*form, open)->Bitmap().Width, 1);
        QVERIFY(form->State().CurrentItem() == ItemOf(*form, open));

        MarkDesignMenu(*form);
        // Clearing rebuilds again and swaps the buttons back.
        QTest::mouseClick(form->b_bit_clear, Qt::LeftButton);
        QVERIFY(DesignMenuRebuilt(*form));
        QVERIFY(ItemOf(*form, open)->Bitmap().Empty());
        QVERIFY(form->b_bit_open->isEnabled());
        QVERIFY(!form->b_bit_clear->isEnabled());
    }

    void panelHandlersWithoutAnItem()
    {
        // After "-" was typed the panel still shows, but no item is current.
        ClickNode(*form, open);
        form->e_caption->setFocus();
        form->e_caption->selectAll();
        QTest::keyClick(form->e_caption, '-');
        QVERIFY(form->State().CurrentItem() == nullptr);
        QVERIFY(form->GroupBox3->isVisible());
        // With no current item the Checked handler opens nothing and writes nothing.
        QTest::mouseClick(form->cb_Checked, Qt::LeftButton); // does nothing, reports nothing
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        QTemporaryDir dir;
        const QString good = dir.filePath("one.bmp");
        WriteFile(good, OnePixelBmp());
        // "Open bitmap" acts only on an item: no dialog, no "Error!".
        ModalAnswer pick([&](QWidget* w) { AnswerFileDialog(w, good); });
        QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
        // The wait gives a dialog time to appear; the unused answer proves none did.
        QTest::qWait(100);
        QVERIFY(!pick.Answered());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void rootStaysTheMarkerAfterSaveProject()
    {
        ClickNode(*form, open); // the caption field holds "Open"
        ClickNode(*form, Root(*form));
        QTemporaryDir dir;
        ModalAnswer save([&](QWidget* w) { AnswerFileDialog(w, dir.filePath("shop.mp")); }, false, "QFileDialog");
        // N2 is triggered, and its file dialog is answered with a path in the temporary folder.
        form->N2->trigger();
        QVERIFY(save.Answered());
        // The window title now ends with the saved file's name.
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        // The selection decides again which panel shows: the root shows the placeholder.
        QVERIFY(!form->GroupBox3->isVisible());
        QVERIFY(form->DummyGroupBox->isVisible());
        // Whatever reaches the caption field, typed or set, renames no top-level node.
        QTest::keyClick(form->e_caption, 'Z');
        // setText and clear reach the field from code; neither renames the root or any top-level
        // node.
        form->e_caption->setText("Other");
        form->e_caption->clear();
        // Dump gives a node's text followed by its children in brackets; the tree is still as init
        // built it.
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open,-,Exit),Edit(Copy),Help)"));
        ClickNode(*form, help); // a rebuild: the marker stays out of the menu
        // The rebuilt menu has three top-level items, File first, so the root's "Menu..." text
        // became no item.
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 3);
        QCOMPARE(form->State().DesignMenu()->Items()->Children().front()->Caption(), std::string("File"));
    }

    void panelHandlersActOnlyOnTheSelectedItem_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("acts");
        QTest::newRow("item below the top level") << "item" << true;
        QTest::newRow("second sibling of the same caption") << "twin" << true; // shares the first's item
        QTest::newRow("top-level node with an item") << "top level" << false;
        QTest::newRow("separator") << "separator" << false;
        // Here Open is selected while Exit's item is current.
        QTest::newRow("item that the path no longer names") << "stale" << false;
    }
    void panelHandlersActOnlyOnTheSelectedItem()
    {
        QFETCH(QString, situation);
        QFETCH(bool, acts);
        TMenuItem* target = nullptr;
        if (situation == "item") {
            // SetSelected and SetCurrentItem set the outline and the state directly, without the
            // selection handling, so selection and current item can be made to disagree.
            form->Outline().SetSelected(open);
            target = ItemOf(*form, open);
        } else if (situation == "twin") {
            // AddChild bypasses AddNode; as in the echo test, the twin resolves to the first
            // Open's item.
            TTreeNode* twin = form->Outline().Items().AddChild(file, "Open");
            form->Outline().SetSelected(twin);
            target = ItemOf(*form, open);
        } else if (situation == "top level") {
            TTreeNode* other = form->Outline().Items().AddChild(nullptr, "Other");
            // FindNode with true looks up a first-level item by its caption.
            target = form->State().FindNode("Other", true); // a first-level item of that caption
            form->Outline().SetSelected(other);
        } else if (situation == "separator") {
            form->Outline().SetSelected(separator);
            // For the separator row the current item is File's, the separator's parent.
            target = ItemOf(*form, file);
        } else {
            form->Outline().SetSelected(open);
            target = ItemOf(*form, exitNode);
        }
        form->State().SetCurrentItem(target);
        // Every row must yield a target, since props reads through it.
        QVERIFY(target);
        TBitmap bitmap;
        bitmap.Width = bitmap.Height = 1;
        bitmap.BitsPerPixel = 24;
        bitmap.Pixels = {0};
        // A bitmap on the target lets the clear button show below whether it acted.
        target->SetBitmap(bitmap);
        // props turns the five flags into 0/1 digits, then the break value and whether a bitmap is
        // present, as one string to compare before and after.
        const auto props = [target] {
            return QString("%1%2%3%4%5 break %6 bitmap %7")
                .arg(target->Visible())
                .arg(target->Enabled())
                .arg(target->Checked())
                .arg(target->Default())
                .arg(target->RadioItem())
                .arg(int(target->Break()))
                .arg(!target->Bitmap().Empty());
        };
        const QString before = props();
        for (QCheckBox* box : {form->cb_Visible, form->cb_Enabled, form->cb_Checked, form->cb_Default, form->cb_Radio})
            box->setChecked(!box->isChecked());
        form->cb_Break->setCurrentIndex(2);
        // setCurrentIndex from code runs nothing, so activated is emitted by hand, as a user's
        // pick would emit it.
        emit form->cb_Break->activated(2);
        QCOMPARE(props() != before, acts);
        if (acts)
            QCOMPARE(props(), QString("00111 break 2 bitmap 1"));
        // "Delete bitmap" rebuilds when it acts; the item is then the new menu's.
        emit form->b_bit_clear->clicked();
        // When the handler acts, the rebuild replaces the target, so the state's current item is
        // read; otherwise the target itself is checked.
        TMenuItem* now = acts ? form->State().CurrentItem() : target;
        QVERIFY(now);
        QCOMPARE(now->Bitmap().Empty(), acts);
    }

private:
    // Puts the panel out of step with the item without running any handler.
    void TamperPanel()
    {
        // The blocker keeps toggled from reaching the form's handler until the scope ends.
        const QSignalBlocker block(form->cb_Checked);
        form->cb_Checked->setChecked(true);
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed QVERIFY returns only from this helper; the calling test then carries on without
        // the file.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The test owns the form; the node pointers below point into its tree and are assigned again
    // by each init.
    std::unique_ptr<TMainForm> form;
    TTreeNode* file = nullptr;
    TTreeNode* open = nullptr;
    TTreeNode* separator = nullptr;
    TTreeNode* exitNode = nullptr;
    TTreeNode* edit = nullptr;
    TTreeNode* copy = nullptr;
    TTreeNode* help = nullptr;
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(SelectionPanelTest)
#include "SelectionPanel_test.moc"
