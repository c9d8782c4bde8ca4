#pragma once
// The window of "Tree > Check design...": a modeless list of what the design check finds, one
// finding a row ("PATH: severity: message [id]"), or "No problems found.". Choosing a row (a
// click, or moving the current row) reports the outline node the finding is about; a finding
// without a node (Menu mode, an item that no node names) reports nothing.
//
// The window keeps the outline's nodes of its last check. A node deleted since then is not
// reported: before reporting, the node must still be in the outline with the caption it had.
//
// While it is shown, the window checks the design again once the user has stopped changing it:
// the main window schedules a refresh after each of its handlers (typing a caption, a check box,
// a command, a drop), which restarts a short timer, and when it runs out the main window's design
// is checked as "Check design..." checks it (RefreshDelayMs after the last change, so typing never
// waits for a check). A check
// that finds the same as before leaves the list, and its current row, as it is. Rows wrap long
// findings instead of scrolling sideways.
#include "lint/TLintFinding.h"

#include <QWidget>

#include <chrono>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTimer;
class TAnsiCodec;
class TPopupMenu;
class TTreeNode;
class TTreeView;

class TDesignCheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDesignCheckWindow(QWidget* parent = nullptr);

    // Checks menu (nullptr: an empty one) together with outline, as a project holds them; in
    // Menu mode outline is nullptr and the menu is checked alone. Fills the list.
    void Check(const TPopupMenu* menu, TTreeView* outline, const TAnsiCodec& codec);

    const std::vector<TLintFinding>& Findings() const { return FFindings; }
    // True while a check is due (input came since the last one and the timer runs).
    bool RefreshPending() const;

    static constexpr int RefreshDelayMs = 150;
    // The node of a finding shown in row, when it is still in the outline; else nullptr.
    TTreeNode* NodeOfRow(int row) const;

    QLabel* l_Summary = nullptr;
    QListWidget* FindingList = nullptr;

signals:
    void NodeChosen(TTreeNode* node);

public slots:
    // The design has changed: check it again once the event loop has been idle for
    // RefreshDelayMs (nothing while the window is hidden).
    void ScheduleRefresh();
    // Checks the main window's design now, as "Check design..." does.
    void Refresh();

private:
    void Choose(int row);

    QTimer* FRefreshTimer = nullptr;
    bool FChoosing = false; // while a chosen row's node is selected
    std::vector<TLintFinding> FFindings;
    TTreeView* FOutline = nullptr;
    std::vector<TTreeNode*> FNodes;       // the outline's nodes at the check, in pre-order
    std::vector<std::string> FCaptions;   // their captions then
};
