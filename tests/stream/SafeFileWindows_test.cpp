// The safe save on Windows: a new file appears only at the commit, an existing one is replaced
// with its attributes kept, a read-only one is refused and left intact, names outside the ANSI
// code page work, and no temporary file is left behind by a save that succeeded or failed.
#include "base/EFCreateError.h"
#include "base/EWriteError.h"
#include "platform/TProtectedSave.h"
#include "stream/TSafeFileStream.h"
#include "stream/TSaveTransaction.h"
#include "stream/TStream.h"
#include "support/FileContents.h"
#include "support/WindowsFolderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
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

// Long names whose temporary name must be cut: the cut falls between two characters, so the
// save replaces a new or existing file through a temporary file (it never writes in place). The
// names stay within 255 bytes of UTF-8, the limit of the Linux file system below Wine.
TEST_F(SafeFileWindows, LongNamesAreCutBetweenCharacters)
{
    const std::wstring cyrillic(120, L'\x0416');
    const std::wstring oddCyrillic = L"x" + cyrillic;         // byte 234 of its UTF-8 is inside a letter
    const std::wstring chinese = L"ab" + std::wstring(80, L'\x83DC');  // three bytes a character
    std::wstring pairs = L"y";                                // four bytes, two UTF-16 units each
    for (int i = 0; i < 62; ++i)
        pairs += L"\xD83D\xDE00";
    for (const std::wstring& stem : {cyrillic, oddCyrillic, chinese, pairs}) {
        const std::wstring name = stem + L".pum";
        SCOPED_TRACE(Utf8(fs::path(name)));
        const fs::path target = FFolder / name;
        for (const char* contents : {"new file", "replaced"}) {
            TSafeFileStream out(Utf8(target));
            EXPECT_FALSE(out.InPlace());
            out.Write(contents, static_cast<std::int64_t>(std::string(contents).size()));
            out.Commit();
            EXPECT_EQ(ReadAll(target), contents);
        }
        EXPECT_EQ(Entries(), std::set<std::wstring>{name});
        fs::remove(target);
    }
}

// Names without a folder are taken from the current folder, also by the replacement (Wine's
// ReplaceFileW fails for one with error 267) and by the kept previous version of a pair saved as
// one transaction, which is removed afterwards.
TEST_F(SafeFileWindows, NamesWithoutAFolderReplaceFilesInTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(FFolder);
    struct Restore {
        fs::path Folder;
        ~Restore() { fs::current_path(Folder); }
    } restore{before};
    WriteAll(FFolder / "menu.pum", "old menu");
    WriteAll(FFolder / "menu.mp", "old project");
    {
        TSafeFileStream out("menu.pum");
        EXPECT_FALSE(out.InPlace());
        EXPECT_TRUE(fs::equivalent(fs::u8path(out.TargetName()), FFolder / "menu.pum")) << out.TargetName();
    }
    TSaveTransaction save;
    save.Add("menu.pum", [](TStream& stream) { stream.WriteBuffer("new menu", 8); });
    save.Add("menu.mp", [](TStream& stream) { stream.WriteBuffer("new project", 11); });
    EXPECT_EQ(save.Commit(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(FFolder / "menu.pum"), "new menu");
    EXPECT_EQ(ReadAll(FFolder / "menu.mp"), "new project");
    EXPECT_EQ(Entries(), (std::set<std::wstring>{L"menu.mp", L"menu.pum"}));
}

// A name that Windows keeps for a device, in any case, with an extension, trailing dots or spaces
// or a superscript port number, is refused before anything is written: no temporary file, and in
// a pair the other file keeps its previous contents.
TEST_F(SafeFileWindows, DeviceNamesAreRefusedBeforeAnythingIsWritten)
{
    WriteAll(FFolder / "menu.pum", "old menu");
    for (const std::wstring name : {L"CON", L"nul.pum", L"Com1 .mp", L"aux.", L"conout$.pum", L"LPT\x00B9.pum"}) {
        const std::string path = Utf8(FFolder / name);
        SCOPED_TRACE(path);
        const std::string message = "Cannot create file \"" + path + "\". The name is reserved for a device on Windows.";
        try {
            TSafeFileStream out(path);
            ADD_FAILURE() << "not refused";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        TSaveTransaction save;
        save.Add(Utf8(FFolder / "menu.pum"), [](TStream& stream) { stream.WriteBuffer("new menu", 8); });
        save.Add(path, [](TStream& stream) { stream.WriteBuffer("project", 7); });
        try {
            (void)save.Commit();
            ADD_FAILURE() << "the pair was not refused";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(ReadAll(FFolder / "menu.pum"), "old menu");
        EXPECT_EQ(Entries(), std::set<std::wstring>{L"menu.pum"});
    }
}

// Sets a file's last write time to seconds ago.
void MakeOlder(const fs::path& path, int seconds)
{
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart -= static_cast<ULONGLONG>(seconds) * 10'000'000ull;
    const FILETIME then{ticks.LowPart, ticks.HighPart};
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
    CloseHandle(file);
}

// What interrupted saves leave: a marked temporary file older than a minute that no running save
// holds open is removed by the next save of its target; a fresh one, one held open, a kept
// previous version and names of other forms stay, and the kept version is named in the notes.
TEST_F(SafeFileWindows, LeftoversOfInterruptedSaves)
{
    struct Row {
        const wchar_t* File;
        int Age;
        bool Held;
        bool Removed;
    };
    const Row rows[] = {
        {L".menu.pum.~vantrel-tmp-a1B2c3", 120, false, true},
        {L".menu.pum.~vantrel-tmp-fresh1", 0, false, false},
        {L".menu.pum.~vantrel-tmp-inuse1", 120, true, false},
        {L".menu.pum.~vantrel-old-Kept01", 120, false, false},
        {L".menu.pum.~vantrel-tmp-toolong", 120, false, false},
        {L".menu.pum.Ab3xYz", 120, false, false},
        {L".other.pum.~vantrel-tmp-abcdef", 120, false, false},
    };
    WriteAll(FFolder / "menu.pum", "old");
    HANDLE held = INVALID_HANDLE_VALUE;
    for (const Row& row : rows) {
        WriteAll(FFolder / row.File, "left");
        MakeOlder(FFolder / row.File, row.Age);
        if (row.Held) {
            held = CreateFileW((FFolder / row.File).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
    }
    const std::vector<std::string> notes =
        TSafeFileStream::Save(Utf8(FFolder / "menu.pum"), {reinterpret_cast<const std::uint8_t*>("new"), 3});
    CloseHandle(held);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "An interrupted save left the previous version of menu.pum as .menu.pum.~vantrel-old-Kept01"});
    EXPECT_EQ(ReadAll(FFolder / "menu.pum"), "new");
    std::set<std::wstring> expected{L"menu.pum"};
    for (const Row& row : rows)
        if (!row.Removed)
            expected.insert(row.File);
    EXPECT_EQ(Entries(), expected);

    // The temporary file no longer held open goes with the next save. The previous version that a
    // running save keeps (the first file of a pair) is no leftover.
    expected.erase(L".menu.pum.~vantrel-tmp-inuse1");
    const std::string kept = "An interrupted save left the previous version of menu.pum as .menu.pum.~vantrel-old-Kept01";
    TProtectedSave first(Utf8(FFolder / "menu.pum"));
    first.Prepare({reinterpret_cast<const std::uint8_t*>("first"), 5});
    first.Commit(true);
    EXPECT_EQ(Entries().size(), expected.size() + 1);
    EXPECT_EQ(TSafeFileStream::Save(Utf8(FFolder / "menu.pum"), {reinterpret_cast<const std::uint8_t*>("second"), 6}),
              std::vector<std::string>{kept});
    EXPECT_EQ(first.Finish(), std::vector<std::string>{kept});
    EXPECT_EQ(ReadAll(FFolder / "menu.pum"), "second");
    EXPECT_EQ(Entries(), expected);
}

TEST_F(SafeFileWindows, FolderThatDoesNotExistIsACreateError)
{
    EXPECT_THROW(TSafeFileStream(Utf8(FFolder / "missing" / "menu.pum")), EFCreateError);
}

} // namespace
