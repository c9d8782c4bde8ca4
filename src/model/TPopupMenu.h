#pragma once
// A popup menu: the invisible root item Items, whose children are the menu's top-level items,
// and the side of the cursor on which the menu opens. Destroying the menu destroys all its items,
// whoever owns them.
#include "model/TComponent.h"

#include <cstdint>
#include <string>

class TMenuItem;

enum TPopupAlignment : std::uint8_t { paLeft = 0, paRight = 1, paCenter = 2 };

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner = nullptr);
    ~TPopupMenu() override;

    std::string ClassName() const override { return "TPopupMenu"; }

    // The root item; never nullptr. Its children are the menu's top-level items.
    TMenuItem* Items() const { return FItems; }

    TPopupAlignment Alignment() const { return FAlignment; }   // default paLeft
    void SetAlignment(TPopupAlignment value) { FAlignment = value; }

    // Published settings that keep their defaults in this system.
    bool AutoPopup() const { return FAutoPopup; }              // default true
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    bool OwnerDraw() const { return FOwnerDraw; }              // default false
    void SetOwnerDraw(bool value) { FOwnerDraw = value; }
    bool ParentBiDiMode() const { return FParentBiDiMode; }    // default true
    void SetParentBiDiMode(bool value) { FParentBiDiMode = value; }
    // The root item's help context.
    std::int32_t HelpContext() const;
    void SetHelpContext(std::int32_t value);

private:
    TMenuItem* FItems = nullptr;
    TPopupAlignment FAlignment = paLeft;
    bool FAutoPopup = true;
    bool FOwnerDraw = false;
    bool FParentBiDiMode = true;
};
