#include "graphics/TBgr24.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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
            dst[x] = 0xFF000000u | w0;
            dst[x + 1] = 0xFF000000u | w0 >> 24 | w1 << 8;
            dst[x + 2] = 0xFF000000u | w1 >> 16 | w2 << 16;
            dst[x + 3] = 0xFF000000u | w2 >> 8;
        }
    }
    for (; x < count; ++x, src += 3)
        dst[x] = 0xFF000000u | static_cast<std::uint32_t>(src[2]) << 16 | static_cast<std::uint32_t>(src[1]) << 8 | src[0];
}

void FromPixelsPlain(const std::uint32_t* src, std::uint8_t* dst, std::size_t count)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= count; x += 4, dst += 12) {
            const std::uint32_t a = src[x], b = src[x + 1], c = src[x + 2], d = src[x + 3];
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
// 16-byte loads and stores move 12 bytes of pixels each, so the vector loops stop while at
// least 6 pixels (18 bytes) remain and leave the rest to the plain code.
__attribute__((target("ssse3"))) void ToPixelsSsse3(const std::uint8_t* src, std::uint32_t* dst, std::size_t count)
{
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t x = 0;
    for (; x + 6 <= count; x += 4, src += 12) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_shuffle_epi8(in, shuffle), alpha));
    }
    ToPixelsPlain(src, dst + x, count - x);
}

__attribute__((target("ssse3"))) void FromPixelsSsse3(const std::uint32_t* src, std::uint8_t* dst, std::size_t count)
{
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t x = 0;
    for (; x + 6 <= count; x += 4, dst += 12) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(in, shuffle));
    }
    FromPixelsPlain(src + x, dst, count - x);
}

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
