/*
 * One level of a popup-menu chain: a frameless popup that shows a PopupLayout of its entries,
 * drives highlight, scrolling and submenus from the mouse, the wheel and keys, and reports a
 * choice. Levels link upward through FParentLevel, and each level has at most one open submenu,
 * FSubmenu, made as its child and deleted later when closed. Every choice or cancel goes to
 * Root()->Finish, which closes the open submenus and emits Finished once. Pointer handlers use
 * LevelAt to find the level under the pointer, searching from this level up to the root. A
 * single-shot timer delays hover effects by the style's submenu delay, and a repeating timer steps
 * the scroll arrows.
 */
#include "preview/PopupMenuWidget.h"

#include "preview/PopupMenuAccessible.h"
#include "preview/PopupPainter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// While the pointer rests on a scroll arrow: one row per tick.
constexpr int ScrollInterval = 50; // ms
// The wheel moves this many rows per notch.
constexpr int WheelRows = 3;
// One notch of a wheel, in the eighths of a degree that angleDelta counts.
constexpr int WheelNotch = 120;

bool ChoiceButton(Qt::MouseButton button) { return button == Qt::LeftButton || button == Qt::RightButton; }

} // namespace

// A submenu takes its reading direction from its parent level, so a chain never mixes directions.
// The fixed size is the full layout until FitHeight cuts it.
PopupMenuWidget::PopupMenuWidget(const std::vector<PopupEntry>& entries, PopupMenuWidget* parentLevel)
    : QWidget(parentLevel, Qt::Popup | Qt::FramelessWindowHint)
    , FEntries(entries)
    , FParentLevel(parentLevel)
    , FLayout(entries, QGuiApplication::font(),
          parentLevel ? parentLevel->FLayout.RightToLeft() : QGuiApplication::isRightToLeft())
{
    PopupMenuAccessible::InstallFactory();
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFixedSize(FLayout.ViewSize());
    FScrollTimer.setInterval(ScrollInterval);
    connect(&FScrollTimer, &QTimer::timeout, this, &PopupMenuWidget::ScrollStep);
    FHoverTimer.setSingleShot(true);
    connect(&FHoverTimer, &QTimer::timeout, this, &PopupMenuWidget::HoverDelayEnded);
}

int PopupMenuWidget::SubmenuDelay() const
{
    // A negative style hint is treated as no delay.
    return std::max(0, style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, this));
}

// Falls back to the primary screen, and with no screen at all to a 1 x 1 area at the point, so
// positioning always gets a rectangle.
QRect PopupMenuWidget::WorkAreaAt(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(point, QSize(1, 1));
}

void PopupMenuWidget::FitHeight(int height)
{
    FLayout.FitHeight(height);
    setFixedSize(FLayout.ViewSize());
    // The old scroll could lie past the new MaxScroll(), so the level starts again at the top.
    FScroll = 0;
}

void PopupMenuWidget::PopupAtCursor(QPoint cursor, PopupLayout::TAlignment alignment)
{
    const QRect area = WorkAreaAt(cursor);
    // The height is fitted first because MenuPosition needs the final size.
    FitHeight(area.height());
    PopupAt(PopupLayout::MenuPosition(size(), cursor, alignment, FLayout.RightToLeft(), area));
}

void PopupMenuWidget::PopupAt(QPoint topLeft)
{
    move(topLeft);
    show();
    PopupMenuAccessible::NotifyOpened(this);
    // With no highlight (-1), NotifyHighlighted sends nothing.
    PopupMenuAccessible::NotifyHighlighted(this, FHighlighted);
}

int PopupMenuWidget::ShownItemCount() const { return static_cast<int>(FLayout.Items().size()); }

const PopupEntry& PopupMenuWidget::ShownEntry(int row) const
{
    // row indexes Items(), not FEntries, and Entry maps it back; the row must be in
    // 0..ShownItemCount()-1, because unlike ShownItemRect this does not check.
    return FEntries[static_cast<std::size_t>(FLayout.Items()[static_cast<std::size_t>(row)].Entry)];
}

QRect PopupMenuWidget::ShownItemRect(int row) const
{
    if (row < 0 || row >= ShownItemCount())
        return {};
    const QRect content = FLayout.Items()[static_cast<std::size_t>(row)].Row;
    // Shifted to window coordinates at the current scroll and clipped to the viewport: a row
    // scrolled out gives an empty rect, and a half-hidden row gives its visible part.
    return content.translated(0, FLayout.ViewOffset(FScroll)).intersected(FLayout.Viewport());
}

// The open submenu is taken to be the highlighted row's, because every path here that moves the
// highlight elsewhere closes the submenu first.
bool PopupMenuWidget::ItemSubmenuOpen(int row) const { return FSubmenu && row >= 0 && row == FHighlighted; }

void PopupMenuWidget::ActivateItem(int row)
{
    // Takes the keyboard path, highlighting the row and scrolling it into view before acting as
    // Enter would.
    if (!Selectable(row))
        return;
    KeyHighlight(row);
    Activate(row);
}

void PopupMenuWidget::ScrollTo(int scroll)
{
    // Each change of scroll drops the pointed row and the submenu, so the next pointer move finds
    // the row anew.
    scroll = std::clamp(scroll, 0, FLayout.MaxScroll());
    if (scroll == FScroll)
        return;
    CloseSubmenu(); // its row has moved away from it
    FScroll = scroll;
    FPointed = NotPointed; // other rows lie under the pointer now
    update();
}

void PopupMenuWidget::ScrollStep()
{
    // Each tick moves one row height in FScrollDirection, stopping at either end or once the
    // pointer has left the arrows. Example: with RowHeight 20 and MaxScroll 50, ticks from 0 give
    // 20, 40, then 50 (clamped), and the timer stops.
    ScrollTo(FScroll + FScrollDirection * FLayout.RowHeight());
    if (FScrollDirection == 0 || FScroll == 0 || FScroll == FLayout.MaxScroll())
        FScrollTimer.stop();
}

PopupMenuWidget* PopupMenuWidget::Root()
{
    PopupMenuWidget* level = this;
    while (level->FParentLevel)
        level = level->FParentLevel;
    return level;
}

// Searches only this level and its ancestors, never levels below it.
PopupMenuWidget* PopupMenuWidget::LevelAt(QPoint global)
{
    for (PopupMenuWidget* level = this; level; level = level->FParentLevel)
        if (level->isVisible() && level->geometry().contains(global))
            return level;
    return nullptr;
}

bool PopupMenuWidget::Selectable(int item) const
{
    // Disabled rows stay selectable: they can be highlighted, and only Activate refuses them.
    return item >= 0 && item < static_cast<int>(FLayout.Items().size())
        && !FLayout.Items()[static_cast<std::size_t>(item)].Separator;
}

bool PopupMenuWidget::OpensSubmenu(int item) const
{
    if (!Selectable(item))
        return false;
    const PopupEntry& entry = FEntries[static_cast<std::size_t>(FLayout.Items()[static_cast<std::size_t>(item)].Entry)];
    // A disabled entry with children opens nothing.
    return entry.Enabled && entry.HasSubmenu();
}

void PopupMenuWidget::SetHighlighted(int item)
{
    // A separator or an out-of-range index becomes -1, meaning no highlight.
    if (!Selectable(item))
        item = -1;
    if (item == FHighlighted)
        return;
    FHighlighted = item;
    update();
    // A hidden level sends nothing; PopupAt reports the highlight once the level is shown.
    if (isVisible())
        PopupMenuAccessible::NotifyHighlighted(this, item);
}

void PopupMenuWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopupPainter::Paint(painter, FLayout, FEntries, FHighlighted, QGuiApplication::font(), palette(), FScroll);
}

void PopupMenuWidget::KeyHighlight(int item)
{
    // The keyboard acts at once: it cancels a pending hover delay and closes a submenu that
    // belongs to another row.
    FHoverTimer.stop();
    if (item != FHighlighted)
        CloseSubmenu();
    SetHighlighted(item);
    ScrollTo(FLayout.ScrollToShow(FHighlighted, FScroll));
}

void PopupMenuWidget::HoverAt(QPoint local)
{
    // Resting on a scroll arrow scrolls; leaving it stops.
    const int direction = FLayout.UpArrow().contains(local) ? -1 : FLayout.DownArrow().contains(local) ? 1 : 0;
    // Only a change of arrow restarts scrolling, so moving on one arrow does not step again. The
    // first step comes at once, and the timer runs only if that step left the scroll short of both
    // ends.
    if (direction != FScrollDirection) {
        FScrollDirection = direction;
        FScrollTimer.stop();
        if (direction != 0) {
            ScrollStep();
            if (FScroll > 0 && FScroll < FLayout.MaxScroll())
                FScrollTimer.start();
        }
    }
    int item = FLayout.ItemAtView(local, FScroll);
    if (!Selectable(item))
        item = -1; // a separator, a gap between columns or a scroll arrow
    if (item == FPointed)
        return; // moves within a row leave a highlight made from the keyboard alone
    FPointed = item;
    if (FSubmenu) {
        // Back on the open row the submenu stays; elsewhere it closes after the delay.
        if (item == FHighlighted)
            FHoverTimer.stop();
        else
            FHoverTimer.start(SubmenuDelay());
        return;
    }
    // Without a submenu the highlight follows the pointer at once; only opening a submenu waits
    // for the delay.
    SetHighlighted(item);
    if (OpensSubmenu(item))
        FHoverTimer.start(SubmenuDelay());
    else
        FHoverTimer.stop();
}

// When the delay ends, the pointed row takes over: a submenu of another row closes, and the new
// row's submenu opens with nothing highlighted in it.
void PopupMenuWidget::HoverDelayEnded()
{
    if (FPointed == NotPointed)
        return; // the pointer went into the submenu or off the menu
    if (FSubmenu && FPointed == FHighlighted)
        return;
    CloseSubmenu();
    SetHighlighted(FPointed);
    if (OpensSubmenu(FHighlighted))
        OpenSubmenu(false);
}

void PopupMenuWidget::PointerLeft()
{
    FScrollDirection = 0;
    FScrollTimer.stop();
    FHoverTimer.stop();
    FPointed = NotPointed;
    // While a submenu is open its row stays highlighted, even though the pointer is in the
    // submenu.
    if (!FSubmenu)
        SetHighlighted(-1);
}

void PopupMenuWidget::ReleaseAt(QPoint local)
{
    const int item = FLayout.ItemAtView(local, FScroll);
    if (!Selectable(item))
        return;
    // A click acts at once, whatever the submenu delay is waiting for.
    FHoverTimer.stop();
    // Clicking another row closes the submenu of the old one before acting.
    if (item != FHighlighted)
        CloseSubmenu();
    SetHighlighted(item);
    Activate(item);
}

void PopupMenuWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // Any move arms the root, so a later release counts as a choice. Every level of the chain
    // except the hovered one is told the pointer left.
    Root()->FArmed = true;
    PopupMenuWidget* hovered = LevelAt(global);
    for (PopupMenuWidget* level = this; level; level = level->FParentLevel)
        if (level != hovered)
            level->PointerLeft();
    if (hovered)
        hovered->HoverAt(hovered->mapFromGlobal(global));
}

void PopupMenuWidget::wheelEvent(QWheelEvent* event)
{
    PopupMenuWidget* level = LevelAt(event->globalPosition().toPoint());
    if (!level)
        level = this;
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        // A positive y delta scrolls toward the top, so the scroll decreases.
        level->ScrollTo(level->FScroll - pixels.y());
    } else {
        // Steps of a high-resolution wheel or a touchpad add up to notches; a turn the other way
        // starts afresh.
        const int angle = event->angleDelta().y();
        if ((angle > 0 && level->FWheelAngle < 0) || (angle < 0 && level->FWheelAngle > 0))
            level->FWheelAngle = 0;
        level->FWheelAngle += angle;
        // Division truncates toward zero. Example: steps of 60 and 60 make one notch, which
        // scrolls up by 3 rows and leaves 0; 200 gives one notch and keeps 80; -200 gives -1 notch
        // and keeps -80.
        const int notches = level->FWheelAngle / WheelNotch;
        level->FWheelAngle -= notches * WheelNotch;
        if (notches != 0)
            level->ScrollTo(level->FScroll - notches * WheelRows * level->FLayout.RowHeight());
    }
    event->accept();
}

void PopupMenuWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    PopupMenuWidget* level = LevelAt(global);
    if (!level) {
        Root()->Finish(-1); // a click outside the menu closes it
        return;
    }
    // A press inside the menu arms it, so its own release chooses.
    Root()->FArmed = true;
    level->HoverAt(level->mapFromGlobal(global));
}

void PopupMenuWidget::mouseReleaseEvent(QMouseEvent* event)
{
    PopupMenuWidget* root = Root();
    // Until a move or a press inside arms the root, a release is taken as the end of the opening
    // click and only arms it.
    if (!root->FArmed) {
        // The release of the click that opened the menu chooses nothing.
        root->FArmed = true;
        return;
    }
    // The left and the right button both choose.
    if (!ChoiceButton(event->button()))
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (PopupMenuWidget* level = LevelAt(global))
        level->ReleaseAt(level->mapFromGlobal(global));
}

// Cyclic search for the next selectable item; a negative from starts at the first item (direction
// 1) or the last (direction -1). Example: with 5 items, from 4 and direction 1, it tries 0 next.
// The loop makes at most count tries and returns -1 when only separators are shown.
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

// Finds the item in the given column whose centre is nearest in height to the highlighted row's
// centre, or to y 0 with no highlight. A tie keeps the earlier item, and a column of separators
// only gives -1.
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
    // Arrows are swapped for right to left, so Right always means forward in reading direction.
    if (rightToLeft && key == Qt::Key_Left)
        key = Qt::Key_Right;
    else if (rightToLeft && key == Qt::Key_Right)
        key = Qt::Key_Left;
    // The highlight's column, or 0 with no highlight.
    const int column = Selectable(FHighlighted) ? FLayout.Items()[static_cast<std::size_t>(FHighlighted)].Column : 0;

    switch (key) {
    case Qt::Key_Down:
        KeyHighlight(Step(FHighlighted, 1));
        break;
    case Qt::Key_Up:
        KeyHighlight(Step(FHighlighted, -1));
        break;
    case Qt::Key_Home:
        KeyHighlight(Step(-1, 1));
        break;
    case Qt::Key_End:
        KeyHighlight(Step(-1, -1));
        break;
    case Qt::Key_Right: // forward in reading direction
        if (OpensSubmenu(FHighlighted))
            OpenSubmenu(true);
        else if (column + 1 < FLayout.ColumnCount())
            KeyHighlight(NearestInColumn(column + 1));
        break;
    case Qt::Key_Left: // back in reading direction
        if (Selectable(FHighlighted) && column > 0)
            KeyHighlight(NearestInColumn(column - 1));
        else if (FParentLevel)
            FParentLevel->CloseSubmenu();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Selectable(FHighlighted))
            Activate(FHighlighted);
        break;
    case Qt::Key_Escape:
        if (FParentLevel)
            FParentLevel->CloseSubmenu();
        else
            Finish(-1);
        break;
    case Qt::Key_Alt:
    case Qt::Key_F10:
        Root()->Finish(-1); // the whole chain closes
        break;
    default:
        // Plain keys, Shift allowed, go to the accelerators.
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            Accelerator(event->text());
        break;
    }
}

bool PopupMenuWidget::Accelerator(const QString& text)
{
    // Accepts a single printable character that is no space; it is lower-cased and compared with
    // each enabled row's Accelerator().
    if (text.size() != 1 || !text[0].isPrint() || text[0].isSpace())
        return false;
    const QChar letter = text[0].toLower();
    std::vector<int> matches;
    const auto& items = FLayout.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PopupEntry& entry = FEntries[static_cast<std::size_t>(items[i].Entry)];
        if (!items[i].Separator && entry.Enabled && entry.Accelerator() == letter)
            matches.push_back(static_cast<int>(i));
    }
    if (matches.empty())
        return false;
    // Example: with matches 1 and 4 and the highlight on 4, no match lies after it, so the
    // highlight wraps to 1.
    if (matches.size() > 1) {
        // Each press moves on to the next of them; Enter chooses.
        int next = matches.front();
        for (int match : matches)
            if (match > FHighlighted) {
                next = match;
                break;
            }
        KeyHighlight(next);
        return true;
    }
    // A single match is highlighted and activated at once.
    KeyHighlight(matches.front());
    Activate(matches.front());
    return true;
}

void PopupMenuWidget::Activate(int item)
{
    const PopupEntry& entry = FEntries[static_cast<std::size_t>(FLayout.Items()[static_cast<std::size_t>(item)].Entry)];
    // A row with a submenu only opens it and never finishes the menu; if the submenu is already
    // open, nothing happens.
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
    FHoverTimer.stop();
    // Starts from a closed submenu and opens only for the highlighted row.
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
    // The row in screen coordinates: the content row shifted into the window by the scroll offset.
    const QRect row(mapToGlobal(item.Row.topLeft() + QPoint(0, FLayout.ViewOffset(FScroll))), item.Row.size());
    const QRect area = WorkAreaAt(row.center());
    // FSubmenu is set before the level is shown, so from then on a hide from outside is matched in
    // its hideEvent.
    FSubmenu = submenu;
    submenu->FitHeight(area.height());
    submenu->PopupAt(PopupLayout::SubmenuPosition(submenu->size(), row, FLayout.RightToLeft(), area));
    if (highlightFirst)
        submenu->KeyHighlight(submenu->Step(-1, 1));
}

void PopupMenuWidget::CloseSubmenu()
{
    if (!FSubmenu)
        return;
    PopupMenuWidget* submenu = FSubmenu;
    // FSubmenu is cleared before the hide, so the child's hideEvent does not take it for a hide
    // from outside and schedule it a second time. Deeper levels close first.
    FSubmenu = nullptr;
    submenu->CloseSubmenu();
    submenu->hide();
    // It may be the level whose event handler is running now.
    submenu->deleteLater();
}

void PopupMenuWidget::Finish(int id)
{
    if (FParentLevel) {
        // Any level hands the result to the root.
        Root()->Finish(id);
        return;
    }
    // hide() below runs hideEvent, which calls Finish(-1) again; this flag keeps Finished to one
    // emission.
    if (FFinished)
        return;
    FFinished = true;
    CloseSubmenu();
    hide();
    emit Finished(id);
}

void PopupMenuWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    PopupMenuAccessible::NotifyClosed(this);
    FScrollDirection = 0;
    FScrollTimer.stop();
    FHoverTimer.stop();
    FPointed = NotPointed;
    if (FParentLevel) {
        // Hidden from outside (the platform closing popups): forget it in the parent.
        if (FParentLevel->FSubmenu == this) {
            FParentLevel->FSubmenu = nullptr;
            deleteLater();
        }
        return;
    }
    // A root hidden from outside counts as a cancel; after Finish has hidden it, this does
    // nothing.
    Finish(-1);
}
