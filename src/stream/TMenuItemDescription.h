#pragma once
// The stream description of TMenuItem: published properties 0 to 18 (Name, Tag, Action, Bitmap,
// Break, Caption, Checked, Default, Enabled, GroupIndex, HelpContext, Hint, ImageIndex, RadioItem,
// ShortCut, Visible, OnClick, OnDrawItem, OnMeasureItem), the defined values "Left", "Top" and
// "ShortCutText", the bitmap written as its sub-value "Bitmap.Data", and the child rules: an
// item's sub-items are its child records, and an item read as a child is appended to the menu
// item it is attached to. The property setters are the item's own, so its rules on group
// indexes, radio groups and the default item apply while a file is read.
//
// TMenuItem is registered in the class registry at program start.
#include <cstdint>
#include <string>

class TClassDescription;
class TComponent;
class TMenuItem;

class TMenuItemDescription {
public:
    // The registered description (registered, with the class, on first use at the latest).
    static const TClassDescription* Description();

    // Moves child, a sub-item of parent, to position (clamped to the sub-items' range).
    static void MoveChild(TMenuItem* parent, TComponent* child, int position);

    // The shortcut that a text such as "Ctrl+S", "Shift+Ctrl+F1" or "Del" names; 0 when the
    // text names none. Modifiers: Shift 0x2000, Ctrl 0x4000, Alt 0x8000, plus the key code.
    static std::uint16_t TextToShortCut(const std::string& text);
    // The inverse: the text of a shortcut, modifiers first in the order "Shift+", "Ctrl+",
    // "Alt+", then the key's name ("Ctrl+S", "Shift+Ctrl+O", "F2", "Del"). Empty for 0 and for a
    // key that has no name here (TextToShortCut reads back every text this gives).
    static std::string ShortCutToText(std::uint16_t shortCut);
};
