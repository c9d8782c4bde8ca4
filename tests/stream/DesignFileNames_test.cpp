// The names that tie a design's files together: the kind by extension, the companion menu file.
#include "stream/TDesignFileNames.h"

#include <gtest/gtest.h>

namespace {

using TKind = TDesignFileNames::TKind;

TEST(DesignFileNames, KindByExtensionInAnyLetterCase)
{
    const struct {
        const char* Name;
        TKind Kind;
    } cases[] = {
        {"shop.pum", TKind::Menu},      {"/a/b/SHOP.PuM", TKind::Menu}, {".pum", TKind::Menu},
        {"shop.mp", TKind::Project},    {"C:\\x\\Shop.MP", TKind::Project},
        {"shop.pum.txt", TKind::Unknown}, {"shopmp", TKind::Unknown},   {"pum", TKind::Unknown},
        {"", TKind::Unknown},           {"shop.mp ", TKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDesignFileNames::KindOf(c.Name), c.Kind) << c.Name;
}

TEST(DesignFileNames, CompanionDropsTheLastTwoCharactersWhole)
{
    const struct {
        const char* Project;
        const char* Menu;
    } cases[] = {
        {"shop.mp", "shop.pum"},
        {"/home/a b/Shop.MP", "/home/a b/Shop.pum"},
        {"notes.txt", "notes.tpum"},
        {"x", "pum"},
        {"", "pum"},
        {"\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E.mp", "\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E.pum"}, // Cyrillic name
        {"shop.m\xC3\xA9", "shop.pum"},                  // a two-byte character last
        {"a\xE8\x8F\x9C\xE5\x8D\x95", "apum"},            // two three-byte characters
        {"a.\xF0\x9F\x98\x80", "apum"},                   // a four-byte character and the dot
        {"ab\xFF\xFE", "abpum"},                          // bytes of no valid sequence: one each
        {"ab\x80\x80", "abpum"},                          // stray continuation bytes: one each
        {"ab\xC3", "apum"},                               // a cut sequence: its lead byte alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDesignFileNames::CompanionMenu(c.Project), c.Menu) << c.Project;
}

} // namespace
