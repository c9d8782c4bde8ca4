#include "graphics/TBitmap.h"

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
