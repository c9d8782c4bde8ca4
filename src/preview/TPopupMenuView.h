#pragma once
// The preview of a popup menu: the menu's items shown by the popup widget, built afresh from
// the items each time, at the cursor with the menu's alignment. Also draws the menu into an
// image, exactly as the popup shows it, for the render command: the first level, or the cascade
// of submenus down to an item.
#include "preview/PopupEntry.h"
#include "preview/PopupLayout.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <utility>
#include <vector>

class TBitmap;
class TMenuItem;
class TPopupMenu;

class TPopupMenuView {
public:
    // Takes a snapshot of the menu's items and alignment; the menu must outlive the view.
    explicit TPopupMenuView(const TPopupMenu& menu);

    const std::vector<PopupEntry>& Entries() const { return FEntries; }
    // Hands the entries over, without a copy, and leaves the view with none; ItemOf still answers.
    std::vector<PopupEntry> TakeEntries() { return std::exchange(FEntries, {}); }
    PopupLayout::TAlignment Alignment() const { return FAlignment; }
    // The item that an entry's Id stands for.
    TMenuItem* ItemOf(int id) const;

    // Shows the menu at the cursor (screen coordinates) and returns when it closes: the chosen
    // item, or null when the user chose nothing. A menu without visible items shows nothing.
    TMenuItem* Exec(QPoint cursor);

    // The preview: builds the shown menu afresh from the items, shows it at the cursor with the
    // menu's alignment, and after it has closed runs the click handler of the chosen item when
    // that item is enabled.
    static void Popup(const TPopupMenu& menu, QPoint cursor);

    // The first level as the popup shows it before anything is highlighted, but whole: not cut
    // to a screen, however tall. A null image when the menu has no visible items.
    QImage Render() const;
    // The menu open down to the item that an item path names (see PopupCascade): the items on
    // the path highlighted, each level whole; outside the levels the image is transparent.
    // Raises EMenuError when the path names no item that the menu shows. The empty path gives
    // Render()'s image.
    QImage Render(const QString& openPath) const;

    // An item's bitmap for drawing: its pixels with those of the transparent colour (the
    // bottom-left pixel's) cleared. A null image for an empty bitmap.
    static QImage BitmapImage(const TBitmap& bitmap);

private:
    void AddEntries(const TMenuItem& parent, std::vector<PopupEntry>& entries);

    std::vector<PopupEntry> FEntries;
    std::vector<TMenuItem*> FItems; // by entry Id
    PopupLayout::TAlignment FAlignment = PopupLayout::TAlignment::Left;
};
