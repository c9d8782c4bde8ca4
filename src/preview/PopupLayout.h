#pragma once
// Where everything of one popup-menu level goes: the rows of the visible entries, stacked in
// columns that a break or a bar break opens, the bar lines between columns, each row's 16 x 16
// cell with the place of its bitmap, the caption, the shortcut column and the submenu arrow; how
// a level taller than the work area is cut and scrolled; and where a menu of a given size is put
// on the screen. Pure geometry: it measures captions with the fonts it is given and paints
// nothing, so it can be tested without a window.
//
// Two coordinate systems: content coordinates, in which the whole level is laid out (Items(),
// Bars(), Size()), and window coordinates, those of the shown window (ViewSize()). They are the
// same unless the level scrolls; then a row's window y is its content y plus ViewOffset(scroll).
#include "preview/PopupEntry.h"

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
    static constexpr int ShortCutGap = 16; // caption to shortcut column
    static constexpr int ScrollArrowHeight = 12; // each of the two scroll arrows of a cut level

    struct TItem {
        int Entry = -1; // index in the entries the layout was made from
        int Column = 0;
        bool Separator = false;
        bool HasColumnText = false; // the entry has a text for the shortcut column
        QRect Row; // the whole row, in menu coordinates
        QRect Cell; // the 16 x 16 cell; empty for a separator
        QRect Picture; // the bitmap's place inside the cell; empty without a bitmap
        QRect Text; // the caption (the label, up to its first tab or BEL)
        QRect ShortCut; // the shortcut column of the row's menu column; empty without a text for it
        bool ShortCutFlushRight = false; // the text goes to the column's far edge (a BEL), else its near one
        QRect Arrow; // the submenu arrow's place; empty without a submenu
    };

    // Lays out the visible entries; invisible ones are left out, and so is their break. A break
    // on the first visible entry opens no empty column. Each menu column has its own shortcut
    // column, reserved only when one of its entries has a text for it: it starts a gap after the
    // column's widest caption, so that all its texts start at one x, and is as wide as its widest
    // text; the submenu arrow's room follows it. Right to left mirrors everything: the first
    // column is the rightmost, the cell lies right of the caption and the shortcut column left of
    // it.
    PopupLayout(const std::vector<PopupEntry>& entries, const QFont& font, bool rightToLeft);

    // The font in which captions and shortcut texts are measured and drawn: the given one (bold
    // for the default item) without kerning, as the platform's menus draw them, so that a text
    // drawn is never wider than the sum of its characters' advances that the layout reserves.
    static QFont CaptionFont(const QFont& font, bool bold);

    const std::vector<TItem>& Items() const { return FItems; }
    // The vertical lines that bar breaks draw between columns.
    const std::vector<QRect>& Bars() const { return FBars; }
    int ColumnCount() const { return FColumns; }
    // The whole level with its frame, in content coordinates.
    QSize Size() const { return FSize; }
    // The height of a row that is no separator.
    int RowHeight() const { return FRowHeight; }
    bool Empty() const { return FItems.empty(); }
    bool RightToLeft() const { return FRightToLeft; }
    // The index in Items() of the row at the point (content coordinates), or -1.
    int ItemAt(QPoint point) const;
    // The index in Items() of an entry, or -1 when it is not shown.
    int ItemOfEntry(int entry) const;

    // Cuts a level taller than this (the work area's height) to it: the window then shows a
    // scroll arrow at its top and at its bottom and the rows between them, scrolled by a number
    // of pixels from 0 to MaxScroll(). A level that fits is shown whole. Even a tiny height keeps
    // room for the arrows and one row.
    void FitHeight(int maxHeight);
    bool Scrolls() const { return FScrolls; }
    // The shown window's size: Size(), or Size() cut to the height given to FitHeight.
    QSize ViewSize() const { return FView; }
    // The scroll arrows, window coordinates; null when the level does not scroll.
    QRect UpArrow() const;
    QRect DownArrow() const;
    // Where rows show, window coordinates: inside the frame, between the arrows.
    QRect Viewport() const;
    int MaxScroll() const;
    // Content y plus this is window y.
    int ViewOffset(int scroll) const;
    // The scroll, nearest to the given one, at which the whole row of an item is in the viewport.
    int ScrollToShow(int item, int scroll) const;
    // The index in Items() of the row at a window point shown at this scroll, or -1 (also on
    // the arrows).
    int ItemAtView(QPoint window, int scroll) const;

    // A bitmap of this size inside the cell: centred when it fits, else scaled to fill the cell.
    static QRect PictureRect(QSize bitmap, QRect cell);
    // The top-left corner of a menu popped up at the cursor on a screen's work area: the aligned
    // edge at the cursor's x (right to left swaps Left and Right), the top edge at its y. Where
    // the menu does not fit on that side of the cursor it opens on the other side (left of the
    // cursor instead of right of it, or the reverse; above instead of below); only when it fits
    // on neither is it moved to the screen's edge. A centred menu has no other side: it is moved
    // onto the screen.
    static QPoint MenuPosition(QSize menu, QPoint cursor, TAlignment alignment, bool rightToLeft, const QRect& screen);
    // The top-left corner of a submenu opened from a row (screen coordinates): beside the row,
    // after it in reading direction when there is room, else before it; its first row level with
    // the row that opened it when it fits below, else its last row level with it (opening
    // upward); moved onto the screen where neither fits.
    static QPoint SubmenuPosition(QSize menu, const QRect& row, bool rightToLeft, const QRect& screen);

private:
    std::vector<TItem> FItems;
    std::vector<QRect> FBars;
    int FColumns = 0;
    QSize FSize;
    QSize FView;
    int FRowHeight = 0;
    bool FScrolls = false;
    bool FRightToLeft = false;
};
