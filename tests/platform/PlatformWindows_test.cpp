// The platform layer's Windows half: files by UTF-8 names outside the ANSI code page, drive
// letters and backslashes, refusal of what is no regular file, and the protected save's
// transaction steps (the previous file kept, put back, let go) and hard links.
#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EWriteError.h"
#include "platform/TPlatformFile.h"
#include "platform/TProtectedSave.h"
#include "support/FileContents.h"
#include "support/WindowsFolderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Views the string's characters as unsigned bytes; the span points into text, so it lasts only as
// long as text does.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The fixture adds nothing of its own: FFolder, Utf8, ReadAll, WriteAll and Entries come from
// WindowsFolderTest.
class PlatformWindows : public WindowsFolderTest {};

TEST_F(PlatformWindows, NamesOutsideTheAnsiCodePageAndBackslashes)
{
    // Cyrillic and Chinese: neither fits the code page of the other, nor windows-1252.
    for (const std::wstring name : {L"\x041C\x0435\x043D\x044E.pum", L"\x83DC\x5355.pum"}) {
        // The path goes in as UTF-8 with a backslash, but the check below reads through the wide
        // name, so a name mangled by a code page would be a different file and fail.
        const std::string path = Utf8(FFolder) + "\\" + Utf8(fs::path(name));
        SCOPED_TRACE(path);
        {
            // Scoped so the file is destroyed, and so closed, before ReadAll looks at its
            // contents.
            TPlatformFile file = TPlatformFile::Create(path);
            EXPECT_EQ(file.Write("abc", 3), 3);
        }
        EXPECT_EQ(ReadAll(FFolder / name), "abc");
        TPlatformFile file = TPlatformFile::OpenRead(path);
        // Eight bytes for a three-byte file: a Read of 3 shows that reading stops at the end of
        // the file.
        char buffer[8] = {};
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        EXPECT_EQ(file.Size(), 3);
    }
}

TEST_F(PlatformWindows, DriveLetterAndForwardSlashes)
{
    // The temporary folder's path starts with a drive letter; forward slashes work as well.
    std::string path = Utf8(FFolder / "menu.pum");
    // Proves the path starts with a drive letter before every backslash becomes a forward slash.
    ASSERT_EQ(path[1], ':');
    for (char& c : path)
        if (c == '\\')
            c = '/';
    TProtectedSave save(path);
    save.Prepare(Bytes("new"));
    save.Commit();
    EXPECT_EQ(ReadAll(FFolder / "menu.pum"), "new");
}

TEST_F(PlatformWindows, CreateEmptiesAnExistingFile)
{
    WriteAll(FFolder / "a.bin", "old contents");
    TPlatformFile file = TPlatformFile::Create(Utf8(FFolder / "a.bin"));
    EXPECT_EQ(file.Size(), 0);
}

TEST_F(PlatformWindows, FoldersAndMissingFilesAreRefused)
{
    const std::string folder = Utf8(FFolder);
    // Runs call, fails if it throws nothing, and compares the whole message text, not just the
    // exception type.
    const auto expectMessage = [](auto call, const std::string& expected) {
        try {
            call();
            ADD_FAILURE() << "no error for " << expected;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    };
    expectMessage([&] { TPlatformFile::OpenRead(folder); }, "Cannot open file \"" + folder + "\". It is a folder");
    expectMessage([&] { TPlatformFile::Create(folder); }, "Cannot create file \"" + folder + "\". It is a folder");
    // The protected save refuses a folder in its constructor, with the same message as Create.
    expectMessage([&] { TProtectedSave save(folder); }, "Cannot create file \"" + folder + "\". It is a folder");
    EXPECT_THROW(TPlatformFile::OpenRead(Utf8(FFolder / "missing.pum")), EFOpenError);
    // A missing parent folder is a create error, raised before anything is prepared.
    EXPECT_THROW(TProtectedSave(Utf8(FFolder / "missing" / "menu.pum")), EFCreateError);
    // None of the refused calls leaves a file or temporary behind.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(PlatformWindows, KeptPreviousFileIsPutBackOrLetGo)
{
    const fs::path target = FFolder / "menu.pum";
    // Both rounds reuse one target and rewrite "old" first; Entries holding only menu.pum
    // afterwards shows the kept previous copy is gone whether it was put back or let go.
    for (const bool rollback : {true, false}) {
        SCOPED_TRACE(rollback ? "rollback" : "finish");
        WriteAll(target, "old");
        TProtectedSave save(Utf8(target));
        EXPECT_FALSE(save.InPlace());
        save.Prepare(Bytes("new"));
        // Commit(true) keeps the previous file, so Rollback can still restore "old" after the new
        // contents are in place.
        save.Commit(true);
        EXPECT_EQ(ReadAll(target), "new");
        if (rollback)
            save.Rollback();
        else
            EXPECT_EQ(save.Finish(), std::vector<std::string>{});
        EXPECT_EQ(ReadAll(target), rollback ? "old" : "new");
        EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
    }
}

TEST_F(PlatformWindows, NewFileRolledBackIsRemoved)
{
    const fs::path target = FFolder / "menu.pum";
    TProtectedSave save(Utf8(target));
    save.Prepare(Bytes("new"));
    // Prepare alone does not create the target.
    EXPECT_FALSE(fs::exists(target));
    save.Commit(true);
    EXPECT_EQ(ReadAll(target), "new");
    save.Rollback();
    EXPECT_TRUE(Entries().empty());
}

// With a second hard link the save writes in place, so the new contents show through both names,
// and Rollback restores the old contents through both.
TEST_F(PlatformWindows, HardLinkedFileIsWrittenInPlace)
{
    const fs::path target = FFolder / "menu.pum";
    const fs::path other = FFolder / "link.pum";
    WriteAll(target, "old contents");
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), target.c_str(), nullptr));
    TProtectedSave save(Utf8(target));
    EXPECT_TRUE(save.InPlace());
    save.Prepare(Bytes("new"));
    save.Commit(true);
    EXPECT_EQ(ReadAll(other), "new");
    save.Rollback();
    EXPECT_EQ(ReadAll(target), "old contents");
    EXPECT_EQ(ReadAll(other), "old contents");
}

// The save is destroyed after Prepare but before Commit: the target keeps "old" and no temporary
// file remains.
TEST_F(PlatformWindows, SaveDestroyedBeforeItsCommitLeavesNothing)
{
    const fs::path target = FFolder / "menu.pum";
    WriteAll(target, "old");
    {
        TProtectedSave save(Utf8(target));
        save.Prepare(Bytes("new"));
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
}

} // namespace
