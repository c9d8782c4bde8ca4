#pragma once
// The live view's picture: a label on which the view paints the drawn cascade, and which tells
// assistive technology about the rows it shows as the popup does, so that a screen reader reads
// the view as a menu. The rows of every level drawn are one list, the first level's first, each
// submenu's after the level that opens it.
#include "preview/PopupItemList.h"

#include <QLabel>

#include <functional>
#include <memory>
#include <vector>

class TLiveViewPicture : public QLabel, public PopupItemList {
    Q_OBJECT
public:
    struct TRow {
        const PopupEntry* Entry = nullptr; // into the entries given with the rows
        QRect Rect; // in the label's coordinates
        bool SubmenuOpen = false; // the row's submenu is drawn beside it
    };

    explicit TLiveViewPicture(QWidget* parent);

    // The rows now drawn, the entries they point into (shared with the view that draws them, and
    // kept here as long as the rows) and the highlighted row (-1: none). A screen reader hears of
    // a new highlight.
    void SetRows(std::shared_ptr<const std::vector<PopupEntry>> entries, std::vector<TRow> rows, int highlighted);
    // Runs for a row that assistive technology activates.
    std::function<void(int row)> OnActivate;

    int ShownItemCount() const override;
    const PopupEntry& ShownEntry(int row) const override;
    QRect ShownItemRect(int row) const override;
    int HighlightedItem() const override;
    bool ItemSubmenuOpen(int row) const override;
    void ActivateItem(int row) override;

private:
    std::shared_ptr<const std::vector<PopupEntry>> FEntries;
    std::vector<TRow> FRows;
    int FHighlighted = -1;
};
