#pragma once
// A popup menu drawn open down to one of its submenus: the first level and, for each item on an
// item path, the submenu that item opens, each beside the row that opened it (after it in
// reading direction, its first row level with that row, never flipped: there is no screen to
// fit), with the items on the path highlighted. The drawing the render command makes, laid out
// once and painted into any painter, so that a window can show the same cascade.
//
// Item paths name an item by the captions from the first level down to it, joined by "=>"; at
// each level the first item with that caption counts, hidden ones included, as the designer
// looks paths up.
#include "preview/PopupEntry.h"
#include "preview/PopupLayout.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class QPalette;

class PopupCascade {
public:
    struct TLevel {
        const std::vector<PopupEntry>* Entries = nullptr;
        PopupLayout Layout;
        QPoint Position; // the level's top-left corner in the cascade
        int Highlighted = -1; // an index in Layout.Items(), or -1
    };

    // The entry indices of the items that an item path names, one per level, outermost first;
    // empty for the empty path (the first level alone). Raises EMenuError naming the item when
    // a caption is not found at its level, when an item of the path is hidden (the popup would
    // not show it), or when an item before the last opens no submenu (it is greyed, or all its
    // sub-items are hidden).
    static std::vector<int> FindPath(const std::vector<PopupEntry>& entries, const QString& path);

    // Lays out the first level and the submenus that the entries of a path open (as FindPath
    // gives them). The last item on the path opens its submenu too where it has one that shows.
    // The entries must outlive the cascade. With openGreyed, greyed items on the path open their
    // submenus as well, which a popup never does: a designer shows where such an item lies.
    PopupCascade(const std::vector<PopupEntry>& entries, const std::vector<int>& path, const QFont& font,
        bool rightToLeft, bool openGreyed = false);

    const std::vector<TLevel>& Levels() const { return FLevels; }
    // Every level's rectangle together, with its top-left corner at (0, 0); empty when the
    // first level shows no item.
    QSize Size() const { return FSize; }
    // An image to paint the cascade into, as the render command draws it: the cascade's size,
    // opaque for a single level, transparent around the submenus of a cascade.
    QImage BlankImage() const;
    // Paints every level, outermost first, each at its position. A clip rectangle (cascade
    // coordinates) leaves out the levels and rows wholly outside it, with the pixels inside it
    // those of the whole paint (see PopupPainter::Paint); a null clip paints everything.
    void Paint(QPainter& painter, const QFont& font, const QPalette& palette, const QRect& clip = QRect()) const;

private:
    std::vector<TLevel> FLevels;
    QSize FSize;
};
