/*
 * Gives every widget that implements PopupItemList an accessible interface with the popup-menu
 * role, once the factory is installed. It also hands out one row interface per shown row, made
 * when first asked for and kept by id. Rows are numbered by their index in the list's shown items,
 * so child, indexOfChild, childAt and focusChild all use the same numbering. Each Notify event
 * goes through Send, which lets the watcher see it before Qt does.
 */
#include "preview/PopupMenuAccessible.h"

#include "preview/PopupItemAccessible.h"
#include "preview/PopupItemList.h"

#include <QAccessible>
#include <QWidget>

namespace {

// The class name is ignored and the object itself is tested, so a widget that is no PopupItemList
// gets nullptr here.
QAccessibleInterface* CreateInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* items = dynamic_cast<PopupItemList*>(object);
    if (!items)
        return nullptr;
    return new PopupMenuAccessible(static_cast<QWidget*>(object), *items);
}

// Shared by all menus, so one watcher sees the events of every level; SetEventWatcher replaces it.
PopupMenuAccessible::TEventWatcher EventWatcher = nullptr;

void Send(QAccessibleEvent& event)
{
    if (EventWatcher)
        EventWatcher(event);
    QAccessible::updateAccessibility(&event);
}

} // namespace

PopupMenuAccessible::PopupMenuAccessible(QWidget* widget, PopupItemList& items)
    : QAccessibleWidget(widget, QAccessible::PopupMenu)
    , FItems(items)
{
}

PopupMenuAccessible::~PopupMenuAccessible()
{
    // Only slots that child() filled hold a nonzero id; the gaps that resize left are 0 and are
    // skipped.
    for (QAccessible::Id id : FChildIds)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
}

void PopupMenuAccessible::InstallFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&CreateInterface);
}

void PopupMenuAccessible::NotifyOpened(QWidget* widget)
{
    QAccessibleEvent event(widget, QAccessible::PopupMenuStart);
    Send(event);
}

void PopupMenuAccessible::NotifyHighlighted(QWidget* widget, int row)
{
    if (row < 0)
        return; // nothing has the focus inside the menu; the menu keeps it
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(row);
    Send(event);
}

void PopupMenuAccessible::NotifyClosed(QWidget* widget)
{
    QAccessibleEvent event(widget, QAccessible::PopupMenuEnd);
    Send(event);
}

void PopupMenuAccessible::SetEventWatcher(TEventWatcher watcher) { EventWatcher = watcher; }

int PopupMenuAccessible::childCount() const { return FItems.ShownItemCount(); }

QAccessibleInterface* PopupMenuAccessible::child(int index) const
{
    if (index < 0 || index >= FItems.ShownItemCount())
        return nullptr;
    const auto slot = static_cast<std::size_t>(index);
    // The cache grows up to the asked index, with 0 meaning not made yet: asking for row 5 first
    // makes six slots and fills only the last.
    if (FChildIds.size() <= slot)
        FChildIds.resize(slot + 1, 0);
    if (FChildIds[slot] == 0)
        FChildIds[slot] = QAccessible::registerAccessibleInterface(new PopupItemAccessible(widget(), index));
    return QAccessible::accessibleInterface(FChildIds[slot]);
}

int PopupMenuAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* item = dynamic_cast<const PopupItemAccessible*>(child);
    // Rejects rows of other menus, and a cached row whose index now lies past the shrunken list.
    if (!item || item->parent() != this || item->Row() >= FItems.ShownItemCount())
        return -1;
    return item->Row();
}

QAccessibleInterface* PopupMenuAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates, while rows are tested in widget coordinates; the first row
    // containing the point wins.
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < FItems.ShownItemCount(); ++row)
        if (FItems.ShownItemRect(row).contains(local))
            return child(row);
    return nullptr;
}

QAccessibleInterface* PopupMenuAccessible::focusChild() const
{
    const int row = FItems.HighlightedItem();
    return row >= 0 ? child(row) : nullptr;
}

QAccessible::State PopupMenuAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Active follows whether the popup window is shown.
    s.active = widget()->isVisible();
    return s;
}
