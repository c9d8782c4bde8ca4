/*
 * Holds a table of identifier maps keyed by the TNameText::Key form of a type name, in a
 * function-local static built on first use with the TColor, TFontCharset and TCursor maps.
 * RegisterIntegerConsts adds a map or replaces a whole map, built-in ones included. Every lookup
 * computes the key before taking the lock. It then scans the chosen map in order under the lock
 * and copies the matching entry out, so no reference into the table outlives the lock.
 */
#include "stream/TIdentMaps.h"

#include "base/TNameText.h"

#include <map>
#include <mutex>

namespace {

using Entries = std::vector<TIdentMaps::Entry>;

Entries ColorMap()
{
    // Sixteen fixed colours come first; the system colours and clNone are appended after them.
    Entries map = {{"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},   {"clOlive", 0x008080},
                   {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},    {"clGray", 0x808080},
                   {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},    {"clYellow", 0x00FFFF},
                   {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},   {"clWhite", 0xFFFFFF}};
    // The system colours 0x80000000 + n.
    const char* system[] = {"clScrollBar",     "clBackground",   "clActiveCaption", "clInactiveCaption",
                            "clMenu",          "clWindow",       "clWindowFrame",   "clMenuText",
                            "clWindowText",    "clCaptionText",  "clActiveBorder",  "clInactiveBorder",
                            "clAppWorkSpace",  "clHighlight",    "clHighlightText", "clBtnFace",
                            "clBtnShadow",     "clGrayText",     "clBtnText",       "clInactiveCaptionText",
                            "clBtnHighlight",  "cl3DDkShadow",   "cl3DLight",       "clInfoText",
                            "clInfoBk"};
    // n runs from 0 to 24 over the 25 names: clScrollBar gets 0x80000000 and clInfoBk gets
    // 0x80000018.
    std::int32_t n = 0;
    for (const char* name : system)
        map.push_back({name, static_cast<std::int32_t>(0x80000000u + static_cast<std::uint32_t>(n++))});
    map.push_back({"clNone", 0x1FFFFFFF});
    return map;
}

Entries CharsetMap()
{
    return {{"ANSI_CHARSET", 0},         {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},
            {"MAC_CHARSET", 77},         {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},
            {"JOHAB_CHARSET", 130},      {"GB2312_CHARSET", 134},    {"CHINESEBIG5_CHARSET", 136},
            {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162},   {"HEBREW_CHARSET", 177},
            {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},    {"RUSSIAN_CHARSET", 204},
            {"THAI_CHARSET", 222},       {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};
}

Entries CursorMap()
{
    return {{"crDefault", 0},     {"crArrow", -2},      {"crCross", -3},     {"crIBeam", -4},
            {"crSizeNESW", -6},   {"crSizeNS", -7},     {"crSizeNWSE", -8},  {"crSizeWE", -9},
            {"crUpArrow", -10},   {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},
            {"crHSplit", -14},    {"crVSplit", -15},    {"crMultiDrag", -16}, {"crSQLWait", -17},
            {"crNo", -18},        {"crAppStart", -19},  {"crHelp", -20},     {"crHandPoint", -21},
            {"crSizeAll", -22},   {"crSize", -5}};
}

struct Maps {
    std::mutex Lock;
    // The built-in keys are written here as lower-case literals. They must equal what
    // TNameText::Key produces, or lookups and RegisterIntegerConsts would miss them.
    std::map<std::string, Entries> ByType; // key: lower-case type name
    Maps()
    {
        ByType["tcolor"] = ColorMap();
        ByType["tfontcharset"] = CharsetMap();
        ByType["tcursor"] = CursorMap();
    }
};

Maps& TheMaps()
{
    static Maps maps;
    return maps;
}

} // namespace

void TIdentMaps::RegisterIntegerConsts(const std::string& typeName, std::vector<Entry> entries)
{
    Maps& maps = TheMaps();
    std::lock_guard lock(maps.Lock);
    // Replaces the type's whole map, a built-in one included, and does not merge the entries.
    maps.ByType[TNameText::Key(typeName)] = std::move(entries);
}

bool TIdentMaps::HasMap(std::string_view typeName)
{
    // An empty type name answers false without taking the lock.
    if (typeName.empty())
        return false;
    Maps& maps = TheMaps();
    const std::string key = TNameText::Key(typeName);
    std::lock_guard lock(maps.Lock);
    return maps.ByType.count(key) != 0;
}

namespace {

// The first entry of the type's map that matches, copied while the lock is held.
template <class Match> bool FindEntry(std::string_view typeName, Match match, TIdentMaps::Entry& result)
{
    if (typeName.empty())
        return false;
    Maps& maps = TheMaps();
    // The key is computed outside the lock, so the lock is held only for the lookup.
    const std::string key = TNameText::Key(typeName);
    std::lock_guard lock(maps.Lock);
    const auto found = maps.ByType.find(key);
    if (found == maps.ByType.end())
        return false;
    for (const TIdentMaps::Entry& entry : found->second)
        if (match(entry)) {
            // The entry is copied while the lock is held, because another thread may replace the
            // map once the lock is released.
            result = entry;
            return true;
        }
    return false;
}

} // namespace

bool TIdentMaps::IntToIdent(std::string_view typeName, std::int32_t value, std::string& ident)
{
    Entry entry{};
    // The first equal value wins, so in a registered map with duplicate values the earlier name is
    // the one written.
    if (!FindEntry(typeName, [value](const Entry& e) { return e.Value == value; }, entry))
        return false;
    ident = entry.Name;
    return true;
}

bool TIdentMaps::IdentToInt(std::string_view typeName, std::string_view ident, std::int32_t& value)
{
    Entry entry{};
    // Names match ignoring letter case: for "TColor", "CLRED" gives 0x0000FF.
    if (!FindEntry(typeName, [ident](const Entry& e) { return TNameText::Same(e.Name, ident); }, entry))
        return false;
    value = entry.Value;
    return true;
}

std::vector<TIdentMaps::Entry> TIdentMaps::Map(std::string_view typeName)
{
    Maps& maps = TheMaps();
    const std::string key = TNameText::Key(typeName);
    std::lock_guard lock(maps.Lock);
    const auto found = maps.ByType.find(key);
    // Returns a copy of the map; an unknown type gives an empty vector.
    return found == maps.ByType.end() ? Entries{} : found->second;
}
