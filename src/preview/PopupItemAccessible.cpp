/*
 * Exposes one row of a popup widget to assistive technology by reading everything live from the
 * widget through PopupItemList, keyed by the widget and a row index. No entry data is copied.
 * FWidget is a QPointer, so it turns null when the widget is destroyed, and the methods check
 * RowExists or FWidget first, which makes a stale interface report invalid or empty. Actions go
 * back to the widget through ActivateItem.
 */
#include "preview/PopupItemAccessible.h"

#include "preview/PopupItemList.h"
#include "preview/PopupMenuAccessible.h"

#include <QAccessible>
#include <QWindow>

PopupItemAccessible::PopupItemAccessible(QWidget* widget, int row) : FWidget(widget), FRow(row) {}

QString PopupItemAccessible::SpokenLabel(const QString& label)
{
    QString spoken;
    spoken.reserve(label.size());
    // "Save &&Load &x" gives "Save &Load x". A lone trailing "&" is dropped.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&')) {
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&'))
                spoken += label[++i]; // "&&": a plain "&"
            continue;
        }
        spoken += label[i];
    }
    return spoken;
}

// A widget that does not implement PopupItemList yields null, so none of its rows exist.
PopupItemList* PopupItemAccessible::Items() const { return FWidget ? dynamic_cast<PopupItemList*>(FWidget.data()) : nullptr; }

bool PopupItemAccessible::RowExists() const
{
    const PopupItemList* items = Items();
    // The row must still be below ShownItemCount, which can shrink while this interface lives.
    return items && FRow >= 0 && FRow < items->ShownItemCount();
}

bool PopupItemAccessible::isValid() const { return RowExists(); }

// No object of its own: the row is no QObject, and the widget's object belongs to the menu.
QObject* PopupItemAccessible::object() const { return nullptr; }

QWindow* PopupItemAccessible::window() const
{
    // The native window of the widget's top-level window, not of the widget itself.
    return FWidget ? FWidget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PopupItemAccessible::parent() const
{
    return FWidget ? QAccessible::queryAccessibleInterface(FWidget.data()) : nullptr;
}

QAccessibleInterface* PopupItemAccessible::child(int) const { return nullptr; }
int PopupItemAccessible::childCount() const { return 0; }
int PopupItemAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }
QAccessibleInterface* PopupItemAccessible::childAt(int, int) const { return nullptr; }

QString PopupItemAccessible::text(QAccessible::Text t) const
{
    if (!RowExists())
        return {};
    const PopupEntry& entry = Items()->ShownEntry(FRow);
    // Separators report no text in any role.
    if (entry.IsSeparator())
        return {};
    switch (t) {
    case QAccessible::Name:
        return SpokenLabel(entry.Label());
    case QAccessible::Accelerator:
        // Caption text after the tab or BEL is included here as well as the shortcut.
        return entry.ColumnText();
    default:
        return {};
    }
}

void PopupItemAccessible::setText(QAccessible::Text, const QString&) {}

QRect PopupItemAccessible::rect() const
{
    if (!RowExists())
        return {};
    const QRect local = Items()->ShownItemRect(FRow);
    if (local.isEmpty())
        return {};
    // Assistive technology expects screen coordinates, so the row's top-left is mapped to global.
    // A row scrolled out of view gives an empty rectangle.
    return QRect(FWidget->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role PopupItemAccessible::role() const
{
    if (RowExists() && Items()->ShownEntry(FRow).IsSeparator())
        return QAccessible::Separator;
    return QAccessible::MenuItem;
}

QAccessible::State PopupItemAccessible::state() const
{
    QAccessible::State s;
    if (!RowExists()) {
        s.invalid = true;
        return s;
    }
    const PopupItemList& items = *Items();
    const PopupEntry& entry = items.ShownEntry(FRow);
    // Invisible when either the entry or the whole widget is hidden; offscreen while the row is
    // scrolled out of view.
    s.invisible = !entry.Visible || !FWidget->isVisible();
    s.offscreen = items.ShownItemRect(FRow).isEmpty();
    if (entry.IsSeparator())
        return s;
    s.focusable = true;
    s.focused = items.HighlightedItem() == FRow;
    s.disabled = !entry.Enabled;
    // Only a checked item is reported as checkable.
    s.checkable = entry.Checked;
    s.checked = entry.Checked;
    s.defaultButton = entry.Default;
    s.hasPopup = entry.HasSubmenu();
    s.expandable = entry.HasSubmenu();
    // For an entry with a submenu, exactly one of expanded and collapsed is set.
    s.expanded = entry.HasSubmenu() && items.ItemSubmenuOpen(FRow);
    s.collapsed = entry.HasSubmenu() && !s.expanded;
    return s;
}

void* PopupItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList PopupItemAccessible::actionNames() const
{
    if (!RowExists())
        return {};
    const PopupEntry& entry = Items()->ShownEntry(FRow);
    if (entry.IsSeparator() || !entry.Enabled)
        return {};
    // Separators and disabled rows have no action. The single action is "show menu" for a submenu
    // entry and "press" otherwise.
    return {entry.HasSubmenu() ? showMenuAction() : pressAction()};
}

void PopupItemAccessible::doAction(const QString& actionName)
{
    // Checking against actionNames ignores unknown names, separators and disabled rows.
    if (actionNames().contains(actionName))
        Items()->ActivateItem(FRow);
}

QStringList PopupItemAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (!actionNames().contains(actionName))
        return {};
    const QString shortcut = text(QAccessible::Accelerator);
    return shortcut.isEmpty() ? QStringList() : QStringList{shortcut};
}
