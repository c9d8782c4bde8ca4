#pragma once
// The one-byte tags that start every value of a component stream.
#include <cstdint>

enum TValueType : std::uint8_t {
    vaNull = 0,        // end marker; as a value: null
    vaList = 1,        // values until vaNull
    vaInt8 = 2,        // 1 byte, signed
    vaInt16 = 3,       // 2 bytes, signed
    vaInt32 = 4,       // 4 bytes, signed
    vaExtended = 5,    // 10 bytes, 80-bit extended float
    vaString = 6,      // 1 length byte, then the bytes
    vaIdent = 7,       // short string
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,     // 4-byte signed length, then the bytes
    vaSet = 11,        // short strings ended by an empty one
    vaLString = 12,    // 4-byte signed length, then the bytes
    vaNil = 13,
    vaCollection = 14, // items until vaNull
    vaSingle = 15,     // 4 bytes, binary32
    vaCurrency = 16,   // 8 bytes, amount times 10000
    vaDate = 17,       // 8 bytes, binary64
    vaWString = 18     // 4-byte signed count of UTF-16 units, then 2 bytes each
};

constexpr int MaxValueType = vaWString;
