#pragma once
// The clipboard's form of copied outline branches: the items as a menu file (a popup menu whose
// top-level items are the copied branches) under the designer's own MIME type, and their
// captions as indented plain text (two blanks per level), so that a copy pastes into another
// running designer and into any text editor.
//
// Reading trusts nothing: the menu data goes through the menu file reader, which refuses what
// is malformed; plain text gives items with default properties, one caption a line, nested by
// leading tabs or pairs of blanks (a line indented deeper than one level below the line before
// counts as one level below it). Empty lines are skipped.
#include <QString>

#include <memory>

class QMimeData;
class TAnsiCodec;
class TPopupMenu;

class TMenuClipboard {
public:
    static constexpr const char* MimeType = "application/x-vantrel-menu";

    // The clipboard contents for the items of menu.
    static std::unique_ptr<QMimeData> Encode(TPopupMenu& menu, const TAnsiCodec& codec);
    // The indented captions of menu's items.
    static QString PlainText(const TPopupMenu& menu, const TAnsiCodec& codec);
    // The items that data holds, in a new menu without owner. Raises EReadError when the menu
    // data is malformed or there is neither menu data nor text with a caption, EConvertError
    // when the code page cannot hold a caption of the text or a caption is longer than the
    // files store.
    static std::unique_ptr<TPopupMenu> Decode(const QMimeData& data, const TAnsiCodec& codec);
    static std::unique_ptr<TPopupMenu> FromText(const QString& text, const TAnsiCodec& codec);
};
