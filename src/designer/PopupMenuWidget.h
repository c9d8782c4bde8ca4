#pragma once
// One shown level of a popup menu: a popup window that paints its layout, follows the mouse,
// opens the submenus of its rows (on hover, with the forward arrow key or Enter) and takes the
// choice. The first level is the root; the levels opened from it are its children and close
// with it. A choice, a click outside every level, or Esc on the root ends the popup: the root
// then hides every level and emits Finished with the chosen entry's Id, or -1.
//
// Mouse and key events arrive at the level shown last (the active popup); it passes each mouse
// event on to the level under the pointer.
#include "designer/PopupEntry.h"
#include "designer/PopupLayout.h"

#include <QPoint>
#include <QWidget>

#include <vector>

class PopupMenuWidget : public QWidget {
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

    // Shows the root with its top-left corner at this screen point.
    void PopupAt(QPoint topLeft);

signals:
    void Finished(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PopupMenuWidget* Root();
    // The deepest shown level, from this one up to the root, whose window holds the point.
    PopupMenuWidget* LevelAt(QPoint global);
    bool Selectable(int item) const;
    bool OpensSubmenu(int item) const;
    void SetHighlighted(int item);
    void HoverAt(QPoint local);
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
    bool FArmed = false; // root only: a press or a move has happened since the popup opened
    bool FFinished = false; // root only
};
