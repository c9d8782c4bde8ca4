#pragma once
// Decodes Windows BMP file images into a TBitmap: the file header "BM"; information headers of
// 12 (core), 40, 52, 56, 108 (V4) and 124 (V5) bytes; 1, 4, 8, 16, 24 and 32 bits per pixel;
// uncompressed, RLE8, RLE4 and bit-field compression; short colour tables; bottom-up and
// top-down rows. Every field is checked against the bytes that exist before it is used; any
// fault raises EInvalidGraphic naming the file offset of the field
// that failed.
#include "graphics/TBitmap.h"
#include "graphics/TBmpInfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TBmpDecoder {
public:
    // Largest width or height accepted: far beyond any menu bitmap, and it keeps every row
    // and offset computation well inside 32 bits.
    static constexpr int MaxSide = 32768;
    // Largest decoded image accepted, in pixels: 4 bytes a pixel makes a 256 MB pixel buffer,
    // the most the designer should ever hold for one image.
    static constexpr std::uint64_t MaxPixels = 64ull * 1024 * 1024;
    // Largest BMP file read from disk: the biggest uncompressed image within MaxPixels (32 bits
    // a pixel) plus room for headers, colour table and trailing bytes.
    static constexpr std::uint64_t MaxFileBytes = MaxPixels * 4 + 16ull * 1024 * 1024;

    // Decodes the whole file image into `out` (replacing its image, keeping its Transparent
    // flag) and returns the header facts. Images of more than `maxPixels` pixels are refused
    // before anything is allocated (the fuzz target passes a smaller bound). On failure raises
    // EInvalidGraphic and `out` is left empty. `offset` is the file offset of the image's first
    // byte (an image inside a menu file), which the error offsets count from.
    static TBmpInfo Decode(std::span<const std::uint8_t> bytes, TBitmap& out,
                           std::uint64_t maxPixels = MaxPixels, std::uint64_t offset = 0);

    // The header facts alone, checked as Decode checks them: every header field, the colour
    // table, and that the pixel data lies within the bytes (uncompressed data in full). The
    // pixels are not decoded, so a fault inside run-length-compressed data goes unnoticed.
    // Raises EInvalidGraphic with the same message and offset as Decode. AlphaMask is the
    // header's; Decode reports 0 for an alpha channel that turned out to be empty.
    static TBmpInfo ReadInfo(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels = MaxPixels,
                             std::uint64_t offset = 0);

    // The whole of a BMP file, for Decode. Raises EFOpenError when it cannot be opened or read or
    // is no regular file (a folder, a named pipe, a device: refused at once, without waiting),
    // EInvalidGraphic when it is larger than MaxFileBytes (checked before reading).
    static std::vector<std::uint8_t> ReadFile(const std::string& path);
};
