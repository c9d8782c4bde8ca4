#pragma once
// A tree view without any widget: the nodes (Items), the selected node, and the settings a
// project file stores. A Qt view follows it through TTreeViewListener (AddListener).
//
// The constructor gives every setting its class default; the designer then sets the values of
// its layout. Defaults: bounds 0, 0, 121, 97; DragMode dmManual; Font as TFont's defaults;
// ParentFont true; HideSelection true; Indent 19; ReadOnly false; TabOrder -1; no PopupMenu.
#include "model/TComponent.h"
#include "model/TFont.h"
#include "model/TTreeNodes.h"

#include <cstdint>
#include <string>

class TTreeViewListener;

enum TDragMode : std::uint8_t { dmManual = 0, dmAutomatic = 1 };

class TTreeView : public TComponent {
public:
    explicit TTreeView(TComponent* owner = nullptr);
    ~TTreeView() override;

    std::string ClassName() const override { return "TTreeView"; }

    TTreeNodes& Items() { return FItems; }
    const TTreeNodes& Items() const { return FItems; }

    TTreeNode* Selected() const { return FItems.Selected(); }
    void SetSelected(TTreeNode* node) { FItems.SetSelected(node); }

    void AddListener(TTreeViewListener* listener) { FItems.AddListener(listener); }
    void RemoveListener(TTreeViewListener* listener) { FItems.RemoveListener(listener); }

    // Bounds in the parent's client coordinates.
    std::int32_t Left() const { return FLeft; }
    void SetLeft(std::int32_t value) { FLeft = value; }
    std::int32_t Top() const { return FTop; }
    void SetTop(std::int32_t value) { FTop = value; }
    std::int32_t Width() const { return FWidth; }
    void SetWidth(std::int32_t value) { FWidth = value; }
    std::int32_t Height() const { return FHeight; }
    void SetHeight(std::int32_t value) { FHeight = value; }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode value) { FDragMode = value; }

    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font) { FFont = font; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value) { FParentFont = value; }

    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value) { FHideSelection = value; }
    std::int32_t Indent() const { return FIndent; }
    void SetIndent(std::int32_t value) { FIndent = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // -1 to 32767.
    std::int16_t TabOrder() const { return FTabOrder; }
    void SetTabOrder(std::int16_t value) { FTabOrder = value; }

    // The context menu (any component; nullptr: none). The reference is cleared when that
    // component is destroyed.
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* menu);

private:
    TTreeNodes FItems{this};
    std::int32_t FLeft = 0;
    std::int32_t FTop = 0;
    std::int32_t FWidth = 121;
    std::int32_t FHeight = 97;
    TDragMode FDragMode = dmManual;
    TFont FFont;
    bool FParentFont = true;
    bool FHideSelection = true;
    std::int32_t FIndent = 19;
    bool FReadOnly = false;
    std::int16_t FTabOrder = -1;
    TComponent* FPopupMenu = nullptr;
    int FPopupListener = 0;
};
