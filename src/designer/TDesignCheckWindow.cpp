/*
 * Builds the check window, runs the design checker over lint trees made from the main form's menu
 * and outline, and maps a chosen finding back to its outline node. ScheduleRefresh restarts a
 * single-shot timer; its timeout calls Refresh, which takes the menu, outline and codec from the
 * parent TMainForm and passes them to Check. Check records the outline's nodes and captions in
 * pre-order, so that Choose, through NodeOfRow, can confirm a finding's node still exists
 * unchanged before emitting NodeChosen. FChoosing stops refreshes from being scheduled while that
 * signal is handled.
 */
#include "designer/TDesignCheckWindow.h"

#include "designer/TMainForm.h"
#include "preview/TAnsiCodec.h"
#include "lint/TDesignChecker.h"
#include "lint/TLintTreeBuilder.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

TDesignCheckWindow::TDesignCheckWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("DesignCheckWindow");
    setWindowTitle("Check design");
    auto* layout = new QVBoxLayout(this);
    l_Summary = new QLabel(this);
    l_Summary->setObjectName("l_Summary");
    l_Summary->setWordWrap(true);
    FindingList = new QListWidget(this);
    FindingList->setObjectName("FindingList");
    FindingList->setAccessibleName("Findings");
    FindingList->setAccessibleDescription("One finding a line; choosing one selects its item in the outline");
    l_Summary->setAccessibleDescription("Summary of the check");
    FindingList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long findings wrap at the window's width.
    FindingList->setWordWrap(true);
    FindingList->setTextElideMode(Qt::ElideNone);
    FindingList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FindingList->setResizeMode(QListView::Adjust);
    FindingList->setUniformItemSizes(false);
    layout->addWidget(l_Summary);
    layout->addWidget(FindingList);
    resize(560, 260);
    // Both connections lead to Choose, so clicking the row that is already current still reports
    // its node.
    connect(FindingList, &QListWidget::currentRowChanged, this, &TDesignCheckWindow::Choose);
    connect(FindingList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(FindingList->row(item)); });
    // Each ScheduleRefresh restarts this single-shot timer, so the check runs only after
    // RefreshDelayMs without further changes.
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(RefreshDelayMs);
    connect(FRefreshTimer, &QTimer::timeout, this, &TDesignCheckWindow::Refresh);
}

bool TDesignCheckWindow::RefreshPending() const { return FRefreshTimer->isActive(); }

void TDesignCheckWindow::ScheduleRefresh()
{
    // Nothing is scheduled while the window is hidden, or while Choose is emitting NodeChosen and
    // the main form reacts to the selection.
    if (isVisible() && !FChoosing)
        FRefreshTimer->start(); // restarts: the check waits until the input stops
}

void TDesignCheckWindow::Refresh()
{
    // Stopping the timer cancels any refresh still pending when Refresh is called directly.
    FRefreshTimer->stop();
    auto* form = qobject_cast<TMainForm*>(parentWidget());
    if (!form || !isVisible())
        return;
    Check(form->State().DesignMenu(), form->MenuMode() ? nullptr : &form->Outline(), form->Codec());
}

void TDesignCheckWindow::Check(const TPopupMenu* menu, TTreeView* outline, const TAnsiCodec& codec)
{
    FOutline = outline;
    FNodes.clear();
    FCaptions.clear();
    std::optional<TLintTree> outlineTree;
    if (outline) {
        // The builder fills FNodes, and a finding's Source indexes into it.
        outlineTree = TLintTreeBuilder::Outline(outline->Items(), &FNodes);
        for (const TTreeNode* node : FNodes)
            FCaptions.push_back(node->Text());
    }
    const TLintTree menuTree = menu ? TLintTreeBuilder::Menu(*menu) : TLintTree(true);
    std::vector<TLintFinding> findings =
        TDesignChecker::Check(&menuTree, outlineTree ? &*outlineTree : nullptr, {}, codec.Charset());
    // Only Line and Source are compared; the same text about another node counts as a change.
    const auto same = [](const TLintFinding& a, const TLintFinding& b) {
        return a.Line() == b.Line() && a.Source == b.Source;
    };
    const bool unchanged = findings.size() == FFindings.size() && FindingList->count() == static_cast<int>(findings.size()) &&
                           std::equal(findings.begin(), findings.end(), FFindings.begin(), same);
    FFindings = std::move(findings);
    // An empty summary forces filling on the first check. With no findings, the comparison alone
    // finds 0 == 0, but the summary is still empty, so "No problems found." is set.
    if (unchanged && !l_Summary->text().isEmpty())
        return;

    // Filling the list moves its current row; nothing is chosen while it is filled.
    const QSignalBlocker blocker(FindingList);
    FindingList->clear();
    int warnings = 0;
    for (const TLintFinding& finding : FFindings) {
        // Finding lines are bytes and are decoded through the codec like captions.
        FindingList->addItem(codec.ToUnicode(finding.Line()));
        warnings += finding.Severity == TLintSeverity::Warning ? 1 : 0;
    }
    // No row is current after filling, so the user's first pick emits currentRowChanged.
    FindingList->setCurrentRow(-1);
    // Every finding that is not a warning is counted as a note.
    const int notes = static_cast<int>(FFindings.size()) - warnings;
    if (FFindings.empty())
        l_Summary->setText("No problems found.");
    else
        l_Summary->setText(QString("%1 warning(s), %2 note(s). Choose one to select its node in the outline.")
                               .arg(warnings)
                               .arg(notes));
}

TTreeNode* TDesignCheckWindow::NodeOfRow(int row) const
{
    // A finding with Source -1 or out of range has no node.
    if (!FOutline || row < 0 || row >= static_cast<int>(FFindings.size()))
        return nullptr;
    const int source = FFindings[static_cast<std::size_t>(row)].Source;
    if (source < 0 || source >= static_cast<int>(FNodes.size()))
        return nullptr;
    TTreeNode* node = FNodes[static_cast<std::size_t>(source)];
    // The stored pointer is dereferenced only after it is found among the live nodes. The caption
    // must also match the one recorded, so a renamed node is not reported.
    for (TTreeNode* present = FOutline->Items().GetFirstNode(); present; present = present->GetNext())
        if (present == node)
            return node->Text() == FCaptions[static_cast<std::size_t>(source)] ? node : nullptr;
    return nullptr;
}

void TDesignCheckWindow::Choose(int row)
{
    TTreeNode* node = NodeOfRow(row);
    if (!node)
        return;
    // Selecting the node changes no design: the check it would schedule is none.
    const QScopedValueRollback<bool> choosing(FChoosing, true);
    emit NodeChosen(node);
}
