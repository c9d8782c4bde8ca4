#pragma once
// The 80-bit extended float of component streams (64-bit significand with an explicit leading
// bit, then sign and 15-bit exponent, bias 16383, little-endian), converted to and from double
// bit by bit, without relying on the host's long double.
#include <array>
#include <cstdint>

class TExtended {
public:
    using Bytes = std::array<std::uint8_t, 10>;

    // Exact: every double is representable.
    static Bytes FromDouble(double value);
    // Rounded to nearest, ties to even; overflow gives an infinity, underflow a subnormal or zero.
    // NaNs keep their sign and the top bits of their payload; unnormal encodings are read by value.
    static double ToDouble(const std::uint8_t* bytes);
    // True when ToDouble loses nothing, i.e. FromDouble(ToDouble(b)) == b.
    static bool IsExactDouble(const std::uint8_t* bytes);
};
