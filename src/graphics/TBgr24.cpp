/*
 * Converts rows of 3-byte blue-green-red pixels to and from 32-bit 0xFFRRGGBB values. The two
 * TBgr24 methods call the SSSE3 versions when the processor flag, read once at static
 * initialisation, is set, and call the plain versions otherwise. The SSSE3 versions take blocks of
 * 16 pixels and pass the remaining pixels to the plain versions. The plain versions move four
 * pixels through three 32-bit words on little-endian hosts and do single pixels elsewhere.
 */
#include "graphics/TBgr24.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Only x86 builds define this, so other builds compile neither the SSSE3 functions nor the flag
// and always take the plain code.
#define VANTREL_BGR24_SSSE3 1
#endif

namespace {

void ToPixelsPlain(const std::uint8_t* src, std::uint32_t* dst, std::size_t count)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from three little-endian words: B G R B | G R B G | R B G R.
        for (; x + 4 <= count; x += 4, src += 12) {
            std::uint32_t w0, w1, w2;
            std::memcpy(&w0, src, 4);
            std::memcpy(&w1, src + 4, 4);
            std::memcpy(&w2, src + 8, 4);
            // A little-endian load puts the first byte lowest. For bytes 10 20 30 40, w0 is
            // 0x40302010, and the OR turns the next pixel's blue in the top byte into alpha,
            // giving 0xFF302010.
            dst[x] = 0xFF000000u | w0;
            // The shift by 24 brings pixel 1's blue down to byte 0, and w1 << 8 adds its green and
            // red above it.
            dst[x + 1] = 0xFF000000u | w0 >> 24 | w1 << 8;
            dst[x + 2] = 0xFF000000u | w1 >> 16 | w2 << 16;
            dst[x + 3] = 0xFF000000u | w2 >> 8;
        }
    }
    // Handles the last 0 to 3 pixels, or every pixel on a big-endian host, one byte at a time.
    for (; x < count; ++x, src += 3)
        dst[x] = 0xFF000000u | static_cast<std::uint32_t>(src[2]) << 16 | static_cast<std::uint32_t>(src[1]) << 8 | src[0];
}

void FromPixelsPlain(const std::uint32_t* src, std::uint8_t* dst, std::size_t count)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= count; x += 4, dst += 12) {
            const std::uint32_t a = src[x], b = src[x + 1], c = src[x + 2], d = src[x + 3];
            // The mask keeps pixel a's blue, green and red and drops its alpha; b << 24 fills the
            // word's last byte with b's blue.
            const std::uint32_t w0 = (a & 0xFFFFFF) | b << 24;
            const std::uint32_t w1 = (b >> 8 & 0xFFFF) | c << 16;
            const std::uint32_t w2 = (c >> 16 & 0xFF) | d << 8;
            std::memcpy(dst, &w0, 4);
            std::memcpy(dst + 4, &w1, 4);
            std::memcpy(dst + 8, &w2, 4);
        }
    }
    for (; x < count; ++x, dst += 3) {
        const std::uint32_t c = src[x];
        dst[0] = static_cast<std::uint8_t>(c);
        dst[1] = static_cast<std::uint8_t>(c >> 8);
        dst[2] = static_cast<std::uint8_t>(c >> 16);
    }
}

#ifdef VANTREL_BGR24_SSSE3
// Sixteen pixels a round: 48 bytes of blue-green-red in three 16-byte vectors against four
// vectors of pixels, so loads and stores stay within the pixels; fewer than 16 go to the
// plain code.
__attribute__((target("ssse3"))) void ToPixelsSsse3(const std::uint8_t* src, std::uint32_t* dst, std::size_t count)
{
    // Pixel k's three bytes go to lane k, and -1 zeroes the fourth byte so that the OR with alpha
    // sets it to 0xFF.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16, src += 48) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
        // Each group starts at byte 12·g of the 48 bytes: alignr(v1, v0, 12) starts at byte 12,
        // alignr(v2, v1, 8) at byte 24, and v2 shifted by 4 at byte 36. The shuffle reads only the
        // first 12 bytes of each group.
        const __m128i groups[4] = {v0, _mm_alignr_epi8(v1, v0, 12), _mm_alignr_epi8(v2, v1, 8), _mm_srli_si128(v2, 4)};
        for (int g = 0; g < 4; ++g)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4 * static_cast<std::size_t>(g)),
                             _mm_or_si128(_mm_shuffle_epi8(groups[g], spread), alpha));
    }
    // src already points past the processed blocks, so fewer than 16 pixels remain for the plain
    // code.
    ToPixelsPlain(src, dst + x, count - x);
}

__attribute__((target("ssse3"))) void FromPixelsSsse3(const std::uint32_t* src, std::uint8_t* dst, std::size_t count)
{
    // Each mask takes the blue-green-red bytes of one vector of 4 pixels (12 bytes, at source
    // positions 0-2, 4-6, 8-10, 12-14) to where they belong in an output vector; -1 gives 0.
    const __m128i aLow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i bHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4);
    const __m128i bLow = _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i cHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9);
    const __m128i cLow = _mm_setr_epi8(10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i dHigh = _mm_setr_epi8(-1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14);
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16, dst += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + 12));
        // The first 16 output bytes are pixels 0-3 whole, then pixel 4 and the blue of pixel 5.
        // The next store resumes at pixel 5's green.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_or_si128(_mm_shuffle_epi8(a, aLow), _mm_shuffle_epi8(b, bHigh)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16),
                         _mm_or_si128(_mm_shuffle_epi8(b, bLow), _mm_shuffle_epi8(c, cHigh)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32),
                         _mm_or_si128(_mm_shuffle_epi8(c, cLow), _mm_shuffle_epi8(d, dHigh)));
    }
    // Fewer than 16 pixels remain; dst has already been advanced past the blocks.
    FromPixelsPlain(src + x, dst, count - x);
}

// __builtin_cpu_supports reads the running processor once, so the choice costs nothing per call.
const bool HasSsse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

void TBgr24::ToPixels(const std::uint8_t* src, std::uint32_t* dst, std::size_t count)
{
#ifdef VANTREL_BGR24_SSSE3
    if (HasSsse3)
        return ToPixelsSsse3(src, dst, count);
#endif
    ToPixelsPlain(src, dst, count);
}

void TBgr24::FromPixels(const std::uint32_t* src, std::uint8_t* dst, std::size_t count)
{
#ifdef VANTREL_BGR24_SSSE3
    if (HasSsse3)
        return FromPixelsSsse3(src, dst, count);
#endif
    FromPixelsPlain(src, dst, count);
}
