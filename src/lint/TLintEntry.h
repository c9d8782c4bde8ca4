#pragma once
// One menu item or outline node as the design check sees it: its caption, its place in the tree
// and, for menu items, the stored properties the rules judge. Outline nodes carry captions only;
// their properties stay at a new item's defaults and are never read (TLintTree::HasProperties).
#include <cstdint>
#include <string>

struct TLintEntry {
    enum TBreak : std::uint8_t { NoBreak = 0, Break = 1, BarBreak = 2 };

    std::string Caption;
    int Parent = -1;   // index of the parent entry; -1 on the first level
    int Depth = 1;     // 1 on the first level
    int Source = -1;   // what the entry was made from (the builder's index of an outline node)

    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    bool Default = false;
    bool RadioItem = false;
    int GroupIndex = 0;
    TBreak BreakKind = NoBreak;
    int ShortCut = 0;  // 0: none

    bool HasBitmap = false;
    bool BitmapReadable = true;      // the stored image has a BMP header that can be read
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    std::int64_t BitmapBytes = 0;    // the size of the stored "Bitmap.Data" value

    bool IsSeparator() const { return Caption == "-"; }
};
