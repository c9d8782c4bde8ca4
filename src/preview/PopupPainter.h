#pragma once
// Draws one popup-menu level from its layout: frame, rows, separators, bar lines, check marks,
// radio bullets, bitmaps in sunken or raised cells (greyed for a disabled item), greyed and bold
// captions, the shortcut column, submenu arrows, and the scroll arrows of a level cut to the
// work area. Used by the popup widget and to render a menu into an image without a window.
//
// A bitmap that fits its cell is drawn pixel for pixel (at a device pixel ratio of 2 each pixel
// becomes a 2 x 2 block, without blur); only a larger one is scaled down smoothly.
#include "preview/PopupEntry.h"
#include "preview/PopupLayout.h"

#include <QFont>
#include <QPalette>
#include <QRect>

#include <vector>

class QPainter;

class PopupPainter {
public:
    // Paints the level in the rectangle (0, 0, layout.ViewSize()), its rows scrolled by scroll
    // pixels when it scrolls. highlighted is an index in layout.Items() or -1.
    //
    // A clip rectangle (window coordinates) leaves out the rows that lie wholly outside it, which
    // keeps the paint of a tall level's few rows in sight quick. Everything else is painted as
    // without it, and a row draws nothing outside its own rectangle, so inside the clip the pixels
    // are those of the whole paint; the painter need not clip to it. A null clip paints every row.
    static void Paint(QPainter& painter, const PopupLayout& layout, const std::vector<PopupEntry>& entries,
        int highlighted, const QFont& font, const QPalette& palette, int scroll = 0, const QRect& clip = QRect());
};
