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

    // The caption; the text after its first tab or BEL character (\a) goes to the shortcut
    // column, left-aligned after a tab and flush right after a BEL.
    QString Caption;
    // The item's shortcut as its text ("Ctrl+S"), shown in the shortcut column; empty for none.
    QString ShortCut;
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

    // The caption up to its first tab or BEL: what the caption column shows.
    QString Label() const;
    // What the shortcut column shows: the caption's text after its first tab or BEL, then the
    // shortcut's text (a space between the two when both are there; further tabs and BELs show
    // as spaces). Empty when neither is.
    QString ColumnText() const;
    // Whether the shortcut column's text is flush right: the caption splits at a BEL.
    bool ColumnFlushRight() const;
    // The accelerator letter, lower-cased: the character after the label's first "&" that is not
    // doubled ("&&" stands for a plain "&"). Null when the label has none.
    QChar Accelerator() const;
};
