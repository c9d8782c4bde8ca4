#include "graphics/TBitmap.h"

#include "graphics/TBmpDecoder.h"
#include "graphics/TBmpEncoder.h"
#include "base/EInvalidGraphic.h"

#include <algorithm>

void TBitmap::Clear()
{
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
    case 16: return (BitFields && GreenMask == 0x07E0) ? TPixelFormat::pf16bit : TPixelFormat::pf15bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfDevice;
    }
}

std::uint32_t TBitmap::TransparentColor() const
{
    if (Empty() || Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height))
        return 0;
    return Pixels[static_cast<std::size_t>(Height - 1) * static_cast<std::size_t>(Width)] & 0x00FFFFFFu;
}

void TBitmap::LoadFromFile(const std::string& path)
{
    Clear();
    LoadFromBmp(TBmpDecoder::ReadFile(path));
}

void TBitmap::LoadFromBmp(std::span<const std::uint8_t> bytes)
{
    TBitmap decoded;
    decoded.Transparent = Transparent;
    try {
        TBmpDecoder::Decode(bytes, decoded);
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

void TBitmap::LoadFromStreamData(std::span<const std::uint8_t> value)
{
    Clear();
    if (value.size() < 4)
        throw EInvalidGraphic("Bitmap data is shorter than its 4-byte image size");
    const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(value[0]) |
                                                     static_cast<std::uint32_t>(value[1]) << 8 |
                                                     static_cast<std::uint32_t>(value[2]) << 16 |
                                                     static_cast<std::uint32_t>(value[3]) << 24);
    if (n < 0)
        throw EInvalidGraphic("Bitmap data has a negative image size");
    if (static_cast<std::size_t>(n) > value.size() - 4)
        throw EInvalidGraphic("Bitmap data image size " + std::to_string(n) + " exceeds the " +
                              std::to_string(value.size() - 4) + " bytes that follow it");
    if (n == 0)
        return;
    LoadFromBmp(value.subspan(4, static_cast<std::size_t>(n)));
}

std::vector<std::uint8_t> TBitmap::SaveToStreamData() const
{
    const std::vector<std::uint8_t> image = SaveToBmp();
    const auto n = static_cast<std::uint32_t>(image.size());
    std::vector<std::uint8_t> value(4 + image.size());
    for (int i = 0; i < 4; ++i)
        value[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(image.begin(), image.end(), value.begin() + 4);
    return value;
}
