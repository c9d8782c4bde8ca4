/*
 * Shows one level of a cascading popup menu as a Qt popup window. Levels are linked upward through
 * FParentLevel and downward through FSubmenu, and the chain's root holds the outcome. Mouse events
 * go to the level that receives them, which uses LevelAt to find the level under the pointer and
 * forwards hover or release to it in that level's local coordinates. Highlight changes go through
 * SetHighlighted, which repaints with PopupPainter. OpenSubmenu creates child levels, CloseSubmenu
 * tears them down recursively with deferred deletion, and every way of ending reaches the root's
 * Finish, which hides all levels and emits Finished once.
 */
#include "designer/PopupMenuWidget.h"

#include "designer/PopupPainter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cstdlib>

namespace {

// Falls back to the primary screen when no screen holds the point, and to a 1x1 rectangle at the
// point when there is no screen at all, so submenu placement always gets some bounds.
QRect ScreenAt(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(point, QSize(1, 1));
}

// Only left and right releases choose; a middle-button release is ignored.
bool ChoiceButton(Qt::MouseButton button) { return button == Qt::LeftButton || button == Qt::RightButton; }

} // namespace

// The parent level becomes the QWidget parent, so a submenu is owned by the level that opened it.
// A submenu takes its reading direction from its parent's layout rather than from the application,
// so a whole cascade keeps one direction.
PopupMenuWidget::PopupMenuWidget(const std::vector<PopupEntry>& entries, PopupMenuWidget* parentLevel)
    : QWidget(parentLevel, Qt::Popup | Qt::FramelessWindowHint)
    , FEntries(entries)
    , FParentLevel(parentLevel)
    , FLayout(entries, QGuiApplication::font(),
          parentLevel ? parentLevel->FLayout.RightToLeft() : QGuiApplication::isRightToLeft())
{
    // Tracking lets moves with no button pressed reach mouseMoveEvent, so hovering highlights
    // rows.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    // The window size is fixed by the layout and never changes afterwards.
    setFixedSize(FLayout.Size());
}

void PopupMenuWidget::PopupAt(QPoint topLeft)
{
    move(topLeft);
    show();
}

PopupMenuWidget* PopupMenuWidget::Root()
{
    PopupMenuWidget* level = this;
    while (level->FParentLevel)
        level = level->FParentLevel;
    return level;
}

// Walks from this level up to the root and tests the deepest level first, so where a submenu
// overlaps its parent, the submenu wins. Top-level window geometry is in screen coordinates, so
// the global point is compared directly.
PopupMenuWidget* PopupMenuWidget::LevelAt(QPoint global)
{
    for (PopupMenuWidget* level = this; level; level = level->FParentLevel)
        if (level->isVisible() && level->geometry().contains(global))
            return level;
    return nullptr;
}

// Any value of -1, any out-of-range index and any separator row is unselectable.
bool PopupMenuWidget::Selectable(int item) const
{
    return item >= 0 && item < static_cast<int>(FLayout.Items().size())
        && !FLayout.Items()[static_cast<std::size_t>(item)].Separator;
}

// A row's Entry field maps the layout row to its index in FEntries. A disabled entry never opens
// its submenu.
bool PopupMenuWidget::OpensSubmenu(int item) const
{
    if (!Selectable(item))
        return false;
    const PopupEntry& entry = FEntries[static_cast<std::size_t>(FLayout.Items()[static_cast<std::size_t>(item)].Entry)];
    return entry.Enabled && entry.HasSubmenu();
}

void PopupMenuWidget::SetHighlighted(int item)
{
    // An unselectable index becomes -1, so a Step result of -1 clears the highlight; a repaint
    // happens only on a real change.
    if (!Selectable(item))
        item = -1;
    if (item == FHighlighted)
        return;
    FHighlighted = item;
    update();
}

void PopupMenuWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopupPainter::Paint(painter, FLayout, FEntries, FHighlighted, QGuiApplication::font(), palette());
}

void PopupMenuWidget::HoverAt(QPoint local)
{
    const int item = FLayout.ItemAt(local);
    if (!Selectable(item))
        return; // a separator or a gap keeps what is shown
    // Moving to another row closes the submenu of the old one first.
    if (item != FHighlighted) {
        CloseSubmenu();
        SetHighlighted(item);
    }
    // Hovering the same row again reopens a submenu that was closed, for example by the Left key.
    // A hover opens it without highlighting its first row.
    if (!FSubmenu && OpensSubmenu(item))
        OpenSubmenu(false);
}

void PopupMenuWidget::ReleaseAt(QPoint local)
{
    const int item = FLayout.ItemAt(local);
    if (!Selectable(item))
        return;
    SetHighlighted(item);
    Activate(item);
}

void PopupMenuWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // Any move arms the root, so a later release counts as a choice.
    Root()->FArmed = true;
    if (PopupMenuWidget* level = LevelAt(global))
        level->HoverAt(level->mapFromGlobal(global));
}

void PopupMenuWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    PopupMenuWidget* level = LevelAt(global);
    if (!level) {
        // Only levels from this one upward are searched, so a press outside all of them ends the
        // whole menu with -1.
        Root()->Finish(-1); // a click outside the menu closes it
        return;
    }
    Root()->FArmed = true;
    level->HoverAt(level->mapFromGlobal(global));
}

void PopupMenuWidget::mouseReleaseEvent(QMouseEvent* event)
{
    PopupMenuWidget* root = Root();
    if (!root->FArmed) {
        // The release of the click that opened the menu chooses nothing.
        root->FArmed = true;
        return;
    }
    // A middle-button release is dropped only after the arming check, so it still arms the root.
    if (!ChoiceButton(event->button()))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (PopupMenuWidget* level = LevelAt(global))
        level->ReleaseAt(level->mapFromGlobal(global));
}

// Wraps around, and from -1 starts at the first row (direction 1) or the last row (direction -1).
// With 4 rows, stepping down from 3 gives (3+1+4)%4 = 0 and stepping up from 0 gives (0-1+4)%4 =
// 3. At most count tries are made, so a level of only separators returns -1 instead of looping.
int PopupMenuWidget::Step(int from, int direction) const
{
    const int count = static_cast<int>(FLayout.Items().size());
    if (count == 0)
        return -1;
    int item = from;
    for (int tries = 0; tries < count; ++tries) {
        if (item < 0)
            item = direction > 0 ? 0 : count - 1;
        else
            item = (item + direction + count) % count;
        if (Selectable(item))
            return item;
    }
    return -1;
}

// Picks the non-separator row in the column whose centre is vertically closest to the highlighted
// row's centre, or to y = 0 when nothing is highlighted. With a centre at 30 and candidates at 10
// and 45, the distances are 20 and 15, so 45 wins. The strict comparison gives ties to the earlier
// row.
int PopupMenuWidget::NearestInColumn(int column) const
{
    const auto& items = FLayout.Items();
    const int y = Selectable(FHighlighted) ? items[static_cast<std::size_t>(FHighlighted)].Row.center().y() : 0;
    int best = -1;
    int bestDistance = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Column != column || items[i].Separator)
            continue;
        const int distance = std::abs(items[i].Row.center().y() - y);
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void PopupMenuWidget::keyPressEvent(QKeyEvent* event)
{
    const bool rightToLeft = FLayout.RightToLeft();
    int key = event->key();
    // Swapping the arrows in right-to-left layouts makes Key_Right always mean forward below.
    if (rightToLeft && key == Qt::Key_Left)
        key = Qt::Key_Right;
    else if (rightToLeft && key == Qt::Key_Right)
        key = Qt::Key_Left;
    // Column 0 is assumed when nothing is highlighted.
    const int column = Selectable(FHighlighted) ? FLayout.Items()[static_cast<std::size_t>(FHighlighted)].Column : 0;

    switch (key) {
    case Qt::Key_Down:
        SetHighlighted(Step(FHighlighted, 1));
        break;
    case Qt::Key_Up:
        SetHighlighted(Step(FHighlighted, -1));
        break;
    case Qt::Key_Home:
        SetHighlighted(Step(-1, 1));
        break;
    case Qt::Key_End:
        SetHighlighted(Step(-1, -1));
        break;
    case Qt::Key_Right: // forward in reading direction
        if (OpensSubmenu(FHighlighted))
            OpenSubmenu(true);
        else if (column + 1 < FLayout.ColumnCount())
            SetHighlighted(NearestInColumn(column + 1));
        break;
    case Qt::Key_Left: // back in reading direction
        // Backing out of column 0 closes this level through its parent.
        if (Selectable(FHighlighted) && column > 0)
            SetHighlighted(NearestInColumn(column - 1));
        else if (FParentLevel)
            FParentLevel->CloseSubmenu();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Selectable(FHighlighted))
            Activate(FHighlighted);
        break;
    case Qt::Key_Escape:
        // In a submenu, Esc closes only that level; on the root it ends the menu.
        if (FParentLevel)
            FParentLevel->CloseSubmenu();
        else
            Finish(-1);
        break;
    default:
        break;
    }
}

// Callers pass only selectable rows. A row with a submenu never ends the menu, whether it is
// enabled or not.
void PopupMenuWidget::Activate(int item)
{
    const PopupEntry& entry = FEntries[static_cast<std::size_t>(FLayout.Items()[static_cast<std::size_t>(item)].Entry)];
    if (entry.HasSubmenu()) {
        if (OpensSubmenu(item) && !FSubmenu)
            OpenSubmenu(true);
        return;
    }
    if (entry.Enabled)
        Root()->Finish(entry.Id);
    // A greyed row cannot be chosen; the menu stays open.
}

void PopupMenuWidget::OpenSubmenu(bool highlightFirst)
{
    // Any submenu that is already open is closed first, so at most one child exists per level.
    CloseSubmenu();
    if (!OpensSubmenu(FHighlighted))
        return;
    const PopupLayout::TItem& item = FLayout.Items()[static_cast<std::size_t>(FHighlighted)];
    const PopupEntry& entry = FEntries[static_cast<std::size_t>(item.Entry)];
    auto* submenu = new PopupMenuWidget(entry.Children, this);
    if (submenu->FLayout.Empty()) {
        delete submenu; // every sub-item hidden: nothing to show
        return;
    }
    // The row is converted to screen coordinates so that SubmenuPosition can place the child
    // beside it within the screen's bounds.
    const QRect row(mapToGlobal(item.Row.topLeft()), item.Row.size());
    FSubmenu = submenu;
    submenu->PopupAt(PopupLayout::SubmenuPosition(submenu->size(), row, FLayout.RightToLeft(), ScreenAt(row.center())));
    // Opening by keyboard or Enter highlights the child's first selectable row.
    if (highlightFirst)
        submenu->SetHighlighted(submenu->Step(-1, 1));
}

void PopupMenuWidget::CloseSubmenu()
{
    if (!FSubmenu)
        return;
    PopupMenuWidget* submenu = FSubmenu;
    // FSubmenu is cleared before hide(), so the child's hideEvent no longer sees itself as the
    // parent's submenu and does not schedule its own deletion a second time.
    FSubmenu = nullptr;
    submenu->CloseSubmenu();
    submenu->hide();
    // It may be the level whose event handler is running now.
    submenu->deleteLater();
}

void PopupMenuWidget::Finish(int id)
{
    // A Finish call on any level is forwarded to the root.
    if (FParentLevel) {
        Root()->Finish(id);
        return;
    }
    if (FFinished)
        return;
    // The flag is set before hide(), and hide() triggers hideEvent, which calls Finish(-1). That
    // nested call returns at the check above, so Finished is emitted exactly once, with the real
    // id.
    FFinished = true;
    CloseSubmenu();
    hide();
    emit Finished(id);
}

void PopupMenuWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (FParentLevel) {
        // Hidden from outside (the platform closing popups): forget it in the parent.
        if (FParentLevel->FSubmenu == this) {
            FParentLevel->FSubmenu = nullptr;
            deleteLater();
        }
        return;
    }
    // When the root is hidden without a choice, the menu ends with -1.
    Finish(-1);
}
