// What the popup draws, checked on offscreen images by colours in regions (fonts differ between
// machines, so no whole-image comparison): bold default, check mark against radio bullet, sunken
// and raised bitmap cells, greyed bitmaps, bitmaps at a device pixel ratio of 2, bar lines,
// greyed captions, the shortcut column, separators, the highlight, and a cut level's scroll
// arrows and scrolled rows.
#include "preview/PopupCascade.h"
#include "preview/PopupPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

namespace {

using TBreak = PopupEntry::TColumnBreak;

const QColor Face(0xC0, 0xC0, 0xC0);
const QColor Ink(0, 0, 0);
const QColor Light(0xFF, 0xFF, 0xFF);
const QColor Dark(0x80, 0x80, 0x80);
const QColor Highlight(0, 0, 0x80);
const QColor HighlightedText(0xFF, 0xFF, 0xFF);

QPalette TestPalette()
{
    QPalette palette(Ink, Face, Light, Dark, QColor(0xA0, 0xA0, 0xA0), Ink, Light, Light, Face);
    palette.setColor(QPalette::Highlight, Highlight);
    palette.setColor(QPalette::HighlightedText, HighlightedText);
    return palette;
}

PopupEntry Entry(const QString& caption)
{
    PopupEntry entry;
    entry.Caption = caption;
    return entry;
}

QImage Solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

struct TRendered {
    PopupLayout Layout;
    QImage Image;
    const PopupLayout::TItem& Item(int i) const { return Layout.Items()[std::size_t(i)]; }
    QColor At(int x, int y) const { return Image.pixelColor(x, y); }
};

// maxHeight cuts the level (PopupLayout::FitHeight); scale is the image's device pixel ratio.
TRendered Render(const std::vector<PopupEntry>& entries, int highlighted = -1, bool rightToLeft = false, int scroll = 0,
    int maxHeight = 0, int scale = 1)
{
    TRendered r { PopupLayout(entries, QGuiApplication::font(), rightToLeft), {} };
    if (maxHeight > 0)
        r.Layout.FitHeight(maxHeight);
    r.Image = QImage(r.Layout.ViewSize() * scale, QImage::Format_RGB32);
    r.Image.setDevicePixelRatio(scale);
    r.Image.fill(Qt::magenta);
    QPainter painter(&r.Image);
    PopupPainter::Paint(painter, r.Layout, entries, highlighted, QGuiApplication::font(), TestPalette(), scroll);
    return r;
}

// The first and last image columns of the region that hold a pixel differing from background;
// (-1, -1) when none does.
QPair<int, int> InkColumns(const QImage& image, const QRect& region, QColor background)
{
    int first = -1, last = -1;
    for (int x = region.left(); x <= region.right(); ++x)
        for (int y = region.top(); y <= region.bottom(); ++y)
            if (image.pixelColor(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}

// Pixels of the region that differ from the background colour.
int InkCount(const QImage& image, const QRect& region, QColor background)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            count += image.pixelColor(x, y) != background;
    return count;
}

// Ink pixels whose horizontal mirror inside the region is no ink pixel, and the reverse.
int MirrorMismatches(const QImage& image, const QRect& region, QColor background)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const int mx = region.left() + region.right() - x;
            count += (image.pixelColor(x, y) != background) != (image.pixelColor(mx, y) != background);
        }
    return count;
}

int DarkestGrey(const QImage& image, const QRect& region)
{
    int darkest = 255;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

class PopupPainterTest : public QObject {
    Q_OBJECT

private slots:
    void defaultItemIsBold()
    {
        std::vector<PopupEntry> entries { Entry("Menu item"), Entry("Menu item") };
        entries[1].Default = true;
        const TRendered r = Render(entries);
        const int normal = InkCount(r.Image, r.Item(0).Text, Face);
        const int bold = InkCount(r.Image, r.Item(1).Text, Face);
        QVERIFY(normal > 0);
        QVERIFY2(bold > normal * 115 / 100, qPrintable(QString("bold %1, normal %2").arg(bold).arg(normal)));
    }

    void checkMarkAndRadioBullet()
    {
        std::vector<PopupEntry> entries { Entry("tick"), Entry("bullet"), Entry("none"), Entry("radio, unchecked") };
        entries[0].Checked = true;
        entries[1].Checked = true;
        entries[1].RadioItem = true;
        entries[3].RadioItem = true;
        const TRendered r = Render(entries);
        QVERIFY(InkCount(r.Image, r.Item(0).Cell, Face) >= 10);
        QVERIFY(InkCount(r.Image, r.Item(1).Cell, Face) >= 10);
        QCOMPARE(InkCount(r.Image, r.Item(2).Cell, Face), 0);
        QCOMPARE(InkCount(r.Image, r.Item(3).Cell, Face), 0);
        // A bullet is round and centred, a tick is not symmetric.
        QVERIFY(MirrorMismatches(r.Image, r.Item(0).Cell, Face) >= 6);
        QCOMPARE(MirrorMismatches(r.Image, r.Item(1).Cell, Face), 0);
        QCOMPARE(DarkestGrey(r.Image, r.Item(0).Cell), 0);
    }

    void bitmapCellSunkenWhenCheckedRaisedWhenHighlighted()
    {
        const QColor red(0xFF, 0, 0);
        std::vector<PopupEntry> entries { Entry("plain"), Entry("checked"), Entry("highlighted"), Entry("small") };
        for (int i = 0; i < 3; ++i)
            entries[std::size_t(i)].Bitmap = Solid(16, 16, red);
        entries[1].Checked = true;
        entries[3].Bitmap = Solid(4, 4, Qt::blue);
        const TRendered r = Render(entries, 2);

        struct TCase {
            int Item;
            QColor Top, Bottom;
        };
        for (const TCase& c : { TCase { 0, Face, Face }, TCase { 1, Dark, Light }, TCase { 2, Light, Dark } }) {
            const QRect cell = r.Item(c.Item).Cell;
            const QRect frame = cell.adjusted(-1, -1, 1, 1);
            QCOMPARE(r.At(frame.left() + 5, frame.top()), c.Top);
            QCOMPARE(r.At(frame.left(), frame.top() + 5), c.Top);
            QCOMPARE(r.At(frame.left() + 5, frame.bottom()), c.Bottom);
            QCOMPARE(r.At(frame.right(), frame.top() + 5), c.Bottom);
            // The bitmap fills the cell; a checked one shows no check mark over it.
            QCOMPARE(InkCount(r.Image, cell, red), 0);
        }
        // The highlight covers the caption but leaves the bitmap's cell out.
        QCOMPARE(r.At(r.Item(2).Text.left() - 2, r.Item(2).Row.top() + 1), Highlight);
        QCOMPARE(r.At(r.Item(2).Cell.left() - 1, r.Item(2).Row.top()), Face);
        // A small bitmap is centred in its cell.
        const QRect small = r.Item(3).Cell;
        QCOMPARE(InkCount(r.Image, small, Face), 16);
        QCOMPARE(r.At(small.left() + 6, small.top() + 6), QColor(Qt::blue));
        QCOMPARE(r.At(small.left() + 9, small.top() + 9), QColor(Qt::blue));
    }

    void transparentBitmapPixelsShowTheMenu()
    {
        QImage bitmap = Solid(16, 16, Qt::red);
        for (int x = 0; x < 16; ++x)
            bitmap.setPixelColor(x, 15, Qt::transparent);
        std::vector<PopupEntry> entries { Entry("a") };
        entries[0].Bitmap = bitmap;
        const TRendered r = Render(entries);
        const QRect cell = r.Item(0).Cell;
        QCOMPARE(r.At(cell.left() + 3, cell.bottom()), Face);
        QCOMPARE(r.At(cell.left() + 3, cell.bottom() - 1), QColor(Qt::red));
    }

    void disabledBitmapIsGreyed()
    {
        // Red with a green spot and a transparent bottom row; enabled and disabled.
        QImage bitmap = Solid(16, 16, Qt::red);
        bitmap.setPixelColor(5, 5, Qt::green);
        for (int x = 0; x < 16; ++x)
            bitmap.setPixelColor(x, 15, Qt::transparent);
        std::vector<PopupEntry> entries { Entry("on"), Entry("off"), Entry("off, highlighted") };
        for (PopupEntry& entry : entries)
            entry.Bitmap = bitmap;
        entries[1].Enabled = false;
        entries[2].Enabled = false;
        const TRendered r = Render(entries, 2);
        for (int item : { 1, 2 }) {
            const QRect on = r.Item(0).Cell, off = r.Item(item).Cell;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QColor enabled = r.At(on.left() + x, on.top() + y);
                    const QColor greyed = r.At(off.left() + x, off.top() + y);
                    QVERIFY(enabled == QColor(Qt::red) || enabled == QColor(Qt::green));
                    QVERIFY2(greyed.red() == greyed.green() && greyed.green() == greyed.blue(),
                        qPrintable(QString("item %1 pixel %2,%3 is %4").arg(item).arg(x).arg(y).arg(greyed.name())));
                    QVERIFY(greyed.red() >= 128); // light: a greyed image, not a dark one
                }
            // Different colours stay told apart, and the transparent row still shows the menu.
            QVERIFY(r.At(off.left() + 5, off.top() + 5) != r.At(off.left() + 6, off.top() + 5));
            QCOMPARE(r.At(off.left() + 3, off.bottom()), Face);
        }
    }

    void bitmapAtScaleTwo()
    {
        // A 16 x 16 checkerboard fills a cell of 32 device pixels, each pixel a sharp 2 x 2 block.
        QImage board(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                board.setPixelColor(x, y, (x + y) % 2 ? QColor(Qt::red) : QColor(Qt::blue));
        std::vector<PopupEntry> entries { Entry("board"), Entry("large") };
        entries[0].Bitmap = board;
        entries[1].Bitmap = Solid(48, 48, Qt::green);
        const TRendered r = Render(entries, -1, false, 0, 0, 2);
        const QRect cell = r.Item(0).Cell;
        QCOMPARE(cell.size(), QSize(16, 16));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor expected = (x / 2 + y / 2) % 2 ? QColor(Qt::red) : QColor(Qt::blue);
                QCOMPARE(r.Image.pixelColor(2 * cell.left() + x, 2 * cell.top() + y), expected);
            }
        // The pixel beside the cell is the menu's: the bitmap covers exactly 32 device pixels.
        QCOMPARE(r.Image.pixelColor(2 * cell.left() + 32, 2 * cell.top() + 5), Face);
        QCOMPARE(r.Image.pixelColor(2 * cell.left() - 1, 2 * cell.top() + 5), Face);
        // A larger bitmap is scaled down to the same 32 device pixels.
        const QRect large = r.Item(1).Cell;
        QCOMPARE(r.Image.pixelColor(2 * large.left(), 2 * large.top()), QColor(Qt::green));
        QCOMPARE(r.Image.pixelColor(2 * large.left() + 31, 2 * large.top() + 31), QColor(Qt::green));
        QCOMPARE(r.Image.pixelColor(2 * large.left() + 32, 2 * large.top() + 31), Face);
    }

    void shortCutColumnStartsAtOneX_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left: mirrored") << true;
    }

    void shortCutColumnStartsAtOneX()
    {
        QFETCH(bool, rightToLeft);
        std::vector<PopupEntry> entries { Entry("Open\tCtrl+O"), Entry("Save"), Entry("Plain"), Entry("Off\tF2"),
            Entry("Far\aF3") };
        entries[1].ShortCut = "Shift+Ctrl+S";
        entries[3].Enabled = false;
        const TRendered r = Render(entries, -1, rightToLeft);
        // The distance of a text's ink from the column's leading edge (or trailing edge).
        auto fromEdge = [&](int i, bool trailing) {
            const QRect column = r.Item(i).ShortCut.adjusted(0, 0, 1, 1); // with the greyed text's light copy
            const auto [first, last] = InkColumns(r.Image, column, Face);
            if (first < 0)
                return -1;
            return trailing != rightToLeft ? column.right() - 1 - last : first - column.left();
        };
        // Texts after a tab and shortcuts start at the column's leading edge (within the glyphs'
        // side bearings), short ones and long ones alike.
        for (int i : { 0, 1, 3 }) {
            const int lead = fromEdge(i, false);
            QVERIFY2(lead >= 0 && lead <= 2, qPrintable(QString("row %1: %2").arg(i).arg(lead)));
        }
        QVERIFY(fromEdge(0, true) > 10); // "Ctrl+O" is shorter than the column: room at its end
        // A text after a BEL is flush with the trailing edge instead.
        const int trail = fromEdge(4, true);
        QVERIFY2(trail >= 0 && trail <= 2, qPrintable(QString::number(trail)));
        QVERIFY(fromEdge(4, false) > 10);
        // The tab text is not drawn in the caption, nor anything in a row without one.
        const QRect plainColumn(
            r.Item(1).ShortCut.left(), r.Item(2).Row.top(), r.Item(1).ShortCut.width(), r.Item(2).Row.height());
        QCOMPARE(InkCount(r.Image, plainColumn, Face), 0);
        const auto [captionFirst, captionLast] = InkColumns(r.Image, r.Item(0).Text, Face);
        const QFontMetrics metrics(QGuiApplication::font());
        QVERIFY(captionLast - captionFirst < metrics.horizontalAdvance("Open") + 2);
        // The greyed row's text is greyed.
        QCOMPARE(DarkestGrey(r.Image, r.Item(3).ShortCut.adjusted(0, 0, 1, 1)), qGray(Dark.rgb()));
        QCOMPARE(DarkestGrey(r.Image, r.Item(0).ShortCut), 0);
    }

    void cutLevelShowsScrollArrowsAndScrolledRows()
    {
        std::vector<PopupEntry> entries;
        for (int i = 0; i < 40; ++i)
            entries.push_back(Entry(QString("Item %1").arg(i)));
        const int height = 200;
        const TRendered top = Render(entries, -1, false, 0, height);
        QVERIFY(top.Layout.Scrolls());
        QCOMPARE(top.Image.height(), height);
        const QRect up = top.Layout.UpArrow(), down = top.Layout.DownArrow();
        // At the top: nothing to scroll up to (greyed arrow), more below (black arrow).
        QCOMPARE(DarkestGrey(top.Image, up), qGray(Dark.rgb()));
        QCOMPARE(DarkestGrey(top.Image, down), 0);
        // No row is drawn over the arrows.
        QVERIFY(InkCount(top.Image, up, Face) < 40);

        // Scrolled by one row: the viewport shows what lay one row lower.
        const int row = top.Layout.RowHeight();
        const TRendered scrolled = Render(entries, -1, false, row, height);
        const QRect view = top.Layout.Viewport();
        const QRect band(view.left(), view.top(), view.width(), view.height() - row);
        QCOMPARE(scrolled.Image.copy(band), top.Image.copy(band.translated(0, row)));
        // At the end: the arrows swap.
        const TRendered end = Render(entries, -1, false, top.Layout.MaxScroll(), height);
        QCOMPARE(DarkestGrey(end.Image, up), 0);
        QCOMPARE(DarkestGrey(end.Image, down), qGray(Dark.rgb()));
        const QRect lastRow
            = end.Layout.Items().back().Row.translated(0, end.Layout.ViewOffset(end.Layout.MaxScroll()));
        QVERIFY(view.contains(lastRow));
        QVERIFY(InkCount(end.Image, lastRow, Face) > 0);
    }

    void barLineOnlyForBarBreak()
    {
        std::vector<PopupEntry> entries { Entry("a"), Entry("b"), Entry("c") };
        entries[1].Break = TBreak::BarBreak;
        entries[2].Break = TBreak::Break;
        const TRendered r = Render(entries);
        QCOMPARE(r.Layout.Bars().size(), std::size_t(1));
        const QRect bar = r.Layout.Bars().front();
        for (int y = bar.top(); y <= bar.bottom(); ++y) {
            QCOMPARE(r.At(bar.left(), y), Dark);
            QCOMPARE(r.At(bar.left() + 1, y), Light);
        }
        // Between the second and the third column (a plain break) there is no line.
        const QRect gap(
            r.Item(1).Row.right() + 1, bar.top(), r.Item(2).Row.left() - r.Item(1).Row.right() - 1, bar.height());
        QVERIFY(gap.width() > 0);
        QCOMPARE(InkCount(r.Image, gap, Face), 0);
    }

    void disabledCaptionIsGreyed()
    {
        std::vector<PopupEntry> entries { Entry("Caption"), Entry("Caption"), Entry("Caption") };
        entries[1].Enabled = false;
        entries[2].Enabled = false;
        entries[2].Checked = true;
        const TRendered r = Render(entries);
        QCOMPARE(DarkestGrey(r.Image, r.Item(0).Text), 0);
        const QRect greyed = r.Item(1).Text.adjusted(0, 0, 1, 1);
        QVERIFY(InkCount(r.Image, greyed, Face) > 0);
        QCOMPARE(DarkestGrey(r.Image, greyed), qGray(Dark.rgb()));
        QCOMPARE(DarkestGrey(r.Image, r.Item(2).Cell), qGray(Dark.rgb()));
    }

    void captionsStartAtTheCellSide_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void captionsStartAtTheCellSide()
    {
        QFETCH(bool, rightToLeft);
        std::vector<PopupEntry> entries { Entry("ab"), Entry("A much longer caption") };
        entries[0].Checked = true;
        const TRendered r = Render(entries, -1, rightToLeft);
        const QRect text = r.Item(0).Text;
        int first = -1, last = -1; // columns of the short caption's ink
        for (int x = text.left(); x <= text.right(); ++x)
            if (InkCount(r.Image, QRect(x, text.top(), 1, text.height()), Face) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        QVERIFY(first >= 0);
        const int cellSideGap = rightToLeft ? text.right() - last : first - text.left();
        const int farSideGap = rightToLeft ? first - text.left() : text.right() - last;
        QVERIFY2(cellSideGap <= 3 && farSideGap > 3 * cellSideGap,
            qPrintable(QString("%1 / %2").arg(cellSideGap).arg(farSideGap)));
        QVERIFY(InkCount(r.Image, r.Item(0).Cell, Face) > 0);
    }

    void separatorHighlightAndArrow()
    {
        std::vector<PopupEntry> entries { Entry("Open"), Entry("-"), Entry("More") };
        entries[2].Children.push_back(Entry("sub"));
        const TRendered r = Render(entries, 0);
        const QRect line = r.Item(1).Row;
        const int y = line.top() + line.height() / 2 - 1;
        QCOMPARE(r.At(line.left() + 1, y), Dark);
        QCOMPARE(r.At(line.right() - 1, y + 1), Light);
        QCOMPARE(r.At(line.center().x(), line.top()), Face);
        // The highlighted row: highlight colour with its caption drawn in the highlighted text colour.
        QCOMPARE(r.At(r.Item(0).Row.left(), r.Item(0).Row.top()), Highlight);
        QVERIFY(InkCount(r.Image, r.Item(0).Text, HighlightedText) > 0);
        QVERIFY(InkCount(r.Image, r.Item(0).Text, Highlight) > 0);
        QCOMPARE(InkCount(r.Image, r.Item(0).Text, Face), r.Item(0).Text.width() * r.Item(0).Text.height());
        QVERIFY(InkCount(r.Image, r.Item(2).Arrow, Face) > 0);
        // The menu's frame is raised: lighter at the left than at the right.
        QVERIFY(qGray(r.At(1, 5).rgb()) > qGray(r.At(r.Layout.Size().width() - 2, 5).rgb()));
    }

    // A clipped paint leaves out the rows wholly outside the clip and draws everything else as
    // the whole paint does: inside the clip the pixels are the same, for rows cut by its edges,
    // another column, right to left, a cut level's window coordinates and a cascade's submenu.
    void clippedPaintEqualsTheWholePaintInside_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("rows cut by the edges") << "band" << false;
        QTest::newRow("second column, right to left") << "column" << true;
        QTest::newRow("cut level, scrolled") << "scrolled" << false;
        QTest::newRow("cascade") << "cascade" << false;
        QTest::newRow("cascade, right to left") << "cascade" << true;
    }
    void clippedPaintEqualsTheWholePaintInside()
    {
        QFETCH(QString, shape);
        QFETCH(bool, rightToLeft);
        // Every kind of row: checked, greyed (embossed), separator, shortcut column, bitmap,
        // submenu arrow, bold default; a bar break opens a second column.
        std::vector<PopupEntry> entries;
        for (int i = 0; i < 30; ++i) {
            entries.push_back(Entry(i % 6 == 2 ? QString("-") : QString("Item &%1").arg(i)));
            PopupEntry& entry = entries.back();
            entry.Checked = i % 6 == 0;
            entry.Enabled = i % 6 != 1;
            if (i % 6 == 3)
                entry.ShortCut = "Ctrl+S";
            if (i % 6 == 4)
                entry.Bitmap = Solid(12, 12, Qt::red);
            if (i % 6 == 5)
                entry.Children = { Entry("Sub 1"), Entry("Sub 2"), Entry("Sub 3") };
            entry.Default = i == 7;
        }
        if (shape == "column")
            entries[20].Break = TBreak::BarBreak;
        const QFont font = QGuiApplication::font();
        const PopupCascade cascade(
            entries, shape == "cascade" ? std::vector<int> { 5 } : std::vector<int> {}, font, rightToLeft);
        PopupLayout layout(entries, font, rightToLeft);
        const int scroll = shape == "scrolled" ? 37 : 0;
        if (shape == "scrolled")
            layout.FitHeight(200);
        const auto paint = [&](const QRect& clip) {
            QImage image(shape == "cascade" ? cascade.Size() : layout.ViewSize(), QImage::Format_RGB32);
            image.fill(Qt::magenta);
            QPainter painter(&image);
            if (shape == "cascade")
                cascade.Paint(painter, font, TestPalette(), clip);
            else
                PopupPainter::Paint(painter, layout, entries, 3, font, TestPalette(), scroll, clip);
            painter.end();
            return image;
        };
        const int row = layout.RowHeight();
        QRect clip;
        if (shape == "band" || shape == "scrolled")
            clip = QRect(0, layout.Items()[7].Row.top() + 5, layout.ViewSize().width(), 2 * row);
        else if (shape == "column")
            clip = layout.Items()[22].Row.adjusted(-4, -row / 2, 4, row / 2);
        else {
            QCOMPARE(cascade.Levels().size(), std::size_t(2));
            const PopupCascade::TLevel& submenu = cascade.Levels()[1];
            // Across the edge between the levels, through the opening row and the submenu's first
            // captions.
            const int edge = submenu.Position.x() + (rightToLeft ? submenu.Layout.Size().width() : 0);
            clip = QRect(rightToLeft ? edge - 60 : edge - 20, submenu.Position.y() + 5, 80, 2 * row);
        }
        const QImage whole = paint(QRect());
        const QImage clipped = paint(clip);
        QCOMPARE(clipped.copy(clip), whole.copy(clip));
        QVERIFY(clipped != whole); // rows outside were left out
    }
};

QTEST_MAIN(PopupPainterTest)
#include "PopupPainter_test.moc"
