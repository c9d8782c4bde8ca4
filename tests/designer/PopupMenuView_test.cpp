// The preview bound to the menu model: entries built from the items, bitmaps drawn transparently,
// the menu put at the cursor by its alignment, the chosen item's click handler run after the
// popup has closed, and the rendered image.
#include "preview/PopupMenuWidget.h"
#include "preview/TPopupMenuView.h"
#include "graphics/TBitmap.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Returns the new item so a test can set its properties in the same statement, as in AddItem(root,
// "Hidden")->SetVisible(false).
TMenuItem* AddItem(TMenuItem* parent, const std::string& caption)
{
    auto* item = new TMenuItem();
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// qobject_cast gives nullptr both when no popup is open and when the open popup is some other kind
// of widget.
PopupMenuWidget* Active() { return qobject_cast<PopupMenuWidget*>(QApplication::activePopupWidget()); }

// Runs action on the shown popup as soon as the event loop of the popup runs.
void WhenShown(std::function<void(PopupMenuWidget*)> action)
{
    // The timer is queued before Exec or Popup is called; those block in the popup's event loop,
    // so the zero-delay timer fires only once the popup is up.
    QTimer::singleShot(0, [action] {
        PopupMenuWidget* popup = Active();
        QVERIFY(popup);
        action(popup);
        // The action often ends the popup itself by choosing or pressing Escape, so Escape is sent
        // only if a popup is still active afterwards; otherwise Exec would not return.
        if (Active())
            QTest::keyClick(Active(), Qt::Key_Escape); // never leave a popup open
    });
}

void ClickEntry(PopupMenuWidget* level, int entry)
{
    // Entry indexes and layout item indexes are numbered separately, so ItemOfEntry converts one
    // to the other; Row is in the level's own coordinates, which is what mouseClick expects.
    const auto& row = level->Layout().Items()[std::size_t(level->Layout().ItemOfEntry(entry))].Row;
    QTest::mouseClick(level, Qt::LeftButton, {}, row.center());
}

} // namespace

class PopupMenuViewTest : public QObject {
    Q_OBJECT

private slots:
    // Builds one item of each kind and checks that each maps to an entry with the matching flag,
    // in model order.
    void entriesFollowTheItems()
    {
        TPopupMenu menu;
        TMenuItem* root = menu.Items();
        TMenuItem* file = AddItem(root, "File");
        file->SetDefault(true);
        AddItem(root, "-");
        AddItem(root, "Hidden")->SetVisible(false);
        AddItem(root, "Off")->SetEnabled(false);
        TMenuItem* radio = AddItem(root, "Radio");
        radio->SetRadioItem(true);
        radio->SetChecked(true);
        AddItem(root, "Column")->SetBreak(mbBarBreak);
        TMenuItem* sub = AddItem(root, "Sub");
        sub->SetBreak(mbBreak);
        TMenuItem* inner = AddItem(sub, "Caf\xE9");

        const TPopupMenuView view(menu);
        const auto& e = view.Entries();
        // Seven root items give seven entries: the hidden item still gets an entry with Visible
        // false, and "Caf\xE9" sits under Sub's Children, not at the top level.
        QCOMPARE(e.size(), std::size_t(7));
        QCOMPARE(e[0].Caption, QString("File"));
        QVERIFY(e[0].Default);
        QVERIFY(e[1].IsSeparator());
        QVERIFY(!e[2].Visible);
        QVERIFY(!e[3].Enabled);
        QVERIFY(e[4].Checked && e[4].RadioItem);
        QCOMPARE(e[5].Break, PopupEntry::TColumnBreak::BarBreak);
        QCOMPARE(e[6].Break, PopupEntry::TColumnBreak::Break);
        QCOMPARE(e[6].Children.size(), std::size_t(1));
        // Captions are the code page's bytes; 0xE9 is e acute in the Western code page.
        QVERIFY(e[6].Children[0].Caption.startsWith("Caf"));
        // Length 4 means the one byte became one character, neither dropped nor split.
        QCOMPARE(e[6].Children[0].Caption.size(), 4);
        // ItemOf maps an entry Id back to its model item, nested entries included; -1 and an id no
        // entry has both give nullptr.
        QCOMPARE(view.ItemOf(e[0].Id), file);
        QCOMPARE(view.ItemOf(e[6].Children[0].Id), inner);
        QCOMPARE(view.ItemOf(-1), nullptr);
        QCOMPARE(view.ItemOf(99), nullptr);
        // No item here set a bitmap, so every entry's image is null.
        for (const auto& entry : e)
            QVERIFY(entry.Bitmap.isNull());
    }

    void shortCutsBecomeTheirTexts()
    {
        TPopupMenu menu;
        AddItem(menu.Items(), "Save")->SetShortCut(0x4053);
        AddItem(menu.Items(), "Open")->SetShortCut(0x604F);
        AddItem(menu.Items(), "None");
        AddItem(menu.Items(), "Keypad")->SetShortCut(0x4061); // a key without a name
        const TPopupMenuView view(menu);
        const auto& e = view.Entries();
        QCOMPARE(e[0].ShortCut, QString("Ctrl+S"));
        QCOMPARE(e[1].ShortCut, QString("Shift+Ctrl+O"));
        // An item with no shortcut gets empty text.
        QVERIFY(e[2].ShortCut.isEmpty());
        // A shortcut whose key has no name gives no text at all, not a partial text with only the
        // modifier.
        QVERIFY(e[3].ShortCut.isEmpty());
    }

    void longMenuIsCutToTheScreen()
    {
        TPopupMenu menu;
        for (int i = 0; i < 300; ++i)
            AddItem(menu.Items(), "Item " + std::to_string(i));
        TMenuItem* last = menu.Items()->Items(299);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect shown;
        bool scrolls = false;
        // Geometry and scroll state are recorded before any key; End then highlights the last item
        // and Return chooses it, so Exec returns that item.
        WhenShown([&](PopupMenuWidget* popup) {
            shown = popup->geometry();
            scrolls = popup->Layout().Scrolls();
            QTest::keyClick(popup, Qt::Key_End);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        TPopupMenuView view(menu);
        QCOMPARE(view.Exec(screen.center()), last);
        QVERIFY(scrolls);
        QVERIFY(screen.contains(shown));
        // The popup takes the full height of the available screen area and scrolls the rest.
        QCOMPARE(shown.height(), screen.height());
        // The render command's image is no screen: it shows the whole menu.
        const QImage whole = view.Render();
        // Render is expected to match a layout built from the same entries and the application
        // font, with no screen limit, so it is taller than the screen.
        QCOMPARE(whole.height(), PopupLayout(view.Entries(), QGuiApplication::font(), false).Size().height());
        QVERIFY(whole.height() > screen.height());
    }

    void bitmapDrawnTransparently()
    {
        TBitmap bitmap;
        bitmap.Width = 3;
        bitmap.Height = 2;
        bitmap.BitsPerPixel = 24;
        // Top row first: the bottom-left pixel (blue) is the transparent colour.
        bitmap.Pixels = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF0000FFu };
        // BitmapImage turns the raw pixels into an image in which every pixel of the bottom-left
        // colour becomes fully transparent.
        const QImage image = TPopupMenuView::BitmapImage(bitmap);
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(image.pixel(0, 0), 0xFFFF0000u);
        QCOMPARE(image.pixel(1, 0), 0xFF00FF00u);
        // This pixel has the bottom-left colour although it is in the top row, so the transparent
        // colour is matched anywhere in the image, not only at that corner.
        QCOMPARE(qAlpha(image.pixel(2, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(0, 1)), 0);
        // The white pixel is not the transparent colour, so it is kept unchanged.
        QCOMPARE(image.pixel(1, 1), 0xFFFFFFFFu);
        QCOMPARE(qAlpha(image.pixel(2, 1)), 0);

        // A default-constructed bitmap gives a null image.
        QVERIFY(TPopupMenuView::BitmapImage(TBitmap()).isNull());
        TBitmap broken = bitmap;
        broken.Pixels.pop_back(); // pixels not matching the size are not drawn
        // Five pixels for a 3 x 2 size, which needs 6, gives a null image.
        QVERIFY(TPopupMenuView::BitmapImage(broken).isNull());

        TPopupMenu menu;
        AddItem(menu.Items(), "pic")->SetBitmap(bitmap);
        // Only the Bitmap getter is called; the entry must still get a null image.
        AddItem(menu.Items(), "asked, empty")->Bitmap();
        const TPopupMenuView view(menu);
        // An entry's image is the same as what BitmapImage makes from the item's bitmap.
        QCOMPARE(view.Entries()[0].Bitmap, image);
        QVERIFY(view.Entries()[1].Bitmap.isNull());
    }

    void popsUpAtTheCursorByAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("leftEdge"); // 0: at the cursor, 1: right edge at it, 2: centred
        QTest::newRow("left") << int(paLeft) << false << 0;
        QTest::newRow("right") << int(paRight) << false << 1;
        QTest::newRow("center") << int(paCenter) << false << 2;
        // Right-to-left mirrors left and right alignment; centred stays centred.
        QTest::newRow("right to left: left opens to the left") << int(paLeft) << true << 1;
        QTest::newRow("right to left: right opens to the right") << int(paRight) << true << 0;
        QTest::newRow("right to left: center") << int(paCenter) << true << 2;
    }

    void popsUpAtTheCursorByAlignment()
    {
        QFETCH(int, alignment);
        QFETCH(bool, rightToLeft);
        QFETCH(int, leftEdge);
        TPopupMenu menu;
        AddItem(menu.Items(), "A caption of some width");
        menu.SetAlignment(TPopupAlignment(alignment));
        // The layout direction is global to the application, so it is set just before Exec and put
        // back right after it.
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QPoint cursor(300, 200);
        QRect shown;
        // The action only records the geometry; WhenShown then presses Escape, which is why Exec
        // returns nullptr.
        WhenShown([&](PopupMenuWidget* popup) { shown = popup->geometry(); });
        TPopupMenuView view(menu);
        QCOMPARE(view.Exec(cursor), nullptr);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // A width over 100 keeps the three expected left edges apart, so a wrong alignment cannot
        // pass by chance.
        QVERIFY(shown.width() > 100);
        QCOMPARE(shown.top(), cursor.y());
        // For example, with a width of 200 and the cursor at x 300, the left edges are 300 at the
        // cursor, 100 with the right edge at the cursor, and 200 when centred.
        const int expected[] = { cursor.x(), cursor.x() - shown.width(), cursor.x() - shown.width() / 2 };
        QCOMPARE(shown.left(), expected[leftEdge]);
    }

    void clickHandlerRunsAfterThePopupClosed()
    {
        TPopupMenu menu;
        AddItem(menu.Items(), "first");
        // The target sits under "sub", the last root item, so End highlights "sub", Right opens
        // its submenu, and Return there chooses the target.
        TMenuItem* target = AddItem(AddItem(menu.Items(), "sub"), "target");
        int runs = 0;
        // This starts as true so that the check fails if the handler never runs.
        bool popupOpenDuringClick = true;
        TComponent* sender = nullptr;
        // The lambda captures the test's locals by reference; it records how often it ran, its
        // sender, and whether any popup was still open at the time.
        target->SetOnClick(TNotifyEvent(this, "Handler", [&](TComponent* s) {
            ++runs;
            sender = s;
            popupOpenDuringClick = QApplication::activePopupWidget() != nullptr;
        }));
        WhenShown([](PopupMenuWidget* popup) {
            QTest::keyClick(popup, Qt::Key_End);
            QTest::keyClick(popup, Qt::Key_Right);
            QVERIFY(popup->Submenu());
            QTest::keyClick(popup->Submenu(), Qt::Key_Return);
        });
        // Popup returns only after the popup has closed and the chosen item's handler has run, so
        // the counters can be checked right away.
        TPopupMenuView::Popup(menu, QPoint(100, 100));
        QCOMPARE(runs, 1);
        // The handler's sender is the clicked item itself.
        QCOMPARE(sender, target);
        QVERIFY(!popupOpenDuringClick);
    }

    void nothingRunsWithoutAChoice()
    {
        TPopupMenu menu;
        int runs = 0;
        AddItem(menu.Items(), "a")->SetOnClick(TNotifyEvent(this, "Handler", [&](TComponent*) { ++runs; }));
        // Escape on the root closes the menu without a choice, so no handler may run.
        WhenShown([](PopupMenuWidget* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
        TPopupMenuView::Popup(menu, QPoint(100, 100));
        QCOMPARE(runs, 0);
    }

    void radioToggleShowsAtTheNextPopup()
    {
        // A handler that toggles radio items, as the designer gives to the items it adds.
        TPopupMenu menu;
        TMenuItem* a = AddItem(menu.Items(), "a");
        TMenuItem* b = AddItem(menu.Items(), "b");
        for (TMenuItem* item : { a, b }) {
            item->SetRadioItem(true);
            // The handler only flips the clicked item; the check that a is unchecked afterwards
            // shows the model clears the other radio item when b is checked.
            item->SetOnClick(TNotifyEvent(this, "Toggle", [](TComponent* s) {
                auto* clicked = static_cast<TMenuItem*>(s);
                clicked->SetChecked(!clicked->Checked());
            }));
        }
        a->SetChecked(true);
        // Entry 1 is b, the item not yet checked.
        WhenShown([](PopupMenuWidget* popup) { ClickEntry(popup, 1); });
        TPopupMenuView::Popup(menu, QPoint(100, 100));
        QVERIFY(b->Checked());
        QVERIFY(!a->Checked());
        // A view built after the handler ran shows the toggled states.
        const TPopupMenuView next(menu);
        QVERIFY(!next.Entries()[0].Checked);
        QVERIFY(next.Entries()[1].Checked);
    }

    void noVisibleItemsShowsNothing()
    {
        TPopupMenu empty;
        // No WhenShown is queued here, so if Exec showed a popup nothing would close it; returning
        // nullptr at once shows an empty or fully hidden menu is never shown.
        QCOMPARE(TPopupMenuView(empty).Exec(QPoint(10, 10)), nullptr);
        TPopupMenu hidden;
        AddItem(hidden.Items(), "x")->SetVisible(false);
        TPopupMenuView view(hidden);
        QCOMPARE(view.Exec(QPoint(10, 10)), nullptr);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // With no visible item there is nothing to draw, so Render gives a null image.
        QVERIFY(view.Render().isNull());
    }

    void renderDrawsWhatThePopupShows()
    {
        TPopupMenu menu;
        AddItem(menu.Items(), "Open")->SetDefault(true);
        AddItem(menu.Items(), "-");
        TMenuItem* checked = AddItem(menu.Items(), "Checked");
        checked->SetChecked(true);
        AddItem(menu.Items(), "Next")->SetBreak(mbBarBreak);
        AddItem(AddItem(menu.Items(), "Sub"), "Inner");
        // This caption holds a tab as well as a shortcut, so both texts are drawn in the same row.
        AddItem(menu.Items(), "Save\tnow")->SetShortCut(0x4053);
        TBitmap bitmap;
        bitmap.Width = 2;
        bitmap.Height = 1;
        bitmap.BitsPerPixel = 24;
        bitmap.Pixels = { 0xFF00FF00u, 0xFFFF0000u };
        TMenuItem* greyed = AddItem(menu.Items(), "Greyed\tF2");
        greyed->SetBitmap(bitmap);
        greyed->SetEnabled(false);
        TPopupMenuView view(menu);
        // Rendered before Exec, from the same view that is shown next.
        const QImage rendered = view.Render();
        QVERIFY(!rendered.isNull());
        QImage shown;
        // grab copies the pixels of the popup while it is open.
        WhenShown([&](PopupMenuWidget* popup) { shown = popup->grab().toImage(); });
        view.Exec(QPoint(50, 50));
        QCOMPARE(shown.size(), rendered.size());
        // The grab is converted so both images are compared in the same RGB32 pixel format.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), rendered);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(PopupMenuViewTest)
#include "PopupMenuView_test.moc"
