// libFuzzer target on the BMP decoder: any input either decodes or raises EInvalidGraphic, a
// failed decode leaves the bitmap empty, and whatever decodes encodes, decodes again to the
// same image and encodes again to the same bytes.
#include "graphics/TBitmap.h"
#include "graphics/TBmpDecoder.h"
#include "graphics/TBmpEncoder.h"
#include "base/EInvalidGraphic.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Keeps each run fast and its memory small; the decoder's own bound is tested elsewhere.
constexpr std::uint64_t FuzzMaxPixels = 1u << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TBitmap bitmap;
    try {
        TBmpDecoder::Decode(std::span(data, size), bitmap, FuzzMaxPixels);
    } catch (const EInvalidGraphic&) {
        Check(bitmap.Empty() && bitmap.Pixels.empty());
        return 0;
    }
    Check(!bitmap.Empty());
    Check(bitmap.Pixels.size() == static_cast<std::size_t>(bitmap.Width) * static_cast<std::size_t>(bitmap.Height));
    const std::vector<std::uint8_t> encoded = TBmpEncoder::Encode(bitmap);
    TBitmap again;
    TBmpDecoder::Decode(encoded, again, FuzzMaxPixels);
    Check(again.Width == bitmap.Width && again.Height == bitmap.Height && again.BitsPerPixel == bitmap.BitsPerPixel);
    Check(again.Indexes == bitmap.Indexes);
    Check(TBmpEncoder::Encode(again) == encoded);
    (void)bitmap.TransparentColor();
    return 0;
}
