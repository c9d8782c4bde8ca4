// The names that tie a design's files together: the kind by extension, the companion menu file.
#include "stream/TDesignFileNames.h"

#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <string>
#include <vector>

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

#ifndef _WIN32
// Letter case counts on this file system: a pair made where it does not (SHOP.MP, SHOP.PUM)
// still belongs together, when the folder leaves no doubt which file is meant.
TEST(DesignFileNames, CompanionOnDiskFallsBackToTheOneNameOfAnotherCase)
{
    const struct {
        const char* Row;
        std::vector<std::string> Files;  // besides SHOP.MP
        const char* Menu;
    } cases[] = {
        {"exact", {"SHOP.pum", "SHOP.PUM"}, "SHOP.pum"},
        {"other case", {"SHOP.PUM", "SHOP.pum.bak", "SHOP.pumx"}, "SHOP.PUM"},
        {"other case of the base name", {"shop.Pum"}, "shop.Pum"},
        {"two candidates", {"SHOP.PUM", "shop.pum"}, "SHOP.pum"},
        {"none", {"SHOP.pu", "OTHER.PUM"}, "SHOP.pum"},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vantrel-companion-case-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteAll(folder / "SHOP.MP", "project");
        for (const std::string& file : c.Files)
            WriteAll(folder / file, "menu");
        EXPECT_EQ(TDesignFileNames::FindCompanionMenu((folder / "SHOP.MP").string()), (folder / c.Menu).string())
            << c.Row;
    }
    std::filesystem::remove_all(folder);
}

// A name without a folder is looked for in the current folder.
TEST(DesignFileNames, CompanionOnDiskInTheCurrentFolder)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vantrel-companion-here-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WriteAll(folder / "Tray.PUM", "menu");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string found = TDesignFileNames::FindCompanionMenu("Tray.mp");
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(found, "Tray.PUM");
}
#endif

} // namespace
