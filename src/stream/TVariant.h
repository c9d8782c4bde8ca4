#pragma once
// A variant property's value, with the types the stream knows.
#include <cstdint>
#include <string>

enum class TVarType {
    varEmpty,
    varNull,
    varShortInt, // 8-bit signed
    varByte,     // 8-bit unsigned
    varSmallint, // 16-bit signed
    varInteger,  // 32-bit signed
    varSingle,
    varDouble,
    varCurrency, // amount times 10000
    varDate,     // days since 30 December 1899
    varOleStr,   // UTF-16 text
    varBoolean,
    varString,   // 8-bit text
    varInt64,    // streamed as text
    varArray,    // cannot be streamed
    varUnknown   // cannot be converted to text
};

class TVariant {
public:
    TVariant() = default;

    static TVariant Empty() { return TVariant(); }
    static TVariant Null() { return Make(TVarType::varNull); }
    static TVariant Integer(TVarType type, std::int64_t value);
    static TVariant Float(TVarType type, double value); // varSingle, varDouble or varDate
    static TVariant Currency(std::int64_t scaled) { TVariant v = Make(TVarType::varCurrency); v.FInt = scaled; return v; }
    static TVariant Boolean(bool value) { TVariant v = Make(TVarType::varBoolean); v.FInt = value ? 1 : 0; return v; }
    static TVariant String(std::string value) { TVariant v = Make(TVarType::varString); v.FStr = std::move(value); return v; }
    static TVariant OleStr(std::u16string value) { TVariant v = Make(TVarType::varOleStr); v.FWStr = std::move(value); return v; }
    static TVariant Of(TVarType type) { return Make(type); }

    TVarType Type() const { return FType; }
    bool IsEmpty() const { return FType == TVarType::varEmpty; }
    std::int64_t AsInteger() const { return FInt; }   // integers, currency (scaled), boolean
    double AsFloat() const { return FFloat; }         // single, double, date
    const std::string& AsString() const { return FStr; }
    const std::u16string& AsOleStr() const { return FWStr; }

    bool operator==(const TVariant&) const = default;

private:
    static TVariant Make(TVarType type) { TVariant v; v.FType = type; return v; }

    TVarType FType = TVarType::varEmpty;
    std::int64_t FInt = 0;
    double FFloat = 0;
    std::string FStr;
    std::u16string FWStr;
};
