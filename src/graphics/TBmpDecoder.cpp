#include "graphics/TBmpDecoder.h"

#include "model/EInvalidGraphic.h"

TBmpInfo TBmpDecoder::Decode(std::span<const std::uint8_t>, TBitmap& out, std::uint64_t)
{
    out.Clear();
    throw EInvalidGraphic("Bitmap decoding is not available yet");
}
