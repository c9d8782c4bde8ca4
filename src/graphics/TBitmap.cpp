/*
 * Loads and saves TBitmap through the BMP codec. A file, a raw BMP image and the length-prefixed
 * stream value all reach LoadFromBmp. LoadFromBmp decodes into a temporary and moves it over this
 * bitmap only on success, and on failure it clears the bitmap and rethrows. The Transparent
 * setting survives every load and every clear.
 */
#include "graphics/TBitmap.h"

#include "graphics/TBmpDecoder.h"
#include "graphics/TBmpEncoder.h"
#include "base/EInvalidGraphic.h"
#include "base/TLittleEndian.h"
#include "base/TSpanReader.h"

#include <algorithm>
#include <string>

void TBitmap::Clear()
{
    // Assigning a default-constructed bitmap resets every other field, including any field added
    // later.
    const bool transparent = Transparent;
    *this = TBitmap();
    Transparent = transparent;
}

TPixelFormat TBitmap::PixelFormat() const
{
    switch (BitsPerPixel) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    // A 16-bit image counts as pf16bit only with bit fields and the 6-bit green mask 0x07E0
    // (5-6-5). Uncompressed 5-5-5 and any other masks give pf15bit.
    case 16: return (BitFields && GreenMask == 0x07E0) ? TPixelFormat::pf16bit : TPixelFormat::pf15bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfDevice;
    }
}

std::uint32_t TBitmap::TransparentColor() const
{
    // Guards the index below against Pixels being out of step with the size. With Width 4 and
    // Height 3 it reads Pixels[8], the first pixel of the bottom row, because rows are stored top
    // first.
    if (Empty() || Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height))
        return 0;
    return Pixels[static_cast<std::size_t>(Height - 1) * static_cast<std::size_t>(Width)] & 0x00FFFFFFu;
}

void TBitmap::LoadFromFile(const std::string& path)
{
    Clear();
    LoadFromBmp(TBmpDecoder::ReadFile(path));
}

void TBitmap::LoadFromBmp(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    TBitmap decoded;
    // Decode keeps the target's Transparent, so copying it here carries the holder's setting into
    // the result.
    decoded.Transparent = Transparent;
    try {
        TBmpDecoder::Decode(bytes, decoded, TBmpDecoder::MaxPixels, offset);
    } catch (...) {
        Clear();
        throw;
    }
    *this = std::move(decoded);
}

std::vector<std::uint8_t> TBitmap::SaveToBmp() const
{
    return TBmpEncoder::Encode(*this);
}

namespace {

[[noreturn]] void FailStreamData(const std::string& message, std::uint64_t offset)
{
    throw EInvalidGraphic("Bitmap data " + message + " at offset " + std::to_string(offset));
}

} // namespace

void TBitmap::LoadFromStreamData(std::span<const std::uint8_t> value, std::uint64_t offset)
{
    Clear();
    // Errors from this reader read "Bitmap data … at offset" and count offsets from `offset`.
    TSpanReader in(value, &FailStreamData, offset);
    if (in.Remaining() < 4)
        in.Fail("is shorter than its 4-byte image size");
    const std::int32_t n = in.I32("image size");
    if (n < 0)
        in.FailAt("has a negative image size", offset);
    if (static_cast<std::size_t>(n) > in.Remaining())
        in.FailAt("image size " + std::to_string(n) + " exceeds the " + std::to_string(in.Remaining()) +
                      " bytes that follow it",
                  offset);
    if (n == 0)
        return;
    // OffsetOf(4) is the image's first byte in the file, so decoder errors point into the file.
    // Bytes after the image are never read.
    LoadFromBmp(in.Bytes(static_cast<std::size_t>(n), "image"), in.OffsetOf(4));
}

std::vector<std::uint8_t> TBitmap::SaveToStreamData() const
{
    const std::vector<std::uint8_t> image = SaveToBmp();
    std::vector<std::uint8_t> value(4 + image.size());
    TLittleEndian::Put32(value.data(), static_cast<std::uint32_t>(image.size()));
    std::copy(image.begin(), image.end(), value.begin() + 4);
    return value;
}
