#pragma once
// Encodes a TBitmap as the BMP file image that a menu file stores: the 14-byte file header,
// the 40-byte information header (the 12-byte core header when the source used it), three
// colour masks for a bit-field image above 8 bits, the colour table, then uncompressed
// bottom-up rows padded to 4 bytes.
#include "graphics/TBitmap.h"

#include <cstdint>
#include <vector>

class TBmpEncoder {
public:
    // The file image; no bytes for an empty bitmap. Raises EInvalidGraphic when the bitmap is
    // inconsistent (pixel or index count not Width * Height, a depth it cannot hold, an index
    // beyond the colour table).
    static std::vector<std::uint8_t> Encode(const TBitmap& bitmap);
    // The same into `out`, reusing its storage (for encoding many images in a row).
    static void Encode(const TBitmap& bitmap, std::vector<std::uint8_t>& out);
};
