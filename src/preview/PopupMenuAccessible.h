#pragma once
// A widget that shows popup-menu rows (a PopupItemList) as assistive technology sees it: a popup
// menu whose children are its rows (PopupItemAccessible), and whose focus is the highlighted
// row. The widget itself tells about changes through the static Notify functions below, which
// send the events a native popup sends.
#include <QAccessibleWidget>

#include <vector>

class PopupItemList;
class QWidget;

class PopupMenuAccessible : public QAccessibleWidget {
public:
    // The widget must implement PopupItemList.
    PopupMenuAccessible(QWidget* widget, PopupItemList& items);
    ~PopupMenuAccessible() override;

    // Makes QAccessible::queryAccessibleInterface return this interface for every widget that
    // implements PopupItemList. Installing again does nothing.
    static void InstallFactory();

    // The events of a level: shown, highlight moved (row, or -1 for none), hidden.
    static void NotifyOpened(QWidget* widget);
    static void NotifyHighlighted(QWidget* widget, int row);
    static void NotifyClosed(QWidget* widget);
    // Sees every event the Notify functions send, before Qt passes it on to the platform's
    // bridge (which drops it while no assistive technology listens, as on the offscreen
    // platform). Null for none, the default; tests watch the events through it.
    using TEventWatcher = void (*)(const QAccessibleEvent& event);
    static void SetEventWatcher(TEventWatcher watcher);

    PopupItemList& Items() const { return FItems; }

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

private:
    PopupItemList& FItems;
    // The rows' interfaces by row, made when first asked for and registered with QAccessible,
    // which owns them until this interface goes.
    mutable std::vector<QAccessible::Id> FChildIds;
};
