#pragma once
// A device-independent image, held by value. Pixels are kept decoded (one 0xAARRGGBB value
// each, top row first) together with what the BMP encoder needs to write the image the way
// its source stored it: pixel depth, palette, header form and bit-field masks.
#include <cstdint>
#include <vector>

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

class TBitmap {
public:
    TBitmap() = default;

    bool Empty() const { return Width == 0 || Height == 0; }
    // Drops the image; the transparent flag is a setting of the holder and stays.
    void Clear();

    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;                // 1, 4, 8, 16, 24 or 32; 0 while empty
    std::vector<std::uint32_t> Pixels;   // Width * Height values, 0xAARRGGBB, top row first
    std::vector<std::uint32_t> Palette;  // colour table as 0x00RRGGBB, at most 256 entries
    std::vector<std::uint8_t> Indexes;   // palette index of each pixel for depths up to 8, top row first
    bool CoreHeader = false;             // the source used the 12-byte core header
    bool BitFields = false;              // the source used bit-field compression
    std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
    bool Transparent = false;            // drawn with its bottom-left pixel's colour left out

    TPixelFormat PixelFormat() const;
    bool operator==(const TBitmap&) const = default;
};
