#include "graphics/TBmpEncoder.h"

#include "graphics/TBgr24.h"
#include "graphics/TBmpDecoder.h"
#include "base/EInvalidGraphic.h"
#include "base/TLittleEndian.h"

#include <bit>
#include <cstddef>
#include <string>

// Choices for the fields that the menu file's layout leaves open, each what readers expect:
// - Resolution (pixels per metre): 0 in both directions, "not given"; the source's resolution
//   is not kept, and every reader accepts 0.
// - Important colours: 0, "all colours are important", whatever the table's size.
// - Row order: always bottom-up with a positive height, the order every reader handles, also
//   for a top-down source (its rows are written in reverse file order).
// - Colours used: the colour table's entry count for depths up to 8 (so a short table stays
//   short), 0 above 8 bits, where no table is written.
// - The core header has no colours-used field, so readers take 2^depth entries: its table is
//   padded with black entries to that count.
// - Image size: the padded row size times the height (never 0).
// - A core-header bitmap that the core header cannot hold (16 or 32 bits, a side above 65535)
//   is written with the 40-byte header.
// - Alpha: a 32-bit uncompressed image stores its alpha bytes in the fourth byte when it has
//   an alpha channel (AlphaMask), else 0 there. Bit-field images are written with the three
//   colour masks only, so an alpha channel they had is not written.
// - Bit-field channels narrower than 8 bits keep the top bits of each 8-bit value; the decoder
//   widens them back by repeating bits, so encoding what was decoded gives the same bytes.
namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0, BiBitFields = 3;

[[noreturn]] void Fail(const std::string& what)
{
    throw EInvalidGraphic("Bitmap cannot be encoded: " + what);
}

// Header fields, written one after the other.
void Put16(std::uint8_t*& p, std::uint32_t value)
{
    TLittleEndian::Put16(p, static_cast<std::uint16_t>(value));
    p += 2;
}

void Put32(std::uint8_t*& p, std::uint32_t value)
{
    TLittleEndian::Put32(p, value);
    p += 4;
}

// Places an 8-bit channel value into a contiguous mask (top bits kept when narrower).
std::uint32_t Pack(std::uint32_t value8, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (v << shift) & mask;
}

}  // namespace

std::vector<std::uint8_t> TBmpEncoder::Encode(const TBitmap& bitmap)
{
    std::vector<std::uint8_t> out;
    Encode(bitmap, out);
    return out;
}

void TBmpEncoder::Encode(const TBitmap& bitmap, std::vector<std::uint8_t>& out)
{
    if (bitmap.Empty()) {
        out.clear();
        return;
    }
    const int bpp = bitmap.BitsPerPixel;
    const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
    if (!indexed && bpp != 16 && bpp != 24 && bpp != 32)
        Fail(std::to_string(bpp) + " bits per pixel is none of 1, 4, 8, 16, 24, 32");
    if (bitmap.Width < 0 || bitmap.Height < 0 || bitmap.Width > TBmpDecoder::MaxSide ||
        bitmap.Height > TBmpDecoder::MaxSide)
        Fail("size " + std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) + " is out of range");
    const std::size_t width = static_cast<std::size_t>(bitmap.Width);
    const std::size_t height = static_cast<std::size_t>(bitmap.Height);
    if (bitmap.Pixels.size() != width * height)
        Fail("it holds " + std::to_string(bitmap.Pixels.size()) + " pixels for " + std::to_string(width * height));
    if (indexed) {
        if (bitmap.Indexes.size() != width * height)
            Fail("it holds " + std::to_string(bitmap.Indexes.size()) + " palette indexes for " +
                 std::to_string(width * height) + " pixels");
        if (bitmap.Palette.empty() || bitmap.Palette.size() > (1u << bpp))
            Fail("a colour table of " + std::to_string(bitmap.Palette.size()) + " entries does not suit " +
                 std::to_string(bpp) + " bits per pixel");
    }
    if (indexed && bpp < 8) {
        const unsigned limit = (1u << bpp) - 1;
        for (const std::uint8_t index : bitmap.Indexes)
            if (index > limit)
                Fail("palette index " + std::to_string(index) + " does not fit in " + std::to_string(bpp) + " bits");
    }
    const bool bitFields = bitmap.BitFields && (bpp == 16 || bpp == 32);
    if (bitFields) {
        for (const std::uint32_t mask : {bitmap.RedMask, bitmap.GreenMask, bitmap.BlueMask}) {
            const bool contiguous = mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1ull);
            if (!contiguous || (bpp == 16 && mask > 0xFFFF))
                Fail("bit-field mask " + std::to_string(mask) + " is no run of bits within the pixel");
        }
    }

    const bool core = bitmap.CoreHeader && (indexed || bpp == 24) && width <= 0xFFFF && height <= 0xFFFF;
    const std::uint32_t headerSize = core ? CoreHeaderSize : InfoHeaderSize;
    const std::uint32_t maskBytes = bitFields ? 12 : 0;
    const std::uint32_t paletteCount =
        !indexed ? 0 : core ? (1u << bpp) : static_cast<std::uint32_t>(bitmap.Palette.size());
    const std::uint32_t paletteBytes = paletteCount * (core ? 3u : 4u);
    const std::uint32_t pixelOffset = FileHeaderSize + headerSize + maskBytes + paletteBytes;
    const std::size_t stride = ((width * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
    const std::size_t imageSize = stride * height;
    const std::size_t fileSize = pixelOffset + imageSize;
    if (fileSize > 0x7FFFFFFF)
        Fail("its " + std::to_string(fileSize) + " bytes exceed what the image size field can state");

    out.resize(fileSize);
    std::uint8_t* p = out.data();
    // File header.
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, static_cast<std::uint32_t>(fileSize));
    Put32(p, 0);  // two reserved words
    Put32(p, pixelOffset);
    // Information header.
    if (core) {
        Put32(p, CoreHeaderSize);
        Put16(p, static_cast<std::uint32_t>(width));
        Put16(p, static_cast<std::uint32_t>(height));
        Put16(p, 1);  // planes
        Put16(p, static_cast<std::uint32_t>(bpp));
    } else {
        Put32(p, InfoHeaderSize);
        Put32(p, static_cast<std::uint32_t>(width));
        Put32(p, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
        Put16(p, 1);                                   // planes
        Put16(p, static_cast<std::uint32_t>(bpp));
        Put32(p, bitFields ? BiBitFields : BiRgb);
        Put32(p, static_cast<std::uint32_t>(imageSize));
        Put32(p, 0);  // horizontal resolution: not given
        Put32(p, 0);  // vertical resolution: not given
        Put32(p, paletteCount);  // colours used
        Put32(p, 0);             // important colours: all
    }
    if (bitFields) {
        Put32(p, bitmap.RedMask);
        Put32(p, bitmap.GreenMask);
        Put32(p, bitmap.BlueMask);
    }
    for (std::uint32_t i = 0; i < paletteCount; ++i) {
        const std::uint32_t colour = i < bitmap.Palette.size() ? bitmap.Palette[i] : 0;
        *p++ = static_cast<std::uint8_t>(colour);
        *p++ = static_cast<std::uint8_t>(colour >> 8);
        *p++ = static_cast<std::uint8_t>(colour >> 16);
        if (!core)
            *p++ = 0;
    }

    // Rows, bottom row first; padding bytes are 0.
    for (std::size_t r = 0; r < height; ++r) {
        const std::size_t y = height - 1 - r;
        std::uint8_t* row = p + r * stride;
        std::uint8_t* end = row + stride;
        if (indexed) {
            const std::uint8_t* idx = bitmap.Indexes.data() + y * width;
            if (bpp == 8) {
                std::copy(idx, idx + width, row);
                row += width;
            } else {
                const int perByte = 8 / bpp;
                std::size_t x = 0;
                while (x < width) {
                    unsigned byte = 0;
                    for (int k = 0; k < perByte; ++k, ++x)
                        byte = byte << bpp | (x < width ? idx[x] : 0u);
                    *row++ = static_cast<std::uint8_t>(byte);
                }
            }
        } else {
            const std::uint32_t* src = bitmap.Pixels.data() + y * width;
            if (bpp == 24) {
                TBgr24::FromPixels(src, row, width);
                row += 3 * width;
            } else if (bpp == 32 && !bitFields) {
                const std::uint32_t keepAlpha = bitmap.AlphaMask != 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
                for (std::size_t x = 0; x < width; ++x, row += 4) {
                    TLittleEndian::Put32(row, src[x] & keepAlpha);
                }
            } else {
                const std::uint32_t red = bitFields ? bitmap.RedMask : bpp == 16 ? 0x7C00 : 0x00FF0000;
                const std::uint32_t green = bitFields ? bitmap.GreenMask : bpp == 16 ? 0x03E0 : 0x0000FF00;
                const std::uint32_t blue = bitFields ? bitmap.BlueMask : bpp == 16 ? 0x001F : 0x000000FF;
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint32_t c = src[x];
                    const std::uint32_t v = Pack(c >> 16 & 0xFF, red) | Pack(c >> 8 & 0xFF, green) | Pack(c & 0xFF, blue);
                    if (bpp == 32)
                        Put32(row, v);
                    else
                        Put16(row, v);
                }
            }
        }
        std::fill(row, end, std::uint8_t{0});
    }
}
