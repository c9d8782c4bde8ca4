/*
 * Shows a TOutlineModel in a Qt tree view and keeps the view and the tree in step in both
 * directions. Model signals drive ShowSelected and ShowExpanded, which set FSyncing while they
 * change the view. This keeps the expanded, collapsed and currentChanged handlers from writing the
 * same state back into the tree. Selections and expand or collapse by the user go the other way,
 * into the nodes. Mouse, key and drag events are filtered so that only left presses select and
 * only the outline's own drags are accepted. Drops, Insert, Delete and context-menu requests leave
 * the view as signals.
 */
#include "designer/TOutlineView.h"

#include "designer/TOutlineModel.h"
#include "model/TTreeView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScopedValueRollback>

bool TOutlineView::IsTreeKey(const QKeyEvent* key)
{
    // Masking the keypad flag makes Insert or Delete on the number pad count as the key itself.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete);
}

TOutlineView::TOutlineView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The selection stays highlighted while another control has the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void TOutlineView::SetOutline(TOutlineModel* outline)
{
    FOutline = outline;
    setModel(outline);
    connect(outline, &TOutlineModel::SelectedChanged, this, &TOutlineView::ShowSelected);
    connect(outline, &TOutlineModel::ExpandedChanged, this, &TOutlineView::ShowExpanded);
    // A reset leaves Qt with every row collapsed, so the expanded flags are shown again from the
    // root, followed by the tree's selection.
    connect(outline, &TOutlineModel::NodesWereReset, this, [this] {
        ShowExpandedBelow({});
        ShowSelected(FOutline->IndexOf(FOutline->Tree().Selected()));
    });
    // The moved node and the expandable rows below it take their nodes' expanded flags again, and
    // the selection is shown again.
    connect(outline, &TOutlineModel::NodeWasMoved, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = FOutline->NodeOf(index))
            ShowExpanded(index, node->Expanded());
        ShowExpandedBelow(index);
        ShowSelected(FOutline->IndexOf(FOutline->Tree().Selected()));
    });
    // Expanding or collapsing in the view is kept in the node.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // While FSyncing is set, the view is copying the node's own flag, so nothing is written
        // back.
        if (TTreeNode* node = FOutline->NodeOf(index); node && !FSyncing)
            node->SetExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (TTreeNode* node = FOutline->NodeOf(index); node && !FSyncing)
            node->SetExpanded(false);
    });
    // The first display shows the stored flags and selection, since no signal reports them.
    ShowExpandedBelow({});
    ShowSelected(FOutline->IndexOf(FOutline->Tree().Selected()));
}

TTreeNode* TOutlineView::GetNodeAt(int x, int y) const
{
    // A point below the last row gives an invalid index, and so nullptr.
    return FOutline ? FOutline->NodeOf(indexAt(QPoint(x, y))) : nullptr;
}

QRect TOutlineView::NodeRect(const TTreeNode* node) const
{
    return FOutline ? visualRect(FOutline->IndexOf(node)) : QRect();
}

void TOutlineView::ShowSelected(const QModelIndex& index)
{
    if (!selectionModel())
        return;
    // The rollback restores the previous FSyncing value on exit, so a call nested in another sync
    // leaves it set.
    QScopedValueRollback<bool> guard(FSyncing, true);
    if (index.isValid()) {
        // The current index is set only when it differs, so Qt reports no change for a selection
        // it already shows.
        if (selectionModel()->currentIndex() != index || !selectionModel()->isSelected(index))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
}

void TOutlineView::ShowExpanded(const QModelIndex& index, bool expanded)
{
    QScopedValueRollback<bool> guard(FSyncing, true);
    // setExpanded is called only on a difference; the guard covers the expanded and collapsed
    // signals it emits.
    if (index.isValid() && isExpanded(index) != expanded)
        setExpanded(index, expanded);
}

void TOutlineView::ShowExpandedBelow(const QModelIndex& parent)
{
    if (!FOutline)
        return;
    // Walks the subtree depth first and skips leaves, which cannot be expanded. For a parent with
    // A (has children) and B (leaf), A is set and its children visited, while B is left alone.
    const int rows = FOutline->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = FOutline->index(row, 0, parent);
        TTreeNode* node = FOutline->NodeOf(child);
        if (node && node->HasChildren()) {
            ShowExpanded(child, node->Expanded());
            ShowExpandedBelow(child);
        }
    }
}

void TOutlineView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // Changes that the view makes itself, and those Qt makes while rows are inserted, removed or
    // moved, are not the user's and must not move the tree's selection.
    if (FSyncing || !FOutline || FOutline->Changing())
        return;
    TTreeNode* node = FOutline->NodeOf(current);
    // A current index that already shows the tree's selection causes no report.
    if (node && node != FOutline->Tree().Selected()) {
        // The user moved the selection: the tree takes it over and reports the change. The
        // view's own selection is made to match at once, whatever the handlers then do.
        {
            QScopedValueRollback<bool> guard(FSyncing, true);
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        }
        FOutline->Tree().SetSelected(node);
    }
}

bool TOutlineView::event(QEvent* event)
{
    // Accepting the override makes Qt deliver Insert and Delete to keyPressEvent instead of firing
    // the window's shortcuts with those keys.
    if (event->type() == QEvent::ShortcutOverride && IsTreeKey(static_cast<QKeyEvent*>(event))) {
        event->accept(); // the keys are the outline's own while it has the focus
        return true;
    }
    return QTreeView::event(event);
}

void TOutlineView::keyPressEvent(QKeyEvent* event)
{
    // The menu point lies one row height in from the row's left edge, at its bottom. For a row at
    // (0,40) sized 200×20, the point is (20,59) in the viewport, then mapped to global.
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        event->accept();
        const QRect row = FocusRect();
        emit ContextMenuRequested(viewport()->mapToGlobal(QPoint(row.left() + row.height(), row.bottom())));
        return;
    }
    if (IsTreeKey(event)) {
        event->accept();
        if (event->key() == Qt::Key_Insert)
            emit InsertKey();
        else
            emit DeleteKey();
        return;
    }
    QTreeView::keyPressEvent(event);
}

QRect TOutlineView::FocusRect() const
{
    const QRect row = FOutline ? NodeRect(FOutline->Tree().Selected()) : QRect();
    // A null selection, or a node inside a collapsed parent, gives an invalid rectangle, and the
    // frame then goes around the whole viewport.
    return row.isValid() ? row : viewport()->rect();
}

void TOutlineView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!hasFocus())
        return;
    // The rectangle shrinks by one pixel at the right and bottom so that the one-pixel outline
    // falls on the row's own pixels.
    const QRect frame = FocusRect().adjusted(0, 0, -1, -1);
    // On the highlighted row the frame takes the highlighted-text colour so it shows against the
    // highlight; around the view it takes the text colour.
    const bool onRow = FOutline && FOutline->Tree().Selected() && NodeRect(FOutline->Tree().Selected()).isValid();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Active, onRow ? QPalette::HighlightedText : QPalette::Text), 1,
                        Qt::DotLine));
    painter.drawRect(frame);
}

void TOutlineView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    // The frame is drawn only with focus, so a repaint removes it here and draws it again in
    // focusInEvent.
    viewport()->update();
}

void TOutlineView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
    // The first node is selected in the tree, not in the view; an empty tree stays without a
    // selection.
    if (FOutline && !FOutline->Tree().Selected()) {
        if (TTreeNode* first = FOutline->Tree().Items().GetFirstNode())
            FOutline->Tree().SetSelected(first);
    }
}

void TOutlineView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are swallowed before QTreeView can make their row current. The context menu
    // comes from contextMenuEvent.
    if (event->button() != Qt::LeftButton) {
        event->accept(); // only the left button selects
        return;
    }
    FLeftPressed = true;
    FDragged = false;
    QTreeView::mousePressEvent(event);
}

void TOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A double click counts as a fresh press, so its release also reports Clicked.
    FLeftPressed = true;
    FDragged = false;
    QTreeView::mouseDoubleClickEvent(event);
}

void TOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A release whose press began elsewhere has FLeftPressed false and reports nothing.
    const bool click = FLeftPressed && !FDragged;
    FLeftPressed = false;
    FDragged = false;
    if (click)
        emit Clicked();
}

void TOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted so the event does not reach the parent widget. The menu is shown by whoever handles
    // the signal.
    event->accept();
    emit ContextMenuRequested(event->globalPos());
}

void TOutlineView::startDrag(Qt::DropActions /*supportedActions*/)
{
    // Only the tree's selected node is dragged, so with no selection no drag starts.
    if (!FOutline || !FOutline->Tree().Selected())
        return;
    // FDragged is set before exec runs its own event loop. FLeftPressed is cleared afterwards, so
    // no later release is taken for a click.
    FDragged = true;
    auto* drag = new QDrag(this);
    drag->setMimeData(FOutline->mimeData({}));
    // The drop handler rearranges the nodes itself; nothing is removed here whatever the result.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    FLeftPressed = false;
}

bool TOutlineView::IsOwnDrag(const QDropEvent* event) const
{
    // source() is null for a drag from another program, so only a drag started by this view
    // passes.
    return event->source() == this && event->mimeData()
        && event->mimeData()->hasFormat(QString::fromLatin1(TOutlineModel::NodeMimeType));
}

void TOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    // The base class starts its drag-over state and auto-scroll; its own accept decision is
    // replaced by a move.
    QTreeView::dragEnterEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    // The base class scrolls and marks the node under the cursor; every position is accepted.
    QTreeView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TOutlineView::dropEvent(QDropEvent* event)
{
    const bool own = IsOwnDrag(event);
    // QTreeView::dropEvent is never called, so its auto-scroll and drag state are ended here, and
    // the repaint clears the drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (!own) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The point is in viewport coordinates, the same ones that GetNodeAt and NodeRect use.
    const QPoint pos = event->position().toPoint();
    emit DragDropped(pos.x(), pos.y());
}
