#pragma once
// Identifier maps of integer types ("TColor", "TFontCharset", "TCursor" are built in): an
// integer property of such a declared type is written as an identifier when its value is in the
// map. Process-wide, guarded by its own lock, taken for one lookup at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIdentMaps {
public:
    struct Entry {
        std::string Name;
        std::int32_t Value;
    };

    // Adds or replaces the map of an integer type.
    static void RegisterIntegerConsts(const std::string& typeName, std::vector<Entry> entries);
    static bool HasMap(std::string_view typeName);
    // The first entry with an equal value.
    static bool IntToIdent(std::string_view typeName, std::int32_t value, std::string& ident);
    // The first entry whose name matches (letter case ignored).
    static bool IdentToInt(std::string_view typeName, std::string_view ident, std::int32_t& value);
    // A copy of a map (empty when the type has none).
    static std::vector<Entry> Map(std::string_view typeName);
};
