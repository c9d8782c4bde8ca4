// What the system tells of named files without opening them: a file's size and modification time,
// and the names of a folder's entries.
#include "platform/TPlatformFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FileStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per process: ctest runs the tests of this fixture side by side.
        Folder = fs::temp_directory_path() / ("vantrel-file-status-" + std::to_string(std::random_device{}()));
        fs::remove_all(Folder);
        fs::create_directories(Folder / "sub");
        std::ofstream(Folder / "a.pum", std::ios::binary) << "12345";
        std::ofstream(Folder / "B.MP", std::ios::binary) << "";
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string Name(const char* name) const { return (Folder / name).string(); }

    fs::path Folder;
};

TEST_F(FileStatus, SizeAndTimeOfAFileNothingForAMissingOne)
{
    const auto status = TPlatformFile::Status(Name("a.pum"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Size, 5);
    EXPECT_EQ(TPlatformFile::Status(Name("B.MP"))->Size, 0);
    EXPECT_FALSE(TPlatformFile::Status(Name("missing.pum")));
    EXPECT_FALSE(TPlatformFile::Status(Name("missing/a.pum")));

    // Another modification time, the same size: only the time differs.
    fs::last_write_time(Name("a.pum"), fs::last_write_time(Name("a.pum")) + std::chrono::seconds(2));
    const auto later = TPlatformFile::Status(Name("a.pum"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->Size, 5);
    EXPECT_GT(later->Modified, status->Modified);
}

TEST_F(FileStatus, FolderNamesAreItsEntriesOnly)
{
    for (const std::string& folder : {Folder.string(), Folder.string() + "/"}) {
        std::vector<std::string> names = TPlatformFile::FolderNames(folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"B.MP", "a.pum", "sub"})) << folder;
    }
    EXPECT_TRUE(TPlatformFile::FolderNames(Name("missing")).empty());
    EXPECT_TRUE(TPlatformFile::FolderNames(Name("a.pum")).empty());
}

} // namespace
