#pragma once
// One row of a popup-menu level as assistive technology sees it: a menu item (or a separator)
// whose name is the caption's label without its access-key "&" marks, whose accelerator is the
// shortcut column's text, and whose states say checked, disabled, has a submenu (expandable,
// expanded while it is open) and focused while the row is highlighted. Its one action presses the
// row as Enter would (choosing it, or opening its submenu); the action's key binding is the
// shortcut column's text.
#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

class PopupMenuAccessible;
class PopupItemList;

class PopupItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PopupItemAccessible(QWidget* widget, int row);

    // The label as a reader speaks it: "&&" becomes "&", a single "&" goes.
    static QString SpokenLabel(const QString& label);

    int Row() const { return FRow; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    // The widget's rows, or null once the widget is gone.
    PopupItemList* Items() const;
    bool RowExists() const;

    QPointer<QWidget> FWidget;
    int FRow;
};
