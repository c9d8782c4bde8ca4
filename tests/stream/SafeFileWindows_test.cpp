// The safe save on Windows: a new file appears only at the commit, an existing one is replaced
// with its attributes kept, a read-only one is refused and left intact, names outside the ANSI
// code page work, and no temporary file is left behind by a save that succeeded or failed.
#include "base/EFCreateError.h"
#include "base/EWriteError.h"
#include "stream/TSafeFileStream.h"
#include "support/FileContents.h"
#include "support/WindowsFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

void Save(const fs::path& target, const std::string& bytes)
{
    TSafeFileStream out(Utf8(target));
    out.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    out.Commit();
}

class SafeFileWindows : public WindowsFolderTest {};

TEST_F(SafeFileWindows, NewFileAppearsOnlyAtTheCommit)
{
    const fs::path target = FFolder / "menu.pum";
    {
        TSafeFileStream out(Utf8(target));
        out.Write("abc", 3);
        EXPECT_FALSE(out.InPlace());
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(out.Size(), 3);
        out.Commit();
    }
    EXPECT_EQ(ReadAll(target), "abc");
    EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
}

TEST_F(SafeFileWindows, ExistingFileIsReplacedWithItsAttributesKept)
{
    const fs::path target = FFolder / "menu.pum";
    WriteAll(target, "old contents, longer than the new");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    Save(target, "new");
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
}

TEST_F(SafeFileWindows, ReadOnlyFileIsRefusedAndKept)
{
    const fs::path target = FFolder / "menu.pum";
    WriteAll(target, "kept");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        TSafeFileStream out(Utf8(target));
        FAIL() << "a read-only file was opened for the save";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + Utf8(target) + "\". ", 0), 0u) << e.what();
    }
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
}

TEST_F(SafeFileWindows, SaveNotCommittedLeavesTheOldFile)
{
    const fs::path target = FFolder / "menu.pum";
    WriteAll(target, "old");
    {
        TSafeFileStream out(Utf8(target));
        out.Write("new", 3);
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
}

TEST_F(SafeFileWindows, NamesOutsideTheAnsiCodePage)
{
    // Cyrillic and Chinese names with backslashes as separators: neither fits windows-1252.
    for (const std::wstring name : {L"\x041C\x0435\x043D\x044E.pum", L"\x83DC\x5355.pum"}) {
        SCOPED_TRACE(Utf8(fs::path(name)));
        const fs::path target = FFolder / name;
        const std::string path = Utf8(FFolder) + "\\" + Utf8(fs::path(name));
        {
            TSafeFileStream out(path);
            out.Write("first", 5);
            out.Commit();
        }
        Save(target, "second");
        EXPECT_EQ(ReadAll(target), "second");
    }
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(SafeFileWindows, FolderThatDoesNotExistIsACreateError)
{
    EXPECT_THROW(TSafeFileStream(Utf8(FFolder / "missing" / "menu.pum")), EFCreateError);
}

} // namespace
