#pragma once
// The outline control: a Qt tree view over TOutlineModel that reports what the window's
// handlers expect of a tree control.
//  - The tree's selected node is the one truth; the view shows it and hands the user's
//    selection (mouse press, keys) to the tree, which reports the change.
//  - Clicked: a left-button press and release on the view, on a node or on empty space, that
//    did not turn into a drag. A right-click never selects; it asks for the context menu.
//  - On its first keyboard focus with nothing selected it selects its first node.
//  - Drags are of its own nodes only and are carried out by whoever handles DragDropped; the
//    view itself never moves or removes anything.
//  - Insert and Delete without modifiers are taken from the window's shortcuts while the view
//    has the focus and reported as InsertKey / DeleteKey.
//  - Shift+F10 asks for the context menu as the menu key does, at the selected node's row.
//  - While it has the focus it draws a dotted focus frame around the selected node's row (around
//    the whole view when no node is selected).
#include <QTreeView>

class QKeyEvent;
class TOutlineModel;
class TTreeNode;

class TOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit TOutlineView(QWidget* parent = nullptr);

    void SetOutline(TOutlineModel* outline);
    TOutlineModel* Outline() const { return FOutline; }

    // The node at a point of the viewport (client coordinates), or nullptr.
    TTreeNode* GetNodeAt(int x, int y) const;
    // The viewport rectangle of a node's row (for tests and drops).
    QRect NodeRect(const TTreeNode* node) const;
    // Insert or Delete with no Shift, Ctrl or Alt (a keypad key counts as the key itself): the
    // Tree menu's shortcuts, which the view takes as its own keys and the edit fields leave alone.
    static bool IsTreeKey(const QKeyEvent* key);

signals:
    void Clicked();
    void ContextMenuRequested(const QPoint& globalPos);
    void InsertKey();
    void DeleteKey();
    void DragDropped(int x, int y);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void ShowSelected(const QModelIndex& index);
    void ShowExpanded(const QModelIndex& index, bool expanded);
    void ShowExpandedBelow(const QModelIndex& parent);
    bool IsOwnDrag(const QDropEvent* event) const;
    // The selected node's row in the viewport, or the viewport's own rectangle without one.
    QRect FocusRect() const;

    TOutlineModel* FOutline = nullptr;
    bool FSyncing = false;      // the view is being made to show the tree's state
    bool FLeftPressed = false;  // a left press on the view awaits its release
    bool FDragged = false;      // that press turned into a drag
};
