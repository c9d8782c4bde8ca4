#pragma once
// Draws one popup-menu level from its layout: frame, rows, separators, bar lines, check marks,
// radio bullets, bitmaps in sunken or raised cells, greyed and bold captions, submenu arrows.
// Used by the popup widget and to render a menu into an image without a window.
#include "designer/PopupEntry.h"
#include "designer/PopupLayout.h"

#include <QFont>
#include <QPalette>

#include <vector>

class QPainter;

class PopupPainter {
public:
    // Paints the level in the rectangle (0, 0, layout.Size()). highlighted is an index in
    // layout.Items() or -1.
    static void Paint(QPainter& painter, const PopupLayout& layout, const std::vector<PopupEntry>& entries,
        int highlighted, const QFont& font, const QPalette& palette);
};
