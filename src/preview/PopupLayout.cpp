/*
 * Lays out one popup level in two passes. The first pass sorts visible entries into columns at
 * their breaks and measures each column's widest caption and shortcut text. The second pass fixes
 * column positions and widths, derives every row's rectangles, and mirrors them all for
 * right-to-left. FitHeight later caps the shown height, and the scrolling helpers read the FView
 * and FScrolls values it sets. Static helpers place a menu at a cursor, or a submenu beside its
 * row, on a screen.
 */
#include "preview/PopupLayout.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Null rectangles stay null, so "no picture, shortcut or arrow" survives mirroring. With width
// 200, a rectangle at x 10 and width 50 moves to x 140.
QRect Mirrored(const QRect& r, int width)
{
    if (r.isNull())
        return r;
    return QRect(width - r.x() - r.width(), r.y(), r.width(), r.height());
}

// The start of a span of this length moved into [low, high); a span longer than that keeps its
// start at low.
int Onto(int start, int length, int low, int high) { return std::max(std::min(start, high - length), low); }

// Each axis is clamped separately; a menu larger than the screen keeps its corner at the screen's
// edge.
QPoint OntoScreen(QPoint corner, QSize size, const QRect& screen)
{
    return { Onto(corner.x(), size.width(), screen.x(), screen.x() + screen.width()),
        Onto(corner.y(), size.height(), screen.y(), screen.y() + screen.height()) };
}

// Of two starts for a span, the first if the span fits there, else the second if it fits there,
// else the first moved into the range.
int FirstThatFits(int first, int second, int length, int low, int high)
{
    if (first >= low && first + length <= high)
        return first;
    if (second >= low && second + length <= high)
        return second;
    return Onto(first, length, low, high);
}

// The text that a caption shows: each "&" dropped and the character after it kept ("&&" shows
// one "&"), as the painter draws it with mnemonics shown.
QString WithoutMnemonics(const QString& label)
{
    // "A&&B&c" gives "A&Bc", and "ab&" gives "ab".
    if (!label.contains(QLatin1Char('&')))
        return label;
    QString shown;
    shown.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&') && ++i == label.size())
            break;
        shown += label[i];
    }
    return shown;
}

// Text widths in whole pixels, rounded up, as the platform measures menu texts: the sum of the
// characters' advances. Texts of printable Latin-1 characters are summed from a table of advances
// filled as characters are met, which keeps a level of thousands of rows quick to lay out; any
// other text (other scripts, combining marks, controls, the soft hyphen) is shaped whole.
class TTextMeasure {
public:
    explicit TTextMeasure(const QFont& font)
        : FMetrics(font)
    {
        // -1 marks a character not yet measured, since real advances are never negative.
        FAdvance.fill(-1);
    }

    int Width(const QString& text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            // The range checks skip C0 controls, DEL and C1 controls, the soft hyphen, and
            // anything above 0xFF. On the first such character the whole text is measured at once
            // and the partial sum is discarded. Every code reaching the table is therefore below
            // 256.
            if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0xAD || code > 0xFF)
                return Ceil(FMetrics.horizontalAdvance(text));
            qreal& advance = FAdvance[code];
            if (advance < 0)
                advance = FMetrics.horizontalAdvance(c);
            sum += advance;
        }
        // Rounded up once on the total rather than per character, so a 10.4-pixel text takes 11
        // pixels.
        return Ceil(sum);
    }

private:
    static int Ceil(qreal width) { return static_cast<int>(std::ceil(width)); }

    QFontMetricsF FMetrics;
    std::array<qreal, 256> FAdvance;
};

} // namespace

PopupLayout::PopupLayout(const std::vector<PopupEntry>& entries, const QFont& font, bool rightToLeft)
    : FRightToLeft(rightToLeft)
{
    // Kerning is off in both fonts so that summed single-character advances equal the shaped
    // width. The bold font is for default entries.
    const QFont normal = CaptionFont(font, false);
    const QFont bold = CaptionFont(font, true);
    const QFontMetrics normalMetrics(normal);
    const QFontMetrics boldMetrics(bold);
    TTextMeasure normalWidths(normal);
    TTextMeasure boldWidths(bold);
    // One height for every non-separator row, taken from both fonts, so a bold default row never
    // stands taller than the others.
    const int rowHeight = std::max({ normalMetrics.height(), boldMetrics.height(), CellSize }) + 2 * RowPadding;
    FRowHeight = rowHeight;
    const int textLeft = CellMargin + CellSize + TextGap;

    // First pass: columns, rows stacked from the top, each column's widest caption.
    struct TColumn {
        int TextWidth = 0;
        int ShortCutWidth = 0; // the widest text of this column's shortcut column
        int Height = 0;
        bool Bar = false; // opened by a bar break
    };
    std::vector<TColumn> columns;
    FItems.reserve(entries.size());
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const PopupEntry& entry = entries[static_cast<std::size_t>(i)];
        // Hidden entries get no item, so item indices and Entry indices diverge and ItemOfEntry
        // returns -1 for a hidden entry.
        if (!entry.Visible)
            continue;
        // A break on the first visible entry opens no extra empty column, and a bar break there
        // draws no bar, because the first column is pushed without the Bar flag.
        if (columns.empty() || entry.Break != PopupEntry::TColumnBreak::None) {
            if (columns.empty())
                columns.push_back({});
            else
                columns.push_back({ 0, 0, 0, entry.Break == PopupEntry::TColumnBreak::BarBreak });
        }
        TColumn& column = columns.back();
        TItem item;
        item.Entry = i;
        item.Column = static_cast<int>(columns.size()) - 1;
        item.Separator = entry.IsSeparator();
        const int height = item.Separator ? SeparatorHeight : rowHeight;
        // Only y and height are known here. The first pass stacks rows from Frame down, and x and
        // width come in the second pass.
        item.Row = QRect(0, Frame + column.Height, 0, height);
        column.Height += height;
        if (!item.Separator) {
            // Measured in the font the painter uses for the row, so a bold default caption can
            // widen its column.
            TTextMeasure& widths = entry.Default ? boldWidths : normalWidths;
            column.TextWidth = std::max(column.TextWidth, widths.Width(WithoutMnemonics(entry.Label())));
            const QString columnText = entry.ColumnText();
            if (!columnText.isEmpty()) {
                column.ShortCutWidth = std::max(column.ShortCutWidth, widths.Width(columnText));
                item.HasColumnText = true;
                item.ShortCutFlushRight = entry.ColumnFlushRight();
            }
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
            // A bar sits centred in its gap, starting at Frame. Its height is set once the tallest
            // column is known.
            const int gap = columns[c].Bar ? BarBreakGap : BreakGap;
            if (columns[c].Bar)
                FBars.emplace_back(x + (gap - BarWidth) / 2, Frame, BarWidth, 0);
            x += gap;
        }
        columnX[c] = x;
        const int shortCutWidth = columns[c].ShortCutWidth;
        // Column width is textLeft plus the widest caption, plus ShortCutGap and the widest
        // shortcut text when any row has one, plus ArrowSpace. ArrowSpace is reserved even when no
        // row opens a submenu.
        columnWidth[c] = textLeft + columns[c].TextWidth + (shortCutWidth > 0 ? ShortCutGap + shortCutWidth : 0)
            + ArrowSpace;
        x += columnWidth[c];
        height = std::max(height, columns[c].Height);
    }
    // A level with no visible entry is just its frame: 2 * Frame on each side.
    FSize = columns.empty() ? QSize(2 * Frame, 2 * Frame) : QSize(x + Frame, height + 2 * Frame);
    for (QRect& bar : FBars)
        bar.setHeight(height);

    // Every row spans its column's full width, so rows within a column line up and hit-testing
    // covers the whole width.
    for (TItem& item : FItems) {
        const std::size_t c = static_cast<std::size_t>(item.Column);
        item.Row.setX(columnX[c]);
        item.Row.setWidth(columnWidth[c]);
        if (item.Separator)
            continue;
        const PopupEntry& entry = entries[static_cast<std::size_t>(item.Entry)];
        const int top = item.Row.y();
        // The cell is centred vertically in the row. Separators keep only Row; their other
        // rectangles stay null.
        item.Cell = QRect(item.Row.x() + CellMargin, top + (item.Row.height() - CellSize) / 2, CellSize, CellSize);
        if (!entry.Bitmap.isNull())
            item.Picture = PictureRect(entry.Bitmap.size(), item.Cell);
        // The text rectangle takes the column's widest caption width, so shortcut texts start at
        // one x across the column.
        item.Text = QRect(item.Row.x() + textLeft, top, columns[c].TextWidth, item.Row.height());
        if (item.HasColumnText)
            item.ShortCut = QRect(
                item.Text.x() + item.Text.width() + ShortCutGap, top, columns[c].ShortCutWidth, item.Row.height());
        if (entry.HasSubmenu())
            item.Arrow = QRect(item.Row.x() + item.Row.width() - ArrowSpace, top, ArrowSpace, item.Row.height());
    }

    if (FRightToLeft) {
        const int width = FSize.width();
        for (TItem& item : FItems) {
            item.Row = Mirrored(item.Row, width);
            item.Cell = Mirrored(item.Cell, width);
            item.Picture = Mirrored(item.Picture, width);
            item.Text = Mirrored(item.Text, width);
            item.ShortCut = Mirrored(item.ShortCut, width);
            item.Arrow = Mirrored(item.Arrow, width);
        }
        for (QRect& bar : FBars)
            bar = Mirrored(bar, width);
    }
    // FView starts as the full size; FitHeight may shorten it.
    FView = FSize;
}

QFont PopupLayout::CaptionFont(const QFont& font, bool bold)
{
    QFont captionFont = font;
    captionFont.setKerning(false);
    if (bold)
        captionFont.setBold(true);
    return captionFont;
}

// Points are in layout coordinates, without scrolling, and separators are hit too.
int PopupLayout::ItemAt(QPoint point) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Row.contains(point))
            return static_cast<int>(i);
    return -1;
}

int PopupLayout::ItemOfEntry(int entry) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Entry == entry)
            return static_cast<int>(i);
    return -1;
}

// A bitmap larger than the cell in either direction gets the whole cell. A smaller one is centred:
// a 12 x 12 bitmap in a 16 x 16 cell at (x, y) gets (x + 2, y + 2).
QRect PopupLayout::PictureRect(QSize bitmap, QRect cell)
{
    if (bitmap.isEmpty())
        return {};
    if (bitmap.width() > cell.width() || bitmap.height() > cell.height())
        return cell;
    return QRect(cell.x() + (cell.width() - bitmap.width()) / 2, cell.y() + (cell.height() - bitmap.height()) / 2,
        bitmap.width(), bitmap.height());
}

// A scrolling view is never shorter than the frame, both scroll arrows and one row, so a very
// small maxHeight can leave the view taller than asked. Calling FitHeight again starts from the
// full size.
void PopupLayout::FitHeight(int maxHeight)
{
    FView = FSize;
    FScrolls = FSize.height() > maxHeight;
    if (FScrolls)
        FView.setHeight(std::max(maxHeight, 2 * Frame + 2 * ScrollArrowHeight + FRowHeight));
}

QRect PopupLayout::UpArrow() const
{
    if (!FScrolls)
        return {};
    return QRect(Frame, Frame, FView.width() - 2 * Frame, ScrollArrowHeight);
}

QRect PopupLayout::DownArrow() const
{
    if (!FScrolls)
        return {};
    return QRect(Frame, FView.height() - Frame - ScrollArrowHeight, FView.width() - 2 * Frame, ScrollArrowHeight);
}

QRect PopupLayout::Viewport() const
{
    const int arrows = FScrolls ? ScrollArrowHeight : 0;
    // Without scrolling this is the full content area inside the frame.
    return QRect(Frame, Frame + arrows, FView.width() - 2 * Frame, FView.height() - 2 * Frame - 2 * arrows);
}

int PopupLayout::MaxScroll() const
{
    // The content height inside the frame minus what the viewport shows; 0 when the level fits.
    return FScrolls ? (FSize.height() - 2 * Frame) - Viewport().height() : 0;
}

// Adding this to a layout y gives the window y: the first row (layout y = Frame) at scroll 0 lands
// on the viewport's top.
int PopupLayout::ViewOffset(int scroll) const { return FScrolls ? Viewport().top() - Frame - scroll : 0; }

int PopupLayout::ScrollToShow(int item, int scroll) const
{
    // Clamped first, so an out-of-range scroll is corrected even when nothing else changes.
    scroll = std::clamp(scroll, 0, MaxScroll());
    if (!FScrolls || item < 0 || item >= static_cast<int>(FItems.size()))
        return scroll;
    const QRect row = FItems[static_cast<std::size_t>(item)].Row;
    const QRect view = Viewport();
    const int top = row.top() + ViewOffset(scroll);
    // The scroll moves only by the amount the row sticks out. A row 5 pixels above the viewport
    // lowers scroll by 5, and one 5 pixels below raises it by 5.
    if (top < view.top())
        scroll -= view.top() - top;
    else if (top + row.height() > view.top() + view.height())
        scroll += top + row.height() - (view.top() + view.height());
    return std::clamp(scroll, 0, MaxScroll());
}

int PopupLayout::ItemAtView(QPoint window, int scroll) const
{
    // While scrolling, points on the arrows or frame hit no row. The point is then moved into
    // layout coordinates for ItemAt.
    if (FScrolls && !Viewport().contains(window))
        return -1;
    return ItemAt(window - QPoint(0, ViewOffset(scroll)));
}

QPoint PopupLayout::MenuPosition(QSize menu, QPoint cursor, TAlignment alignment, bool rightToLeft, const QRect& screen)
{
    // Right-to-left swaps Left and Right, so the menu extends away from the cursor in reading
    // direction.
    if (rightToLeft && alignment == TAlignment::Left)
        alignment = TAlignment::Right;
    else if (rightToLeft && alignment == TAlignment::Right)
        alignment = TAlignment::Left;
    const int low = screen.x();
    const int high = screen.x() + screen.width();
    const int rightOfCursor = cursor.x();
    const int leftOfCursor = cursor.x() - menu.width();
    int x;
    // Left puts the menu's left edge at the cursor, else its right edge, else clamps it. On a
    // 0..1000 screen, a 300-wide menu at cursor x 800 does not fit at 800 and goes to 500. Centre
    // is clamped directly, and vertically the menu goes below the cursor, then above it.
    if (alignment == TAlignment::Left)
        x = FirstThatFits(rightOfCursor, leftOfCursor, menu.width(), low, high);
    else if (alignment == TAlignment::Right)
        x = FirstThatFits(leftOfCursor, rightOfCursor, menu.width(), low, high);
    else
        x = Onto(cursor.x() - menu.width() / 2, menu.width(), low, high);
    const int y = FirstThatFits(
        cursor.y(), cursor.y() - menu.height(), menu.height(), screen.y(), screen.y() + screen.height());
    return { x, y };
}

QPoint PopupLayout::SubmenuPosition(QSize menu, const QRect& row, bool rightToLeft, const QRect& screen)
{
    const int after = row.x() + row.width() + Frame; // to the right of the row
    const int before = row.x() - Frame - menu.width(); // to the left of it
    const int screenRight = screen.x() + screen.width();
    int x;
    // The submenu goes to the preferred side unless it overflows there and the other side fits on
    // screen. In every other case it stays on the preferred side for OntoScreen to clamp.
    if (!rightToLeft)
        x = (after + menu.width() <= screenRight || before < screen.x()) ? after : before;
    else
        x = (before >= screen.x() || after + menu.width() > screenRight) ? before : after;
    const int down = row.y() - Frame; // first row level with the row
    const int up = row.y() + row.height() + Frame - menu.height(); // last row level with it
    // The submenu's first row is level with the opening row, else its last row is, else it is
    // clamped; OntoScreen then clamps both axes.
    const int y = FirstThatFits(down, up, menu.height(), screen.y(), screen.y() + screen.height());
    return OntoScreen({ x, y }, menu, screen);
}
