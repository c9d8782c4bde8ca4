/*
 * Holds the rows that the live view last drew and answers the popup item list's questions about
 * them by row number; the shared entries are kept so that the rows' entry pointers stay valid
 * until the next SetRows.
 */
#include "designer/TLiveViewPicture.h"

#include "preview/PopupMenuAccessible.h"

TLiveViewPicture::TLiveViewPicture(QWidget* parent)
    : QLabel(parent)
{
    PopupMenuAccessible::InstallFactory();
}

void TLiveViewPicture::SetRows(
    std::shared_ptr<const std::vector<PopupEntry>> entries, std::vector<TRow> rows, int highlighted)
{
    FEntries = std::move(entries);
    FRows = std::move(rows);
    // Only a change of highlight to a real row is announced: refreshing with the same row, or with
    // -1, tells the screen reader nothing.
    const bool changed = highlighted != FHighlighted;
    FHighlighted = highlighted;
    if (changed && highlighted >= 0)
        PopupMenuAccessible::NotifyHighlighted(this, highlighted);
}

int TLiveViewPicture::ShownItemCount() const { return static_cast<int>(FRows.size()); }

const PopupEntry& TLiveViewPicture::ShownEntry(int row) const { return *FRows.at(static_cast<std::size_t>(row)).Entry; }

QRect TLiveViewPicture::ShownItemRect(int row) const
{
    // A row scrolled out of the view's sight is reported without a place.
    const QRect rect = FRows.at(static_cast<std::size_t>(row)).Rect;
    return visibleRegion().boundingRect().intersects(rect) ? rect : QRect();
}

int TLiveViewPicture::HighlightedItem() const { return FHighlighted; }

bool TLiveViewPicture::ItemSubmenuOpen(int row) const { return FRows.at(static_cast<std::size_t>(row)).SubmenuOpen; }

void TLiveViewPicture::ActivateItem(int row)
{
    // A row out of range is ignored, as is any row while no handler is set.
    if (OnActivate && row >= 0 && row < ShownItemCount())
        OnActivate(row);
}
