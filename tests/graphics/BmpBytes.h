#pragma once
// Builds BMP file images field by field for the graphics tests, and reads little-endian fields
// back out of encoded images.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::uint32_t Get16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8);
}

inline std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

inline void Set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP with a 40-byte (or larger) information header. `extra` is what follows the header
// (masks, colour table); `pixels` the pixel data. Header sizes above 40 get their masks from
// `masks` (red, green, blue, alpha) and zeros after them.
struct TBmpLayout {
    std::uint32_t HeaderSize = 40;
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::uint16_t Bpp = 24;
    std::uint32_t Compression = 0;
    std::uint32_t ImageSize = 0;
    std::uint32_t ColorsUsed = 0;
    std::vector<std::uint32_t> Masks;  // inside the header (52 bytes and more)
    Bytes Extra;                       // after the header: separate masks, colour table
    Bytes Pixels;
};

inline Bytes Build(const TBmpLayout& s)
{
    Bytes b{'B', 'M'};
    const std::uint32_t offset = 14 + s.HeaderSize + static_cast<std::uint32_t>(s.Extra.size());
    Put32(b, offset + static_cast<std::uint32_t>(s.Pixels.size()));  // file size
    Put32(b, 0);                                                     // reserved
    Put32(b, offset);                                                // pixel data offset
    Put32(b, s.HeaderSize);
    Put32(b, static_cast<std::uint32_t>(s.Width));
    Put32(b, static_cast<std::uint32_t>(s.Height));
    Put16(b, 1);  // planes
    Put16(b, s.Bpp);
    Put32(b, s.Compression);
    Put32(b, s.ImageSize);
    Put32(b, 2835);  // resolution
    Put32(b, 2835);
    Put32(b, s.ColorsUsed);
    Put32(b, 0);  // important colours
    for (std::size_t i = 40; i < s.HeaderSize; i += 4)
        Put32(b, (i - 40) / 4 < s.Masks.size() ? s.Masks[(i - 40) / 4] : 0);
    b.insert(b.end(), s.Extra.begin(), s.Extra.end());
    b.insert(b.end(), s.Pixels.begin(), s.Pixels.end());
    return b;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace bmptest
