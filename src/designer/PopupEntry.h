#pragma once
// One entry of a popup menu as the popup view shows it: the plain description that the layout,
// the painter and the popup widget work from, free of the menu model. Entries are built afresh
// each time a menu pops up; Id is the builder's handle that the popup gives back for the chosen
// entry.
#include <QImage>
#include <QString>

#include <vector>

struct PopupEntry {
    enum class TColumnBreak { None, Break, BarBreak };

    QString Caption;
    // Drawn in the item's 16 x 16 cell. Null when the item has no bitmap; transparent pixels
    // already carry alpha 0.
    QImage Bitmap;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    bool Default = false;
    bool RadioItem = false;
    TColumnBreak Break = TColumnBreak::None;
    int Id = -1;
    std::vector<PopupEntry> Children;

    bool IsSeparator() const { return Caption == QStringLiteral("-"); }
    bool HasSubmenu() const { return !Children.empty(); }
};
