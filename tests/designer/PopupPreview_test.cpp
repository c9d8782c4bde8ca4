// "Click here" in the main window: the design menu pops up at the cursor with the alignment that
// DesignMenu holds (not what the box shows), and the chosen item's click handler runs after the
// popup has closed: a radio item just added toggles, the same item after a rebuild does not.
#include "DesignerTestSupport.h"

#include "preview/PopupMenuWidget.h"

#include <QComboBox>
#include <QCursor>
#include <QGroupBox>

using namespace DesignerTest;

class PopupPreviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> form;
    QPoint cursor;

    // Clicks "Click here" with the cursor at its centre, runs action on the popup that shows, and
    // returns the popup's screen rectangle (null when nothing showed).
    QRect ClickHere(const std::function<void(PopupMenuWidget*)>& action = {})
    {
        const QPoint local = form->GroupBox1->rect().center();
        cursor = form->GroupBox1->mapToGlobal(local);
        QCursor::setPos(cursor);
        QRect shown;
        ModalAnswer answer(
            [&](QWidget* w) {
                auto* popup = qobject_cast<PopupMenuWidget*>(w);
                QVERIFY(popup);
                shown = popup->geometry();
                if (action)
                    action(popup);
                if (popup->isVisible())
                    QTest::keyClick(popup, Qt::Key_Escape);
            },
            true);
        QTest::mouseClick(form->GroupBox1, Qt::LeftButton, Qt::NoModifier, local);
        if (QApplication::activePopupWidget())
            qFatal("the popup is still open after the click returned");
        return shown;
    }

    // Chooses the top-level entry at index in the popup, with the mouse.
    static std::function<void(PopupMenuWidget*)> Choose(int index)
    {
        return [index](PopupMenuWidget* popup) {
            const int item = popup->Layout().ItemOfEntry(index);
            QVERIFY(item >= 0);
            QTest::mouseClick(
                popup, Qt::LeftButton, Qt::NoModifier, popup->Layout().Items()[std::size_t(item)].Row.center());
        };
    }

    // Picks an entry of the alignment box as the user does.
    void Pick(int index)
    {
        form->cb_Align->setCurrentIndex(index);
        emit form->cb_Align->activated(index);
    }

    enum TOpens { Elsewhere = -1, AtLeftEdge, AtRightEdge, Centred };
    TOpens Opening(const QRect& shown) const
    {
        if (shown.left() == cursor.x())
            return AtLeftEdge;
        if (shown.right() + 1 == cursor.x())
            return AtRightEdge;
        if (shown.left() == cursor.x() - shown.width() / 2)
            return Centred;
        qWarning() << "popup at" << shown << "cursor" << cursor;
        return Elsewhere;
    }

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
    }
    void cleanup() { form.reset(); }

    void opensBySideChosen_data()
    {
        QTest::addColumn<int>("entry"); // -1: as at start
        QTest::addColumn<int>("opens");
        QTest::newRow("start (box shows Right)") << -1 << int(AtLeftEdge);
        QTest::newRow("Left") << 0 << int(AtRightEdge);
        QTest::newRow("Center") << 1 << int(Centred);
        QTest::newRow("Right") << 2 << int(AtLeftEdge);
    }

    void opensBySideChosen()
    {
        QFETCH(int, entry);
        QFETCH(int, opens);
        AddNode(*form, Root(*form), "A menu item");
        if (entry >= 0)
            Pick(entry);
        const QRect shown = ClickHere();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.top(), cursor.y());
        QCOMPARE(int(Opening(shown)), opens);
    }

    void alignmentKeptAfterRebuild()
    {
        TTreeNode* a = AddNode(*form, Root(*form), "A");
        AddNode(*form, Root(*form), "B");
        Pick(0); // "Left": the menu opens to the left of the cursor
        QCOMPARE(Opening(ClickHere()), AtRightEdge);
        MarkDesignMenu(*form);
        ClickNode(*form, a); // the caption field takes "A": the menu is rebuilt
        QVERIFY(DesignMenuRebuilt(*form));
        QCOMPARE(form->cb_Align->currentText(), QString("Left"));
        QCOMPARE(Opening(ClickHere()), AtRightEdge); // as the box says
    }

    void radioItemJustAddedToggles()
    {
        TTreeNode* r1 = AddNode(*form, Root(*form), "R1");
        TTreeNode* r2 = AddNode(*form, Root(*form), "R2");
        ItemOf(*form, r1)->SetRadioItem(true);
        ItemOf(*form, r1)->SetChecked(true);
        ItemOf(*form, r2)->SetRadioItem(true);

        ClickHere(Choose(1));
        QVERIFY(ItemOf(*form, r2)->Checked());
        QVERIFY(!ItemOf(*form, r1)->Checked());
        ClickHere(Choose(1)); // unchecking leaves the group without a checked item
        QVERIFY(!ItemOf(*form, r2)->Checked());
        QVERIFY(!ItemOf(*form, r1)->Checked());
        ClickHere(Choose(0));
        QVERIFY(ItemOf(*form, r1)->Checked());

        // After a rebuild the items carry no click handler: choosing changes nothing.
        MarkDesignMenu(*form);
        ClickNode(*form, r2);
        QVERIFY(DesignMenuRebuilt(*form));
        QVERIFY(ItemOf(*form, r2)->RadioItem());
        ClickHere(Choose(1));
        QVERIFY(!ItemOf(*form, r2)->Checked());
        QVERIFY(ItemOf(*form, r1)->Checked());
    }

    void checkedItemThatIsNoRadioItemStaysChecked()
    {
        TTreeNode* c = AddNode(*form, Root(*form), "C");
        ItemOf(*form, c)->SetChecked(true);
        QVERIFY(ItemOf(*form, c)->OnClick().Assigned());
        ClickHere(Choose(0));
        QVERIFY(ItemOf(*form, c)->Checked());
    }

    void designWithoutVisibleItemsShowsNothing()
    {
        QVERIFY(ClickHere().isNull());
        TTreeNode* hidden = AddNode(*form, Root(*form), "hidden");
        ItemOf(*form, hidden)->SetVisible(false);
        QVERIFY(ClickHere().isNull());
    }
};

QTEST_MAIN(PopupPreviewTest)
#include "PopupPreview_test.moc"
