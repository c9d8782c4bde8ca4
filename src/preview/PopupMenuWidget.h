#pragma once
// One shown level of a popup menu: a popup window that paints its layout, follows the mouse,
// opens the submenus of its rows (on hover after a delay, at once with a click, the forward
// arrow key, Enter or the row's accelerator letter) and takes the choice. The first level is the root; the levels
// opened from it are its children and close with it. A choice, a click outside every level, Esc on the root, or Alt or
// F10 on any level ends the popup: the root then hides every level and emits Finished with the chosen entry's Id, or
// -1.
//
// Every level is cut to the work area of the screen under the point it opens at. A cut level
// scrolls: pointing at one of its scroll arrows scrolls it row by row, and so does the wheel
// (three rows a notch; steps of less than a notch add up, and a pixel delta scrolls by pixels);
// a row highlighted from the keyboard is scrolled into view.
//
// Accelerator letters (letter case ignored) act on the enabled rows of the level that has the
// keyboard: one such row is chosen (or its submenu opened with its first row highlighted);
// several are highlighted in turn, and Enter chooses.
//
// The submenu delay, the style's SH_Menu_SubMenuPopupDelay: resting on a row with a submenu
// opens it when the delay ends. While a submenu is open, pointing at another row, a separator or
// the gap between columns starts the same delay, and the open row keeps its highlight; when it
// ends the submenu closes and the pointed-at row takes the highlight (opening its own submenu),
// unless the pointer has entered the submenu by then, so a diagonal move towards the submenu
// across other rows keeps it open.
//
// Pointing at a separator or a gap clears the highlight (when no submenu is open). When the
// pointer moves off a level, its highlight goes unless that row's submenu is open.
//
// Mouse and key events arrive at the level shown last (the active popup); it passes each mouse
// event on to the level under the pointer.
//
// Assistive technology reads each level as a popup menu of its rows (PopupMenuAccessible): it
// hears the level open and close and the highlight move.
#include "preview/PopupEntry.h"
#include "preview/PopupItemList.h"
#include "preview/PopupLayout.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <vector>

class PopupMenuWidget : public QWidget, public PopupItemList {
    Q_OBJECT

public:
    // The entries must outlive the widget. parentLevel is the level whose row opened this one,
    // or null for the root.
    explicit PopupMenuWidget(const std::vector<PopupEntry>& entries, PopupMenuWidget* parentLevel = nullptr);

    const PopupLayout& Layout() const { return FLayout; }
    // The highlighted row, an index in Layout().Items(), or -1.
    int Highlighted() const { return FHighlighted; }
    // The submenu shown from this level, or null.
    PopupMenuWidget* Submenu() const { return FSubmenu; }
    bool IsFinished() const { return FFinished; }
    // How far the rows are scrolled, 0 to Layout().MaxScroll().
    int Scroll() const { return FScroll; }

    // Shows the root at the cursor with this alignment: cut to the work area of the screen under
    // the cursor and placed on it as PopupLayout::MenuPosition says.
    void PopupAtCursor(QPoint cursor, PopupLayout::TAlignment alignment);
    // Cuts the level to a height (see PopupLayout::FitHeight) and scrolls back to the top.
    void FitHeight(int height);
    // Shows the level with its top-left corner at this screen point.
    void PopupAt(QPoint topLeft);
    // Scrolls the rows, clamped to what there is; an open submenu closes when they move.
    void ScrollTo(int scroll);

    // The work area of the screen under a point (the primary screen's when none is there).
    static QRect WorkAreaAt(QPoint point);

    // The rows for assistive technology: those of Layout().Items().
    int ShownItemCount() const override;
    const PopupEntry& ShownEntry(int row) const override;
    QRect ShownItemRect(int row) const override;
    int HighlightedItem() const override { return FHighlighted; }
    bool ItemSubmenuOpen(int row) const override;
    void ActivateItem(int row) override;

signals:
    void Finished(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PopupMenuWidget* Root();
    // The deepest shown level, from this one up to the root, whose window holds the point.
    PopupMenuWidget* LevelAt(QPoint global);
    bool Selectable(int item) const;
    bool OpensSubmenu(int item) const;
    void SetHighlighted(int item);
    // Highlights a row from the keyboard: closes the submenu of another row and scrolls the
    // row into view.
    void KeyHighlight(int item);
    void HoverAt(QPoint local);
    // The submenu delay has ended: open or close as the pointer now says.
    void HoverDelayEnded();
    int SubmenuDelay() const;
    // The pointer has moved to another level, or off the menu.
    void PointerLeft();
    bool Accelerator(const QString& text);
    void ScrollStep();
    void ReleaseAt(QPoint local);
    void OpenSubmenu(bool highlightFirst);
    void CloseSubmenu();
    void Activate(int item);
    void Finish(int id);
    int Step(int from, int direction) const;
    int NearestInColumn(int column) const;

    const std::vector<PopupEntry>& FEntries;
    PopupMenuWidget* FParentLevel;
    PopupLayout FLayout;
    PopupMenuWidget* FSubmenu = nullptr;
    int FHighlighted = -1;
    int FScroll = 0;
    int FScrollDirection = 0; // while the pointer rests on a scroll arrow: -1 up, 1 down
    QTimer FScrollTimer;
    // The row under the pointer (-1 for a separator, a gap or an arrow), or NotPointed while
    // the pointer is off this level.
    static constexpr int NotPointed = -2;
    int FPointed = NotPointed;
    QTimer FHoverTimer; // the submenu delay
    int FWheelAngle = 0; // wheel steps not yet making a whole notch, in eighths of a degree
    bool FArmed = false; // root only: a press or a move has happened since the popup opened
    bool FFinished = false; // root only
};
