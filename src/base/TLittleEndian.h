#pragma once
// Little-endian integers in byte buffers: the one place where the stored formats' byte order is
// spelt out. Every stored multi-byte number (component streams, node data, BMP headers and pixels)
// is little-endian. Callers check that the bytes exist; TSpanReader does that for readers of
// untrusted data.
#include <cstdint>
#include <vector>

class TLittleEndian {
public:
    static constexpr std::uint16_t U16(const std::uint8_t* p)
    {
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    static constexpr std::uint32_t U32(const std::uint8_t* p)
    {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    static constexpr std::uint64_t U64(const std::uint8_t* p)
    {
        return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
    }

    static constexpr void Put16(std::uint8_t* p, std::uint16_t value)
    {
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
    }
    static constexpr void Put32(std::uint8_t* p, std::uint32_t value)
    {
        Put16(p, static_cast<std::uint16_t>(value));
        Put16(p + 2, static_cast<std::uint16_t>(value >> 16));
    }
    static constexpr void Put64(std::uint8_t* p, std::uint64_t value)
    {
        Put32(p, static_cast<std::uint32_t>(value));
        Put32(p + 4, static_cast<std::uint32_t>(value >> 32));
    }

    // Appends the 4 bytes of value.
    static void Append32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        std::uint8_t bytes[4];
        Put32(bytes, value);
        out.insert(out.end(), bytes, bytes + 4);
    }
};
