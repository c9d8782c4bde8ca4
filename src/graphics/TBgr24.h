#pragma once
// The hot loops of 24-bit BMP rows: 3-byte blue-green-red pixels to and from 0xFFRRGGBB values.
// Uses SSSE3 byte shuffles when the processor has them (checked once at start), plain code
// otherwise. Each call reads
// and writes exactly the bytes of `count` pixels, never beyond.
#include <cstddef>
#include <cstdint>

class TBgr24 {
public:
    // `count` pixels of 3 bytes each from `src` into opaque 0xFFRRGGBB values at `dst`.
    static void ToPixels(const std::uint8_t* src, std::uint32_t* dst, std::size_t count);
    // `count` 0xAARRGGBB values from `src` as 3-byte blue-green-red pixels at `dst` (alpha dropped).
    static void FromPixels(const std::uint32_t* src, std::uint8_t* dst, std::size_t count);
};
