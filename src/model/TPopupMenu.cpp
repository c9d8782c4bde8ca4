#include "model/TPopupMenu.h"

#include "model/TMenuItem.h"

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr))
{
    FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu()
{
    BeginDestroy();
    // The items go before the components this menu owns (often the same items, when they were
    // read from a file); each item leaves this menu's list of components as it goes.
    delete FItems;
    FItems = nullptr;
}

std::int32_t TPopupMenu::HelpContext() const { return FItems->HelpContext(); }

void TPopupMenu::SetHelpContext(std::int32_t value) { FItems->SetHelpContext(value); }
