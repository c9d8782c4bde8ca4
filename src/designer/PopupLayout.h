#pragma once
// Where everything of one popup-menu level goes: the rows of the visible entries, stacked in
// columns that a break or a bar break opens, the bar lines between columns, each row's 16 x 16
// cell with the place of its bitmap, the caption and the submenu arrow; and where a menu of a
// given size is put on the screen. Pure geometry: it measures captions with the fonts it is
// given and paints nothing, so it can be tested without a window.
#include "designer/PopupEntry.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class PopupLayout {
public:
    // The edge of the menu that is put at the cursor's horizontal position.
    enum class TAlignment { Left, Right, Center };

    // Measures in pixels.
    static constexpr int Frame = 3; // border on every side of the menu
    static constexpr int CellSize = 16; // the bitmap / check mark cell
    static constexpr int CellMargin = 2; // column edge to cell
    static constexpr int TextGap = 6; // cell to caption
    static constexpr int ArrowSpace = 16; // after the caption, room for the submenu arrow
    static constexpr int RowPadding = 2; // above and below the taller of caption and cell
    static constexpr int SeparatorHeight = 8;
    static constexpr int BreakGap = 2; // between columns opened by a break
    static constexpr int BarBreakGap = 8; // between columns opened by a bar break
    static constexpr int BarWidth = 2; // the bar line, centred in its gap

    struct TItem {
        int Entry = -1; // index in the entries the layout was made from
        int Column = 0;
        bool Separator = false;
        QRect Row; // the whole row, in menu coordinates
        QRect Cell; // the 16 x 16 cell; empty for a separator
        QRect Picture; // the bitmap's place inside the cell; empty without a bitmap
        QRect Text; // the caption
        QRect Arrow; // the submenu arrow's place; empty without a submenu
    };

    // Lays out the visible entries; invisible ones are left out, and so is their break. A break
    // on the first visible entry opens no empty column. Right to left mirrors everything: the
    // first column is the rightmost and the cell lies right of the caption.
    PopupLayout(const std::vector<PopupEntry>& entries, const QFont& font, bool rightToLeft);

    const std::vector<TItem>& Items() const { return FItems; }
    // The vertical lines that bar breaks draw between columns.
    const std::vector<QRect>& Bars() const { return FBars; }
    int ColumnCount() const { return FColumns; }
    QSize Size() const { return FSize; }
    bool Empty() const { return FItems.empty(); }
    bool RightToLeft() const { return FRightToLeft; }
    // The index in Items() of the row at the point (menu coordinates), or -1.
    int ItemAt(QPoint point) const;
    // The index in Items() of an entry, or -1 when it is not shown.
    int ItemOfEntry(int entry) const;

    // A bitmap of this size inside the cell: centred when it fits, else scaled to fill the cell.
    static QRect PictureRect(QSize bitmap, QRect cell);
    // The top-left corner of a menu popped up at the cursor: the aligned edge at the cursor's x
    // (right to left swaps Left and Right), the top edge at its y; then moved onto the screen.
    static QPoint MenuPosition(QSize menu, QPoint cursor, TAlignment alignment, bool rightToLeft, const QRect& screen);
    // The top-left corner of a submenu opened from a row (screen coordinates): beside the row,
    // after it in reading direction when there is room, else before it; then moved onto the
    // screen. Its first row comes level with the row that opened it.
    static QPoint SubmenuPosition(QSize menu, const QRect& row, bool rightToLeft, const QRect& screen);

private:
    std::vector<TItem> FItems;
    std::vector<QRect> FBars;
    int FColumns = 0;
    QSize FSize;
    bool FRightToLeft = false;
};
