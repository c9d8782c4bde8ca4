#pragma once
// A device-independent image, held by value. Pixels are kept decoded (one 0xAARRGGBB value
// each, top row first) together with what the BMP encoder needs to write the image the way
// its source stored it: pixel depth, palette, header form and bit-field masks.
//
// Alpha: a pixel's alpha byte is 0xFF unless the source carried an alpha channel, which is
// what AlphaMask says (an alpha bit field, or a 32-bit uncompressed source with a non-zero
// fourth byte somewhere). Code that draws the image may therefore use the alpha byte as is.
//
// Up to 8 bits per pixel the image is Indexes into Palette, and Pixels holds their colours
// (an index beyond a short palette shows black); the encoder writes Indexes and Palette.
// Above 8 bits the encoder writes Pixels. Whoever edits a bitmap keeps these in step.
//
// Loading (LoadFromFile, LoadFromBmp, LoadFromStreamData) either fills the whole bitmap or
// raises and leaves it empty (Clear()); the codec itself is TBmpDecoder / TBmpEncoder. Limits:
// TBmpDecoder::MaxSide pixels a side, TBmpDecoder::MaxPixels pixels (a 256 MB pixel buffer).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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
    // For 16 and 32 bits: where red, green and blue sit in a pixel (for an uncompressed source
    // the format's implied masks, 5-5-5 or 8-8-8); AlphaMask as described above, else 0.
    std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
    bool Transparent = false;            // drawn with its bottom-left pixel's colour left out

    TPixelFormat PixelFormat() const;
    bool operator==(const TBitmap&) const = default;

    // The colour that a transparent drawing leaves out: the bottom-left pixel as 0x00RRGGBB
    // (alpha dropped; compare it with a pixel's low 24 bits). 0 for an empty bitmap.
    std::uint32_t TransparentColor() const;

    // Reads a Windows BMP file (for "Open bitmap"). Raises EFOpenError when the file cannot be
    // opened or read, EInvalidGraphic when its contents are no acceptable BMP; the bitmap is
    // then empty.
    void LoadFromFile(const std::string& path);
    // Decodes a complete BMP file image ("BM" first). Raises EInvalidGraphic; empty on failure.
    // `offset` is the file offset of the image's first byte, for the error's offset.
    void LoadFromBmp(std::span<const std::uint8_t> bytes, std::uint64_t offset = 0);
    // The complete BMP file image that a menu file stores for this bitmap; no bytes when empty.
    std::vector<std::uint8_t> SaveToBmp() const;

    // The value of the menu file's "Bitmap.Data" property: a signed 32-bit little-endian image
    // size N, then N bytes of BMP file image. N = 0 reads as an empty bitmap; N < 0 or N beyond
    // the bytes given raises EInvalidGraphic; bytes after the image are ignored. `offset` is the
    // file offset of the value's first byte (in a menu file), for the error's offset.
    void LoadFromStreamData(std::span<const std::uint8_t> value, std::uint64_t offset = 0);
    // The same layout, written from SaveToBmp(); an empty bitmap gives the 4 bytes of N = 0
    // (the menu file itself leaves the property out for an empty bitmap).
    std::vector<std::uint8_t> SaveToStreamData() const;
};
