// The Edit menu's outline commands: its place and entries, which entries are enabled for which
// node, the moves and Add after from the keyboard, and Rename.
#include "DesignerTestSupport.h"
#include "model/OutlineFixture.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace DesignerTest;

class EditMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        QTRY_VERIFY(form->TreeView1->hasFocus());
        // Menu...(File(Open,-,Close),Edit)
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "Open");
        AddNode(*form, file, "-");
        AddNode(*form, file, "Close");
        AddNode(*form, Root(*form), "Edit");
        file->Expand();
    }
    void cleanup() { form.reset(); }

    void theMenuSitsBetweenFileAndTree()
    {
        QStringList menus;
        for (QAction* action : form->menuBar()->actions())
            menus << QString(action->text()).remove('&');
        QCOMPARE(menus, QStringList({"File", "Edit", "Tree", "Help"}));
        QStringList entries;
        for (QAction* action : form->NEdit->actions())
            entries << (action->isSeparator() ? QString("-")
                                              : QString(action->text()).remove('&') + " " + action->shortcut().toString());
        QCOMPARE(form->NRedo->shortcuts().value(1), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
        QCOMPARE(entries, QStringList({"Undo Ctrl+Z", "Redo Ctrl+Y", "-", "Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V",
                                       "Duplicate Ctrl+D", "-", "Move up Alt+Up", "Move down Alt+Down", "Move out Alt+Left",
                                       "Move in Alt+Right", "-", "Add after Shift+Ins", "Rename F2"}));
    }

    void entriesActOnlyWhereThereIsSomethingToDo_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("enabled"); // up, down, out, in, add after, rename
        QTest::newRow("root") << "Menu..." << "------";
        QTest::newRow("first of the top level") << "File" << "-d--ar";
        QTest::newRow("last of the top level") << "Edit" << "u--iar";
        QTest::newRow("first of a submenu") << "Open" << "-do-ar";
        QTest::newRow("separator in the middle") << "-" << "udoia-";
        QTest::newRow("last of a submenu") << "Close" << "u-oiar";
    }

    void entriesActOnlyWhereThereIsSomethingToDo()
    {
        QFETCH(QString, node);
        QFETCH(QString, enabled);
        ClickNode(*form, FindText(Root(*form), node.toStdString()));
        emit form->NEdit->aboutToShow();
        const QAction* entries[] = {form->NMoveUp, form->NMoveDown, form->NMoveOut,
                                    form->NMoveIn, form->NAddAfter, form->NRename};
        QString shown;
        for (std::size_t i = 0; i < std::size(entries); ++i)
            shown += entries[i]->isEnabled() ? enabled[static_cast<qsizetype>(i)] : QChar('-');
        QCOMPARE(shown, enabled);
    }

    // Each key moves the selected node with its subtree; the item keeps its properties, the node
    // stays selected and the panel shows it. At an edge the key does nothing.
    void movesFromTheKeyboard()
    {
        TTreeNode* close = FindText(Root(*form), "Close");
        ClickNode(*form, close);
        form->cb_Checked->click();
        QVERIFY(form->State().CurrentItem()->Checked());
        form->TreeView1->setFocus();
        struct Step { Qt::Key key; const char* outline; };
        const Step steps[] = {
            {Qt::Key_Up, "Menu...(File(Open,Close,-),Edit)"},
            {Qt::Key_Up, "Menu...(File(Close,Open,-),Edit)"},
            {Qt::Key_Up, "Menu...(File(Close,Open,-),Edit)"},   // the first one stays
            {Qt::Key_Left, "Menu...(File(Open,-),Close,Edit)"},
            {Qt::Key_Left, "Menu...(File(Open,-),Close,Edit)"}, // never out to the top level
            {Qt::Key_Down, "Menu...(File(Open,-),Edit,Close)"},
            {Qt::Key_Down, "Menu...(File(Open,-),Edit,Close)"}, // the last one stays
            {Qt::Key_Right, "Menu...(File(Open,-),Edit(Close))"},
        };
        for (const Step& step : steps) {
            QTest::keyClick(form->TreeView1, step.key, Qt::AltModifier);
            QCOMPARE(Dump(Root(*form)), std::string(step.outline));
            QVERIFY2(form->Outline().Selected() == close, step.outline);
            QCOMPARE(MenuText(form->State().DesignMenu()->Items()), Dump(Root(*form)->GetFirstChild()));
            TMenuItem* item = ItemOf(*form, close);
            QVERIFY(item && item->Checked());
            QVERIFY(form->State().CurrentItem() == item);
            QVERIFY(form->GroupBox3->isVisible());
            QVERIFY(form->cb_Checked->isChecked());
        }
        // The root never moves, whatever the key.
        ClickNode(*form, Root(*form));
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
            QTest::keyClick(form->TreeView1, key, Qt::AltModifier);
        QCOMPARE(Dump(form->Outline().Items().GetFirstNode()), std::string("Menu...(File(Open,-),Edit(Close))"));
    }

    // Add after puts the sibling right after the selected node and selects it (within its one
    // step), so that adding again goes on after it: A, B, C stay in that order.
    void addAfterAddsASibling()
    {
        ClickNode(*form, FindText(Root(*form), "Open"));
        form->History().Clear();
        for (const char* caption : {"A", "B", "C"}) {
            if (!form->isActiveWindow()) { // the input box had it: the window takes the keyboard back
                form->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(form.get()));
            }
            form->TreeView1->setFocus();
            ModalAnswer answer(TypeAndPress(caption));
            QTest::keyClick(form->TreeView1, Qt::Key_Insert, Qt::ShiftModifier);
            QVERIFY(answer.Answered());
            QCOMPARE(answer.Title(), QString("Enter item caption"));
            QCOMPARE(form->Outline().Selected()->Text(), std::string(caption));
            QCOMPARE(form->e_caption->text(), QString(caption)); // the panel shows it
            QVERIFY(form->State().CurrentItem() == ItemOf(*form, form->Outline().Selected()));
        }
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open,A,B,C,-,Close),Edit)"));
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File(Open,A,B,C,-,Close),Edit"));
        QCOMPARE(form->History().UndoCount(), std::size_t(3));
        form->NUndo->trigger();
        QCOMPARE(form->Outline().Selected()->Text(), std::string("B"));
        form->NRedo->trigger();
        QCOMPARE(form->Outline().Selected()->Text(), std::string("C"));
        // The root has no place for a sibling: no input box.
        ClickNode(*form, Root(*form));
        ModalAnswer none(TypeAndPress("X"));
        QTest::keyClick(form->TreeView1, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::qWait(50);
        QVERIFY(!none.Answered());
    }

    // Alt+Down and Alt+Up in a combo box open its list, as in any program, and move no node;
    // in the outline they are still the moves.
    void altArrowsInAComboBoxOpenItsList_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("node"); // the node selected, which the key moves in the outline
        QTest::addColumn<QString>("moved");
        for (const char* box : {"cb_Align", "cb_Break"}) {
            QTest::addRow("%s, Alt+Down", box) << QString(box) << Qt::Key_Down << "Open"
                                               << "Menu...(File(-,Open,Close),Edit)";
            QTest::addRow("%s, Alt+Up", box) << QString(box) << Qt::Key_Up << "Close"
                                             << "Menu...(File(Open,Close,-),Edit)";
        }
    }

    void altArrowsInAComboBoxOpenItsList()
    {
        QFETCH(QString, box);
        QFETCH(Qt::Key, key);
        QFETCH(QString, node);
        QFETCH(QString, moved);
        TTreeNode* selected = FindText(Root(*form), node.toStdString());
        ClickNode(*form, selected);
        form->History().Clear();
        const std::string outline = Dump(Root(*form));
        auto* combo = form->findChild<QComboBox*>(box);
        QVERIFY(combo && combo->isVisible());
        const int index = combo->currentIndex();
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        QTest::keyClick(combo, key, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(Dump(Root(*form)), outline);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(form->History().UndoCount(), std::size_t(0));
        combo->hidePopup();
        QTRY_VERIFY(!combo->view()->isVisible());
        // The outline with the focus: the key moves the node.
        form->TreeView1->setFocus();
        QTest::keyClick(form->TreeView1, key, Qt::AltModifier);
        QCOMPARE(QString::fromStdString(Dump(Root(*form))), moved);
        QVERIFY(form->Outline().Selected() == selected);
    }

    void renameSelectsTheCaptionForTyping()
    {
        ClickNode(*form, FindText(Root(*form), "Open"));
        form->TreeView1->setFocus();
        QTest::keyClick(form->TreeView1, Qt::Key_F2);
        QTRY_VERIFY(form->e_caption->hasFocus());
        QCOMPARE(form->e_caption->selectedText(), QString("Open"));
        QTest::keyClicks(form->e_caption, "Load");
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Load,-,Close),Edit)"));
        // In the field, Shift+Ins is the field's own (paste), not Add after.
        ModalAnswer none(TypeAndPress("X"));
        QTest::keyClick(form->e_caption, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::qWait(50);
        QVERIFY(!none.Answered());
    }

    void nothingToEditInMenuMode()
    {
        form->ModeSwitch("Menu");
        emit form->NEdit->aboutToShow();
        for (QAction* action : form->NEdit->actions())
            QVERIFY2(action->isSeparator() || !action->isEnabled(), qPrintable(action->text()));
    }

private:
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(EditMenuTest)
#include "EditMenu_test.moc"
