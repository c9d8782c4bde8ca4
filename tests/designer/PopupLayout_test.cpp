// The popup's geometry: rows, columns and bar lines, hidden entries, the bitmap cell, and where
// a menu goes against the cursor and the screen.
#include "designer/PopupLayout.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

using TBreak = PopupEntry::TColumnBreak;

PopupEntry Entry(const QString& caption, TBreak brk = TBreak::None, bool visible = true)
{
    PopupEntry entry;
    entry.Caption = caption;
    entry.Break = brk;
    entry.Visible = visible;
    return entry;
}

QRect MirrorOf(const QRect& r, int width)
{
    return r.isNull() ? r : QRect(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

} // namespace

class PopupLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void rowsStackInOneColumn()
    {
        std::vector<PopupEntry> entries { Entry("Open"), Entry("-"), Entry("A much longer caption") };
        entries[0].Children.push_back(Entry("Sub"));
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        const auto& items = layout.Items();
        QCOMPARE(items.size(), std::size_t(3));
        QCOMPARE(layout.ColumnCount(), 1);
        QVERIFY(layout.Bars().empty());

        const int f = PopupLayout::Frame;
        QCOMPARE(items[0].Row.topLeft(), QPoint(f, f));
        QCOMPARE(items[1].Row.top(), items[0].Row.bottom() + 1);
        QCOMPARE(items[1].Row.height(), PopupLayout::SeparatorHeight);
        QVERIFY(items[1].Separator);
        QVERIFY(items[1].Cell.isNull());
        QCOMPARE(items[2].Row.top(), items[1].Row.bottom() + 1);
        QCOMPARE(items[2].Row.height(), items[0].Row.height());
        QVERIFY(items[0].Row.height() >= PopupLayout::CellSize + 2 * PopupLayout::RowPadding);
        // One width for every row of a column, set by the widest caption.
        for (const auto& item : items)
            QCOMPARE(item.Row.width(), items[0].Row.width());
        const QFontMetrics metrics(QGuiApplication::font());
        QCOMPARE(items[2].Text.width(), metrics.horizontalAdvance("A much longer caption"));
        QCOMPARE(layout.Size(), QSize(items[0].Row.right() + 1 + f, items[2].Row.bottom() + 1 + f));

        // The cell sits at the row's leading edge, vertically centred; the caption follows it.
        QCOMPARE(items[0].Cell.size(), QSize(16, 16));
        QCOMPARE(items[0].Cell.left(), f + PopupLayout::CellMargin);
        QCOMPARE(items[0].Cell.center().y(), items[0].Row.center().y());
        QVERIFY(items[0].Text.left() > items[0].Cell.right());
        // Only a row with sub-items reserves an arrow.
        QVERIFY(!items[0].Arrow.isNull());
        QVERIFY(items[0].Arrow.left() > items[0].Text.right());
        QVERIFY(items[2].Arrow.isNull());

        QCOMPARE(layout.ItemAt(items[2].Row.center()), 2);
        QCOMPARE(layout.ItemAt(QPoint(0, 0)), -1);
    }

    void defaultCaptionIsMeasuredBold()
    {
        std::vector<PopupEntry> entries { Entry("Wide bold caption") };
        const int normal = PopupLayout(entries, QGuiApplication::font(), false).Size().width();
        entries[0].Default = true;
        const int bold = PopupLayout(entries, QGuiApplication::font(), false).Size().width();
        QVERIFY2(bold > normal, qPrintable(QString("%1 vs %2").arg(bold).arg(normal)));
    }

    void columns_data()
    {
        QTest::addColumn<std::vector<PopupEntry>>("entries");
        QTest::addColumn<QList<int>>("columnOfItem");
        QTest::addColumn<int>("bars");

        QTest::newRow("break") << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::Break), Entry("c") }
                               << QList<int> { 0, 1, 1 } << 0;
        QTest::newRow("bar break") << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::BarBreak), Entry("c") }
                                   << QList<int> { 0, 1, 1 } << 1;
        QTest::newRow("three columns") << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::BarBreak),
            Entry("c", TBreak::Break) } << QList<int> { 0, 1, 2 }
                                       << 1;
        QTest::newRow("separator opens a column")
            << std::vector<PopupEntry> { Entry("a"), Entry("-", TBreak::Break) } << QList<int> { 0, 1 } << 0;
        QTest::newRow("break on the first row opens no empty column")
            << std::vector<PopupEntry> { Entry("a", TBreak::BarBreak), Entry("b") } << QList<int> { 0, 0 } << 0;
        QTest::newRow("hidden entry's break is left out")
            << std::vector<PopupEntry> { Entry("a"), Entry("b", TBreak::BarBreak, false), Entry("c") }
            << QList<int> { 0, 0 } << 0;
        QTest::newRow("break after hidden first row")
            << std::vector<PopupEntry> { Entry("a", TBreak::None, false), Entry("b", TBreak::Break), Entry("c") }
            << QList<int> { 0, 0 } << 0;
    }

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
            height = std::max(height, items[i].Row.bottom() + 1 + PopupLayout::Frame);
            if (i == 0)
                continue;
            if (items[i].Column == items[i - 1].Column) {
                QCOMPARE(items[i].Row.left(), items[i - 1].Row.left());
                QCOMPARE(items[i].Row.top(), items[i - 1].Row.bottom() + 1);
            } else {
                // A new column starts at the top, after the previous column and its gap.
                QCOMPARE(items[i].Row.top(), PopupLayout::Frame);
                const int gap = items[i].Row.left() - items[i - 1].Row.right() - 1;
                const bool bar = entries[std::size_t(items[i].Entry)].Break == TBreak::BarBreak;
                QCOMPARE(gap, bar ? PopupLayout::BarBreakGap : PopupLayout::BreakGap);
                if (bar) {
                    const QRect line = layout.Bars().front();
                    QVERIFY(line.left() > items[i - 1].Row.right());
                    QVERIFY(line.right() < items[i].Row.left());
                    QCOMPARE(line.top(), PopupLayout::Frame);
                    QCOMPARE(line.bottom() + 1, layout.Size().height() - PopupLayout::Frame);
                }
            }
        }
        QCOMPARE(layout.Size().height(), height);
    }

    void hiddenEntriesAreLeftOut()
    {
        const std::vector<PopupEntry> entries { Entry("a"), Entry("b", TBreak::None, false), Entry("c") };
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        QCOMPARE(layout.Items().size(), std::size_t(2));
        QCOMPARE(layout.Items()[0].Entry, 0);
        QCOMPARE(layout.Items()[1].Entry, 2);
        QCOMPARE(layout.ItemOfEntry(1), -1);
        QCOMPARE(layout.Items()[1].Row.top(), layout.Items()[0].Row.bottom() + 1);

        const PopupLayout none({ Entry("x", TBreak::None, false) }, QGuiApplication::font(), false);
        QVERIFY(none.Empty());
    }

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
        QCOMPARE(PopupLayout::PictureRect(bitmap, QRect(10, 20, 16, 16)), expected);
    }

    void pictureInLayout()
    {
        std::vector<PopupEntry> entries { Entry("small"), Entry("large"), Entry("none") };
        entries[0].Bitmap = QImage(6, 4, QImage::Format_ARGB32);
        entries[1].Bitmap = QImage(48, 48, QImage::Format_ARGB32);
        const PopupLayout layout(entries, QGuiApplication::font(), false);
        const auto& items = layout.Items();
        QCOMPARE(items[0].Picture, QRect(items[0].Cell.x() + 5, items[0].Cell.y() + 6, 6, 4));
        QCOMPARE(items[1].Picture, items[1].Cell);
        QVERIFY(items[2].Picture.isNull());
    }

    void rightToLeftMirrors()
    {
        std::vector<PopupEntry> entries { Entry("Open"), Entry("Second column", TBreak::BarBreak), Entry("x") };
        entries[0].Bitmap = QImage(8, 8, QImage::Format_ARGB32);
        entries[2].Children.push_back(Entry("sub"));
        const PopupLayout ltr(entries, QGuiApplication::font(), false);
        const PopupLayout rtl(entries, QGuiApplication::font(), true);
        QCOMPARE(rtl.Size(), ltr.Size());
        const int w = ltr.Size().width();
        for (std::size_t i = 0; i < ltr.Items().size(); ++i) {
            const auto& a = ltr.Items()[i];
            const auto& b = rtl.Items()[i];
            QCOMPARE(b.Row, MirrorOf(a.Row, w));
            QCOMPARE(b.Cell, MirrorOf(a.Cell, w));
            QCOMPARE(b.Picture, MirrorOf(a.Picture, w));
            QCOMPARE(b.Text, MirrorOf(a.Text, w));
            QCOMPARE(b.Arrow, MirrorOf(a.Arrow, w));
        }
        QCOMPARE(rtl.Bars().front(), MirrorOf(ltr.Bars().front(), w));
        // The first column is the rightmost, the cell right of the caption, the arrow at the left.
        QVERIFY(rtl.Items()[0].Row.left() > rtl.Items()[1].Row.right());
        QVERIFY(rtl.Items()[0].Cell.left() > rtl.Items()[0].Text.right());
        QVERIFY(rtl.Items()[2].Arrow.right() < rtl.Items()[2].Text.left());
    }

    void menuPosition_data()
    {
        using A = PopupLayout::TAlignment;
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<A>("alignment");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("expected");
        const QSize m(100, 50);
        QTest::newRow("left: left edge at the cursor") << QPoint(400, 300) << A::Left << false << m << QPoint(400, 300);
        QTest::newRow("right: right edge at the cursor")
            << QPoint(400, 300) << A::Right << false << m << QPoint(300, 300);
        QTest::newRow("center") << QPoint(400, 300) << A::Center << false << m << QPoint(350, 300);
        QTest::newRow("rtl left opens to the left") << QPoint(400, 300) << A::Left << true << m << QPoint(300, 300);
        QTest::newRow("rtl right opens to the right") << QPoint(400, 300) << A::Right << true << m << QPoint(400, 300);
        QTest::newRow("rtl center") << QPoint(400, 300) << A::Center << true << m << QPoint(350, 300);
        QTest::newRow("right screen edge") << QPoint(760, 300) << A::Left << false << m << QPoint(700, 300);
        QTest::newRow("left screen edge") << QPoint(40, 300) << A::Right << false << m << QPoint(0, 300);
        QTest::newRow("centre near the left edge") << QPoint(10, 300) << A::Center << false << m << QPoint(0, 300);
        QTest::newRow("bottom edge") << QPoint(400, 580) << A::Left << false << m << QPoint(400, 550);
        QTest::newRow("bottom-right corner") << QPoint(799, 599) << A::Left << false << m << QPoint(700, 550);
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
        QCOMPARE(PopupLayout::MenuPosition(menu, cursor, alignment, rightToLeft, QRect(0, 0, 800, 600)), expected);
    }

    void menuPositionOnASecondScreen()
    {
        // A screen that does not start at the origin: clamping uses its edges.
        const QRect screen(800, 100, 640, 480);
        QCOMPARE(
            PopupLayout::MenuPosition(QSize(100, 50), QPoint(820, 150), PopupLayout::TAlignment::Right, false, screen),
            QPoint(800, 150));
        QCOMPARE(
            PopupLayout::MenuPosition(QSize(100, 50), QPoint(1430, 570), PopupLayout::TAlignment::Left, false, screen),
            QPoint(1340, 530));
    }

    void submenuPosition_data()
    {
        QTest::addColumn<QRect>("row");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QPoint>("expected");
        const int f = PopupLayout::Frame;
        // Submenu 100 x 60 on an 800 x 600 screen; its first row level with the row.
        QTest::newRow("after the row") << QRect(100, 50, 80, 20) << false << QPoint(180 + f, 50 - f);
        QTest::newRow("no room after: before it") << QRect(650, 50, 80, 20) << false << QPoint(650 - f - 100, 50 - f);
        QTest::newRow("rtl: before the row") << QRect(300, 50, 80, 20) << true << QPoint(300 - f - 100, 50 - f);
        QTest::newRow("rtl, no room before: after it") << QRect(20, 50, 80, 20) << true << QPoint(100 + f, 50 - f);
        QTest::newRow("bottom edge") << QRect(100, 580, 80, 20) << false << QPoint(180 + f, 540);
    }

    void submenuPosition()
    {
        QFETCH(QRect, row);
        QFETCH(bool, rightToLeft);
        QFETCH(QPoint, expected);
        QCOMPARE(PopupLayout::SubmenuPosition(QSize(100, 60), row, rightToLeft, QRect(0, 0, 800, 600)), expected);
    }
};

QTEST_MAIN(PopupLayoutTest)
#include "PopupLayout_test.moc"
