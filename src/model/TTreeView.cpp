/*
 * Keeps the tree view's bounds and its popup-menu reference, which a destroy listener clears when
 * the referenced component goes.
 */
#include "model/TTreeView.h"

TTreeView::TTreeView(TComponent* owner) : TComponent(owner) {}

TTreeView::~TTreeView()
{
    BeginDestroy();
    if (FPopupListener)
        RemoveDestroyListener(FPopupListener);
}

void TTreeView::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
}

void TTreeView::SetPopupMenu(TComponent* menu)
{
    FPopupMenu = menu;
    // Follow the referenced component only while there is one.
    if (menu && !FPopupListener) {
        FPopupListener = AddDestroyListener([this](TComponent* component) {
            if (component == FPopupMenu)
                FPopupMenu = nullptr;
        });
    } else if (!menu && FPopupListener) {
        RemoveDestroyListener(FPopupListener);
        // Zero marks that no listener is registered, so the next non-null menu registers one
        // again.
        FPopupListener = 0;
    }
}
