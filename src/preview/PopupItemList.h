#pragma once
// What a widget that shows the rows of a popup-menu level tells assistive technology about
// them: how many rows it shows, the entry behind each, where each row is and which one is
// highlighted. The popup widget implements it, and so can any other widget that draws a level's
// rows itself; PopupMenuAccessible then reads that widget as a popup menu whose children are
// the rows. Such a widget calls PopupMenuAccessible::InstallFactory() once before it is shown.
//
// Rows are numbered 0 .. ShownItemCount() - 1 in the order they are laid out (column by column,
// top to bottom). Entries a native popup leaves out (hidden items) are no rows unless the widget
// draws them; a row whose entry is not visible is reported as invisible.
#include "preview/PopupEntry.h"

#include <QRect>

class PopupItemList {
public:
    virtual ~PopupItemList();

    virtual int ShownItemCount() const = 0;
    // The entry of a row; the row must exist.
    virtual const PopupEntry& ShownEntry(int row) const = 0;
    // The row's place in the widget's coordinates; empty when it is scrolled out of view.
    virtual QRect ShownItemRect(int row) const = 0;
    // The highlighted row, or -1.
    virtual int HighlightedItem() const = 0;
    // Whether the row's submenu is shown now.
    virtual bool ItemSubmenuOpen(int row) const = 0;
    // Highlights the row and acts on it as Enter would: chooses it, or opens its submenu.
    virtual void ActivateItem(int row) = 0;
};
