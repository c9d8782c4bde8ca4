// Tree > "Check design...": the findings of the design as Save project would write it in a
// modeless window, choosing one selects its node in the outline; "No problems found." for a
// clean design; in Menu mode the loaded menu is checked and choosing selects nothing.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"

#include "designer/TDesignCheckWindow.h"

#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

using namespace DesignerTest;

namespace {

QStringList Rows(const TDesignCheckWindow& window)
{
    QStringList rows;
    for (int i = 0; i < window.FindingList->count(); ++i)
        rows << window.FindingList->item(i)->text();
    return rows;
}

void ClickRow(TDesignCheckWindow& window, int row)
{
    QListWidget* list = window.FindingList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

} // namespace

class DesignCheckTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
    }
    void cleanup() { form.reset(); }

    void theEntryFollowsTheTreeEntries()
    {
        const QList<QAction*> entries = form->NTree->actions();
        QCOMPARE(entries.size(), 5);
        QVERIFY(entries[0] == form->NAdditem && entries[1] == form->NDeleteitem && entries[3] == form->NTrymenu
                && entries[4] == form->NLiveView);
        QCOMPARE(QString(entries[2]->text()).remove('&'), QString("Check design..."));
        QCOMPARE(entries[2]->objectName(), QString("NCheckdesign"));
        QVERIFY(form->findChild<TDesignCheckWindow*>() == nullptr);
    }

    void choosingAFindingSelectsItsNode()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "Open");
        TTreeNode* second = AddNode(*form, file, "Open");
        TTreeNode* marker = AddNode(*form, file, "Menu...");
        form->Outline().SetSelected(Root(*form));

        form->NCheckdesign->trigger();
        auto* window = form->findChild<TDesignCheckWindow*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(Rows(*window),
                 QStringList({"File / Open#2: warning: caption repeats Open#1 of this level: the designer edits and "
                              "rebuilds it from the first one's properties [duplicate-caption]",
                              "File / Menu...: warning: \"Menu...\" below the root is a marker: item paths leave it "
                              "out and the rebuild puts the node that follows it in its place [marker-below-root]"}));
        QVERIFY(window->l_Summary->text().startsWith("2 warning(s), 0 note(s)"));

        ClickRow(*window, 0);
        QVERIFY(form->Outline().Selected() == second);
        ClickRow(*window, 1);
        QVERIFY(form->Outline().Selected() == marker);
        window->FindingList->setCurrentRow(0); // moving the current row chooses too
        QVERIFY(form->Outline().Selected() == second);

        // A node deleted since the check is not selected; checking again shows the window anew.
        form->Outline().SetSelected(Root(*form));
        form->Outline().SetSelected(second);
        form->NDeleteitem->trigger();
        form->Outline().SetSelected(Root(*form));
        QVERIFY(window->NodeOfRow(0) == nullptr);
        ClickRow(*window, 0);
        QVERIFY(form->Outline().Selected() == Root(*form));
        form->NCheckdesign->trigger();
        QCOMPARE(form->findChildren<TDesignCheckWindow*>().size(), 1);
        QCOMPARE(window->FindingList->count(), 1);
    }

    void aCleanDesignHasNoProblems()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "&File");
        AddNode(*form, file, "&Open");
        AddNode(*form, file, "-");
        AddNode(*form, file, "E&xit");
        form->NCheckdesign->trigger();
        auto* window = form->findChild<TDesignCheckWindow*>();
        QVERIFY(window);
        QCOMPARE(window->l_Summary->text(), QString("No problems found."));
        QCOMPARE(window->FindingList->count(), 0);
    }

    // Typing a caption that makes two sibling "C"s shows the finding once the typing stops; the
    // check waits for the input to stop, and input in the window itself (choosing a row) is none.
    void theWindowIsCheckedAgainWhenTheInputStops()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "C");
        TTreeNode* d = AddNode(*form, file, "D");
        AddNode(*form, file, "E");
        form->NCheckdesign->trigger();
        auto* window = form->findChild<TDesignCheckWindow*>();
        QVERIFY(window);
        QCOMPARE(window->l_Summary->text(), QString("No problems found."));

        form->Outline().SetSelected(d);
        form->e_caption->selectAll();
        TypeText(form->e_caption, "C");
        QCOMPARE(QString::fromStdString(d->Text()), QString("C"));
        QVERIFY(window->RefreshPending());
        QCOMPARE(window->l_Summary->text(), QString("No problems found.")); // not while the input goes on
        const QString duplicate = "File / C#2: warning: caption repeats C#1 of this level: the designer edits and "
                                  "rebuilds it from the first one's properties [duplicate-caption]";
        QTRY_COMPARE_WITH_TIMEOUT(Rows(*window), QStringList({duplicate}), 10000);
        QVERIFY(!window->RefreshPending());

        // Choosing the row is input in the window: no check is due, the row stays current.
        window->activateWindow();
        ClickRow(*window, 0);
        QVERIFY(!window->RefreshPending());
        QCOMPARE(window->FindingList->currentRow(), 0);
        // A check that finds the same keeps the list as it is.
        window->Refresh();
        QCOMPARE(window->FindingList->currentRow(), 0);

        // Typing the caption back clears the finding.
        form->Outline().SetSelected(d);
        form->e_caption->selectAll();
        TypeText(form->e_caption, "D");
        QTRY_COMPARE_WITH_TIMEOUT(window->l_Summary->text(), QString("No problems found."), 10000);
    }

    void longFindingsWrapInsteadOfScrollingSideways()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "Open the file that was used last");
        AddNode(*form, file, "Open the file that was used last");
        form->NCheckdesign->trigger();
        auto* window = form->findChild<TDesignCheckWindow*>();
        QVERIFY(window);
        window->resize(320, 300);
        QTRY_VERIFY(window->FindingList->viewport()->width() < 320);
        QListWidget* list = window->FindingList;
        QCOMPARE(list->count(), 1);
        QTRY_VERIFY(list->visualItemRect(list->item(0)).height() > 2 * list->fontMetrics().height());
        QVERIFY(list->visualItemRect(list->item(0)).width() <= list->viewport()->width());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void menuModeChecksTheLoadedMenuAndSelectsNothing()
    {
        FileDialogAnswer answer(VANTREL_TEST_DATA "/files/example-bitmap.pum");
        form->Loadmenu1->trigger();
        QVERIFY(answer.Answered());
        QVERIFY(!answer.Refused);
        QVERIFY(form->MenuMode());
        TTreeNode* selected = form->Outline().Selected();
        QVERIFY(selected);

        form->NCheckdesign->trigger();
        auto* window = form->findChild<TDesignCheckWindow*>();
        QVERIFY(window);
        QCOMPARE(Rows(*window), QStringList({"Add: warning: bitmap is 1 x 1, not 16 x 16: the menu scales or "
                                             "centres it in its cell [bitmap-size]"}));
        ClickRow(*window, 0);
        QVERIFY(window->NodeOfRow(0) == nullptr);
        QVERIFY(form->Outline().Selected() == selected);
    }

private:
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(DesignCheckTest)
#include "DesignCheck_test.moc"
