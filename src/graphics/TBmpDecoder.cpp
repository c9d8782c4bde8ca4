#include "graphics/TBmpDecoder.h"

#include "graphics/TBgr24.h"
#include "base/EFOpenError.h"
#include "base/EInvalidGraphic.h"
#include "base/EReadError.h"
#include "platform/TPlatformFile.h"
#include "base/TSpanReader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>

namespace {

// On-disk sizes of the structures the decoder reads.
constexpr std::uint32_t CoreHeaderSize = 12;    // BITMAPCOREHEADER
constexpr std::uint32_t InfoHeaderSize = 40;    // BITMAPINFOHEADER
constexpr std::uint32_t RgbMaskHeaderSize = 52; // BITMAPV2INFOHEADER: red, green, blue masks inside
constexpr std::uint32_t AlphaMaskHeaderSize = 56; // BITMAPV3INFOHEADER: and the alpha mask
constexpr std::uint32_t V4HeaderSize = 108;
constexpr std::uint32_t V5HeaderSize = 124;

enum : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitFields = 3, BiJpeg = 4, BiPng = 5, BiAlphaBitFields = 6 };

[[noreturn]] void Fail(const std::string& what, std::uint64_t offset)
{
    throw EInvalidGraphic("Bitmap image is not valid: " + what + " at offset " + std::to_string(offset));
}

// One colour channel of a 16- or 32-bit pixel, described by a contiguous bit mask.
// Values narrower than 8 bits are widened by repeating their bits (5-bit 0x1F gives 0xFF, as
// ImageMagick and Qt do); wider values keep their top 8 bits. A zero mask reads as `absent`.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    static TChannel From(std::uint32_t mask, const char* name, int bitsPerPixel, std::uint64_t offset)
    {
        TChannel channel;
        channel.Mask = mask;
        if (mask == 0)
            return channel;
        if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0)
            Fail(std::string(name) + " mask 0x" + Hex(mask) + " does not fit in " + std::to_string(bitsPerPixel) +
                     "-bit pixels",
                 offset);
        channel.Shift = std::countr_zero(mask);
        channel.Bits = std::popcount(mask);
        if ((mask >> channel.Shift) != (channel.Bits == 32 ? ~0u : (1u << channel.Bits) - 1))
            Fail(std::string(name) + " mask 0x" + Hex(mask) + " is not one run of bits", offset);
        return channel;
    }

    std::uint32_t Value(std::uint32_t pixel, std::uint32_t absent) const
    {
        if (Mask == 0)
            return absent;
        std::uint32_t v = (pixel & Mask) >> Shift;
        if (Bits >= 8)
            return v >> (Bits - 8);
        std::uint32_t out = 0;
        int have = 0;
        while (have < 8) {
            out = out << Bits | v;
            have += Bits;
        }
        return out >> (have - 8);
    }

    static std::string Hex(std::uint32_t value)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text(8, '0');
        for (int i = 7; i >= 0; --i, value >>= 4)
            text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        return text;
    }
};

// Widens a 16-bit pixel to 0xAARRGGBB through a table per channel (at most 65536 entries).
struct TMaskTables {
    std::vector<std::uint32_t> Table;  // indexed by the 16-bit pixel value

    TMaskTables(const TChannel& r, const TChannel& g, const TChannel& b, const TChannel& a) : Table(65536)
    {
        for (std::uint32_t p = 0; p < 65536; ++p)
            Table[p] = a.Value(p, 0xFF) << 24 | r.Value(p, 0) << 16 | g.Value(p, 0) << 8 | b.Value(p, 0);
    }
};

struct THeader {
    TBmpInfo Info;
    std::size_t PaletteStart = 0;
    std::uint32_t PaletteEntryBytes = 4;
    std::uint32_t PaletteCount = 0;
};

// Positions of the fields that the checks below name, counted from "BM".
constexpr std::size_t PixelOffsetAt = 10;
constexpr std::size_t HeaderSizeAt = 14;
constexpr std::size_t WidthAt = 18;
constexpr std::size_t ImageSizeAt = 34;  // of the 40-byte and larger headers

// Where the fields after the width lie: the core header stores 16-bit width and height.
struct TFieldPositions {
    std::size_t Height, Planes, Depth, Compression;

    explicit TFieldPositions(bool core)
        : Height(core ? WidthAt + 2 : WidthAt + 4), Planes(core ? WidthAt + 4 : WidthAt + 8), Depth(Planes + 2),
          Compression(Depth + 2)
    {
    }
};

// What the information header states before it is checked: the height with its sign, the planes.
struct TRawSize {
    std::int64_t Height = 0;
    std::uint16_t Planes = 0;
};

// The 14-byte file header and the size of the information header that follows it.
void ReadFileHeader(TSpanReader& in, TBmpInfo& info)
{
    in.Need(2, "file header");
    if (in.U8("file header") != 'B' || in.U8("file header") != 'M')
        in.FailAt("the file does not begin with \"BM\"", in.OffsetOf(0));
    info.FileSize = in.U32("file header");
    in.Skip(4, "file header");  // two reserved 16-bit fields
    info.PixelOffset = in.U32("file header");

    info.HeaderSize = in.U32("information header size");
    switch (info.HeaderSize) {
    case CoreHeaderSize: case InfoHeaderSize: case RgbMaskHeaderSize: case AlphaMaskHeaderSize:
    case V4HeaderSize: case V5HeaderSize:
        break;
    default:
        in.FailAt("information header size " + std::to_string(info.HeaderSize) +
                      " is none of 12, 40, 52, 56, 108, 124",
                  in.OffsetOf(HeaderSizeAt));
    }
    in.Need(info.HeaderSize - 4, "information header");
}

// BITMAPCOREHEADER (12 bytes): 16-bit width and height, planes, depth; no compression, and
// 3-byte colour table entries.
TRawSize ReadCoreHeader(TSpanReader& in, THeader& h)
{
    TRawSize raw;
    h.Info.Width = in.U16("core header");
    raw.Height = in.U16("core header");
    raw.Planes = in.U16("core header");
    h.Info.BitsPerPixel = in.U16("core header");
    h.Info.Compression = BiRgb;
    h.PaletteEntryBytes = 3;
    return raw;
}

// BITMAPINFOHEADER (40 bytes), the start of every larger header.
TRawSize ReadInfoHeader(TSpanReader& in, TBmpInfo& info)
{
    TRawSize raw;
    info.Width = in.I32("information header");
    raw.Height = in.I32("information header");
    raw.Planes = in.U16("information header");
    info.BitsPerPixel = in.U16("information header");
    info.Compression = in.U32("information header");
    info.ImageSize = in.U32("information header");
    in.Skip(8, "information header");  // horizontal and vertical resolution: not used
    info.ColorsUsed = in.U32("information header");
    in.Skip(4, "information header");  // important colours: not used
    return raw;
}

// BITMAPV2INFOHEADER (52 bytes) adds the red, green and blue masks; BITMAPV3INFOHEADER (56) the
// alpha mask. The rest of a V4 (108) or V5 (124) header (colour space, end points, gamma, intent,
// profile) does not change the pixels the decoder delivers.
void ReadHeaderMasks(TSpanReader& in, TBmpInfo& info)
{
    if (info.HeaderSize >= RgbMaskHeaderSize) {
        info.RedMask = in.U32("information header");
        info.GreenMask = in.U32("information header");
        info.BlueMask = in.U32("information header");
    }
    if (info.HeaderSize >= AlphaMaskHeaderSize)
        info.AlphaMask = in.U32("information header");
}

// Width, height (its sign giving the row order), the pixel count, planes and depth.
void CheckSize(const TSpanReader& in, TBmpInfo& info, TRawSize raw, const TFieldPositions& at, std::uint64_t maxPixels)
{
    if (info.Width <= 0 || info.Width > TBmpDecoder::MaxSide)
        in.FailAt("width " + std::to_string(info.Width) + " is outside 1 to " + std::to_string(TBmpDecoder::MaxSide),
                  in.OffsetOf(WidthAt));
    info.TopDown = raw.Height < 0;
    const std::int64_t height = raw.Height < 0 ? -raw.Height : raw.Height;
    if (height == 0 || height > TBmpDecoder::MaxSide)
        in.FailAt("height " + std::to_string(height) + " is outside 1 to " + std::to_string(TBmpDecoder::MaxSide),
                  in.OffsetOf(at.Height));
    info.Height = static_cast<int>(height);
    if (static_cast<std::uint64_t>(info.Width) * static_cast<std::uint64_t>(info.Height) > maxPixels)
        in.FailAt(std::to_string(info.Width) + " x " + std::to_string(info.Height) + " pixels exceed the limit of " +
                      std::to_string(maxPixels),
                  in.OffsetOf(WidthAt));
    if (raw.Planes != 1)
        in.FailAt("plane count " + std::to_string(raw.Planes) + " is not 1", in.OffsetOf(at.Planes));

    const int bpp = info.BitsPerPixel;
    const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
    if (!indexed && bpp != 16 && bpp != 24 && bpp != 32)
        in.FailAt(std::to_string(bpp) + " bits per pixel is none of 1, 4, 8, 16, 24, 32", in.OffsetOf(at.Depth));
    if (info.HeaderSize == CoreHeaderSize && bpp != 24 && !indexed)
        in.FailAt(std::to_string(bpp) + " bits per pixel is not allowed with the core header", in.OffsetOf(at.Depth));
}

// The compression against the depth and the row order.
void CheckCompression(const TSpanReader& in, const TBmpInfo& info, const TFieldPositions& positions)
{
    const int bpp = info.BitsPerPixel;
    const std::uint64_t at = in.OffsetOf(positions.Compression);
    switch (info.Compression) {
    case BiRgb:
        break;
    case BiRle8:
        if (bpp != 8)
            in.FailAt("RLE8 compression needs 8 bits per pixel, not " + std::to_string(bpp), at);
        break;
    case BiRle4:
        if (bpp != 4)
            in.FailAt("RLE4 compression needs 4 bits per pixel, not " + std::to_string(bpp), at);
        break;
    case BiBitFields:
    case BiAlphaBitFields:
        if (bpp != 16 && bpp != 32)
            in.FailAt("bit-field compression needs 16 or 32 bits per pixel, not " + std::to_string(bpp), at);
        break;
    case BiJpeg:
        in.FailAt("JPEG-compressed bitmaps are not supported", at);
    case BiPng:
        in.FailAt("PNG-compressed bitmaps are not supported", at);
    default:
        in.FailAt("compression " + std::to_string(info.Compression) + " is unknown", at);
    }
    if (info.TopDown && (info.Compression == BiRle8 || info.Compression == BiRle4))
        in.FailAt("a run-length-compressed bitmap cannot be stored top-down", in.OffsetOf(positions.Height));
}

// Masks: separate after a 40-byte header, inside the larger ones; the format's defaults for
// uncompressed 16 and 32 bits (5-5-5 and 8-8-8, no alpha). Bit fields with a 52-byte header have
// no alpha mask; from 56 bytes on, the header's applies.
void ReadMasks(TSpanReader& in, TBmpInfo& info)
{
    const int bpp = info.BitsPerPixel;
    const bool bitFields = info.Compression == BiBitFields || info.Compression == BiAlphaBitFields;
    if (!bitFields) {
        if (bpp == 16) {
            info.RedMask = 0x7C00;
            info.GreenMask = 0x03E0;
            info.BlueMask = 0x001F;
        } else if (bpp == 32 || bpp == 24) {
            info.RedMask = 0x00FF0000;
            info.GreenMask = 0x0000FF00;
            info.BlueMask = 0x000000FF;
        } else {
            info.RedMask = info.GreenMask = info.BlueMask = 0;
        }
        info.AlphaMask = 0;
        return;
    }
    if (info.HeaderSize == InfoHeaderSize) {
        info.RedMask = in.U32("bit-field masks");
        info.GreenMask = in.U32("bit-field masks");
        info.BlueMask = in.U32("bit-field masks");
        info.AlphaMask = info.Compression == BiAlphaBitFields ? in.U32("bit-field masks") : 0;
    }
    // Red, green, blue and alpha follow one another after the 40-byte header or inside a larger one.
    const std::size_t masksAt = HeaderSizeAt + InfoHeaderSize;
    if (info.RedMask == 0 || info.GreenMask == 0 || info.BlueMask == 0)
        in.FailAt("a bit-field mask for red, green or blue is 0",
                  in.OffsetOf(masksAt + (info.RedMask == 0 ? 0 : info.GreenMask == 0 ? 4 : 8)));
    if ((info.RedMask & info.GreenMask) | (info.RedMask & info.BlueMask) | (info.GreenMask & info.BlueMask) |
        ((info.RedMask | info.GreenMask | info.BlueMask) & info.AlphaMask))
        in.FailAt("bit-field masks overlap", in.OffsetOf(masksAt));
    TChannel::From(info.RedMask, "red", bpp, in.OffsetOf(masksAt));
    TChannel::From(info.GreenMask, "green", bpp, in.OffsetOf(masksAt + 4));
    TChannel::From(info.BlueMask, "blue", bpp, in.OffsetOf(masksAt + 8));
    TChannel::From(info.AlphaMask, "alpha", bpp, in.OffsetOf(masksAt + 12));
}

// Colour table: colours-used entries when given (at most what the depth can index), else the
// full 2^depth. When the pixel data begins before that many entries end (short tables of
// core-header files), the table holds what fits before the pixels. Depths above 8 may carry an
// optional table that only helps palette devices: it is skipped.
void ReadColourTable(TSpanReader& in, THeader& h)
{
    TBmpInfo& info = h.Info;
    h.PaletteStart = in.Position();
    if (info.BitsPerPixel <= 8) {
        const std::uint32_t full = 1u << info.BitsPerPixel;
        std::uint32_t count = info.ColorsUsed == 0 ? full : std::min(info.ColorsUsed, full);
        if (info.PixelOffset >= h.PaletteStart &&
            info.PixelOffset < h.PaletteStart + static_cast<std::uint64_t>(count) * h.PaletteEntryBytes)
            count = static_cast<std::uint32_t>((info.PixelOffset - h.PaletteStart) / h.PaletteEntryBytes);
        if (count == 0)
            in.Fail("the colour table is empty");
        in.Need(static_cast<std::size_t>(count) * h.PaletteEntryBytes, "colour table");
        h.PaletteCount = count;
    }
    info.PaletteSize = static_cast<int>(h.PaletteCount);
    if (info.PixelOffset < h.PaletteStart + static_cast<std::uint64_t>(h.PaletteCount) * h.PaletteEntryBytes)
        in.FailAt("pixel data offset " + std::to_string(info.PixelOffset) + " points into the headers or colour table",
                  in.OffsetOf(PixelOffsetAt));
}

void ReadHeader(TSpanReader& in, THeader& h, std::uint64_t maxPixels)
{
    TBmpInfo& info = h.Info;
    ReadFileHeader(in, info);
    const bool core = info.HeaderSize == CoreHeaderSize;
    const TRawSize raw = core ? ReadCoreHeader(in, h) : ReadInfoHeader(in, info);
    if (!core)
        ReadHeaderMasks(in, info);
    in.Seek(HeaderSizeAt + info.HeaderSize, "end of the information header");
    const TFieldPositions positions(core);
    CheckSize(in, info, raw, positions, maxPixels);
    CheckCompression(in, info, positions);
    ReadMasks(in, info);
    ReadColourTable(in, h);
}

std::size_t RowStride(int width, int bpp)
{
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
}

// Uncompressed rows (any depth), bottom-up or top-down, into Pixels (and Indexes up to 8 bits).
void DecodeRows(TSpanReader& in, const TBmpInfo& info, TBitmap& out)
{
    const std::size_t width = static_cast<std::size_t>(info.Width);
    const std::size_t height = static_cast<std::size_t>(info.Height);
    const int bpp = info.BitsPerPixel;
    const std::size_t stride = RowStride(info.Width, bpp);
    const std::size_t used = (width * static_cast<std::size_t>(bpp) + 7) / 8;
    in.Seek(info.PixelOffset, "pixel data offset");
    // The last row may lack its padding (some writers stop at the last pixel byte).
    in.Need(stride * (height - 1) + used, "pixel data");
    const auto data = in.Bytes(std::min(in.Remaining(), stride * height), "pixel data");

    std::uint32_t* pixels = out.Pixels.data();
    auto target = [&](std::size_t fileRow) {
        return info.TopDown ? fileRow : height - 1 - fileRow;
    };

    if (bpp <= 8) {
        // Every byte value gets a colour: indexes beyond a short colour table show black.
        std::uint32_t colours[256];
        for (std::size_t i = 0; i < 256; ++i)
            colours[i] = 0xFF000000u | (i < out.Palette.size() ? out.Palette[i] : 0u);
        const unsigned mask = (1u << bpp) - 1;
        for (std::size_t r = 0; r < height; ++r) {
            const std::uint8_t* src = data.data() + r * stride;
            const std::size_t y = target(r);
            std::uint8_t* idx = out.Indexes.data() + y * width;
            std::uint32_t* dst = pixels + y * width;
            if (bpp == 8) {
                for (std::size_t x = 0; x < width; ++x) {
                    idx[x] = src[x];
                    dst[x] = colours[src[x]];
                }
                continue;
            }
            const std::size_t perByte = static_cast<std::size_t>(8 / bpp);
            for (std::size_t x = 0; x < width; ++x) {
                const int shift = 8 - bpp * static_cast<int>(x % perByte + 1);  // leftmost pixel in the high bits
                idx[x] = static_cast<std::uint8_t>((src[x / perByte] >> shift) & mask);
                dst[x] = colours[idx[x]];
            }
        }
        return;
    }

    if (bpp == 24) {
        for (std::size_t r = 0; r < height; ++r)
            TBgr24::ToPixels(data.data() + r * stride, pixels + target(r) * width, width);
        return;
    }

    if (bpp == 32 && info.RedMask == 0x00FF0000 && info.GreenMask == 0x0000FF00 && info.BlueMask == 0x000000FF &&
        (info.AlphaMask == 0 || info.AlphaMask == 0xFF000000)) {
        // Alpha comes from the alpha mask, or for an uncompressed source from the fourth byte
        // when that byte is not 0 everywhere (the source then stored alpha there).
        bool alpha = info.AlphaMask != 0;
        if (info.Compression == BiRgb) {
            std::uint8_t any = 0;
            for (std::size_t r = 0; r < height; ++r) {
                const std::uint8_t* src = data.data() + r * stride;
                for (std::size_t x = 0; x < width; ++x)
                    any |= src[4 * x + 3];
            }
            alpha = any != 0;
            out.AlphaMask = alpha ? 0xFF000000u : 0;
        }
        const std::uint32_t fill = alpha ? 0 : 0xFF000000u;
        for (std::size_t r = 0; r < height; ++r) {
            const std::uint8_t* src = data.data() + r * stride;
            std::uint32_t* dst = pixels + target(r) * width;
            for (std::size_t x = 0; x < width; ++x, src += 4)
                dst[x] = fill | TLittleEndian::U32(src);
        }
        return;
    }

    // The masks were checked with the header: these calls cannot fail.
    const TChannel red = TChannel::From(info.RedMask, "red", bpp, 0);
    const TChannel green = TChannel::From(info.GreenMask, "green", bpp, 0);
    const TChannel blue = TChannel::From(info.BlueMask, "blue", bpp, 0);
    const TChannel alpha = TChannel::From(info.AlphaMask, "alpha", bpp, 0);
    // A table for the 65536 possible 16-bit pixels pays off from a quarter of that many pixels.
    if (bpp == 16 && width * height >= 16384) {
        const TMaskTables tables(red, green, blue, alpha);
        for (std::size_t r = 0; r < height; ++r) {
            const std::uint8_t* src = data.data() + r * stride;
            std::uint32_t* dst = pixels + target(r) * width;
            for (std::size_t x = 0; x < width; ++x, src += 2)
                dst[x] = tables.Table[TLittleEndian::U16(src)];
        }
        return;
    }
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bpp / 8);
    for (std::size_t r = 0; r < height; ++r) {
        const std::uint8_t* src = data.data() + r * stride;
        std::uint32_t* dst = pixels + target(r) * width;
        for (std::size_t x = 0; x < width; ++x, src += bytesPerPixel) {
            const std::uint32_t p = bytesPerPixel == 4 ? TLittleEndian::U32(src) : TLittleEndian::U16(src);
            dst[x] = alpha.Value(p, 0xFF) << 24 | red.Value(p, 0) << 16 | green.Value(p, 0) << 8 | blue.Value(p, 0);
        }
    }
}

// RLE8 and RLE4: runs, absolute runs, end of line, end of bitmap and deltas, bottom-up.
// Pixels that the stream skips keep index 0. Pixels that a run puts beyond the end of a row
// are dropped: writers such as ImageMagick encode each row's padding bytes as pixels, and
// readers clip them. A delta that moves past the last row, and a stream that ends before its
// end-of-bitmap code while rows remain, raise EInvalidGraphic.
void DecodeRle(TSpanReader& in, const TBmpInfo& info, TBitmap& out)
{
    const bool rle4 = info.Compression == BiRle4;
    const std::size_t width = static_cast<std::size_t>(info.Width);
    const std::size_t height = static_cast<std::size_t>(info.Height);
    in.Seek(info.PixelOffset, "pixel data offset");
    std::size_t length = in.Remaining();
    if (info.ImageSize != 0) {
        if (info.ImageSize > length)
            in.FailAt("compressed image size " + std::to_string(info.ImageSize) + " exceeds the " +
                          std::to_string(length) + " bytes of pixel data",
                      in.OffsetOf(ImageSizeAt));
        length = info.ImageSize;
    }
    TSpanReader rle = in.Sub(length, "pixel data");

    std::size_t x = 0, y = 0;  // y counts rows from the bottom, as the stream does
    std::uint8_t* row = nullptr;
    auto startRow = [&] { row = y < height ? out.Indexes.data() + (height - 1 - y) * width : nullptr; };
    auto put = [&](std::uint8_t index) {
        if (x < width)
            row[x] = index;
        ++x;
    };
    startRow();
    while (y < height) {
        const std::uint64_t at = rle.Offset();
        rle.Need(2, "run-length data");
        const std::uint8_t count = rle.U8("run-length data");
        const std::uint8_t value = rle.U8("run-length data");
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(rle4 ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
            startRow();
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta: right dx, up dy
            rle.Need(2, "run-length delta");
            const std::uint8_t dx = rle.U8("run-length delta");
            const std::uint8_t dy = rle.U8("run-length delta");
            x += dx;
            y += dy;
            if (y > height || (y == height && x > 0))
                rle.FailAt("a delta moves past the last row", at);
            startRow();
        } else {  // absolute run of `value` pixels, padded to 16 bits
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            const auto run = rle.Bytes(bytes + (bytes & 1), "run-length absolute run");
            for (unsigned i = 0; i < value; ++i)
                put(rle4 ? static_cast<std::uint8_t>(i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F) : run[i]);
        }
    }

    const std::size_t paletteSize = out.Palette.size();
    for (std::size_t i = 0; i < width * height; ++i) {
        const std::uint8_t index = out.Indexes[i];
        out.Pixels[i] = 0xFF000000u | (index < paletteSize ? out.Palette[index] : 0u);
    }
}

// The headers and the colour table, then where the pixel data lies: within the data, and for
// uncompressed data in full, so that it is all there before the pixel buffer is allocated;
// compressed data is bounded by MaxPixels alone (a short stream can describe a large image).
void ReadLayout(TSpanReader& in, THeader& h, std::size_t size, std::uint64_t maxPixels)
{
    ReadHeader(in, h, maxPixels);
    const TBmpInfo& info = h.Info;
    if (info.PixelOffset > size)
        in.FailAt("pixel data offset " + std::to_string(info.PixelOffset) + " lies beyond the end of the data (" +
                      std::to_string(size) + " bytes)",
                  in.OffsetOf(PixelOffsetAt));
    if (info.Compression != BiRle8 && info.Compression != BiRle4) {
        const std::size_t stride = RowStride(info.Width, info.BitsPerPixel);
        const std::uint64_t needed = static_cast<std::uint64_t>(stride) * (static_cast<std::uint64_t>(info.Height) - 1) +
                                     (static_cast<std::uint64_t>(info.Width) * static_cast<std::uint64_t>(info.BitsPerPixel) + 7) / 8;
        if (needed > size - info.PixelOffset)
            in.FailAt("pixel data is cut short (" + std::to_string(needed) + " bytes needed, " +
                          std::to_string(size - info.PixelOffset) + " left)",
                      in.OffsetOf(info.PixelOffset));
    }
}

void DecodeInto(std::span<const std::uint8_t> bytes, std::uint64_t offset, TBitmap& out, TBmpInfo& result,
                std::uint64_t maxPixels)
{
    TSpanReader in(bytes, &Fail, offset);
    THeader h;
    ReadLayout(in, h, bytes.size(), maxPixels);
    const TBmpInfo& info = h.Info;

    const std::size_t count = static_cast<std::size_t>(info.Width) * static_cast<std::size_t>(info.Height);
    const bool indexed = info.BitsPerPixel <= 8;
    const bool transparent = out.Transparent;
    // Reuses the target's buffers when they already have the size (decoding again and again).
    std::vector<std::uint32_t> pixels = std::move(out.Pixels);
    std::vector<std::uint8_t> indexes = std::move(out.Indexes);
    std::vector<std::uint32_t> palette = std::move(out.Palette);
    out = TBitmap();
    out.Transparent = transparent;
    out.Pixels = std::move(pixels);
    out.Indexes = std::move(indexes);
    out.Palette = std::move(palette);
    out.Pixels.resize(count);
    out.Indexes.resize(indexed ? count : 0);
    if (info.Compression == BiRle8 || info.Compression == BiRle4)
        std::fill(out.Indexes.begin(), out.Indexes.end(), std::uint8_t{0});

    out.Palette.resize(h.PaletteCount);
    in.Seek(h.PaletteStart, "colour table");
    for (std::uint32_t i = 0; i < h.PaletteCount; ++i) {
        const auto entry = in.Bytes(static_cast<std::size_t>(h.PaletteEntryBytes), "colour table");
        out.Palette[i] = static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[1]) << 8 | entry[0];
    }

    out.Width = info.Width;
    out.Height = info.Height;
    out.BitsPerPixel = info.BitsPerPixel;
    out.CoreHeader = info.HeaderSize == CoreHeaderSize;
    out.BitFields = info.Compression == BiBitFields || info.Compression == BiAlphaBitFields;
    if (!indexed) {
        out.RedMask = info.RedMask;
        out.GreenMask = info.GreenMask;
        out.BlueMask = info.BlueMask;
        out.AlphaMask = info.AlphaMask;
    }
    if (info.BitsPerPixel == 24)
        out.RedMask = out.GreenMask = out.BlueMask = 0;

    if (info.Compression == BiRle8 || info.Compression == BiRle4)
        DecodeRle(in, info, out);
    else
        DecodeRows(in, info, out);
    result = info;
    result.AlphaMask = out.AlphaMask;
}

}  // namespace

TBmpInfo TBmpDecoder::Decode(std::span<const std::uint8_t> bytes, TBitmap& out, std::uint64_t maxPixels,
                             std::uint64_t offset)
{
    TBmpInfo info;
    try {
        DecodeInto(bytes, offset, out, info, std::min(maxPixels, MaxPixels));
    } catch (...) {
        out.Clear();
        throw;
    }
    return info;
}

TBmpInfo TBmpDecoder::ReadInfo(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels, std::uint64_t offset)
{
    TSpanReader in(bytes, &Fail, offset);
    THeader h;
    ReadLayout(in, h, bytes.size(), std::min(maxPixels, MaxPixels));
    return h.Info;
}

std::vector<std::uint8_t> TBmpDecoder::ReadFile(const std::string& path)
{
    TPlatformFile file = TPlatformFile::OpenRead(path);
    const std::int64_t size = file.Size();
    if (static_cast<std::uint64_t>(size) > MaxFileBytes)
        throw EInvalidGraphic("Bitmap file \"" + path + "\" is larger than " + std::to_string(MaxFileBytes) + " bytes");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    try {
        if (file.Read(bytes.data(), size) != size)
            throw EFOpenError("Cannot read file \"" + path + "\". It ended early");
    } catch (const EReadError& e) {
        throw EFOpenError(e.what());
    }
    return bytes;
}
