#pragma once
// Facts about a BMP file as its headers state them, as the decoder found them (vantrel-tool
// prints them). The decoded image itself goes into a TBitmap.
#include <cstdint>

struct TBmpInfo {
    std::uint32_t FileSize = 0;      // the file header's size field, as stored
    std::uint32_t PixelOffset = 0;   // the file header's offset of the pixel data
    std::uint32_t HeaderSize = 0;    // 12, 40, 52, 56, 108 or 124
    int Width = 0;
    int Height = 0;                  // always positive; see TopDown
    int BitsPerPixel = 0;
    std::uint32_t Compression = 0;   // 0 BI_RGB, 1 BI_RLE8, 2 BI_RLE4, 3 BI_BITFIELDS, 6 BI_ALPHABITFIELDS
    std::uint32_t ImageSize = 0;     // the information header's image size field, as stored
    std::uint32_t ColorsUsed = 0;    // the colours-used field, as stored (0 with the core header)
    int PaletteSize = 0;             // colour table entries actually read
    bool TopDown = false;            // rows stored top row first (negative height)
    std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;  // masks in effect

    static const char* CompressionName(std::uint32_t compression);
};

inline const char* TBmpInfo::CompressionName(std::uint32_t compression)
{
    switch (compression) {
    case 0: return "BI_RGB";
    case 1: return "BI_RLE8";
    case 2: return "BI_RLE4";
    case 3: return "BI_BITFIELDS";
    case 4: return "BI_JPEG";
    case 5: return "BI_PNG";
    case 6: return "BI_ALPHABITFIELDS";
    default: return "unknown";
    }
}
