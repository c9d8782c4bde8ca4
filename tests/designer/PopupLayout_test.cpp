// The popup's geometry: rows, columns and bar lines, hidden entries, the bitmap cell, the
// shortcut column, where a menu goes against the cursor and the screen, and the cascade of
// submenus opened down an item path.
#include "preview/PopupLayout.h"

#include "base/EMenuError.h"
#include "preview/PopupCascade.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

using TBreak = PopupEntry::TColumnBreak;

// Builds a visible or hidden entry with a caption and a column break; the tests set Children,
// Default, Enabled, Bitmap and ShortCut on the result afterwards.
PopupEntry Entry(const QString& caption, TBreak brk = TBreak::None, bool visible = true)
{
    PopupEntry entry;
    entry.Caption = caption;
    entry.Break = brk;
    entry.Visible = visible;
    return entry;
}

// Gives count plain entries captioned "Item 0" to "Item count-1", all visible and with no break; a
// count of 0 gives an empty vector. The long menus the scrolling tests need come from here.
std::vector<PopupEntry> Numbered(int count)
{
    std::vector<PopupEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(QString("Item %1").arg(i)));
    return entries;
}

// The width the layout gives a shown text: its advance in the caption font, rounded up.
int ShownWidth(const QString& text, bool bold = false)
{
    // The ceiling makes a fractional advance such as 41.3 into 42, the whole pixel width a layout
    // rect can hold. Passing bold through CaptionFont lets Default entries be checked against bold
    // metrics.
    return int(std::ceil(QFontMetricsF(PopupLayout::CaptionFont(QGuiApplication::font(), bold)).horizontalAdvance(text)));
}

// Reflects a rect within a strip of the given width: x becomes width - x - w. With width 200, a
// rect at x 10 and width 30 moves to x 160, so its right pixel 189 matches the left pixel 10 from
// the other side. A null rect stays null, so absent cells, pictures or arrows still compare equal.
QRect MirrorOf(const QRect& r, int width)
{
    return r.isNull() ? r : QRect(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix, which reads them with QFETCH.
class PopupLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // A caption of "-" is expected to become a separator row, with separator height and no cell.
    // Only the first entry has a child.
    void rowsStackInOneColumn()
    {
        std::vector<PopupEntry> entries { Entry("Open"), Entry("-"), Entry("A much longer caption") };
        entries[0].Children.push_back(Entry("Sub"));
        // The last argument is the right-to-left flag; false lays the popup out left to right.
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        const auto& items = layout.Items();
        QCOMPARE(items.size(), std::size_t(3));
        QCOMPARE(layout.ColumnCount(), 1);
        QVERIFY(layout.Bars().empty());

        // Frame is the inset between the popup's edge and its rows, so the first row starts at
        // (Frame, Frame).
        const int f = PopupLayout::Frame;
        QCOMPARE(items[0].Row.topLeft(), QPoint(f, f));
        // A QRect's bottom is inclusive, so a top of bottom + 1 means the rows touch with no gap.
        QCOMPARE(items[1].Row.top(), items[0].Row.bottom() + 1);
        QCOMPARE(items[1].Row.height(), PopupLayout::SeparatorHeight);
        QVERIFY(items[1].Separator);
        QVERIFY(items[1].Cell.isNull());
        QCOMPARE(items[2].Row.top(), items[1].Row.bottom() + 1);
        QCOMPARE(items[2].Row.height(), items[0].Row.height());
        // A text row must hold the 16 px cell plus RowPadding above and below it.
        QVERIFY(items[0].Row.height() >= PopupLayout::CellSize + 2 * PopupLayout::RowPadding);
        // One width for every row of a column, set by the widest caption.
        for (const auto& item : items)
            QCOMPARE(item.Row.width(), items[0].Row.width());
        QCOMPARE(items[2].Text.width(), ShownWidth("A much longer caption"));
        // The popup's size is the far edge of the rows plus the frame on the right and the bottom.
        QCOMPARE(layout.Size(), QSize(items[0].Row.right() + 1 + f, items[2].Row.bottom() + 1 + f));

        // The cell sits at the row's leading edge, vertically centred; the caption follows it.
        QCOMPARE(items[0].Cell.size(), QSize(16, 16));
        // The first column's rows start at Frame, so the cell is inset from the popup's edge by
        // Frame plus CellMargin.
        QCOMPARE(items[0].Cell.left(), f + PopupLayout::CellMargin);
        QCOMPARE(items[0].Cell.center().y(), items[0].Row.center().y());
        QVERIFY(items[0].Text.left() > items[0].Cell.right());
        // Only a row with sub-items reserves an arrow.
        QVERIFY(!items[0].Arrow.isNull());
        QVERIFY(items[0].Arrow.left() > items[0].Text.right());
        QVERIFY(items[2].Arrow.isNull());

        // ItemAt takes a point in popup coordinates. (0, 0) lies in the frame, outside every row,
        // and gives -1.
        QCOMPARE(layout.ItemAt(items[2].Row.center()), 2);
        QCOMPARE(layout.ItemAt(QPoint(0, 0)), -1);
    }

    // A Default entry's caption is measured in the bold caption font. For this caption the bold
    // advance is wider, so the popup grows. QVERIFY2 prints both widths if it fails.
    void defaultCaptionIsMeasuredBold()
    {
        std::vector<PopupEntry> entries { Entry("Wide bold caption") };
        const int normal = PopupLayout(entries, QGuiApplication::font(), false).Size().width();
        entries[0].Default = true;
        const int bold = PopupLayout(entries, QGuiApplication::font(), false).Size().width();
        QVERIFY2(bold > normal, qPrintable(QString("%1 vs %2").arg(bold).arg(normal)));
    }

    // Each row pairs a stored caption with the text whose width the layout must use. A single
    // ampersand is dropped, a doubled one shows as one, and a lone trailing one is dropped. Text
    // after a tab is left out. In the remaining rows both strings are identical, so the caption
    // must be measured unchanged, with full text shaping.
    void captionWidthAsShown_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accelerator") << "&Open" << "Open";
        QTest::newRow("doubled ampersand") << "Fish && Chips" << "Fish & Chips";
        QTest::newRow("trailing ampersand") << "Open&" << "Open";
        QTest::newRow("tab text left out") << "Open\tCtrl+O" << "Open";
        QTest::newRow("Latin-1 letters") << QString::fromUtf8("Caf\xc3\xa9 \xc3\x86ther \xc2\xbd") << QString::fromUtf8("Caf\xc3\xa9 \xc3\x86ther \xc2\xbd");
        QTest::newRow("combining mark: shaped") << QString::fromUtf8("Cafe\xcc\x81") << QString::fromUtf8("Cafe\xcc\x81");
        QTest::newRow("other script: shaped") << QString::fromUtf8("\xce\xa9mega \xd0\x96") << QString::fromUtf8("\xce\xa9mega \xd0\x96");
        QTest::newRow("soft hyphen: shaped") << QString::fromUtf8("Hy\xc2\xadphen") << QString::fromUtf8("Hy\xc2\xadphen");
    }

    void captionWidthAsShown()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        // Both the normal and the bold (Default) font are checked, so the ampersand and tab
        // handling must hold in each.
        for (bool bold : { false, true }) {
            std::vector<PopupEntry> entries { Entry(caption) };
            entries[0].Default = bold;
            const PopupLayout layout(entries, QGuiApplication::font(), false);
            QCOMPARE(layout.Items()[0].Text.width(), ShownWidth(shown, bold));
        }
    }

    // columnOfItem gives the expected column of each laid-out item. Hidden entries produce no
    // item, so this list can be shorter than the entries. bars counts the vertical bar lines.
    void columns_data()
    {
        QTest::addColumn<std::vector<PopupEntry>>("entries");
        QTest::addColumn<QList<int>>("columnOfItem");
        QTest::addColumn<int>("bars");

        // Break opens a new column without a line; BarBreak opens one and draws a single bar.
        QTest::newRow("break") << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::Break), Entry("c") }
                               << QList<int> { 0, 1, 1 } << 0;
        QTest::newRow("bar break") << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::BarBreak), Entry("c") }
                                   << QList<int> { 0, 1, 1 } << 1;
        // Only the BarBreak draws a bar, so three columns still give one bar.
        QTest::newRow("three columns") << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::BarBreak),
            Entry("c", TBreak::Break) } << QList<int> { 0, 1, 2 }
                                       << 1;
        // A separator carrying a Break still opens the new column.
        QTest::newRow("separator opens a column")
            << std::vector<PopupEntry> { Entry("a"), Entry("-", TBreak::Break) } << QList<int> { 0, 1 } << 0;
        // A break on the first shown row has no column before it, so it opens nothing and draws no
        // bar.
        QTest::newRow("break on the first row opens no empty column")
            << std::vector<PopupEntry> { Entry("a", TBreak::BarBreak), Entry("b") } << QList<int> { 0, 0 } << 0;
        // A hidden entry's break is dropped with it, so "c" stays in column 0 and only two items
        // remain.
        QTest::newRow("hidden entry's break is left out")
            << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::BarBreak, false), Entry("c") }
            << QList<int> { 0, 0 } << 0;
        // Once the hidden first row is skipped, "b" is the first shown row, so its Break is
        // ignored as on a first row.
        QTest::newRow("break after hidden first row")
            << std::vector<PopupEntry> { Entry("a", TBreak::None, false), Entry("b", TBreak::Break), Entry("c") }
            << QList<int> { 0, 0 } << 0;
    }

    // Walks the items in order. Within a column, rows share a left edge and stack. At a column
    // change, the new column must start at the top, lie the right gap away and, for a bar break,
    // have its line between the columns.
    void columns()
    {
        QFETCH(std::vector<PopupEntry>, entries);
        QFETCH(QList<int>, columnOfItem);
        QFETCH(int, bars);
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        const auto& items = layout.Items();
        QCOMPARE(items.size(), std::size_t(columnOfItem.size()));
        QCOMPARE(int(layout.Bars().size()), bars);
        QCOMPARE(layout.ColumnCount(), columnOfItem.last() + 1);
        int height = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].Column, columnOfItem[int(i)]);
            // Tracks the lowest row bottom plus the frame, which the popup height must equal at
            // the end. The tallest column therefore sets the height.
            height = std::max(height, items[i].Row.bottom() + 1 + PopupLayout::Frame);
            if (i == 0)
                continue;
            if (items[i].Column == items[i - 1].Column) {
                QCOMPARE(items[i].Row.left(), items[i - 1].Row.left());
                QCOMPARE(items[i].Row.top(), items[i - 1].Row.bottom() + 1);
            } else {
                // A new column starts at the top, after the previous column and its gap.
                QCOMPARE(items[i].Row.top(), PopupLayout::Frame);
                // Counts the pixels strictly between the previous column's right edge and this
                // column's left edge.
                const int gap = items[i].Row.left() - items[i - 1].Row.right() - 1;
                // Item::Entry is the index into the source entries, not into the items, because
                // hidden entries produce no item.
                const bool bar = entries[std::size_t(items[i].Entry)].Break == TBreak::BarBreak;
                QCOMPARE(gap, bar ? PopupLayout::BarBreakGap : PopupLayout::BreakGap);
                if (bar) {
                    // Every case has at most one bar, so the first one is the bar that belongs to
                    // this gap.
                    const QRect line = layout.Bars().front();
                    QVERIFY(line.left() > items[i - 1].Row.right());
                    QVERIFY(line.right() < items[i].Row.left());
                    QCOMPARE(line.top(), PopupLayout::Frame);
                    // The bar spans the full inner height, from Frame down to the popup height
                    // less Frame.
                    QCOMPARE(line.bottom() + 1, layout.Size().height() - PopupLayout::Frame);
                }
            }
        }
        QCOMPARE(layout.Size().height(), height);
    }

    // Label keeps the ampersands, unlike the measured width. ColumnText is the text after the
    // first tab or BEL, with later separators turned into spaces and any ShortCut added after a
    // space. An empty accelerator column means no accelerator.
    void entryTexts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortCut");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("accelerator"); // empty: none
        QTest::newRow("plain") << "Open" << "" << "Open" << "" << "";
        QTest::newRow("accelerator") << "&Open" << "" << "&Open" << "" << "o";
        // The accelerator is expected in lower case: "&As" gives "a".
        QTest::newRow("accelerator inside, upper case") << "Save &As" << "" << "Save &As" << "" << "a";
        QTest::newRow("doubled ampersand is no accelerator") << "Fish && Chips" << "" << "Fish && Chips" << ""
                                                             << "";
        // The doubled ampersand is skipped, and the first single one precedes "C", so the expected
        // accelerator is "c"; the later "&E" does not count.
        QTest::newRow("first single ampersand counts") << "A&&B &Cd &Ef" << "" << "A&&B &Cd &Ef" << "" << "c";
        QTest::newRow("trailing ampersand") << "Open&" << "" << "Open&" << "" << "";
        QTest::newRow("tab text") << "&Open\tCtrl+O" << "" << "&Open" << "Ctrl+O" << "o";
        QTest::newRow("only the first tab splits") << "A\tB\tC" << "" << "A" << "B C" << "";
        // An ampersand after the split belongs to the column text and gives no accelerator.
        QTest::newRow("accelerator after the tab is none") << "Open\t&X" << "" << "Open" << "&X" << "";
        QTest::newRow("shortcut") << "Save" << "Ctrl+S" << "Save" << "Ctrl+S" << "";
        // The tab text comes first and the ShortCut follows after a space: "now Ctrl+S".
        QTest::newRow("tab text and shortcut") << "Save\tnow" << "Ctrl+S" << "Save" << "now Ctrl+S" << "";
        QTest::newRow("BEL splits too") << "&Go\aF5" << "" << "&Go" << "F5" << "g";
        // Only the first separator, here the BEL, splits; the later tab and BEL become spaces,
        // which gives "B C D".
        QTest::newRow("the first of tab and BEL splits") << "A\aB\tC\aD" << "" << "A" << "B C D" << "";
    }

    // Checks PopupEntry's own text accessors directly, without building a layout.
    void entryTexts()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shortCut);
        QFETCH(QString, label);
        QFETCH(QString, column);
        QFETCH(QString, accelerator);
        PopupEntry entry = Entry(caption);
        entry.ShortCut = shortCut;
        QCOMPARE(entry.Label(), label);
        QCOMPARE(entry.ColumnText(), column);
        // An empty expected value maps to a default QChar, meaning no accelerator; any other value
        // is compared by its first character.
        QCOMPARE(entry.Accelerator(), accelerator.isEmpty() ? QChar() : accelerator[0]);
    }

    void shortCutColumn()
    {
        // Each menu column has its own shortcut column, starting one gap after its widest
        // caption, so every text of it starts at one x; a BEL sends its text to the far edge.
        std::vector<PopupEntry> entries { Entry("&Open\tCtrl+O"), Entry("Save as"), Entry("Plain"), Entry("More"),
            Entry("Second column", TBreak::Break), Entry("Rename\tF2"), Entry("Right\aShift+F3"),
            Entry("Third", TBreak::BarBreak), Entry("Has no shortcut") };
        // ShortCut alone puts text in the shortcut column. "Shift+Ctrl+S" is the widest shortcut
        // text of column 0.
        entries[1].ShortCut = "Shift+Ctrl+S";
        // Item 3 reserves an arrow but has no shortcut text, so it checks that the arrow lies
        // after its column's shortcut area.
        entries[3].Children.push_back(Entry("sub"));
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        const auto& items = layout.Items();
        // One case per menu column that has shortcut texts; the third column, rows 7 and 8, is
        // checked separately below.
        struct TColumnCase {
            QList<int> Rows; // rows with a text for the shortcut column
            QString Widest; // the widest caption of the menu column
            QString WidestText; // the widest text of its shortcut column
        };
        // Column 0 holds rows 0 and 1 from tab text and ShortCut. Column 1 holds rows 5 and 6, and
        // row 6's text comes after a BEL. Rows 2, 3 and 4 have no such text.
        for (const TColumnCase& c : { TColumnCase { { 0, 1 }, "Save as", "Shift+Ctrl+S" },
                 TColumnCase { { 5, 6 }, "Second column", "Shift+F3" } }) {
            // The shared left edge of the shortcut column: where the captions start, plus the
            // widest caption, plus ShortCutGap.
            const int x = items[std::size_t(c.Rows[0])].Text.left() + ShownWidth(c.Widest) + PopupLayout::ShortCutGap;
            for (int i : c.Rows) {
                const auto& item = items[std::size_t(i)];
                QCOMPARE(item.ShortCut.left(), x);
                QCOMPARE(item.ShortCut.width(), ShownWidth(c.WidestText));
                QCOMPARE(item.ShortCut.top(), item.Row.top());
                QCOMPARE(item.ShortCut.height(), item.Row.height());
                // The shortcut area ends ArrowSpace short of the row's right edge, so arrow room
                // stays free even in rows without an arrow.
                QCOMPARE(item.ShortCut.right(), item.Row.right() - PopupLayout::ArrowSpace);
            }
        }
        // Tab text and ShortCut text start at the column's left edge; only the BEL-split text in
        // row 6 is flagged to sit flush right.
        QVERIFY(!items[0].ShortCutFlushRight && !items[5].ShortCutFlushRight);
        QVERIFY(items[6].ShortCutFlushRight);
        QVERIFY(items[2].ShortCut.isNull());
        QVERIFY(items[3].ShortCut.isNull());
        // The arrow of item 3 starts to the right of the column's shortcut area, which item 0
        // defines.
        QVERIFY(items[3].Arrow.left() > items[0].ShortCut.right());
        // The caption column is measured without the tab text.
        QCOMPARE(items[0].Text.width(), ShownWidth("Save as"));
        QCOMPARE(items[5].Text.width(), ShownWidth("Second column"));
        // A menu column without texts for it keeps no room for them.
        for (int i : { 7, 8 }) {
            QVERIFY(items[std::size_t(i)].ShortCut.isNull());
            // Without shortcut texts, a row is just caption width plus ArrowSpace after the
            // caption's start: no ShortCutGap and no shortcut width.
            QCOMPARE(items[std::size_t(i)].Row.right() + 1,
                items[std::size_t(i)].Text.left() + ShownWidth("Has no shortcut") + PopupLayout::ArrowSpace);
        }
    }

    // Path levels are joined with "=>". The entries column lists the source index picked at each
    // level, and error is a substring of the expected EMenuError message.
    void findPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("entries"); // empty with an error
        QTest::addColumn<QString>("error");
        // An empty path finds nothing and raises nothing.
        QTest::newRow("empty: the first level alone") << "" << QList<int> {} << "";
        QTest::newRow("first level") << "File" << QList<int> { 0 } << "";
        // There are two "Edit" entries, at 2 and 3. The first match, 2, is taken, and its child
        // "Copy" is at 0, which gives {2, 0}.
        QTest::newRow("first match of equal captions") << "Edit=>Copy" << QList<int> { 2, 0 } << "";
        QTest::newRow("a leaf at the end") << "File=>Open" << QList<int> { 0, 0 } << "";
        // "Paste" lies only under the second "Edit". Since the first "Edit" is always the one
        // taken, the lookup fails.
        QTest::newRow("caption of the second match unreachable")
            << "Edit=>Paste" << QList<int> {} << "no item below \"Edit\" is captioned \"Paste\"";
        QTest::newRow("unknown") << "Nope" << QList<int> {} << "The menu has no item \"Nope\"";
        QTest::newRow("hidden") << "Hidden" << QList<int> {} << "The item \"Hidden\" is hidden";
        // A path that continues past an entry with no Children raises an error naming the path up
        // to that entry.
        QTest::newRow("through a leaf") << "File=>Open=>X" << QList<int> {} << "\"File=>Open\" opens no submenu";
        // "Greyed" has a child but is disabled, so the path cannot pass through it.
        QTest::newRow("through a greyed submenu") << "Greyed=>In" << QList<int> {} << "it is greyed";
        // Captions are compared case-sensitively, so "file" does not match "File".
        QTest::newRow("letter case counts") << "file" << QList<int> {} << "no item of the first level";
    }

    void findPath()
    {
        QFETCH(QString, path);
        QFETCH(QList<int>, entries);
        QFETCH(QString, error);
        // File (Open), Hidden, Edit (Copy), Edit (Paste), Greyed (In)
        std::vector<PopupEntry> menu { Entry("File"), Entry("Hidden", TBreak::None, false), Entry("Edit"),
            Entry("Edit"), Entry("Greyed") };
        // The hidden and the greyed entries each have a child "In". Their errors therefore come
        // from visibility and the enabled state, not from a missing child.
        menu[0].Children = { Entry("Open") };
        menu[1].Children = { Entry("In") };
        menu[2].Children = { Entry("Copy") };
        menu[3].Children = { Entry("Paste") };
        menu[4].Children = { Entry("In") };
        menu[4].Enabled = false;
        // If FindPath returns, no error may be expected and the indices must match. If it throws
        // EMenuError, an error must be expected and its text must appear in the message.
        try {
            const std::vector<int> found = PopupCascade::FindPath(menu, path);
            QVERIFY2(error.isEmpty(), "no error raised");
            // Copies the std::vector into a QList so QCOMPARE can compare it with the fetched
            // list.
            QCOMPARE(QList<int>(found.begin(), found.end()), entries);
        } catch (const EMenuError& e) {
            QVERIFY2(!error.isEmpty() && QString::fromStdString(e.what()).contains(error), e.what());
        }
    }

    void cascadeOpensEachSubmenuBesideItsRow()
    {
        // Path {1, 2} opens "Second", then its third child, whose child "x" forms a third level.
        // The children of "Third" are never opened.
        std::vector<PopupEntry> menu { Entry("First"), Entry("Second"), Entry("Third") };
        menu[1].Children = { Entry("a"), Entry("b"), Entry("wide caption of the second level") };
        menu[1].Children[2].Children = { Entry("x") };
        menu[2].Children = { Entry("never shown") };
        for (bool rightToLeft : { false, true }) {
            // Each level carries its Position in cascade coordinates, its Layout and the index of
            // its Highlighted item.
            const PopupCascade cascade(menu, { 1, 2 }, QGuiApplication::font(), rightToLeft);
            const auto& levels = cascade.Levels();
            QCOMPARE(levels.size(), std::size_t(3));
            QRect bounds;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                // Unites the rect of every level. At the end the union must start at the origin
                // and equal the cascade's Size, so no level sticks out.
                bounds |= QRect(levels[i].Position, levels[i].Layout.Size());
                if (i == 0)
                    continue;
                const auto& parent = levels[i - 1];
                // Moves the parent's highlighted row from the parent's layout coordinates into
                // cascade coordinates.
                const QRect row
                    = parent.Layout.Items()[std::size_t(parent.Highlighted)].Row.translated(parent.Position);
                const QRect level(levels[i].Position, levels[i].Layout.Size());
                // After the row in reading direction, never flipped; the first rows level.
                if (rightToLeft)
                    QCOMPARE(level.right() + 1 + PopupLayout::Frame, row.left());
                else
                    QCOMPARE(level.left(), row.right() + 1 + PopupLayout::Frame);
                // The child's first row, in cascade coordinates, is level with the top of the
                // parent's highlighted row.
                QCOMPARE(levels[i].Layout.Items()[0].Row.translated(levels[i].Position).top(), row.top());
            }
            QCOMPARE(bounds.topLeft(), QPoint(0, 0));
            QCOMPARE(bounds.size(), cascade.Size());
            QCOMPARE(levels[0].Highlighted, 1);
            QCOMPARE(levels[1].Highlighted, 2);
            // The last level opens nothing further, so it highlights no item.
            QCOMPARE(levels[2].Highlighted, -1);
        }
        // A level with nothing to show draws nothing.
        const PopupCascade empty(
            std::vector<PopupEntry> { Entry("gone", TBreak::None, false) }, {}, QGuiApplication::font(), false);
        QVERIFY(empty.Levels().empty());
        QVERIFY(empty.Size().isEmpty());
    }

    void longLevelScrolls()
    {
        // 300 rows cut to an 800 x 600 screen.
        PopupLayout layout(Numbered(300), QGuiApplication::font(), false);
        // The full content height; FitHeight must leave it untouched.
        const int whole = layout.Size().height();
        QVERIFY(whole > 600);
        // Before FitHeight the popup never scrolls, however tall it is.
        QVERIFY(!layout.Scrolls());
        QCOMPARE(layout.ViewSize(), layout.Size());
        // 300 rows are taller than 600 px, so capping the view height makes the popup scroll.
        layout.FitHeight(600);
        QVERIFY(layout.Scrolls());
        QCOMPARE(layout.ViewSize(), QSize(layout.Size().width(), 600));
        QCOMPARE(layout.Size().height(), whole); // the content is not changed

        const QRect view(QPoint(0, 0), layout.ViewSize());
        // The up and down arrows sit inside the frame at the top and bottom of the view, and the
        // Viewport for the rows lies between them.
        const QRect up = layout.UpArrow(), down = layout.DownArrow(), rows = layout.Viewport();
        QCOMPARE(up.top(), PopupLayout::Frame);
        QCOMPARE(up.height(), PopupLayout::ScrollArrowHeight);
        QCOMPARE(down.bottom(), view.bottom() - PopupLayout::Frame);
        QCOMPARE(rows.top(), up.bottom() + 1);
        QCOMPARE(rows.bottom(), down.top() - 1);
        // The rows' height inside the frame is whole - 2 * Frame. MaxScroll is the part of that
        // which does not fit in the viewport.
        QCOMPARE(layout.MaxScroll(), whole - 2 * PopupLayout::Frame - rows.height());

        // End: the last row comes into view at the bottom.
        const int last = int(layout.Items().size()) - 1;
        // ScrollToShow takes an item and the current scroll and returns the new scroll. ViewOffset
        // turns a scroll into the vertical shift applied to content rects to place them in view
        // coordinates.
        const int end = layout.ScrollToShow(last, 0);
        QCOMPARE(end, layout.MaxScroll());
        const QRect lastRow = layout.Items().back().Row.translated(0, layout.ViewOffset(end));
        QVERIFY(rows.contains(lastRow));
        // ItemAtView takes a point in view coordinates plus the scroll in effect.
        QCOMPARE(layout.ItemAtView(lastRow.center(), end), last);
        // Home: back to the top; a row already in view scrolls nothing.
        QCOMPARE(layout.ScrollToShow(0, end), 0);
        // Row last - 1 is already in view at the end scroll, so that scroll comes back unchanged.
        QCOMPARE(layout.ScrollToShow(last - 1, end), end);
        QCOMPARE(layout.ScrollToShow(2, 0), 0);
        // The row after the one at the bottom edge: scrolled just far enough.
        const int below = layout.ItemAtView(QPoint(rows.center().x(), rows.bottom()), 0) + 1;
        const int step = layout.ScrollToShow(below, 0);
        // Scrolling just far enough to show that row moves the view by more than nothing but at
        // most two row heights.
        QVERIFY(step > 0 && step <= 2 * layout.RowHeight());
        // After that step, the row's bottom lands exactly on the viewport's bottom.
        QCOMPARE(layout.Items()[std::size_t(below)].Row.bottom() + layout.ViewOffset(step), rows.bottom());

        // The first row shows under the top arrow; the arrows themselves are no rows.
        QCOMPARE(layout.ItemAtView(QPoint(rows.center().x(), rows.top()), 0), 0);
        // Points on the arrows hit no row, even though content may lie under them.
        QCOMPARE(layout.ItemAtView(up.center(), 0), -1);
        QCOMPARE(layout.ItemAtView(down.center(), end), -1);
        // Scrolled by one row height, row 1 is the row at the viewport's top.
        QCOMPARE(layout.ItemAtView(QPoint(rows.center().x(), rows.top()), layout.RowHeight()), 1);
    }

    void fitHeight_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short menu") << 3 << 600 << false;
        // With a height of 250, for example, -1 becomes 250 + 1 - 1 = 250, the exact height, and
        // -2 becomes 249.
        QTest::newRow("exactly the height") << 10 << -1 << false; // -1: the layout's own height
        QTest::newRow("one pixel too tall") << 10 << -2 << true; // -2: one less
        // 5 px is below the minimum view, so the height must be raised to fit the arrows and one
        // row.
        QTest::newRow("tiny height keeps arrows and a row") << 10 << 5 << true;
    }

    void fitHeight()
    {
        QFETCH(int, entries);
        QFETCH(int, maxHeight);
        QFETCH(bool, scrolls);
        PopupLayout layout(Numbered(entries), QGuiApplication::font(), false);
        if (maxHeight < 0)
            maxHeight = layout.Size().height() + 1 + maxHeight;
        // Adjusts the layout in place, which is why this layout is not const.
        layout.FitHeight(maxHeight);
        QCOMPARE(layout.Scrolls(), scrolls);
        if (!scrolls) {
            QCOMPARE(layout.ViewSize(), layout.Size());
            QVERIFY(layout.UpArrow().isNull() && layout.DownArrow().isNull());
            QCOMPARE(layout.MaxScroll(), 0);
            QCOMPARE(layout.ViewOffset(0), 0);
            return;
        }
        // The view is never shorter than both frames, both arrows and one row. In the 5 px case
        // this minimum wins, so the view exceeds maxHeight.
        QCOMPARE(layout.ViewSize().height(),
            std::max(maxHeight, 2 * PopupLayout::Frame + 2 * PopupLayout::ScrollArrowHeight + layout.RowHeight()));
        QVERIFY(layout.Viewport().height() >= layout.RowHeight());
        QVERIFY(layout.MaxScroll() > 0);
    }

    void hiddenEntriesAreLeftOut()
    {
        const std::vector<PopupEntry> entries { Entry("a"), Entry("b", TBreak::None, false), Entry("c") };
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        QCOMPARE(layout.Items().size(), std::size_t(2));
        // Items record their source entry index: 0 and 2, with the hidden entry 1 skipped.
        QCOMPARE(layout.Items()[0].Entry, 0);
        QCOMPARE(layout.Items()[1].Entry, 2);
        // ItemOfEntry maps a source index back to an item; a hidden entry gives -1.
        QCOMPARE(layout.ItemOfEntry(1), -1);
        // No gap is left where the hidden row would have been.
        QCOMPARE(layout.Items()[1].Row.top(), layout.Items()[0].Row.bottom() + 1);

        const PopupLayout none({ Entry("x", TBreak::None, false) }, QGuiApplication::font(), false);
        // A popup whose entries are all hidden reports itself Empty.
        QVERIFY(none.Empty());
    }

    // The cell is always QRect(10, 20, 16, 16). A smaller bitmap is centred with integer halving:
    // 8 x 8 goes to (10 + 4, 20 + 4), 15 x 9 to (10 + 0, 20 + 3), and 1 x 1 to (10 + 7, 20 + 7). A
    // bitmap too large in either direction fills the whole cell, aspect ratio not kept.
    void pictureRect_data()
    {
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<QRect>("expected"); // cell at (10, 20)
        QTest::newRow("exact") << QSize(16, 16) << QRect(10, 20, 16, 16);
        QTest::newRow("small, centred") << QSize(8, 8) << QRect(14, 24, 8, 8);
        QTest::newRow("odd, centred") << QSize(15, 9) << QRect(10, 23, 15, 9);
        QTest::newRow("1 x 1") << QSize(1, 1) << QRect(17, 27, 1, 1);
        QTest::newRow("large, scaled to fill") << QSize(32, 32) << QRect(10, 20, 16, 16);
        QTest::newRow("too wide only") << QSize(40, 8) << QRect(10, 20, 16, 16);
        QTest::newRow("too high only") << QSize(4, 17) << QRect(10, 20, 16, 16);
    }

    void pictureRect()
    {
        QFETCH(QSize, bitmap);
        QFETCH(QRect, expected);
        // PictureRect is static, so it is tested without a layout.
        QCOMPARE(PopupLayout::PictureRect(bitmap, QRect(10, 20, 16, 16)), expected);
    }

    void pictureInLayout()
    {
        std::vector<PopupEntry> entries { Entry("small"), Entry("large"), Entry("none") };
        entries[0].Bitmap = QImage(6, 4, QImage::Format_ARGB32);
        entries[1].Bitmap = QImage(48, 48, QImage::Format_ARGB32);
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        const auto& items = layout.Items();
        // A 6 x 4 bitmap in a 16 px cell is offset by (16 - 6) / 2 = 5 and (16 - 4) / 2 = 6.
        QCOMPARE(items[0].Picture, QRect(items[0].Cell.x() + 5, items[0].Cell.y() + 6, 6, 4));
        // The 48 px bitmap is larger than the cell, so its picture fills the cell; the entry
        // without a bitmap gets a null Picture.
        QCOMPARE(items[1].Picture, items[1].Cell);
        QVERIFY(items[2].Picture.isNull());
    }

    void rightToLeftMirrors()
    {
        // The bitmap, the shortcut, the bar break and the arrow give every kind of rect something
        // to mirror.
        std::vector<PopupEntry> entries { Entry("Open"), Entry("Second column", TBreak::BarBreak), Entry("x") };
        entries[0].Bitmap = QImage(8, 8, QImage::Format_ARGB32);
        entries[0].ShortCut = "Ctrl+O";
        entries[2].Children.push_back(Entry("sub"));
        const PopupLayout ltr(entries, QGuiApplication::font(), false);
        const PopupLayout rtl(entries, QGuiApplication::font(), true);
        // The mirrored popup has the same size, and every rect is the left-to-right one reflected
        // across that width.
        QCOMPARE(rtl.Size(), ltr.Size());
        const int w = ltr.Size().width();
        for (std::size_t i = 0; i < ltr.Items().size(); ++i) {
            const auto& a = ltr.Items()[i];
            const auto& b = rtl.Items()[i];
            QCOMPARE(b.Row, MirrorOf(a.Row, w));
            QCOMPARE(b.Cell, MirrorOf(a.Cell, w));
            QCOMPARE(b.Picture, MirrorOf(a.Picture, w));
            QCOMPARE(b.Text, MirrorOf(a.Text, w));
            QCOMPARE(b.ShortCut, MirrorOf(a.ShortCut, w));
            QCOMPARE(b.Arrow, MirrorOf(a.Arrow, w));
        }
        QCOMPARE(rtl.Bars().front(), MirrorOf(ltr.Bars().front(), w));
        // The first column is the rightmost, the cell right of the caption, the arrow at the left.
        QVERIFY(rtl.Items()[0].Row.left() > rtl.Items()[1].Row.right());
        QVERIFY(rtl.Items()[0].Cell.left() > rtl.Items()[0].Text.right());
        QVERIFY(rtl.Items()[2].Arrow.right() < rtl.Items()[2].Text.left());
        QVERIFY(rtl.Items()[0].ShortCut.right() < rtl.Items()[0].Text.left());
    }

    void menuPosition_data()
    {
        using A = PopupLayout::TAlignment;
        // Left places the menu's left edge at the cursor, Right places its right edge there (x =
        // cursor - width), and Center centres it: for the middle row that gives x 400, 300 and
        // 350.
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<A>("alignment");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("expected");
        // An 800 x 600 screen, a 100 x 50 menu unless the row says otherwise.
        const QSize m(100, 50);
        struct TRow {
            const char* Name;
            QPoint Cursor;
            QPoint Left, Right, Center; // expected for each alignment
        };
        // Tracing the 100 x 50 menu: at 760, Left would end at 860, past 800, so it flips to 660;
        // Center would span 710 to 810 and is moved to 700. At 40, Right would start at -60, so it
        // flips to 40. In the corner at 799, Center's 749 is moved to 700.
        const TRow rows[] = {
            { "middle", { 400, 300 }, { 400, 300 }, { 300, 300 }, { 350, 300 } },
            // Right edge: opening to the right does not fit, so it opens to the left; a centred
            // menu is moved onto the screen.
            { "right edge", { 760, 300 }, { 660, 300 }, { 660, 300 }, { 700, 300 } },
            // Left edge: opening to the left does not fit, so it opens to the right.
            { "left edge", { 40, 300 }, { 40, 300 }, { 40, 300 }, { 0, 300 } },
            // Bottom edge: below does not fit, so it opens above the cursor.
            { "bottom edge", { 400, 580 }, { 400, 530 }, { 300, 530 }, { 350, 530 } },
            { "top edge", { 400, 0 }, { 400, 0 }, { 300, 0 }, { 350, 0 } },
            { "bottom-right corner", { 799, 599 }, { 699, 549 }, { 699, 549 }, { 700, 549 } },
            { "top-left corner", { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
            { "exactly fits right and below", { 700, 550 }, { 700, 550 }, { 600, 550 }, { 650, 550 } },
        };
        // Each table row yields six data rows: three alignments, each left to right and right to
        // left.
        for (const TRow& row : rows) {
            QTest::addRow("%s, left", row.Name) << row.Cursor << A::Left << false << m << row.Left;
            QTest::addRow("%s, right", row.Name) << row.Cursor << A::Right << false << m << row.Right;
            QTest::addRow("%s, center", row.Name) << row.Cursor << A::Center << false << m << row.Center;
            // Right to left swaps the two edge alignments, flips included.
            QTest::addRow("%s, rtl left", row.Name) << row.Cursor << A::Left << true << m << row.Right;
            QTest::addRow("%s, rtl right", row.Name) << row.Cursor << A::Right << true << m << row.Left;
            QTest::addRow("%s, rtl center", row.Name) << row.Cursor << A::Center << true << m << row.Center;
        }
        // Fits on neither side: moved to the screen's edge (the far edge, or the near one when
        // larger than the screen).
        QTest::newRow("wider than either side") << QPoint(400, 300) << A::Left << false << QSize(500, 50)
                                                << QPoint(300, 300);
        QTest::newRow("taller than either side") << QPoint(400, 300) << A::Left << false << QSize(100, 590)
                                                 << QPoint(400, 10);
        // At exactly the screen height, the menu fits only from y 0.
        QTest::newRow("as tall as the screen") << QPoint(400, 300) << A::Right << false << QSize(100, 600)
                                               << QPoint(300, 0);
        // A menu larger than the screen in both directions is pinned to the near edge, (0, 0).
        QTest::newRow("larger than the screen")
            << QPoint(400, 300) << A::Left << false << QSize(900, 700) << QPoint(0, 0);
    }

    void menuPosition()
    {
        QFETCH(QPoint, cursor);
        QFETCH(PopupLayout::TAlignment, alignment);
        QFETCH(bool, rightToLeft);
        QFETCH(QSize, menu);
        QFETCH(QPoint, expected);
        const QRect screen(0, 0, 800, 600);
        const QPoint position = PopupLayout::MenuPosition(menu, cursor, alignment, rightToLeft, screen);
        QCOMPARE(position, expected);
        // The menu must lie fully on the screen unless it is wider or taller than the screen.
        QVERIFY(screen.contains(QRect(position, menu)) || menu.width() > 800 || menu.height() > 600);
    }

    void menuPositionOnASecondScreen()
    {
        // A screen that does not start at the origin: its own edges decide the flips.
        const QRect screen(800, 100, 640, 480);
        // The screen's left edge is 800, so Right at 820 would start at 720, off this screen; it
        // flips to open right from 820.
        QCOMPARE(
            PopupLayout::MenuPosition(QSize(100, 50), QPoint(820, 150), PopupLayout::TAlignment::Right, false, screen),
            QPoint(820, 150));
        // The right edge is 1440 and the bottom 580. Left at 1430 would end at 1530, so x flips to
        // 1330; below would end at 620, so y flips to 520.
        QCOMPARE(
            PopupLayout::MenuPosition(QSize(100, 50), QPoint(1430, 570), PopupLayout::TAlignment::Left, false, screen),
            QPoint(1330, 520));
        // The cursor at y 90 lies above the screen's top edge, 100, so the menu is moved down to
        // 100.
        QCOMPARE(
            PopupLayout::MenuPosition(QSize(100, 50), QPoint(1000, 90), PopupLayout::TAlignment::Left, false, screen),
            QPoint(1000, 100));
    }

    void submenuPosition_data()
    {
        QTest::addColumn<QRect>("row");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QPoint>("expected");
        // The rows are in screen coordinates. A QRect(100, 50, 80, 20) ends at x 179, so opening
        // after it starts at 180 + Frame. A top of 50 - Frame puts the submenu's first row level
        // with the row.
        const int f = PopupLayout::Frame;
        // Submenu 100 x 60 on an 800 x 600 screen; its first row level with the row.
        QTest::newRow("after the row") << QRect(100, 50, 80, 20) << false << QPoint(180 + f, 50 - f);
        // The row ends at 729, and 730 + Frame + 100 passes 800, so the submenu opens before the
        // row instead.
        QTest::newRow("no room after: before it") << QRect(650, 50, 80, 20) << false << QPoint(650 - f - 100, 50 - f);
        QTest::newRow("rtl: before the row") << QRect(300, 50, 80, 20) << true << QPoint(300 - f - 100, 50 - f);
        QTest::newRow("rtl, no room before: after it") << QRect(20, 50, 80, 20) << true << QPoint(100 + f, 50 - f);
        // No room below: upward, its last row level with the row.
        QTest::newRow("opens upward") << QRect(100, 560, 80, 20) << false << QPoint(180 + f, 580 + f - 60);
        QTest::newRow("rtl, opens upward") << QRect(300, 560, 80, 20) << true << QPoint(300 - f - 100, 580 + f - 60);
        // 540 is the lowest top at which a 60 px submenu still fits the 600 px screen (540 + 60 =
        // 600).
        QTest::newRow("exactly fits below") << QRect(100, 543, 80, 20) << false << QPoint(180 + f, 540);
        // Room neither below nor above: moved onto the screen.
        QTest::newRow("bottom edge") << QRect(100, 580, 80, 20) << false << QPoint(180 + f, 540);
    }

    void submenuPosition()
    {
        QFETCH(QRect, row);
        QFETCH(bool, rightToLeft);
        QFETCH(QPoint, expected);
        // Every row uses a 100 x 60 submenu on an 800 x 600 screen.
        QCOMPARE(PopupLayout::SubmenuPosition(QSize(100, 60), row, rightToLeft, QRect(0, 0, 800, 600)), expected);
    }
};

// Supplies main, which creates the application that QGuiApplication::font() needs and runs every
// slot. The .moc include that follows is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(PopupLayoutTest)
#include "PopupLayout_test.moc"
