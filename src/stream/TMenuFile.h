#pragma once
// The menu file: a popup menu written as one component stream, "TPF0" and the menu's record
// (class "TPopupMenu", its name, Alignment when not paLeft, its items as nested "TMenuItem"
// records with the properties that differ from a new item's), and read back into a menu.
//
// Reading applies the file to the given menu: its name, its alignment, and the items, created
// owned by the menu and appended to its items in file order through the items' own setters, so
// the item rules apply (a stored group index below an earlier sibling's fails). A failed read
// raises (EReadError, EClassNotFound, ...) and leaves in the menu the items read completely
// before the fault; the item being read and every item enclosing it are dropped.
class TPopupMenu;
class TStream;

class TMenuFile {
public:
    // Makes sure the menu classes are described and TMenuItem is registered (done at program
    // start; the functions below call it too).
    static void RegisterClasses();

    // Writes menu as a menu file at the stream's position; EWriteError when the stream takes
    // fewer bytes (what was written stays).
    static void Write(TStream& stream, TPopupMenu* menu);
    // Reads a menu file from the stream's position into menu (normally a fresh, empty menu).
    // Both raise (EWriteError, EReadError) when menu is nullptr.
    static void Read(TStream& stream, TPopupMenu* menu);
};
