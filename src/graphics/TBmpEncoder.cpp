#include "graphics/TBmpEncoder.h"

std::vector<std::uint8_t> TBmpEncoder::Encode(const TBitmap&)
{
    return {};
}
