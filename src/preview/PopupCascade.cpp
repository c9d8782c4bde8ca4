/*
 * Turns a "=>"-joined caption path into one entry index per level, and lays out and paints a
 * cascade of popup levels opened along such indices. FindPath walks the entry tree one level at a
 * time and raises EMenuError naming the part of the path walked so far. The constructor builds one
 * PopupLayout per level, setting each submenu beside its highlighted row, then shifts every level
 * so that the union of their rectangles starts at (0, 0). BlankImage and Paint only read the
 * levels and the size the constructor fixed.
 */
#include "preview/PopupCascade.h"

#include "base/EMenuError.h"
#include "preview/PopupPainter.h"

#include <QPainter>
#include <QStringList>

namespace {

const QString PathSeparator = QStringLiteral("=>");

std::string Quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }

// A greyed entry with visible children gives false unless openGreyed is set. An enabled entry
// whose children are all hidden also gives false, since its submenu would show nothing.
bool OpensSubmenu(const PopupEntry& entry, bool openGreyed = false)
{
    if (!entry.Enabled && !openGreyed)
        return false;
    for (const PopupEntry& child : entry.Children)
        if (child.Visible)
            return true;
    return false;
}

} // namespace

std::vector<int> PopupCascade::FindPath(const std::vector<PopupEntry>& entries, const QString& path)
{
    std::vector<int> found;
    if (path.isEmpty())
        return found;
    // "File=>Recent" gives "File" and "Recent". Empty parts are kept, so a path ending in "=>"
    // asks for an item with an empty caption.
    const QStringList segments = path.split(PathSeparator);
    const std::vector<PopupEntry>* level = &entries;
    QString walked;
    for (qsizetype s = 0; s < segments.size(); ++s) {
        const QString& caption = segments[s];
        // The path up to and including this caption, used only in error messages.
        const QString named = walked.isEmpty() ? caption : walked + PathSeparator + caption;
        int match = -1;
        // The first entry with the caption wins, hidden ones included, so a hidden entry shadows a
        // later visible one of the same caption and raises the hidden-item error.
        for (std::size_t i = 0; i < level->size() && match < 0; ++i)
            if ((*level)[i].Caption == caption)
                match = static_cast<int>(i);
        if (match < 0)
            throw EMenuError("The menu has no item " + Quoted(named) + ": no item "
                + (walked.isEmpty() ? "of the first level" : "below " + Quoted(walked)) + " is captioned "
                + Quoted(caption) + ".");
        const PopupEntry& entry = (*level)[static_cast<std::size_t>(match)];
        if (!entry.Visible)
            throw EMenuError("The item " + Quoted(named) + " is hidden: the menu does not show it.");
        // Only the items before the last must open a submenu; the last may be a plain item.
        if (s + 1 < segments.size() && !OpensSubmenu(entry))
            throw EMenuError("The item " + Quoted(named)
                + " opens no submenu: " + (entry.Enabled ? "it shows no sub-item." : "it is greyed."));
        found.push_back(match);
        level = &entry.Children;
        walked = named;
    }
    return found;
}

PopupCascade::PopupCascade(const std::vector<PopupEntry>& entries, const std::vector<int>& path, const QFont& font,
    bool rightToLeft, bool openGreyed)
{
    const std::vector<PopupEntry>* level = &entries;
    QPoint position(0, 0);
    // Each pass pushes a level, then stops when that level shows nothing, the path is used up, the
    // path's entry has no row (it is hidden), or the entry opens no submenu. A one-item path
    // therefore gives two levels when that item opens a submenu.
    for (std::size_t depth = 0;; ++depth) {
        FLevels.push_back({ level, PopupLayout(*level, font, rightToLeft), position, -1 });
        TLevel& shown = FLevels.back();
        if (shown.Layout.Empty() || depth >= path.size())
            break;
        const int entry = path[depth];
        shown.Highlighted = shown.Layout.ItemOfEntry(entry);
        if (shown.Highlighted < 0)
            break;
        const PopupEntry& opener = (*level)[static_cast<std::size_t>(entry)];
        if (!OpensSubmenu(opener, openGreyed))
            break;
        const PopupLayout submenu(opener.Children, font, rightToLeft);
        // The row in cascade coordinates, since the layout's rectangles are relative to its own
        // level.
        const QRect row = shown.Layout.Items()[static_cast<std::size_t>(shown.Highlighted)].Row.translated(position);
        // Beside the row as the popup opens it where there is room, first rows level.
        position = QPoint(rightToLeft ? row.x() - PopupLayout::Frame - submenu.Size().width()
                                      : row.x() + row.width() + PopupLayout::Frame,
            row.y() - PopupLayout::Frame);
        level = &opener.Children;
    }
    // When the first level shows nothing, no level is kept and FSize stays an empty QSize.
    if (FLevels.front().Layout.Empty()) {
        FLevels.clear();
        return;
    }
    // In right-to-left submenus get negative x. Subtracting the union's top-left moves a submenu
    // at x -150 to 0 and shifts every other level right by 150.
    QRect bounds;
    for (const TLevel& shown : FLevels)
        bounds |= QRect(shown.Position, shown.Layout.Size());
    for (TLevel& shown : FLevels)
        shown.Position -= bounds.topLeft();
    FSize = bounds.size();
}

QImage PopupCascade::BlankImage() const
{
    // A single level covers the whole image, so no alpha channel is needed. A cascade leaves gaps
    // beside its submenus that stay transparent.
    QImage image(FSize, FLevels.size() == 1 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void PopupCascade::Paint(QPainter& painter, const QFont& font, const QPalette& palette, const QRect& clip) const
{
    for (const TLevel& shown : FLevels) {
        // ViewSize rather than Size, so a level shortened by FitHeight is clipped to what it
        // shows.
        const QRect level(shown.Position, shown.Layout.ViewSize());
        if (!clip.isNull() && !clip.intersects(level))
            continue;
        painter.save();
        painter.translate(shown.Position);
        // The clip is handed over in the level's own coordinates, since the painter has been moved
        // to the level's corner.
        PopupPainter::Paint(painter, shown.Layout, *shown.Entries, shown.Highlighted, font, palette, 0,
            clip.isNull() ? QRect() : clip.translated(-shown.Position));
        painter.restore();
    }
}
