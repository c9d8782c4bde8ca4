// The window's side of the preview: the alignment box and when its choice reaches DesignMenu,
// the radio toggle that added items carry, and the click into "Click here".
#include "DesignerTestSupport.h"

#include "base/Exception.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTest>

using namespace DesignerTest;

// Each test starts from a fresh TMainForm whose root holds "File" with the sub-items "Open" and
// "Save". The tree is built before the window is shown and made active, and cleanup destroys the
// form so that no state carries over into the next test.
class PreviewHandlersTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        file = AddNode(*form, Root(*form), "File");
        open = AddNode(*form, file, "Open");
        save = AddNode(*form, file, "Save");
        QVERIFY(ShowActive(*form));
    }
    void cleanup() { form.reset(); }

    // The box lists Left, Center and Right, and each entry maps to the opposite alignment: Left
    // gives paRight, Right gives paLeft, and Center stays paCenter. From the start entry, Up
    // reaches Center and then Left, and End jumps back to Right. Each key press must reach
    // DesignMenu at once.
    void alignmentChoiceMapsToTheOppositeEdge()
    {
        QComboBox* box = form->cb_Align;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentText(), QString("Center"));
        QCOMPARE(form->State().DesignMenu()->Alignment(), paCenter);
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentText(), QString("Left"));
        QCOMPARE(form->State().DesignMenu()->Alignment(), paRight);
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(box->currentText(), QString("Right"));
        QCOMPARE(form->State().DesignMenu()->Alignment(), paLeft);
    }

    // Starting from the box's first shown entry, Home selects Left, which maps to paRight, and Up
    // selects Center, which maps to paCenter.
    void aRebuildKeepsTheAlignment_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("alignment");
        QTest::newRow("Left") << int(Qt::Key_Home) << "Left" << int(paRight);
        QTest::newRow("Center") << int(Qt::Key_Up) << "Center" << int(paCenter);
    }
    // The alignment must survive three steps: the key press, a rebuild caused by clicking a node,
    // and LV_MenuPopup. After each step the box text and DesignMenu's alignment both stay as
    // chosen.
    void aRebuildKeepsTheAlignment()
    {
        QFETCH(int, key);
        QFETCH(QString, entry);
        QFETCH(int, alignment);
        form->cb_Align->setFocus();
        QTest::keyClick(form->cb_Align, Qt::Key(key));
        QCOMPARE(form->State().DesignMenu()->Alignment(), TPopupAlignment(alignment));
        MarkDesignMenu(*form);
        ClickNode(*form, open); // the caption echo rebuilds
        QVERIFY(DesignMenuRebuilt(*form));
        QCOMPARE(form->cb_Align->currentText(), entry);
        QCOMPARE(form->State().DesignMenu()->Alignment(), TPopupAlignment(alignment));
        form->LV_MenuPopup();
        QCOMPARE(form->State().DesignMenu()->Alignment(), TPopupAlignment(alignment));
    }

    // Items added through the form carry N1Click, which toggles a radio item and unchecks the
    // others in its group. It leaves plain items alone. With the design menu itself as sender, it
    // throws Exception.
    void radioItemsToggleThroughN1Click()
    {
        TMenuItem* first = ItemOf(*form, open);
        TMenuItem* second = ItemOf(*form, save);
        first->SetRadioItem(true);
        second->SetRadioItem(true);
        first->SetChecked(true);
        QCOMPARE(second->OnClick().MethodName(), std::string("N1Click"));
        second->Click();
        QVERIFY(second->Checked());
        QVERIFY(!first->Checked()); // one checked radio item per group
        second->Click();
        QVERIFY(!second->Checked());
        QVERIFY(!first->Checked()); // the group may end without a checked item

        TMenuItem* plain = ItemOf(*form, file);
        plain->SetChecked(true);
        plain->Click();
        QVERIFY(plain->Checked()); // not a radio item: nothing

        QVERIFY_THROWS_EXCEPTION(Exception, form->N1Click(form->State().DesignMenu()));
    }

    // The rebuild from ClickNode replaces the items with ones that have no OnClick. So making one
    // a radio item and clicking it changes nothing.
    void rebuiltItemsCarryNoToggle()
    {
        ClickNode(*form, open); // rebuilds
        TMenuItem* item = ItemOf(*form, open);
        item->SetRadioItem(true);
        QVERIFY(!item->OnClick().Assigned());
        item->Click();
        QVERIFY(!item->Checked());
    }

    void clickHerePopsTheMenuUp()
    {
        const QPoint inside = form->GroupBox1->rect().center();
        QCursor::setPos(form->GroupBox1->mapToGlobal(inside));
        bool shown = false;
        ModalAnswer answer(
            [&](QWidget* popup) {
                shown = true;
                popup->close();
            },
            true);
        QTest::mouseClick(form->GroupBox1, Qt::LeftButton, Qt::NoModifier, inside);
        // This waits until ModalAnswer has handled the popup, because the mouse click alone does
        // not prove that the popup ran.
        QTRY_VERIFY(answer.Answered());
        QVERIFY(shown);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

private:
    // The node pointers point into the form's tree. After cleanup they are stale until init
    // assigns them again.
    std::unique_ptr<TMainForm> form;
    TTreeNode* file = nullptr;
    TTreeNode* open = nullptr;
    TTreeNode* save = nullptr;
};

QTEST_MAIN(PreviewHandlersTest)
#include "PreviewHandlers_test.moc"
