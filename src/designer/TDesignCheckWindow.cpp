#include "designer/TDesignCheckWindow.h"

#include "preview/TAnsiCodec.h"
#include "lint/TDesignChecker.h"
#include "lint/TLintTreeBuilder.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <optional>

TDesignCheckWindow::TDesignCheckWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("DesignCheckWindow");
    setWindowTitle("Check design");
    auto* layout = new QVBoxLayout(this);
    l_Summary = new QLabel(this);
    l_Summary->setObjectName("l_Summary");
    FindingList = new QListWidget(this);
    FindingList->setObjectName("FindingList");
    FindingList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(l_Summary);
    layout->addWidget(FindingList);
    resize(560, 260);
    connect(FindingList, &QListWidget::currentRowChanged, this, &TDesignCheckWindow::Choose);
    connect(FindingList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(FindingList->row(item)); });
}

void TDesignCheckWindow::Check(const TPopupMenu* menu, TTreeView* outline, const TAnsiCodec& codec)
{
    FOutline = outline;
    FNodes.clear();
    FCaptions.clear();
    std::optional<TLintTree> outlineTree;
    if (outline) {
        outlineTree = TLintTreeBuilder::Outline(outline->Items(), &FNodes);
        for (const TTreeNode* node : FNodes)
            FCaptions.push_back(node->Text());
    }
    const TLintTree menuTree = menu ? TLintTreeBuilder::Menu(*menu) : TLintTree(true);
    FFindings = TDesignChecker::Check(&menuTree, outlineTree ? &*outlineTree : nullptr, {}, codec.Charset());

    // Filling the list moves its current row; nothing is chosen while it is filled.
    const QSignalBlocker blocker(FindingList);
    FindingList->clear();
    int warnings = 0;
    for (const TLintFinding& finding : FFindings) {
        FindingList->addItem(codec.ToUnicode(finding.Line()));
        warnings += finding.Severity == TLintSeverity::Warning ? 1 : 0;
    }
    FindingList->setCurrentRow(-1);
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
    if (!FOutline || row < 0 || row >= static_cast<int>(FFindings.size()))
        return nullptr;
    const int source = FFindings[static_cast<std::size_t>(row)].Source;
    if (source < 0 || source >= static_cast<int>(FNodes.size()))
        return nullptr;
    TTreeNode* node = FNodes[static_cast<std::size_t>(source)];
    for (TTreeNode* present = FOutline->Items().GetFirstNode(); present; present = present->GetNext())
        if (present == node)
            return node->Text() == FCaptions[static_cast<std::size_t>(source)] ? node : nullptr;
    return nullptr;
}

void TDesignCheckWindow::Choose(int row)
{
    if (TTreeNode* node = NodeOfRow(row))
        emit NodeChosen(node);
}
