#pragma once
// The stream description of TPopupMenu: published properties 0 to 11 (Name, Tag, Items,
// Alignment, AutoPopup, BiDiMode, HelpContext, Images, OwnerDraw, ParentBiDiMode, OnChange,
// OnPopup), the defined values "Left" and "Top", and the child rules that make the menu's items
// its child records and attach items read into it to its root item.
class TClassDescription;

class TPopupMenuDescription {
public:
    // The registered description (registered on first use).
    static const TClassDescription* Description();
};
