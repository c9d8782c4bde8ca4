/*
 * Lays out one popup-menu level in two passes. The first pass walks the visible entries, opens a
 * column at each break and stacks row heights. It also keeps each column's widest caption,
 * measuring default entries in bold. The second pass places the columns left to right with their
 * gaps and sizes the menu. It then fills each item's cell, picture, caption and arrow rectangles,
 * and finally mirrors everything across the menu width for right to left. The static helpers place
 * a bitmap in its cell and a menu on the screen without needing a layout.
 */
#include "designer/PopupLayout.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// Reflects a rectangle about the menu's vertical centre: with width 100, x 3 and width 20 become x
// 77. A null rectangle stays null, so an empty Picture or Arrow stays empty.
QRect Mirrored(const QRect& r, int width)
{
    if (r.isNull())
        return r;
    return QRect(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

// Moves a rectangle of this size at this corner onto the screen; a menu larger than the screen
// keeps its top-left corner on it.
QPoint OntoScreen(QPoint corner, QSize size, const QRect& screen)
{
    // The max comes after the min, so for a menu wider than the screen the left edge wins.
    // Example: screen 0..800, menu 300 wide at x 600 moves to x 500.
    int x = std::min(corner.x(), screen.x() + screen.width() - size.width());
    int y = std::min(corner.y(), screen.y() + screen.height() - size.height());
    x = std::max(x, screen.x());
    y = std::max(y, screen.y());
    return { x, y };
}

} // namespace

PopupLayout::PopupLayout(const std::vector<PopupEntry>& entries, const QFont& font, bool rightToLeft)
    : FRightToLeft(rightToLeft)
{
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics normalMetrics(font);
    const QFontMetrics boldMetrics(bold);
    // Example: font heights 15 and 16 with a 16-pixel cell give 16 + 2 * 2 = 20.
    const int rowHeight = std::max({ normalMetrics.height(), boldMetrics.height(), CellSize }) + 2 * RowPadding;
    const int textLeft = CellMargin + CellSize + TextGap;

    // First pass: columns, rows stacked from the top, each column's widest caption.
    struct TColumn {
        int TextWidth = 0;
        int Height = 0;
        bool Bar = false; // opened by a bar break
    };
    std::vector<TColumn> columns;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const PopupEntry& entry = entries[static_cast<std::size_t>(i)];
        if (!entry.Visible)
            continue;
        // The first visible entry always opens the first column, and that column's Bar flag stays
        // false, so a break there adds nothing. A hidden entry's break is never seen because of
        // the continue above.
        if (columns.empty() || entry.Break != PopupEntry::TColumnBreak::None) {
            if (columns.empty())
                columns.push_back({});
            else
                columns.push_back({ 0, 0, entry.Break == PopupEntry::TColumnBreak::BarBreak });
        }
        TColumn& column = columns.back();
        TItem item;
        item.Entry = i;
        item.Column = static_cast<int>(columns.size()) - 1;
        item.Separator = entry.IsSeparator();
        const int height = item.Separator ? SeparatorHeight : rowHeight;
        // x and width stay 0 until the second pass knows the column widths. The y already includes
        // the top frame.
        item.Row = QRect(0, Frame + column.Height, 0, height);
        column.Height += height;
        if (!item.Separator) {
            const QFontMetrics& metrics = entry.Default ? boldMetrics : normalMetrics;
            // Measured with mnemonics shown, so an "&" marker adds no width. Default entries use
            // the bold metrics.
            column.TextWidth = std::max(column.TextWidth, metrics.size(Qt::TextShowMnemonic, entry.Caption).width());
        }
        FItems.push_back(item);
    }
    FColumns = static_cast<int>(columns.size());

    // Second pass: column positions and widths, then every rectangle of a row.
    std::vector<int> columnX(columns.size());
    std::vector<int> columnWidth(columns.size());
    int x = Frame;
    int height = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) {
            // The bar is centred in its gap: with a gap of 8 and a bar width of 2 it starts 3
            // pixels in. Its height is set after the tallest column is known.
            const int gap = columns[c].Bar ? BarBreakGap : BreakGap;
            if (columns[c].Bar)
                FBars.emplace_back(x + (gap - BarWidth) / 2, Frame, BarWidth, 0);
            x += gap;
        }
        columnX[c] = x;
        // Example: a caption 60 wide gives 24 + 60 + 16 = 100.
        columnWidth[c] = textLeft + columns[c].TextWidth + ArrowSpace;
        x += columnWidth[c];
        height = std::max(height, columns[c].Height);
    }
    // With no visible entry, the menu is only its frame, 6 x 6.
    FSize = columns.empty() ? QSize(2 * Frame, 2 * Frame) : QSize(x + Frame, height + 2 * Frame);
    for (QRect& bar : FBars)
        bar.setHeight(height);

    for (TItem& item : FItems) {
        const std::size_t c = static_cast<std::size_t>(item.Column);
        item.Row.setX(columnX[c]);
        item.Row.setWidth(columnWidth[c]);
        if (item.Separator)
            continue;
        const PopupEntry& entry = entries[static_cast<std::size_t>(item.Entry)];
        const int top = item.Row.y();
        // The cell is centred in the row height: a 20-pixel row puts it 2 pixels below the top.
        item.Cell = QRect(item.Row.x() + CellMargin, top + (item.Row.height() - CellSize) / 2, CellSize, CellSize);
        if (!entry.Bitmap.isNull())
            item.Picture = PictureRect(entry.Bitmap.size(), item.Cell);
        item.Text = QRect(item.Row.x() + textLeft, top, columns[c].TextWidth, item.Row.height());
        if (entry.HasSubmenu())
            item.Arrow = QRect(item.Row.x() + item.Row.width() - ArrowSpace, top, ArrowSpace, item.Row.height());
    }

    // Mirroring runs after every rectangle is known, so the first column ends up rightmost and the
    // cell lies right of the caption.
    if (FRightToLeft) {
        const int width = FSize.width();
        for (TItem& item : FItems) {
            item.Row = Mirrored(item.Row, width);
            item.Cell = Mirrored(item.Cell, width);
            item.Picture = Mirrored(item.Picture, width);
            item.Text = Mirrored(item.Text, width);
            item.Arrow = Mirrored(item.Arrow, width);
        }
        for (QRect& bar : FBars)
            bar = Mirrored(bar, width);
    }
}

int PopupLayout::ItemAt(QPoint point) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Row.contains(point))
            return static_cast<int>(i);
    // Also returned for points in the frame or in a gap between columns.
    return -1;
}

int PopupLayout::ItemOfEntry(int entry) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Entry == entry)
            return static_cast<int>(i);
    return -1;
}

QRect PopupLayout::PictureRect(QSize bitmap, QRect cell)
{
    // A bitmap larger than the cell in either dimension gets the whole cell. Otherwise it is
    // centred: a 10 x 10 bitmap sits 3 pixels in from the left and top of a 16 x 16 cell.
    if (bitmap.isEmpty())
        return {};
    if (bitmap.width() > cell.width() || bitmap.height() > cell.height())
        return cell;
    return QRect(cell.x() + (cell.width() - bitmap.width()) / 2, cell.y() + (cell.height() - bitmap.height()) / 2,
        bitmap.width(), bitmap.height());
}

QPoint PopupLayout::MenuPosition(QSize menu, QPoint cursor, TAlignment alignment, bool rightToLeft, const QRect& screen)
{
    // Right to left swaps Left and Right; Center stays as it is.
    if (rightToLeft && alignment == TAlignment::Left)
        alignment = TAlignment::Right;
    else if (rightToLeft && alignment == TAlignment::Right)
        alignment = TAlignment::Left;
    int x = cursor.x();
    if (alignment == TAlignment::Right)
        x -= menu.width();
    else if (alignment == TAlignment::Center)
        x -= menu.width() / 2;
    return OntoScreen({ x, cursor.y() }, menu, screen);
}

QPoint PopupLayout::SubmenuPosition(QSize menu, const QRect& row, bool rightToLeft, const QRect& screen)
{
    const int after = row.x() + row.width() + Frame; // to the right of the row
    const int before = row.x() - Frame - menu.width(); // to the left of it
    const int screenRight = screen.x() + screen.width();
    int x;
    // Left to right takes "after" unless it overflows the screen's right edge and "before" stays
    // on the screen; right to left prefers "before" the same way. Example: row right edge 700,
    // menu 150 wide, screen right edge 800: after starts at 703, and 853 > 800, so the menu goes
    // before the row.
    if (!rightToLeft)
        x = (after + menu.width() <= screenRight || before < screen.x()) ? after : before;
    else
        x = (before >= screen.x() || after + menu.width() > screenRight) ? before : after;
    // Lifting by Frame puts the submenu's first row, which starts at Frame, level with the row
    // that opened it.
    return OntoScreen({ x, row.y() - Frame }, menu, screen);
}
