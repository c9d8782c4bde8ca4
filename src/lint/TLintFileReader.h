#pragma once
// Reads a menu file or a project file for the design check as stored: by the values of the
// stream, as dump reads them, not through the menu classes, so nothing is reconciled on the way
// (two stored defaults in one level stay two). A stream that is not well-formed raises the
// reader's EReadError with its offset; so does project node data that the program's reader
// refuses.
//
// Menu file: every child record of the root, at any depth, is an item. Of its properties (names
// compared ignoring letter case, a repeated one taking its last value) these are taken: Caption
// (string), Visible, Enabled, Checked, Default, RadioItem (False / True, or the identifiers),
// GroupIndex (integer, low 8 bits), Break (mbNone / mbBreak / mbBarBreak), ShortCut (integer,
// low 16 bits) and Bitmap.Data (binary: its size, and the width and height of its BMP header).
// A value of another kind than these is passed over.
//
// Project file: the root's "Items.Data" is the outline (see TLintTree::FromOutline); a file
// without it has an empty outline.
#include "lint/TLintTree.h"

#include <cstdint>
#include <span>

class TStream;

class TLintFileReader {
public:
    static TLintTree ReadMenu(TStream& stream);
    static TLintTree ReadProject(TStream& stream);

    // Fills the bitmap fields of entry from a stored "Bitmap.Data" value: a 32-bit image size N,
    // then a BMP file image. N = 0 is no bitmap; an image whose headers the BMP decoder refuses
    // (see TBmpDecoder::ReadInfo) leaves BitmapReadable false.
    static void ReadBitmapHeader(std::span<const std::uint8_t> value, TLintEntry& entry);
};
