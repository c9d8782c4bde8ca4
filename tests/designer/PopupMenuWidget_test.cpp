// The shown popup: keyboard, accelerator letters, mouse, submenus and their delay, long menus
// cut to the screen and scrolled (wheel steps of less than a notch included), edge flipping, the
// highlight leaving with the pointer or over a separator, and how it ends (a choice, Esc, Alt or
// F10, a click outside). The offscreen platform's screen is 800 x 600.
#include "preview/PopupMenuWidget.h"

#include "OffscreenScreens.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The application's style with a submenu delay that a test sets: 0 (the next turn of the event
// loop) unless a test needs to act inside the delay.
class TDelayStyle : public QProxyStyle {
public:
    // Read on every style query, so a test can change it between steps; cleanup sets it back to 0.
    static inline int Delay = 0;

    // Only the submenu delay hint is replaced; every other hint comes from the wrapped application
    // style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_SubMenuPopupDelay)
            return Delay;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Enabled defaults to true, so only greyed entries need the third argument.
PopupEntry Entry(const QString& caption, int id, bool enabled = true)
{
    PopupEntry entry;
    entry.Caption = caption;
    entry.Id = id;
    entry.Enabled = enabled;
    return entry;
}

// Open (1), separator (2), Disabled (3, greyed), More (4: Inner 41, Inner2 42), Last (5).
std::vector<PopupEntry> Sample()
{
    // By index: Open 0, separator 1, Disabled 2, More 3, Last 4; the ids run 1 to 5, so an id is
    // one more than its index.
    std::vector<PopupEntry> entries { Entry("Open", 1), Entry("-", 2), Entry("Disabled", 3, false), Entry("More", 4),
        Entry("Last", 5) };
    entries[3].Children = { Entry("Inner", 41), Entry("Inner2", 42) };
    return entries;
}

// Captions "Item 0" to "Item count-1" with ids from firstId up; for example, Numbered(300, 1001)
// gives ids 1001 to 1300.
std::vector<PopupEntry> Numbered(int count, int firstId)
{
    std::vector<PopupEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(QString("Item %1").arg(i), firstId + i));
    return entries;
}

// Whether the whole row of an item shows in the level's window, between its scroll arrows.
bool RowShown(PopupMenuWidget* level, int item)
{
    const PopupLayout& layout = level->Layout();
    // Row is in layout coordinates; ViewOffset of the current scroll moves it to where it shows in
    // the window, and it counts as shown only when it lies wholly inside the viewport.
    const QRect row = layout.Items()[std::size_t(item)].Row.translated(0, layout.ViewOffset(level->Scroll()));
    return layout.Viewport().contains(row);
}

PopupMenuWidget* Active() { return qobject_cast<PopupMenuWidget*>(QApplication::activePopupWidget()); }

// The centre of an entry's row on the screen.
QPoint RowCentre(PopupMenuWidget* level, int entry)
{
    const int item = level->Layout().ItemOfEntry(entry);
    // Converts an entry index to its layout item first, then maps the row centre to global
    // coordinates.
    return level->mapToGlobal(level->Layout().Items()[std::size_t(item)].Row.center());
}

// Mouse events go to the active popup, as the platform delivers them while a popup is open.
void Click(QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    PopupMenuWidget* active = Active();
    QVERIFY(active);
    // The point is mapped into the active level, so a click on a parent level's row while a
    // submenu is active reaches the submenu widget with a point outside its own window.
    QTest::mouseClick(active, button, {}, active->mapFromGlobal(global));
}

void Move(QPoint global)
{
    PopupMenuWidget* active = Active();
    QVERIFY(active);
    if (!active->geometry().contains(global)) {
        // Off the window: the popup holds the pointer, so the move reaches it all the same.
        const QPoint local = active->mapFromGlobal(global);
        // The local point lies outside the widget's rect and may be negative.
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, {}, {});
        QApplication::sendEvent(active, &move);
        return;
    }
    // Two steps: the platform drops a move to where the pointer already is.
    QTest::mouseMove(active, active->mapFromGlobal(global + QPoint(0, 1)));
    QTest::mouseMove(active, active->mapFromGlobal(global));
}

} // namespace

class PopupMenuWidgetTest : public QObject {
    Q_OBJECT

    std::vector<PopupEntry> FEntries;
    // Recreated by every test that needs other entries, each time with a fresh spy on Finished.
    std::unique_ptr<PopupMenuWidget> FRoot;
    std::unique_ptr<QSignalSpy> FFinished;

    // The result: -2 while the popup is open, else the id given by Finished.
    int Result() const { return FFinished->isEmpty() ? -2 : FFinished->first().first().toInt(); }

private slots:
    // Each test starts with the sample menu popped up at (100, 100), exposed, active, and with
    // nothing highlighted.
    void init()
    {
        FEntries = Sample();
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(FRoot.get()));
        QCOMPARE(Active(), FRoot.get());
        QCOMPARE(FRoot->Highlighted(), -1);
    }

    void cleanup()
    {
        TDelayStyle::Delay = 0;
        // The spy is destroyed before the widget it watches.
        FFinished.reset();
        FRoot.reset();
    }

    void keyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("result"); // -2: still open
        const int D = Qt::Key_Down, U = Qt::Key_Up, R = Qt::Key_Right, L = Qt::Key_Left, E = Qt::Key_Return,
                  X = Qt::Key_Escape;
        // Down from no highlight goes to Open, and Return chooses id 1.
        QTest::newRow("first item") << QList<int> { D, E } << 1;
        QTest::newRow("up wraps to the last") << QList<int> { U, E } << 5;
        // Down, Down goes from Open past the separator to the greyed item, which can be
        // highlighted but not chosen, so the popup stays open.
        QTest::newRow("separator skipped, greyed item not chosen") << QList<int> { D, D, E } << -2;
        // Down three times reaches More; Right opens its submenu with its first row highlighted,
        // so Return chooses 41.
        QTest::newRow("right opens the submenu") << QList<int> { D, D, D, R, E } << 41;
        // Return on More opens the submenu, Down moves from Inner to Inner2, and Enter chooses it.
        QTest::newRow("enter opens the submenu") << QList<int> { D, D, D, E, D, Qt::Key_Enter } << 42;
        // Escape closes only the submenu; Down then moves from More to Last, and Return chooses 5.
        QTest::newRow("esc closes only the submenu") << QList<int> { D, D, D, R, X, D, E } << 5;
        QTest::newRow("left closes the submenu") << QList<int> { D, D, D, R, L, D, E } << 5;
        QTest::newRow("esc on the root ends without a choice") << QList<int> { D, X } << -1;
        QTest::newRow("end, home") << QList<int> { Qt::Key_End, Qt::Key_Home, E } << 1;
    }

    void keyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, result);
        for (int key : keys) {
            PopupMenuWidget* active = Active();
            QVERIFY(active);
            // Each key goes to whichever level is active at that moment, so after a submenu opens
            // the following keys reach it.
            QTest::keyClick(active, Qt::Key(key));
        }
        QCOMPARE(Result(), result);
        // The popup is visible exactly while no result has been given.
        QCOMPARE(FRoot->isVisible(), result == -2);
    }

    void accelerators_data()
    {
        QTest::addColumn<QStringList>("keys"); // a letter, or <Alt>, <F10>, <Enter>
        QTest::addColumn<int>("result"); // -2: still open
        QTest::addColumn<QString>("highlighted"); // the root's highlighted caption while open
        // &Open 1, &Close 2, &copy 3, &Disabled 4 (greyed), &More 5 (&Inner 51, I&tem 52),
        // Dis&k 6 (greyed), &Keep 7, Fish && Chips 8.
        QTest::newRow("one item") << QStringList { "o" } << 1 << "";
        QTest::newRow("letter case ignored") << QStringList { "O" } << 1 << "";
        // 'c' matches both &Close and &copy, since case is ignored, so the first is highlighted
        // without being chosen.
        QTest::newRow("several: the first highlighted") << QStringList { "c" } << -2 << "&Close";
        QTest::newRow("several: the next") << QStringList { "c", "c" } << -2 << "&copy";
        // A third 'c' wraps back to the first match.
        QTest::newRow("several: round again") << QStringList { "c", "c", "C" } << -2 << "&Close";
        QTest::newRow("several: Enter chooses") << QStringList { "c", "c", "<Enter>" } << 3 << "";
        QTest::newRow("disabled item's letter does nothing") << QStringList { "d" } << -2 << "";
        // Dis&k is greyed, so &Keep is the only match and is chosen at once.
        QTest::newRow("a disabled namesake does not count") << QStringList { "k" } << 7 << "";
        QTest::newRow("no item has it") << QStringList { "x", "h" } << -2 << "";
        // Four 'c' presses give Close, copy, Close, copy; if "Fish && Chips" counted, the third
        // press would have landed on it.
        QTest::newRow("doubled ampersand is no accelerator") << QStringList { "c", "c", "c", "c" } << -2
                                                             << "&copy";
        // More is the only 'm' match, so its submenu opens with its first row highlighted, and
        // Return chooses 51.
        QTest::newRow("submenu opens, first row highlighted") << QStringList { "m", "<Enter>" } << 51 << "";
        // 't' in the open submenu matches only I&tem, which is chosen at once.
        QTest::newRow("letter in the submenu") << QStringList { "m", "t" } << 52 << "";
        // Alt ends the whole chain of levels, not just the submenu, so the result is -1.
        QTest::newRow("alt closes the chain") << QStringList { "m", "<Alt>" } << -1 << "";
        QTest::newRow("f10 closes the chain") << QStringList { "c", "<F10>" } << -1 << "";
    }

    void accelerators()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, result);
        QFETCH(QString, highlighted);
        // The popup from init is destroyed before its entries are replaced.
        FRoot.reset();
        FEntries = { Entry("&Open", 1), Entry("&Close", 2), Entry("&copy", 3), Entry("&Disabled", 4, false),
            Entry("&More", 5), Entry("Dis&k", 6, false), Entry("&Keep", 7), Entry("Fish && Chips", 8) };
        FEntries[4].Children = { Entry("&Inner", 51), Entry("I&tem", 52) };
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        for (const QString& key : keys) {
            PopupMenuWidget* active = Active();
            QVERIFY(active);
            if (key == "<Alt>")
                QTest::keyClick(active, Qt::Key_Alt);
            else if (key == "<F10>")
                QTest::keyClick(active, Qt::Key_F10);
            else if (key == "<Enter>")
                QTest::keyClick(active, Qt::Key_Return);
            else
                QTest::keyClick(active, key[0].toLatin1());
        }
        QCOMPARE(Result(), result);
        QCOMPARE(FRoot->isVisible(), result == -2);
        // The highlight is checked only while the popup is still open; a finished popup has no
        // highlight to compare.
        if (result == -2) {
            const int item = FRoot->Highlighted();
            const QString shown = item < 0 ? QString()
                                           : FEntries[std::size_t(FRoot->Layout().Items()[std::size_t(item)].Entry)].Caption;
            QCOMPARE(shown, highlighted);
        }
    }

    void longMenuIsCutToTheScreenAndScrolls()
    {
        // 300 items, popped up in the middle of the 800 x 600 screen.
        FRoot.reset();
        FEntries = Numbered(300, 1);
        // The submenu row and two rows that share the letter 'z' are spread far down the list, so
        // reaching them needs scrolling.
        FEntries[150].Caption = "&Submenu";
        FEntries[150].Children = Numbered(300, 1001);
        FEntries[250].Caption = "&Zebra";
        FEntries[260].Caption = "&zulu";
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        const QRect screen = PopupMenuWidget::WorkAreaAt(QPoint(400, 300));
        QCOMPARE(screen, QRect(0, 0, 800, 600));
        FRoot->PopupAtCursor(QPoint(400, 300), PopupLayout::TAlignment::Left);
        QVERIFY(QTest::qWaitForWindowExposed(FRoot.get()));
        QVERIFY(FRoot->Layout().Scrolls());
        QVERIFY(FRoot->height() <= screen.height());
        QVERIFY2(screen.contains(FRoot->geometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                    .arg(FRoot->x())
                                                                    .arg(FRoot->y())
                                                                    .arg(FRoot->width())
                                                                    .arg(FRoot->height())));
        // While the menu scrolls, both scroll arrows have non-empty rectangles.
        QVERIFY(!FRoot->Layout().UpArrow().isNull() && !FRoot->Layout().DownArrow().isNull());
        QCOMPARE(FRoot->Scroll(), 0);

        // Keyboard moves scroll the highlighted row into view.
        const int last = int(FRoot->Layout().Items().size()) - 1;
        QTest::keyClick(FRoot.get(), Qt::Key_End);
        QCOMPARE(FRoot->Highlighted(), last);
        QVERIFY(RowShown(FRoot.get(), last));
        // End highlights the last row and scrolls just far enough to show it, which is the largest
        // scroll.
        QCOMPARE(FRoot->Scroll(), FRoot->Layout().MaxScroll());
        QTest::keyClick(FRoot.get(), Qt::Key_Down); // wraps to the first
        QCOMPARE(FRoot->Highlighted(), 0);
        QCOMPARE(FRoot->Scroll(), 0);
        // Up from the first row wraps to the last and scrolls back to the bottom.
        QTest::keyClick(FRoot.get(), Qt::Key_Up);
        QVERIFY(RowShown(FRoot.get(), last));
        QTest::keyClick(FRoot.get(), Qt::Key_Home);
        QCOMPARE(FRoot->Scroll(), 0);
        int downs = 0;
        // Counts Down presses until the first scroll, checking after each one that the highlighted
        // row is still fully shown; more than 5 presses shows several rows fit before any scroll
        // is needed.
        while (FRoot->Scroll() == 0 && downs < 300) {
            QTest::keyClick(FRoot.get(), Qt::Key_Down);
            ++downs;
            QVERIFY(RowShown(FRoot.get(), FRoot->Highlighted()));
        }
        QVERIFY(downs > 5 && downs < 300);

        // Accelerator letters scroll too: two items with "z", the first highlighted and shown.
        QTest::keyClick(FRoot.get(), Qt::Key_Home);
        // With two 'z' matches, the first, item 250, is highlighted and scrolled into view without
        // being chosen.
        QTest::keyClick(FRoot.get(), 'z');
        QCOMPARE(FRoot->Highlighted(), 250);
        QVERIFY(FRoot->Scroll() > 0);
        QVERIFY(RowShown(FRoot.get(), 250));
        QTest::keyClick(FRoot.get(), 'z');
        QCOMPARE(FRoot->Highlighted(), 260);
        QVERIFY(RowShown(FRoot.get(), 260));
        // The submenu of a scrolled-to row opens beside the row where it now shows, cut as well.
        QTest::keyClick(FRoot.get(), 's');
        QVERIFY(RowShown(FRoot.get(), 150));
        PopupMenuWidget* submenu = FRoot->Submenu();
        QVERIFY(submenu);
        QVERIFY(submenu->Layout().Scrolls());
        // The submenu also has 300 rows, so it takes the full 600-pixel screen height.
        QCOMPARE(submenu->height(), 600);
        // right() is left plus width minus one, so adding 1 puts the submenu's left edge right
        // against the root's right side.
        QCOMPARE(submenu->geometry().left(), FRoot->geometry().right() + 1);
        QCOMPARE(submenu->Highlighted(), 0);
        QTest::keyClick(submenu, Qt::Key_Escape);
        QVERIFY(!FRoot->Submenu());

        // The wheel scrolls three rows a notch, within the range.
        FRoot->ScrollTo(0);
        const QPoint middle = FRoot->rect().center();
        // An angle delta of -120 is one notch down and scrolls three rows; the pixel delta is
        // empty, so only the angle counts.
        QWheelEvent down(middle, FRoot->mapToGlobal(middle), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
            false);
        QApplication::sendEvent(FRoot.get(), &down);
        QCOMPARE(FRoot->Scroll(), 3 * FRoot->Layout().RowHeight());
        // Two notches up would be six rows, but the scroll stops at 0.
        QWheelEvent up(middle, FRoot->mapToGlobal(middle), {}, QPoint(0, 240), Qt::NoButton, {}, Qt::NoScrollPhase,
            false);
        QApplication::sendEvent(FRoot.get(), &up);
        QCOMPARE(FRoot->Scroll(), 0);

        // Resting on the bottom arrow scrolls on and on; on the top arrow back up.
        Move(FRoot->mapToGlobal(FRoot->Layout().DownArrow().center()));
        // Resting on the down arrow keeps scrolling on a timer, so the test waits until at least
        // three rows have passed.
        QTRY_VERIFY(FRoot->Scroll() >= 3 * FRoot->Layout().RowHeight());
        Move(FRoot->mapToGlobal(FRoot->Layout().Viewport().center()));
        const int stopped = FRoot->Scroll();
        // Waiting 150 ms with no change shows that moving into the viewport stopped the scrolling.
        QTest::qWait(150);
        QCOMPARE(FRoot->Scroll(), stopped);
        Move(FRoot->mapToGlobal(FRoot->Layout().UpArrow().center()));
        QTRY_COMPARE(FRoot->Scroll(), 0);

        // A click on a scrolled row chooses that row.
        FRoot->ScrollTo(10 * FRoot->Layout().RowHeight());
        // With the scroll at 10 rows, a point 2 pixels below the viewport's top falls on item 10,
        // whose id is 11.
        const QPoint top(FRoot->Layout().Viewport().center().x(), FRoot->Layout().Viewport().top() + 2);
        Click(FRoot->mapToGlobal(top));
        QCOMPARE(Result(), 11);
    }

    void theScreenUnderTheCursorDecides_data()
    {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QRect>("screen");
        // The first offscreen screen is 800 x 600 at the origin and the second is 1024 x 768 at x
        // 800, so x 790 and x 810 lie on different screens.
        QTest::newRow("small screen") << QPoint(790, 300) << QRect(0, 0, 800, 600);
        QTest::newRow("large screen") << QPoint(810, 300) << QRect(800, 0, 1024, 768);
    }

    void theScreenUnderTheCursorDecides()
    {
        QFETCH(QPoint, cursor);
        QFETCH(QRect, screen);
        if (QGuiApplication::screens().size() < 2)
            QSKIP("needs the two offscreen screens");
        FRoot.reset();
        FEntries = Numbered(300, 1);
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAtCursor(cursor, PopupLayout::TAlignment::Left);
        // The menu is cut to the height of the screen under the cursor, not to the height of the
        // first screen.
        QCOMPARE(FRoot->height(), screen.height());
        QVERIFY(screen.contains(FRoot->geometry()));
    }

    void longSubmenuIsCutToo()
    {
        FRoot.reset();
        FEntries = Numbered(5, 1);
        FEntries[2].Children = Numbered(300, 1001);
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAtCursor(QPoint(100, 100), PopupLayout::TAlignment::Left);
        // Three Down presses go from no highlight to item 2, the one with children, and Right
        // opens its submenu.
        for (int key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right })
            QTest::keyClick(Active(), Qt::Key(key));
        PopupMenuWidget* submenu = FRoot->Submenu();
        QVERIFY(submenu);
        QVERIFY(submenu->Layout().Scrolls());
        QVERIFY(QRect(0, 0, 800, 600).contains(submenu->geometry()));
        QTest::keyClick(submenu, Qt::Key_End);
        QVERIFY(RowShown(submenu, int(submenu->Layout().Items().size()) - 1));
        QTest::keyClick(submenu, Qt::Key_Return);
        // The last child of Numbered(300, 1001) has id 1300.
        QCOMPARE(Result(), 1300);
    }

    void flipsAtTheScreenEdges_data()
    {
        using A = PopupLayout::TAlignment;
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<A>("alignment");
        QTest::addColumn<QString>("side"); // where the menu must lie against the cursor
        QTest::newRow("room: right and below") << QPoint(100, 100) << A::Left << "right below";
        // A left-aligned menu at x 790 has no room to the right, so it flips and its right side
        // ends at the cursor.
        QTest::newRow("right edge: to the left") << QPoint(790, 100) << A::Left << "left below";
        QTest::newRow("left edge: to the right") << QPoint(10, 100) << A::Right << "right below";
        QTest::newRow("bottom: above") << QPoint(100, 590) << A::Left << "right above";
        QTest::newRow("bottom-right: left, above") << QPoint(790, 590) << A::Left << "left above";
        // A right-aligned menu at x 10 has no room to the left, so it opens to the right instead.
        QTest::newRow("bottom-left, right-aligned: right, above") << QPoint(10, 590) << A::Right << "right above";
    }

    void flipsAtTheScreenEdges()
    {
        QFETCH(QPoint, cursor);
        QFETCH(PopupLayout::TAlignment, alignment);
        QFETCH(QString, side);
        FRoot->hide();
        FRoot.reset();
        FEntries = Sample();
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAtCursor(cursor, alignment);
        const QRect g = FRoot->geometry();
        QVERIFY(QRect(0, 0, 800, 600).contains(g));
        // right() and bottom() are one less than the far edge, so adding 1 gives the edge that
        // should touch the cursor.
        QCOMPARE(side.contains("right") ? g.left() : g.right() + 1, cursor.x());
        QCOMPARE(side.contains("below") ? g.top() : g.bottom() + 1, cursor.y());
    }

    void submenuOpensUpwardAtTheBottom()
    {
        FRoot->hide();
        FRoot.reset();
        FEntries = Sample();
        FEntries[3].Children = Numbered(6, 41); // taller than the room below its row
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAtCursor(QPoint(100, 599), PopupLayout::TAlignment::Left);
        // At y 599 there is no room below, so the menu opens above and its bottom() is 598, which
        // puts its lower edge at the cursor.
        QCOMPARE(FRoot->geometry().bottom(), 598);
        Move(RowCentre(FRoot.get(), 3));
        QTRY_VERIFY(FRoot->Submenu());
        PopupMenuWidget* submenu = FRoot->Submenu();
        const int row = FRoot->Layout().ItemOfEntry(3);
        const int rowBottom = FRoot->mapToGlobal(FRoot->Layout().Items()[std::size_t(row)].Row.bottomLeft()).y();
        QVERIFY(submenu->geometry().bottom() <= 599);
        // Its last row level with the row that opened it.
        QCOMPARE(submenu->mapToGlobal(submenu->Layout().Items().back().Row.bottomLeft()).y(), rowBottom);
    }

    void highlightLeavesWithThePointer()
    {
        Move(RowCentre(FRoot.get(), 0));
        QCOMPARE(FRoot->Highlighted(), FRoot->Layout().ItemOfEntry(0));
        const QPoint outside = FRoot->geometry().bottomRight() + QPoint(30, 30);
        // Moving off the window clears the highlight but does not close the popup.
        Move(outside);
        QCOMPARE(FRoot->Highlighted(), -1);
        QVERIFY(FRoot->isVisible());

        // A row whose submenu is open keeps its highlight; the submenu's own goes.
        Move(RowCentre(FRoot.get(), 3));
        QTRY_VERIFY(FRoot->Submenu());
        PopupMenuWidget* submenu = FRoot->Submenu();
        Move(RowCentre(submenu, 0));
        QCOMPARE(submenu->Highlighted(), 0);
        // Shifted by the submenu's width, the point is outside both levels; the parent's open row
        // keeps its highlight, while the submenu loses its own.
        Move(outside + QPoint(submenu->width(), 0));
        QCOMPARE(FRoot->Highlighted(), FRoot->Layout().ItemOfEntry(3));
        QCOMPARE(submenu->Highlighted(), -1);
        QCOMPARE(FRoot->Submenu(), submenu);
        // Back on the parent level: the submenu's highlight stays away.
        Move(RowCentre(submenu, 1));
        QCOMPARE(submenu->Highlighted(), 1);
        // Returning to the open row on the parent clears the submenu's highlight but leaves the
        // submenu open.
        Move(RowCentre(FRoot.get(), 3));
        QCOMPARE(submenu->Highlighted(), -1);
        QCOMPARE(FRoot->Submenu(), submenu);
    }

    void clickChoosesWithEitherButton_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("button");
        QTest::newRow("left button") << 0 << int(Qt::LeftButton);
        // Entry 4 is Last, id 5; a right-button click chooses just as a left-button click does.
        QTest::newRow("right button") << 4 << int(Qt::RightButton);
    }

    void clickChoosesWithEitherButton()
    {
        QFETCH(int, entry);
        QFETCH(int, button);
        Click(RowCentre(FRoot.get(), entry), Qt::MouseButton(button));
        QCOMPARE(Result(), FEntries[std::size_t(entry)].Id);
        QVERIFY(!FRoot->isVisible());
    }

    void greyedItemAndSeparatorAreNotChosen()
    {
        Click(RowCentre(FRoot.get(), 2));
        // Neither the greyed item nor the separator chooses or closes; the click on Open
        // afterwards shows the popup still reacts.
        Click(RowCentre(FRoot.get(), 1));
        QCOMPARE(Result(), -2);
        QVERIFY(FRoot->isVisible());
        Click(RowCentre(FRoot.get(), 0));
        QCOMPARE(Result(), 1);
    }

    void clickOutsideCloses()
    {
        // A point below and to the right of the window is outside the popup; clicking there ends
        // it with -1 and hides it.
        Click(FRoot->geometry().bottomRight() + QPoint(20, 20));
        QCOMPARE(Result(), -1);
        QVERIFY(!FRoot->isVisible());
    }

    void releaseOfTheOpeningClickChoosesNothing()
    {
        // A release with no matching press on the popup chooses nothing; the full click that
        // follows does.
        QTest::mouseRelease(FRoot.get(), Qt::LeftButton, {}, FRoot->mapFromGlobal(RowCentre(FRoot.get(), 0)));
        QCOMPARE(Result(), -2);
        Click(RowCentre(FRoot.get(), 0));
        QCOMPARE(Result(), 1);
    }

    void hoverOpensSubmenuAndClicksReachEveryLevel()
    {
        Move(RowCentre(FRoot.get(), 3));
        // QTRY waits for the submenu to open, even with a delay of 0, because it opens on a later
        // turn of the event loop.
        QTRY_VERIFY(FRoot->Submenu());
        PopupMenuWidget* submenu = FRoot->Submenu();
        QVERIFY(submenu->isVisible());
        QCOMPARE(Active(), submenu);
        QCOMPARE(FRoot->Highlighted(), FRoot->Layout().ItemOfEntry(3));
        // Beside its row, after it, the first row level with it.
        const int row = FRoot->Layout().ItemOfEntry(3);
        QVERIFY(submenu->geometry().left()
            > FRoot->mapToGlobal(FRoot->Layout().Items()[std::size_t(row)].Row.topRight()).x());
        // The submenu's first row lines up exactly with the top of the row that opened it.
        QCOMPARE(submenu->mapToGlobal(submenu->Layout().Items()[0].Row.topLeft()).y(),
            FRoot->mapToGlobal(FRoot->Layout().Items()[std::size_t(row)].Row.topLeft()).y());

        // Moving onto another row of the parent closes the submenu (after the delay).
        Move(RowCentre(FRoot.get(), 4));
        QTRY_VERIFY(!FRoot->Submenu());
        QCOMPARE(FRoot->Highlighted(), FRoot->Layout().ItemOfEntry(4));
        Move(RowCentre(FRoot.get(), 3));
        QTRY_VERIFY(FRoot->Submenu());
        // Click goes to the submenu, which is now the active popup, and chooses Inner2, id 42.
        Click(RowCentre(FRoot->Submenu(), 1));
        QCOMPARE(Result(), 42);
        QVERIFY(!FRoot->isVisible());
    }

    void clickOnTheParentLevelWhileSubmenuIsOpen()
    {
        Move(RowCentre(FRoot.get(), 3));
        QTRY_VERIFY(FRoot->Submenu());
        // The click is delivered to the active submenu but lands on the parent's Open row, and
        // still chooses id 1.
        Click(RowCentre(FRoot.get(), 0));
        QCOMPARE(Result(), 1);
    }

    void greyedSubmenuDoesNotOpen()
    {
        FRoot.reset();
        // Only More is greyed, so its children stay unchanged.
        FEntries[3].Enabled = false;
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        Move(RowCentre(FRoot.get(), 3));
        // With a delay of 0, 20 ms is ample, so a submenu that had not opened by now would never
        // open.
        QTest::qWait(20); // the delay of 0 has passed
        QCOMPARE(FRoot->Highlighted(), FRoot->Layout().ItemOfEntry(3));
        QVERIFY(!FRoot->Submenu());
        Click(RowCentre(FRoot.get(), 3));
        QCOMPARE(Result(), -2);
    }

    void submenuDelay()
    {
        // Long enough that nothing here runs into it by accident.
        TDelayStyle::Delay = 1000;
        const int more = FRoot->Layout().ItemOfEntry(3);
        const int last = FRoot->Layout().ItemOfEntry(4);

        // Pointing at a row opens its submenu only when the delay has passed.
        Move(RowCentre(FRoot.get(), 3));
        // The row is highlighted at once; only the opening of its submenu waits for the delay.
        QCOMPARE(FRoot->Highlighted(), more);
        QVERIFY(!FRoot->Submenu());
        QTRY_VERIFY_WITH_TIMEOUT(FRoot->Submenu(), 10000);
        PopupMenuWidget* submenu = FRoot->Submenu();

        // A diagonal move: across the next row into the submenu before the delay ends keeps it,
        // and the open row its highlight all the way.
        Move(RowCentre(FRoot.get(), 4));
        // Passing over the next row while the submenu is open leaves the highlight on More instead
        // of moving it.
        QCOMPARE(FRoot->Highlighted(), more);
        QCOMPARE(FRoot->Submenu(), submenu);
        Move(RowCentre(submenu, 1));
        QCOMPARE(submenu->Highlighted(), 1);
        // 1300 ms is longer than the 1000 ms delay, yet the submenu stays open because the pointer
        // ended inside it.
        QTest::qWait(1300);
        QCOMPARE(FRoot->Submenu(), submenu);
        QCOMPARE(FRoot->Highlighted(), more);

        // Staying on another row: the submenu closes when the delay ends and that row is
        // highlighted.
        Move(RowCentre(FRoot.get(), 4));
        QCOMPARE(FRoot->Submenu(), submenu);
        // Staying on Last for the whole delay closes the submenu, and only then does Last take the
        // highlight.
        QTRY_VERIFY_WITH_TIMEOUT(!FRoot->Submenu(), 10000);
        QCOMPARE(FRoot->Highlighted(), last);

        // A click opens at once; so does a key.
        Click(RowCentre(FRoot.get(), 3));
        // No QTRY is needed: a click opens the submenu without waiting for the delay.
        QVERIFY(FRoot->Submenu());
        QTest::keyClick(FRoot->Submenu(), Qt::Key_Escape);
        QVERIFY(!FRoot->Submenu());
        QTest::keyClick(FRoot.get(), Qt::Key_Right);
        QVERIFY(FRoot->Submenu());

        // A separator starts the delay too, and then clears the highlight.
        Move(RowCentre(FRoot.get(), 1));
        // Over the separator the highlight stays on More until the delay ends, and then it is
        // cleared without choosing anything.
        QCOMPARE(FRoot->Highlighted(), more);
        QTRY_VERIFY_WITH_TIMEOUT(!FRoot->Submenu(), 10000);
        QCOMPARE(FRoot->Highlighted(), -1);
        QCOMPARE(Result(), -2);
    }

    void separatorAndColumnGapClearTheHighlight_data()
    {
        QTest::addColumn<bool>("gap"); // else the separator
        QTest::newRow("separator") << false;
        QTest::newRow("gap between columns") << true;
    }

    void separatorAndColumnGapClearTheHighlight()
    {
        QFETCH(bool, gap);
        FRoot.reset();
        // The break on "c" starts a second column, so "a" and the separator form the first column
        // and "c" and "d" the second.
        FEntries = { Entry("a", 1), Entry("-", 2), Entry("c", 3), Entry("d", 4) };
        FEntries[2].Break = PopupEntry::TColumnBreak::BarBreak;
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(FRoot.get()));
        Move(RowCentre(FRoot.get(), 0));
        QCOMPARE(FRoot->Highlighted(), 0);
        const auto& items = FRoot->Layout().Items();
        // Two pixels left of c's row, at the height of a's row, lies between the columns; ItemAt
        // returning -1 there shows the point hits no row.
        const QPoint target = gap ? FRoot->mapToGlobal(QPoint(items[2].Row.left() - 2, items[0].Row.center().y()))
                                  : RowCentre(FRoot.get(), 1);
        QVERIFY(FRoot->Layout().ItemAt(FRoot->mapFromGlobal(target)) == (gap ? -1 : 1));
        Move(target);
        QCOMPARE(FRoot->Highlighted(), -1);
        // Return then chooses nothing.
        QTest::keyClick(FRoot.get(), Qt::Key_Return);
        QCOMPARE(Result(), -2);
    }

    void wheelStepsAddUp_data()
    {
        QTest::addColumn<QList<int>>("angles"); // one wheel event each, angleDelta().y()
        QTest::addColumn<int>("pixels"); // a pixel delta instead when not 0
        QTest::addColumn<int>("rows"); // rows scrolled, when no pixel delta
        // -120 scrolls 3 rows and -240 scrolls 6, for 9 in all.
        QTest::newRow("whole notches") << QList<int> { -120, -240 } << 0 << 9;
        QTest::newRow("three steps of 40 are a notch") << QList<int> { -40, -40, -40 } << 0 << 3;
        QTest::newRow("six steps of 40 are two") << QList<int> { -40, -40, -40, -40, -40, -40 } << 0 << 6;
        QTest::newRow("two steps are not yet a notch") << QList<int> { -40, -40 } << 0 << 0;
        // Partial steps add up: -100 leaves 100 pending; the next -100 makes 200, one notch of 3
        // rows with 80 kept; the next makes 180, 6 rows with 60 kept; the final -60 makes 120, for
        // 9 rows.
        QTest::newRow("a remainder is kept") << QList<int> { -100, -100, -100, -60 } << 0 << 9;
        // The +40 is in the opposite direction, so the 80 gathered so far is dropped; the last -80
        // then starts afresh and stays short of a notch.
        QTest::newRow("a turn back starts afresh") << QList<int> { -80, 40, -80 } << 0 << 0;
        // When a pixel delta is given, it is used and the angle is ignored: -7 scrolls 7 pixels
        // down.
        QTest::newRow("pixel delta scrolls by pixels") << QList<int> { -120 } << -7 << 0;
    }

    void wheelStepsAddUp()
    {
        QFETCH(QList<int>, angles);
        QFETCH(int, pixels);
        QFETCH(int, rows);
        FRoot.reset();
        FEntries = Numbered(300, 1);
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAtCursor(QPoint(400, 300), PopupLayout::TAlignment::Left);
        QVERIFY(QTest::qWaitForWindowExposed(FRoot.get()));
        QVERIFY(FRoot->Layout().Scrolls());
        const QPoint middle = FRoot->rect().center();
        for (int angle : angles) {
            QWheelEvent wheel(middle, FRoot->mapToGlobal(middle), QPoint(0, pixels), QPoint(0, angle), Qt::NoButton, {},
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(FRoot.get(), &wheel);
        }
        // The scroll is pixels, so rows are multiplied by RowHeight; a pixel delta is negated
        // because a negative delta scrolls down, which raises Scroll.
        QCOMPARE(FRoot->Scroll(), pixels != 0 ? -pixels : rows * FRoot->Layout().RowHeight());
    }

    void columnsAreWalkedWithLeftAndRight()
    {
        FRoot.reset();
        FEntries = { Entry("a", 1), Entry("b", 2), Entry("c", 3), Entry("d", 4) };
        FEntries[2].Break = PopupEntry::TColumnBreak::BarBreak;
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        QTest::keyClick(FRoot.get(), Qt::Key_Down);
        QTest::keyClick(FRoot.get(), Qt::Key_Down); // b
        // Right moves to the next column's row at the same height, so from b, the second row of
        // column one, it lands on d, item 3.
        QTest::keyClick(FRoot.get(), Qt::Key_Right); // d, level with b
        QCOMPARE(FRoot->Highlighted(), 3);
        QTest::keyClick(FRoot.get(), Qt::Key_Left); // back to b
        QCOMPARE(FRoot->Highlighted(), 1);
        QTest::keyClick(FRoot.get(), Qt::Key_Return);
        QCOMPARE(Result(), 2);
    }
};

int main(int argc, char** argv)
{
    // Called before the QApplication exists, because the screens are set up when the application
    // starts; it returns a file name that is removed once the application is running.
    const QString screens = OffscreenScreens::Use(OffscreenScreens::TwoScreens);
    QApplication application(argc, argv);
    // QApplication takes ownership of the style; installing it before any test lets every popup
    // read TDelayStyle::Delay.
    QApplication::setStyle(new TDelayStyle);
    if (!screens.isEmpty())
        QFile::remove(screens);
    PopupMenuWidgetTest test;
    // qExec is run on a test object made here, not through QTEST_MAIN, so the screens and the
    // style are in place before any test runs.
    return QTest::qExec(&test, argc, argv);
}
#include "PopupMenuWidget_test.moc"
