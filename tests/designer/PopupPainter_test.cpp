// What the popup draws, checked on offscreen images by colours in regions (fonts differ between
// machines, so no whole-image comparison): bold default, check mark against radio bullet, sunken
// and raised bitmap cells, bar lines, greyed captions, separators and the highlight.
#include "designer/PopupPainter.h"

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

TRendered Render(const std::vector<PopupEntry>& entries, int highlighted = -1, bool rightToLeft = false)
{
    TRendered r { PopupLayout(entries, QGuiApplication::font(), rightToLeft), {} };
    r.Image = QImage(r.Layout.Size(), QImage::Format_RGB32);
    r.Image.fill(Qt::magenta);
    QPainter painter(&r.Image);
    PopupPainter::Paint(painter, r.Layout, entries, highlighted, QGuiApplication::font(), TestPalette());
    return r;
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
};

QTEST_MAIN(PopupPainterTest)
#include "PopupPainter_test.moc"
