/*
 * Builds the live view's picture afresh on each refresh: the menu's entries come from a popup
 * view, hidden ones are made visible and remembered, a cascade is laid out down to the selected
 * item's path, and each laid-out row becomes both a TShownItem (item, rectangle, hidden) for hit
 * tests and a row of the picture for painting and screen readers. Refreshing is deferred through a
 * zero-interval single-shot timer, and a click brings a pending refresh forward. Painting happens
 * in the event filter from the kept cascade, limited to the paint event's rectangle. The in-place
 * editor is a line edit laid over the selected row; Return, Escape, a click, a new selection or
 * closing the window ends it.
 */
#include "designer/TLiveView.h"

#include "base/TStreamLimits.h"
#include "designer/TAnsiValidator.h"
#include "designer/TLiveViewPicture.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "preview/PopupCascade.h"
#include "preview/TAnsiCodec.h"
#include "preview/TPopupMenuView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Shows every hidden entry, so that the layout leaves room for it, and collects their ids.
void ShowHidden(std::vector<PopupEntry>& entries, std::set<int>& hidden)
{
    // Children are walked whether or not their parent was hidden, so hidden entries below a hidden
    // entry are collected too.
    for (PopupEntry& entry : entries) {
        if (!entry.Visible) {
            entry.Visible = true;
            hidden.insert(entry.Id);
        }
        ShowHidden(entry.Children, hidden);
    }
}

// The entry indices from the first level down to item; empty when item is not in menu.
std::vector<int> PathOf(const TPopupMenu& menu, const TMenuItem* item)
{
    std::vector<int> path;
    const TMenuItem* root = menu.Items();
    // Walks up from item towards the menu's root, recording each level's index in its parent; a
    // chain that ends at a null parent before the root belongs to another menu and gives the empty
    // path. With IndexOf giving 1 and then 0 on the way up, the path {1, 0} is reversed into {0,
    // 1}.
    for (const TMenuItem* at = item; at && at != root; at = at->Parent()) {
        if (!at->Parent())
            return {};
        path.push_back(at->Parent()->IndexOf(at));
    }
    if (!item || item == root)
        return {};
    std::reverse(path.begin(), path.end());
    return path;
}

bool IsEditKey(const QKeyEvent* key)
{
    // Only a bare F2 counts: the keypad flag is masked off, and any other modifier (Shift+F2,
    // Ctrl+F2) makes it another key.
    return key->key() == Qt::Key_F2 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TLiveView::TLiveView(const TAnsiCodec& codec, std::function<TSource()> source, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , FCodec(codec)
    , FSource(std::move(source))
{
    setObjectName("LiveView");
    setWindowTitle("Live view");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    FScroll = new QScrollArea(this);
    FScroll->setObjectName("LiveViewScroll");
    FScroll->setBackgroundRole(QPalette::Dark);
    PictureLabel = new TLiveViewPicture(FScroll);
    // FShown and the picture's rows are filled in step by Refresh, so a row number of the picture
    // indexes FShown as well; a row without an item, and any activation in Menu mode, reports
    // nothing.
    PictureLabel->OnActivate = [this](int row) {
        if (!FReadOnly && row < static_cast<int>(FShown.size()) && FShown[static_cast<std::size_t>(row)].Item)
            emit ItemChosen(FShown[static_cast<std::size_t>(row)].Item);
    };
    PictureLabel->setObjectName("LiveViewPicture");
    PictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The view paints the label itself and takes its clicks, both in eventFilter.
    PictureLabel->installEventFilter(this);
    FScroll->setWidget(PictureLabel);
    FScroll->setFocusPolicy(Qt::StrongFocus);
    l_Status = new QLabel(this);
    l_Status->setObjectName("l_LiveStatus");
    l_Status->setWordWrap(true);
    layout->addWidget(FScroll, 1);
    layout->addWidget(l_Status);
    resize(320, 360);

    // A single-shot timer of zero interval fires once the event loop is back; starting it again
    // while it is active only restarts it, which turns several changes in a row into one Refresh.
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(0);
    connect(FRefreshTimer, &QTimer::timeout, this, &TLiveView::Refresh);
}

void TLiveView::ScheduleRefresh()
{
    if (isVisible())
        FRefreshTimer->start();
}

bool TLiveView::RefreshPending() const { return FRefreshTimer->isActive(); }

QString TLiveView::Status() const { return l_Status->text(); }

void TLiveView::Refresh()
{
    // A direct call (a show, an edit, a click) also cancels the pending one, so RefreshPending
    // turns false.
    FRefreshTimer->stop();
    const TSource source = FSource();
    // The editor belongs to the item selected before; a new selection closes it without taking its
    // text.
    if (source.Selected != FSelected)
        CloseEditor(false);
    FSelected = source.Selected;
    FReadOnly = source.ReadOnly;
    FShown.clear();
    FCascade.reset(); // before the entries it points into

    QStringList status;
    bool hiddenShown = false;
    bool greyedOpen = false;
    // Stays null without a menu: the picture then gets no entries and no rows.
    std::shared_ptr<std::vector<PopupEntry>> entries;
    std::vector<TLiveViewPicture::TRow> rows;
    int highlighted = -1;
    if (source.Menu) {
        TPopupMenuView view(*source.Menu);
        // Shared, because the view and the picture each keep the entries as long as their own
        // pointers into them.
        entries = std::make_shared<std::vector<PopupEntry>>(view.TakeEntries());
        std::set<int> hidden;
        ShowHidden(*entries, hidden);
        // Kept so that the paint events draw in the font the cascade was laid out in.
        FFont = QGuiApplication::font();
        // Laid out once here; the label's paint events paint the rows in sight from it.
        // Greyed items on the way to the selected item open their submenus here, which a popup
        // never does, so that every item can be seen and chosen.
        FCascade.emplace(*entries, source.Selected ? PathOf(*source.Menu, source.Selected) : std::vector<int> {}, FFont,
            QGuiApplication::isRightToLeft(), true);
        const std::vector<PopupCascade::TLevel>& levels = FCascade->Levels();
        // Rows are appended level by level, so the picture's row numbers run through the first
        // level before any submenu.
        for (std::size_t l = 0; l < levels.size(); ++l) {
            const PopupCascade::TLevel& level = levels[l];
            for (std::size_t s = 0; s < level.Layout.Items().size(); ++s) {
                const PopupLayout::TItem& shown = level.Layout.Items()[s];
                // shown.Entry indexes the level's own entries, not the whole tree.
                const PopupEntry& entry = (*level.Entries)[static_cast<std::size_t>(shown.Entry)];
                // The row rectangle is moved from its level's coordinates into the picture's by
                // the level's position.
                TShownItem item { view.ItemOf(entry.Id), shown.Row.translated(level.Position),
                    hidden.count(entry.Id) > 0 };
                // Each matching row overwrites the index, so the last match is highlighted, the
                // same one RectOf finds by searching from the end.
                if (item.Item && item.Item == source.Selected)
                    highlighted = static_cast<int>(rows.size());
                // A row's submenu is open when a deeper level follows and the row is its level's
                // highlighted one: with three levels, the highlighted rows of the first two count,
                // that of the last never does.
                const bool submenuOpen = l + 1 < levels.size() && static_cast<int>(s) == level.Highlighted;
                greyedOpen = greyedOpen || (submenuOpen && !entry.Enabled);
                rows.push_back({ &entry, item.Rect, submenuOpen });
                hiddenShown = hiddenShown || item.Hidden;
                FShown.push_back(item);
            }
        }
        // No level means nothing to draw: the cascade is dropped, and the status and the label say
        // "No items".
        if (levels.empty())
            FCascade.reset();
    }
    // The rows point into the entries: the picture keeps them as long as the rows, the view as
    // long as the cascade.
    FEntries = entries;
    PictureLabel->SetRows(std::move(entries), std::move(rows), highlighted);
    if (!FCascade)
        status << QStringLiteral("No items");
    if (source.SelectedIsNode && !source.Selected)
        status << QStringLiteral("The selected node has no item in the menu yet.");
    if (greyedOpen)
        status << QStringLiteral("A greyed item's submenu is shown open: the menu does not open it.");
    if (hiddenShown)
        status << QStringLiteral("Faded items are hidden: the menu does not show them.");
    if (FReadOnly)
        status << QStringLiteral("Menu mode: the view edits nothing.");
    // Joined with spaces; the line is empty when nothing in the picture differs from the popup.
    l_Status->setText(status.join(QLatin1Char(' ')));

    if (!FCascade) {
        // With no cascade the event filter lets the label paint itself, so the text shows and the
        // label is sized to it.
        PictureLabel->setText(QStringLiteral("No items"));
        PictureLabel->adjustSize();
        return;
    }
    // The label's paint event paints the rows in sight: no image of a tall picture is made.
    PictureLabel->setText(QString());
    // The label takes the whole cascade's size, so that the scroll area's bars reach every row.
    PictureLabel->resize(FCascade->Size());
    PictureLabel->update();
    const QRect selected = RectOf(FSelected);
    // The margins keep the whole row plus 8 pixels around it in sight: a 100 x 20 row centred at
    // (150, 50) asks for x 92 to 208 and y 32 to 68.
    if (!selected.isEmpty())
        FScroll->ensureVisible(
            selected.center().x(), selected.center().y(), selected.width() / 2 + 8, selected.height() / 2 + 8);
}

QImage TLiveView::Picture() const
{
    if (!FCascade)
        return {};
    // The blank image has the cascade's size; a null clip paints every row into it.
    QImage image = FCascade->BlankImage();
    QPainter painter(&image);
    PaintPicture(painter, QRect());
    painter.end();
    return image;
}

void TLiveView::PaintPicture(QPainter& painter, const QRect& clip) const
{
    const QPalette palette = QApplication::palette();
    FCascade->Paint(painter, FFont, palette, clip);
    // Hidden items faded, with a dashed outline: the menu does not show them.
    QColor fade = palette.color(QPalette::Window);
    // 160 of 255 covers the painted row only partly, so it still shows through, dimmed.
    fade.setAlpha(160);
    const QPen outline(palette.color(QPalette::WindowText), 1, Qt::DashLine);
    for (const TShownItem& shown : FShown) {
        if (!shown.Hidden || (!clip.isNull() && !clip.intersects(shown.Rect)))
            continue;
        painter.fillRect(shown.Rect, fade);
        painter.setPen(outline);
        // A 1-pixel pen's rectangle reaches one pixel past the given width and height; shrinking
        // by one keeps the outline inside the row.
        painter.drawRect(shown.Rect.adjusted(0, 0, -1, -1));
    }
}

TMenuItem* TLiveView::ItemAt(QPoint picturePoint) const
{
    // Later levels lie above earlier ones.
    for (auto shown = FShown.rbegin(); shown != FShown.rend(); ++shown)
        if (shown->Rect.contains(picturePoint))
            return shown->Item;
    return nullptr;
}

QRect TLiveView::RectOf(const TMenuItem* item) const
{
    if (!item)
        return {};
    // Searched from the end, as ItemAt does, so an item found in more than one row gives the last
    // row's rectangle.
    for (auto shown = FShown.rbegin(); shown != FShown.rend(); ++shown)
        if (shown->Item == item)
            return shown->Rect;
    return {};
}

bool TLiveView::EditSelected()
{
    // An open editor is left as it is, its text untouched.
    if (FEditor)
        return true;
    Refresh(); // the selection may have changed since the last picture
    const QRect rect = RectOf(FSelected);
    // Selected is null for a top-level node, and an item that no row shows has an empty rectangle.
    if (FReadOnly || !FSelected || rect.isEmpty())
        return false;
    // As a child of the label, the field is placed in picture coordinates like the row, and
    // scrolls with it.
    FEditor = new QLineEdit(PictureLabel);
    FEditor->setObjectName("LiveViewEditor");
    FEditor->setValidator(new TAnsiValidator(FCodec, TStreamLimits::MaxCaptionBytes, FEditor));
    FEditor->setText(FCodec.ToUnicode(FSelected->Caption()));
    FEditor->selectAll();
    // At least 120 pixels wide and as tall as its own size hint: a 60 x 18 row with a hint of 24
    // gives a field of 120 x 24.
    FEditor->setGeometry(
        rect.x(), rect.y(), std::max(rect.width(), 120), std::max(rect.height(), FEditor->sizeHint().height()));
    // The filter catches Return and Escape before the field does.
    FEditor->installEventFilter(this);
    FEditor->show();
    FEditor->setFocus(Qt::OtherFocusReason);
    return true;
}

QLineEdit* TLiveView::Editor() const { return FEditor; }

void TLiveView::CloseEditor(bool commit)
{
    if (!FEditor)
        return;
    QLineEdit* editor = FEditor;
    // Cleared first, so that any call made while the field is hidden, the focus moves or the
    // signal is handled finds no editor and does nothing.
    FEditor = nullptr;
    const QString text = editor->text();
    // Read before the field goes; an empty caption is never reported, whatever the validator says.
    const bool acceptable = editor->hasAcceptableInput() && !text.isEmpty();
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later, as this can run inside the filter of the field's own key press, which Qt is
    // still delivering to it.
    editor->deleteLater();
    // The focus goes back to the scroll area, so F2 and the window's shortcuts reach this view
    // again.
    FScroll->setFocus(Qt::OtherFocusReason);
    if (commit && acceptable)
        emit CaptionEdited(text);
}

bool TLiveView::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the label's own painting; without a cascade the label paints its "No
    // items" text instead.
    if (watched == PictureLabel && event->type() == QEvent::Paint && FCascade) {
        QPainter painter(PictureLabel);
        PaintPicture(painter, static_cast<QPaintEvent*>(event)->rect());
        return true;
    }
    // Only Return, Enter and Escape are taken; every other key goes on to the field.
    if (FEditor && watched == FEditor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CloseEditor(true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CloseEditor(false);
            return true;
        }
    } else if (watched == PictureLabel && !FReadOnly
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Any other button is left to the label.
        if (mouse->button() != Qt::LeftButton)
            return false;
        FScroll->setFocus(Qt::MouseFocusReason);
        // The items drawn may have been rebuilt since: the picture is brought up to date first.
        if (RefreshPending())
            Refresh();
        // The label's coordinates are the picture's, so the point is looked up as it is.
        if (TMenuItem* item = ItemAt(mouse->position().toPoint())) {
            CloseEditor(false);
            emit ItemChosen(item);
            // The press before a double-click has already chosen the item; EditSelected refreshes
            // first, so it edits whatever the source reports as selected after this second
            // ItemChosen.
            if (event->type() == QEvent::MouseButtonDblClick)
                EditSelected();
            // A click on no row falls through to the label.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TLiveView::event(QEvent* event)
{
    // F2 edits in place here, before the main window's rename takes it.
    if (event->type() == QEvent::ShortcutOverride && !FEditor && IsEditKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override keeps F2 from firing a shortcut (the main window's rename) and
        // brings it back as a key press; with the editor open, the override is left alone.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && IsEditKey(static_cast<QKeyEvent*>(event))) {
        // With the editor already open, EditSelected returns at once and the key is still taken.
        EditSelected();
        return true;
    }
    return QWidget::event(event);
}

void TLiveView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // ScheduleRefresh does nothing while the window is hidden, so showing it must draw at once.
    Refresh();
}

void TLiveView::closeEvent(QCloseEvent* event)
{
    // Closing the window drops an open edit without reporting its text.
    CloseEditor(false);
    QWidget::closeEvent(event);
    emit Closed();
}
