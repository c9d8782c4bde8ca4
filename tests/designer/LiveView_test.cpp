// The live view: the design drawn as the render command draws it, following every edit; a click
// selects a node, a double-click or F2 renames in place through the caption field's handler.
#include "DesignerTestSupport.h"

#include "designer/TDesignerSettings.h"
#include "designer/TLiveView.h"
#include "designer/TLiveViewPicture.h"
#include "preview/PopupLayout.h"
#include "preview/TPopupMenuView.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>

using namespace DesignerTest;

class LiveViewTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QSettings().clear();
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        // Menu...(File(Open(Recent),Exit),Edit)
        file = AddNode(*form, Root(*form), "File");
        open = AddNode(*form, file, "Open");
        AddNode(*form, open, "Recent");
        exitNode = AddNode(*form, file, "Exit");
        editNode = AddNode(*form, Root(*form), "Edit");
        form->TreeView1->expandAll(); // every node can be clicked
        form->NLiveView->trigger();
        view = form->LiveView();
        QVERIFY(view && view->isVisible());
        QVERIFY(form->NLiveView->isChecked());
    }
    void cleanup()
    {
        form.reset();
        view = nullptr;
    }

    // After each kind of edit the view shows what the render command draws for the selected
    // item's path.
    void followsEditsAsRendered_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("path");
        QTest::newRow("first level") << "select Edit"
                                     << "Edit";
        QTest::newRow("open cascade") << "select Open"
                                      << "File=>Open";
        QTest::newRow("caption keystroke") << "type into Edit"
                                           << "EditX";
        QTest::newRow("checked box") << "check Open"
                                     << "File=>Open";
        QTest::newRow("greyed item") << "disable Exit"
                                     << "File=>Exit";
        QTest::newRow("undo") << "type into Edit, undo"
                              << "Edit";
    }
    void followsEditsAsRendered()
    {
        QFETCH(QString, edit);
        QFETCH(QString, path);
        const QImage before = view->Picture();
        QVERIFY(!before.isNull());
        if (edit.contains("Edit"))
            ClickNode(*form, editNode);
        if (edit.contains("Open"))
            ClickNode(*form, open);
        if (edit == "type into Edit" || edit == "type into Edit, undo")
            QTest::keyClicks(form->e_caption, "X");
        if (edit == "check Open")
            form->cb_Checked->click();
        if (edit == "disable Exit") {
            ClickNode(*form, exitNode);
            form->cb_Enabled->click();
        }
        if (edit.endsWith("undo")) {
            QCOMPARE(ItemOf(*form, editNode)->Caption(), std::string("EditX"));
            form->NUndo->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        const QImage expected = TPopupMenuView(*form->State().DesignMenu()).Render(path);
        QVERIFY(!expected.isNull());
        QCOMPARE(view->Picture(), expected);
        QVERIFY(view->Picture() != before); // the view did follow
        QVERIFY(!view->RectOf(form->State().CurrentItem()).isEmpty());
    }

    // A screen reader reads the view as the menu: the rows drawn (first level, then each open
    // submenu, the selected item's own included), their names, the rows whose submenus are open
    // and the selected item focused; activating a
    // row selects its node as a click does.
    void screenReaderReadsTheViewAsAMenu()
    {
        ClickNode(*form, open);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(view->PictureLabel);
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList names;
        QStringList states;
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* row = menu->child(i);
            QVERIFY(row);
            names << row->text(QAccessible::Name);
            const QAccessible::State state = row->state();
            states
                << QString("%1%2").arg(state.expanded ? "expanded " : "").arg(state.focused ? "focused" : "").trimmed();
        }
        QCOMPARE(names, (QStringList { "File", "Edit", "Open", "Exit", "Recent" }));
        QCOMPARE(states, (QStringList { "expanded", "", "expanded focused", "", "" }));
        QAccessibleInterface* focused = menu->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->text(QAccessible::Name), QString("Open"));

        QAccessibleActionInterface* action = menu->child(1)->actionInterface();
        QVERIFY(action);
        action->doAction(action->actionNames().value(0));
        QCOMPARE(form->Outline().Selected(), editNode);
    }

    void hiddenItemsAreShownFadedAndCanBeChosen()
    {
        ClickNode(*form, exitNode);
        form->cb_Visible->click(); // hides Exit
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        Refind(); // a property change rebuilds the outline's nodes
        TMenuItem* exitItem = ItemOf(*form, exitNode);
        QVERIFY(!exitItem->Visible());
        const QRect rect = view->RectOf(exitItem);
        QVERIFY(!rect.isEmpty());
        QVERIFY(view->Status().contains("hidden"));
        // Left out by the popup, so the render command's picture differs where it lies.
        QVERIFY(view->Picture() != TPopupMenuView(*form->State().DesignMenu()).Render("File"));

        ClickNode(*form, editNode);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QCOMPARE(form->Outline().Selected(), editNode);
        // The cascade is closed now: open it by choosing File, then choose the hidden Exit.
        QTest::mouseClick(view->PictureLabel, Qt::LeftButton, {}, view->RectOf(ItemOf(*form, file)).center());
        QCOMPARE(form->Outline().Selected(), file);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        exitItem = ItemOf(*form, exitNode); // a changed selection may rebuild the menu's items
        QVERIFY(!view->RectOf(exitItem).isEmpty());
        QTest::mouseClick(view->PictureLabel, Qt::LeftButton, {}, view->RectOf(exitItem).center());
        QCOMPARE(form->Outline().Selected(), exitNode);
        QVERIFY(!form->cb_Visible->isChecked()); // the panel follows
    }

    // The label paints only the rows in sight: wherever a tall first level is scrolled to, the
    // window shows that part of the whole picture, rows cut by the edges, a separator and the
    // faded mark of a hidden item included.
    void scrolledTallLevelShowsThePictureInSight()
    {
        for (int i = 0; i < 120; ++i)
            AddNode(*form, Root(*form), i == 97 ? "-" : "Item " + std::to_string(i));
        form->Outline().SetSelected(FindText(Root(*form), "Item 95"));
        form->cb_Visible->click(); // hides Item 95
        form->Outline().SetSelected(FindText(Root(*form), "Item 100"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        const QImage picture = view->Picture().convertToFormat(QImage::Format_RGB32);
        QVERIFY(picture.height() > 120 * 16);
        QVERIFY(view->Status().contains("hidden"));
        const QRect hidden = view->RectOf(ItemOf(*form, FindText(Root(*form), "Item 95")));
        QVERIFY(!hidden.isEmpty());
        // The separator: what lies between the rows of Item 96 and Item 98.
        const QRect above = view->RectOf(ItemOf(*form, FindText(Root(*form), "Item 96")));
        const QRect below = view->RectOf(ItemOf(*form, FindText(Root(*form), "Item 98")));
        const QRect separator(above.left(), above.bottom() + 1, above.width(), below.top() - above.bottom() - 1);
        QCOMPARE(separator.height(), PopupLayout::SeparatorHeight);

        QScrollBar* bar = view->findChild<QScrollArea*>("LiveViewScroll")->verticalScrollBar();
        const int selectedAt = bar->value();
        QVERIFY(selectedAt > 0); // scrolled to the selected item
        bool hiddenSeen = false;
        bool separatorSeen = false;
        for (const int scroll : { selectedAt, selectedAt - 45, selectedAt - 91, 0, bar->maximum() }) {
            bar->setValue(scroll);
            QCoreApplication::processEvents();
            const QRect sight = view->PictureLabel->visibleRegion().boundingRect();
            QVERIFY(!sight.isEmpty());
            QCOMPARE(sight.top(), bar->value());
            hiddenSeen = hiddenSeen || sight.intersects(hidden);
            separatorSeen = separatorSeen || sight.intersects(separator);
            // What the window's backing store holds there, as painted by the paint events.
            const QPoint inWindow = view->PictureLabel->mapTo(view, sight.topLeft());
            const QImage shown
                = view->screen()
                      ->grabWindow(view->winId(), inWindow.x(), inWindow.y(), sight.width(), sight.height())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown, picture.copy(sight));
        }
        QVERIFY(hiddenSeen && separatorSeen);
    }

    // A popup never opens a greyed item's submenu; the view opens it on the way to the selected
    // item, says so, and its items can be chosen there.
    void greyedItemsOpenTheirSubmenusOnTheWay()
    {
        ClickNode(*form, file);
        form->cb_Enabled->click(); // greys File
        Refind();
        QVERIFY(!ItemOf(*form, file)->Enabled());
        ClickNode(*form, open);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QVERIFY(!view->RectOf(ItemOf(*form, open)).isEmpty());
        TMenuItem* recent = ItemOf(*form, FindText(Root(*form), "Recent"));
        const QRect recentRect = view->RectOf(recent);
        QVERIFY(!recentRect.isEmpty()); // Open's own submenu, below the greyed File
        QVERIFY(view->Status().contains("greyed"));
        QVERIFY(view->Picture().width() > view->RectOf(ItemOf(*form, file)).right() + 1); // a cascade

        QTest::mouseClick(view->PictureLabel, Qt::LeftButton, {}, recentRect.center());
        QCOMPARE(form->Outline().Selected(), FindText(Root(*form), "Recent"));

        ClickNode(*form, editNode);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QVERIFY(!view->Status().contains("greyed"));
        QVERIFY(view->RectOf(ItemOf(*form, open)).isEmpty()); // closed again
    }

    void clickSelectsTheFirstNodeThatResolvesToTheItem()
    {
        // A second top-level "File" resolves to the first one's item.
        TTreeNode* second = AddNode(*form, Root(*form), "File");
        QVERIFY(ItemOf(*form, second) == ItemOf(*form, file));
        ClickNode(*form, second); // the second names the item too, but the first comes first
        QCOMPARE(form->Outline().Selected(), second);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QTest::mouseClick(view->PictureLabel, Qt::LeftButton, {}, view->RectOf(ItemOf(*form, file)).center());
        QCOMPARE(form->Outline().Selected(), file);
        QVERIFY(form->State().CurrentItem() == ItemOf(*form, file));
        // A click outside every item selects nothing new.
        QTest::mouseClick(
            view->PictureLabel, Qt::LeftButton, {}, QPoint(view->Picture().width() - 1, view->Picture().height() - 1));
        QCOMPARE(form->Outline().Selected(), file);
    }

    void nodeWithoutItemHighlightsNothing()
    {
        ClickNode(*form, editNode);
        // Renamed in the outline alone: its path names no item until the menu is rebuilt.
        editNode->SetText("Elsewhere");
        view->Refresh();
        QVERIFY(view->Status().contains("no item"));
        QCOMPARE(view->Picture(), TPopupMenuView(*form->State().DesignMenu()).Render(QString()));
        QVERIFY(!view->EditSelected());
    }

    void emptyDesignShowsNoItems()
    {
        form->ModeSwitch("Project");
        TMainForm empty;
        empty.NLiveView->trigger();
        QVERIFY(empty.LiveView()->Picture().isNull());
        QCOMPARE(empty.LiveView()->PictureLabel->text(), QString("No items"));
        QVERIFY(empty.LiveView()->Status().contains("No items"));
    }

    void renameInPlaceGoesThroughTheCaptionField()
    {
        ClickNode(*form, open);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        TMenuItem* openItem = ItemOf(*form, open);

        // Escape cancels.
        QVERIFY(view->EditSelected());
        QCOMPARE(view->Editor()->text(), QString("Open"));
        view->Editor()->setText("Dropped");
        QTest::keyClick(view->Editor(), Qt::Key_Escape);
        QVERIFY(!view->Editor());
        QCOMPARE(openItem->Caption(), std::string("Open"));

        // Return commits as typing into the caption field does.
        QVERIFY(view->EditSelected());
        view->Editor()->setText("Opened");
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        QCOMPARE(ItemOf(*form, open)->Caption(), std::string("Opened")); // a rename rebuilds the items
        QCOMPARE(open->Text(), std::string("Opened"));
        QCOMPARE(form->e_caption->text(), QString("Opened"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QCOMPARE(view->Picture(), TPopupMenuView(*form->State().DesignMenu()).Render("File=>Opened"));
        form->NUndo->trigger();
        open = FindText(Root(*form), "Open"); // undo gives back the outline as it was
        QVERIFY(open);
        QCOMPARE(ItemOf(*form, open)->Caption(), std::string("Open"));
        QCOMPARE(form->Outline().Selected(), open);

        // Over 255 bytes is refused, as in the field; typing stops at the limit.
        QVERIFY(view->EditSelected());
        view->Editor()->setText(QString(256, QLatin1Char('a')));
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        QCOMPARE(ItemOf(*form, open)->Caption(), std::string("Open"));
        QVERIFY(view->EditSelected());
        view->Editor()->setText(QString(255, QLatin1Char('b')));
        QTest::keyClicks(view->Editor(), "cc");
        QCOMPARE(view->Editor()->text().size(), 255);
        QTest::keyClick(view->Editor(), Qt::Key_Return);
        QCOMPARE(ItemOf(*form, open)->Caption(), std::string(255, 'b'));
    }

    void doubleClickAndF2Edit()
    {
        ClickNode(*form, editNode);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        QTest::mouseDClick(view->PictureLabel, Qt::LeftButton, {}, view->RectOf(ItemOf(*form, file)).center());
        QCOMPARE(form->Outline().Selected(), file);
        QVERIFY(view->Editor());
        QCOMPARE(view->Editor()->text(), QString("File"));
        QTest::keyClick(view->Editor(), Qt::Key_Escape);

        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        QTest::keyClick(view->focusWidget() ? view->focusWidget() : view, Qt::Key_F2);
        QVERIFY(view->Editor());
        QCOMPARE(view->Editor()->text(), QString("File"));
    }

    void shortcutsReachTheMainWindow()
    {
        ClickNode(*form, editNode);
        QTest::keyClicks(form->e_caption, "X");
        QCOMPARE(ItemOf(*form, editNode)->Caption(), std::string("EditX"));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        QWidget* target = view->focusWidget() ? view->focusWidget() : view;
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        Refind();
        QVERIFY(editNode);
        QCOMPARE(ItemOf(*form, editNode)->Caption(), std::string("Edit"));
        // Ctrl+L toggles the view from itself too.
        QTest::keyClick(target, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!view->isVisible());
        QVERIFY(!form->NLiveView->isChecked());
    }

    void menuModeEditsNothing()
    {
        ClickNode(*form, open);
        QTRY_VERIFY_WITH_TIMEOUT(!view->RefreshPending(), 5000);
        form->ModeSwitch("Menu");
        view->Refresh();
        QVERIFY(view->Status().contains("Menu mode"));
        QVERIFY(!view->EditSelected());
        QTest::mouseClick(view->PictureLabel, Qt::LeftButton, {}, view->RectOf(ItemOf(*form, file)).center());
        QCOMPARE(form->Outline().Selected(), open);
        form->ModeSwitch("Project");
    }

    void toggledAndRemembered()
    {
        form->NLiveView->trigger();
        QVERIFY(!view->isVisible());
        form->NLiveView->trigger();
        QVERIFY(view->isVisible());
        view->close();
        QVERIFY(!form->NLiveView->isChecked());
        form->NLiveView->trigger();
        view->setGeometry(QRect(QPoint(500, 120), QSize(300, 260)));
        QTRY_COMPARE_WITH_TIMEOUT(view->geometry().size(), QSize(300, 260), 5000);
        const QRect place = view->geometry();
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        QVERIFY(form->close());
        QVERIFY(TDesignerSettings::LiveViewOpen());

        form = std::make_unique<TMainForm>();
        QVERIFY(!form->LiveView());
        form->RestorePlace();
        QVERIFY(ShowActive(*form));
        QVERIFY(form->LiveView() && form->LiveView()->isVisible());
        QVERIFY(form->NLiveView->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(form->LiveView()->geometry(), place, 5000);
    }

    void placeOffEveryScreenMovesOntoOne()
    {
        QWidget far;
        far.setGeometry(QRect(QPoint(20000, 15000), QSize(300, 260)));
        TDesignerSettings::RememberLiveView(true, far.saveGeometry());
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        form = std::make_unique<TMainForm>();
        form->RestorePlace();
        QVERIFY(ShowActive(*form));
        QVERIFY(form->LiveView() && form->LiveView()->isVisible());
        const QRect screen = form->screen()->availableGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(screen.intersects(form->LiveView()->frameGeometry()), 5000);
        QCOMPARE(form->LiveView()->size(), QSize(300, 260));
    }

private:
    std::unique_ptr<TMainForm> form;
    TLiveView* view = nullptr;
    TTreeNode* file = nullptr;
    TTreeNode* open = nullptr;
    TTreeNode* exitNode = nullptr;
    TTreeNode* editNode = nullptr;

    // The nodes by their captions again, after a command that rebuilt the outline.
    void Refind()
    {
        file = FindText(Root(*form), "File");
        open = FindText(Root(*form), "Open");
        exitNode = FindText(Root(*form), "Exit");
        editNode = FindText(Root(*form), "Edit");
    }
};

QTEST_MAIN(LiveViewTest)
#include "LiveView_test.moc"
