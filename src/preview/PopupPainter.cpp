#include "preview/PopupPainter.h"

#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

#include <algorithm>

namespace {

void DrawCheckMark(QPainter& painter, const QRect& cell, const QColor& color)
{
    // A tick three pixels thick: down-right for three pixels, then up-right for four.
    const int x = cell.x() + 4;
    const int y = cell.y() + 7;
    painter.setPen(color);
    for (int i = 0; i < 3; ++i) {
        painter.drawLine(x + i, y + i, x + i, y + i + 2);
        painter.drawLine(x + 3 + i, y + 2 - i, x + 3 + i, y + 4 - i);
    }
    painter.drawLine(x + 6, y - 1, x + 6, y + 1);
}

void DrawRadioBullet(QPainter& painter, const QRect& cell, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(cell).center(), 3.0, 3.0);
    painter.restore();
}

void DrawArrow(QPainter& painter, const QRect& area, bool pointsLeft, const QColor& color)
{
    const QPoint c = area.center();
    QPolygon triangle;
    if (pointsLeft)
        triangle << QPoint(c.x() - 2, c.y()) << QPoint(c.x() + 1, c.y() - 3) << QPoint(c.x() + 1, c.y() + 3);
    else
        triangle << QPoint(c.x() + 2, c.y()) << QPoint(c.x() - 1, c.y() - 3) << QPoint(c.x() - 1, c.y() + 3);
    painter.save();
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
    painter.restore();
}

void DrawScrollArrow(QPainter& painter, const QRect& area, bool pointsUp, const QColor& color)
{
    const QPoint c = area.center();
    QPolygon triangle;
    if (pointsUp)
        triangle << QPoint(c.x(), c.y() - 2) << QPoint(c.x() - 4, c.y() + 2) << QPoint(c.x() + 4, c.y() + 2);
    else
        triangle << QPoint(c.x(), c.y() + 2) << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2);
    painter.save();
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
    painter.restore();
}

// A disabled item's bitmap: every pixel a light grey of its brightness, transparency kept.
QImage Greyed(const QImage& bitmap)
{
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

void PopupPainter::Paint(QPainter& painter, const PopupLayout& layout, const std::vector<PopupEntry>& entries,
    int highlighted, const QFont& font, const QPalette& palette, int scroll, const QRect& clip)
{
    const QRect whole(QPoint(0, 0), layout.ViewSize());
    const bool rightToLeft = layout.RightToLeft();
    painter.save();
    painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    painter.fillRect(whole, palette.color(QPalette::Active, QPalette::Window));
    qDrawWinPanel(&painter, whole, palette, false);

    const QColor dark = palette.color(QPalette::Active, QPalette::Dark);
    const QColor light = palette.color(QPalette::Active, QPalette::Light);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);

    // A cut level: the arrows (greyed where there is nothing more to scroll to), then the rows
    // moved by the scroll and clipped to the room between the arrows.
    scroll = std::clamp(scroll, 0, layout.MaxScroll());
    const QRect viewport = layout.Viewport();
    const int offset = layout.ViewOffset(scroll);
    if (layout.Scrolls()) {
        DrawScrollArrow(painter, layout.UpArrow(), true, scroll > 0 ? text : dark);
        DrawScrollArrow(painter, layout.DownArrow(), false, scroll < layout.MaxScroll() ? text : dark);
        painter.setClipRect(viewport);
        painter.translate(0, offset);
    }
    // Rows outside this content band are not seen, nor rows outside the clip.
    const int shownTop = viewport.top() - offset;
    const int shownBottom = viewport.top() + viewport.height() - offset;
    const QRect clipped = clip.isNull() ? QRect() : clip.translated(0, -offset);
    for (const QRect& bar : layout.Bars()) {
        painter.fillRect(QRect(bar.x(), bar.y(), 1, bar.height()), dark);
        painter.fillRect(QRect(bar.x() + 1, bar.y(), 1, bar.height()), light);
    }

    const QFont normal = PopupLayout::CaptionFont(font, false);
    const QFont bold = PopupLayout::CaptionFont(font, true);
    const auto& items = layout.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PopupLayout::TItem& item = items[i];
        if (item.Row.top() + item.Row.height() <= shownTop || item.Row.top() >= shownBottom)
            continue;
        if (!clipped.isNull() && !clipped.intersects(item.Row))
            continue;
        const PopupEntry& entry = entries[static_cast<std::size_t>(item.Entry)];
        if (item.Separator) {
            const int y = item.Row.y() + item.Row.height() / 2 - 1;
            painter.fillRect(QRect(item.Row.x() + 1, y, item.Row.width() - 2, 1), dark);
            painter.fillRect(QRect(item.Row.x() + 1, y + 1, item.Row.width() - 2, 1), light);
            continue;
        }
        const bool isHighlighted = static_cast<int>(i) == highlighted;
        const bool hasBitmap = !entry.Bitmap.isNull();
        if (isHighlighted) {
            // A bitmap keeps its cell out of the highlight; the cell shows raised instead.
            QRect bar = item.Row;
            if (hasBitmap) {
                if (rightToLeft)
                    bar.setRight(item.Cell.left() - 2);
                else
                    bar.setLeft(item.Cell.right() + 2);
            }
            painter.fillRect(bar, palette.color(QPalette::Active, QPalette::Highlight));
        }
        QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
        if (isHighlighted && entry.Enabled)
            ink = palette.color(QPalette::Active, QPalette::HighlightedText);

        // The caption: greyed ones embossed (a light copy one pixel down-right under a dark one),
        // except on the highlight, where the light copy would show as a smear.
        painter.setFont(entry.Default ? bold : normal);
        // Leading: the painter's layout direction puts it at the right when right to left.
        const int flags = Qt::AlignVCenter | Qt::AlignLeading | Qt::TextShowMnemonic;
        painter.setPen(entry.Enabled ? ink : dark);
        const QString columnText = entry.ColumnText();
        // The shortcut column: its texts start at its leading edge, as a tab puts them; a text
        // after a BEL is flush with its trailing edge.
        const int columnFlags = Qt::AlignVCenter | (item.ShortCutFlushRight ? Qt::AlignTrailing : Qt::AlignLeading);
        if (!entry.Enabled && !isHighlighted) {
            const QPen pen = painter.pen();
            painter.setPen(light);
            painter.drawText(item.Text.translated(1, 1), flags, entry.Label());
            if (!columnText.isEmpty())
                painter.drawText(item.ShortCut.translated(1, 1), columnFlags, columnText);
            painter.setPen(pen);
        }
        painter.drawText(item.Text, flags, entry.Label());
        if (!columnText.isEmpty())
            painter.drawText(item.ShortCut, columnFlags, columnText);
        const QColor markColor = entry.Enabled ? ink : dark;

        if (hasBitmap) {
            // Pixel for pixel when it fits the cell; smoothly only when scaled down.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, item.Picture.size() != entry.Bitmap.size());
            painter.drawImage(item.Picture, entry.Enabled ? entry.Bitmap : Greyed(entry.Bitmap));
            const QRect frame = item.Cell.adjusted(-1, -1, 1, 1);
            if (entry.Checked)
                qDrawShadePanel(&painter, frame, palette, true, 1);
            else if (isHighlighted)
                qDrawShadePanel(&painter, frame, palette, false, 1);
        } else if (entry.Checked) {
            if (entry.RadioItem)
                DrawRadioBullet(painter, item.Cell, markColor);
            else
                DrawCheckMark(painter, item.Cell, markColor);
        }
        if (!item.Arrow.isNull())
            DrawArrow(painter, item.Arrow, rightToLeft, markColor);
    }
    painter.restore();
}
