#include "stream/TExtended.h"

#include "base/TLittleEndian.h"

#include <bit>
#include <cstring>

namespace {

constexpr int ExtendedBias = 16383;
constexpr int DoubleBias = 1023;
constexpr std::uint64_t TopBit = std::uint64_t(1) << 63;
constexpr std::uint64_t DoubleFraction = (std::uint64_t(1) << 52) - 1;

} // namespace

TExtended::Bytes TExtended::FromDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const unsigned sign = static_cast<unsigned>(bits >> 63);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & DoubleFraction;

    std::uint64_t mantissa = 0;
    int biased = 0;
    if (exponent == 0x7FF) { // infinity or NaN
        biased = 0x7FFF;
        mantissa = TopBit | (fraction << 11);
    } else if (exponent == 0 && fraction == 0) {
        biased = 0;
        mantissa = 0;
    } else if (exponent == 0) { // subnormal double: a normal extended
        const int shift = std::countl_zero(fraction);
        mantissa = fraction << shift;
        // value = fraction * 2^-1074 = mantissa * 2^(-1074 - shift) = 1.m * 2^(-1074 - shift + 63)
        biased = -1074 - shift + 63 + ExtendedBias;
    } else {
        mantissa = TopBit | (fraction << 11);
        biased = exponent - DoubleBias + ExtendedBias;
    }
    Bytes out{};
    TLittleEndian::Put64(out.data(), mantissa);
    TLittleEndian::Put16(out.data() + 8, static_cast<std::uint16_t>((sign << 15) | static_cast<unsigned>(biased)));
    return out;
}

double TExtended::ToDouble(const std::uint8_t* bytes)
{
    const std::uint64_t mantissa = TLittleEndian::U64(bytes);
    const unsigned se = TLittleEndian::U16(bytes + 8);
    const std::uint64_t sign = std::uint64_t(se >> 15) << 63;
    const int biased = static_cast<int>(se & 0x7FFF);

    if (biased == 0x7FFF) {
        std::uint64_t fraction = (mantissa >> 11) & DoubleFraction;
        if ((mantissa & ~TopBit) == 0)
            return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52)); // infinity
        if (fraction == 0)
            fraction = std::uint64_t(1) << 51; // a payload only in the low bits: keep it a NaN
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52) | fraction);
    }
    if (mantissa == 0)
        return std::bit_cast<double>(sign);

    // value = mantissa * 2^e2 (extended subnormals use the exponent of 1)
    const int shift = std::countl_zero(mantissa);
    const std::uint64_t m = mantissa << shift;
    const int e2 = (biased == 0 ? 1 : biased) - ExtendedBias - 63 - shift;
    const int unbiased = e2 + 63; // value = 1.f * 2^unbiased
    const std::uint64_t infinity = sign | (std::uint64_t(0x7FF) << 52);
    if (unbiased > DoubleBias)
        return std::bit_cast<double>(infinity);

    if (unbiased >= 1 - DoubleBias) { // normal double: keep 53 bits, round to nearest even
        std::uint64_t q = m >> 11;
        const std::uint64_t rest = m & 0x7FF;
        if (rest > 0x400 || (rest == 0x400 && (q & 1)))
            ++q;
        int exponent = unbiased + DoubleBias;
        if (q >> 53) { // rounding carried into a new bit
            q >>= 1;
            ++exponent;
            if (exponent >= 0x7FF)
                return std::bit_cast<double>(infinity);
        }
        return std::bit_cast<double>(sign | (std::uint64_t(exponent) << 52) | (q & DoubleFraction));
    }

    // subnormal double: units of 2^-1074
    const int rightShift = -1074 - e2; // at least 12 here
    std::uint64_t q = 0;
    bool roundUp = false;
    if (rightShift < 64) {
        q = m >> rightShift;
        const std::uint64_t rest = m & ((std::uint64_t(1) << rightShift) - 1);
        const std::uint64_t half = std::uint64_t(1) << (rightShift - 1);
        roundUp = rest > half || (rest == half && (q & 1));
    } else if (rightShift == 64) {
        roundUp = m > TopBit; // m == TopBit is a tie, and 0 is even
    }
    if (roundUp)
        ++q; // may carry into the smallest normal, which the bit layout gives by itself
    return std::bit_cast<double>(sign | q);
}

bool TExtended::IsExactDouble(const std::uint8_t* bytes)
{
    const Bytes back = FromDouble(ToDouble(bytes));
    return std::memcmp(back.data(), bytes, back.size()) == 0;
}
