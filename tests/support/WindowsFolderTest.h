#pragma once
// The Windows file tests' fixture: a fresh folder for each test, named after it, whose files
// lose their read-only and hidden attributes before it is removed, so that a test leaves nothing
// behind whatever it made; and the UTF-8 form of a path, as the code under test takes names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <windows.h>

inline std::string Utf8(const std::filesystem::path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

class WindowsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        FFolder = std::filesystem::temp_directory_path()
                  / (std::string("vantrel-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder);
    }
    void TearDown() override
    {
        for (const auto& entry : std::filesystem::directory_iterator(FFolder))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(FFolder);
    }
    // The names in the folder (not its subfolders' contents).
    std::set<std::wstring> Entries() const
    {
        std::set<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder))
            names.insert(entry.path().filename().wstring());
        return names;
    }
    std::filesystem::path FFolder;
};
