#pragma once
// The window of "Tree > Check design...": a modeless list of what the design check finds, one
// finding a row ("PATH: severity: message [id]"), or "No problems found.". Choosing a row (a
// click, or moving the current row) reports the outline node the finding is about; a finding
// without a node (Menu mode, an item that no node names) reports nothing.
//
// The window keeps the outline's nodes of its last check. A node deleted since then is not
// reported: before reporting, the node must still be in the outline with the caption it had.
#include "lint/TLintFinding.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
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
    // The node of a finding shown in row, when it is still in the outline; else nullptr.
    TTreeNode* NodeOfRow(int row) const;

    QLabel* l_Summary = nullptr;
    QListWidget* FindingList = nullptr;

signals:
    void NodeChosen(TTreeNode* node);

private:
    void Choose(int row);

    std::vector<TLintFinding> FFindings;
    TTreeView* FOutline = nullptr;
    std::vector<TTreeNode*> FNodes;       // the outline's nodes at the check, in pre-order
    std::vector<std::string> FCaptions;   // their captions then
};
