// The safe save: a file is replaced only by a complete, flushed copy, or overwritten in place
// with its old contents kept and put back on failure; a failed save leaves the previous file
// byte for byte and no temporary file. Tests run as root, whom folder permissions do not stop,
// so writes are made to fail by a file-size limit, by a small tmpfs that fills up or runs out of
// inodes, by changing the target under the stream, or inside a child process that gives up root.
#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EWriteError.h"
#include "graphics/TBmpDecoder.h"
#include "model/TComponent.h"
#include "platform/TProtectedSave.h"
#include "stream/TFileStream.h"
#include "stream/TMemoryStream.h"
#include "stream/TSafeFileStream.h"
#include "stream/TSaveTransaction.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/TmpfsMount.h"
#include "support/FileContents.h"
#include "support/SystemCallFault.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Bytes(std::size_t count, char seed)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7));
    return bytes;
}

struct stat StatOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

// Writes the bytes in several pieces, as the buffered writer does.
void WriteInPieces(TSafeFileStream& stream, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
        const auto piece = static_cast<std::int64_t>(std::min<std::size_t>(1000, bytes.size() - at));
        ASSERT_EQ(stream.Write(bytes.data() + at, piece), piece);
    }
}

using ChildProcess::kNobody;

// Runs the body in a child process that has given up root for the unprivileged user, so that
// permissions apply. Skips the test when the user cannot be switched.
#define RUN_AS_NOBODY(body)                                                               \
    do {                                                                                  \
        const ChildProcess::Outcome outcome = ChildProcess::Run(body, kNobody);           \
        if (outcome.CannotSwitch)                                                         \
            GTEST_SKIP() << "cannot switch to the unprivileged user";                     \
        EXPECT_EQ(outcome.Failure, "");                                                   \
    } while (false)

// The message of a failed write: the file as given, the system's reason, and whether the old
// file was kept.
std::string WriteFailure(const fs::path& file, int error, bool existed)
{
    return "Cannot write " + file.string() + ": " + std::strerror(error) + "." +
           (existed ? " The file was left as it was." : "");
}

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-safefile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        // Reachable by the unprivileged user of the child-process tests.
        fs::permissions(Folder, fs::perms(0755));
        FOldMask = umask(022);
    }
    void TearDown() override
    {
        umask(FOldMask);
        std::error_code ignored;
        fs::permissions(Folder, fs::perms(0755), ignored);
        fs::remove_all(Folder, ignored);
    }

    fs::path Folder;

private:
    mode_t FOldMask = 0;
};

TEST_F(SafeFile, NewFileHoldsExactlyTheWrittenBytes)
{
    const fs::path target = Folder / "shop.pum";
    const std::string bytes = Bytes(10000, 'a');
    {
        TSafeFileStream stream(target.string());
        EXPECT_FALSE(stream.InPlace());
        WriteInPieces(stream, bytes);
        // Nothing is visible under the target's name before the commit.
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(stream.Size(), 10000);
        EXPECT_EQ(stream.Position(), 10000);
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(target), bytes);
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});
    // Created as any new file would be: 0666 less the umask.
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0644u);
}

TEST_F(SafeFile, ComponentWrittenByTheWriterAndLimitedByTheFileSize)
{
    TComponent root;
    root.SetName("Shop");
    root.SetDesignLeft(300);
    root.SetDesignTop(70);
    TMemoryStream memory;
    memory.WriteComponent(&root);
    const std::string expected(memory.Bytes().begin(), memory.Bytes().end());

    const fs::path target = Folder / "shop.pum";
    {
        TSafeFileStream stream(target.string());
        stream.WriteComponent(&root);
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(target), expected);

    // The file system refuses the bytes: the commit reports it; the file is not replaced.
    {
        FileSizeLimit limit(expected.size() - 1);
        TSafeFileStream stream(target.string());
        root.SetName("Other");
        stream.WriteComponent(&root);
        EXPECT_THROW(stream.Commit(), EWriteError);
    }
    EXPECT_EQ(ReadAll(target), expected);
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});
}

TEST_F(SafeFile, EmptyWriteStillCreatesTheFile)
{
    const fs::path target = Folder / "empty.pum";
    WriteAll(target, "old contents");
    {
        TSafeFileStream stream(target.string());
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(target), "");
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"empty.pum"});
}

TEST_F(SafeFile, ReplacingKeepsModeAndOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing owners and users needs root";
    const fs::path target = Folder / "shop.mp";
    WriteAll(target, "previous project");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    const std::string bytes = Bytes(5000, 'x');
    {
        TSafeFileStream stream(target.string());
        EXPECT_FALSE(stream.InPlace());
        WriteInPieces(stream, bytes);
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(target), bytes);
    const struct stat after = StatOf(target);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.mp"});
}

TEST_F(SafeFile, AbandonedSaveLeavesTheOldFile)
{
    const fs::path target = Folder / "shop.pum";
    const std::string old = Bytes(3000, 'o');
    WriteAll(target, old);
    {
        TSafeFileStream stream(target.string());
        WriteInPieces(stream, Bytes(2000, 'n'));
        // Destroyed without Commit(), as when the writer raises half-way.
    }
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});
}

TEST_F(SafeFile, WritePastTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    const fs::path target = Folder / "big.pum";
    const std::string old = Bytes(6000, 'o');
    WriteAll(target, old);
    {
        FileSizeLimit limit(4096);
        TSafeFileStream stream(target.string());
        const std::string bytes = Bytes(10000, 'n');
        EXPECT_EQ(stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())), 10000);
        try {
            stream.Commit();
            ADD_FAILURE() << "Commit() past the file-size limit succeeded";
        } catch (const EWriteError& e) {
            EXPECT_EQ(std::string(e.what()), WriteFailure(target, EFBIG, true));
        }
    }
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"big.pum"});
}

TEST_F(SafeFile, SymbolicLinksAreWrittenThrough)
{
    fs::create_directories(Folder / "real");
    fs::create_directories(Folder / "links");
    const fs::path real = Folder / "real" / "shop.pum";
    WriteAll(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    // A relative link, reached through an absolute one.
    fs::create_symlink("../real/shop.pum", Folder / "links" / "relative.pum");
    fs::create_symlink(Folder / "links" / "relative.pum", Folder / "absolute.pum");
    // A link to a file that does not exist yet.
    fs::create_symlink("real/new.pum", Folder / "dangling.pum");

    const std::string bytes = Bytes(1500, 'l');
    for (const char* name : {"absolute.pum", "dangling.pum"}) {
        TSafeFileStream stream((Folder / name).string());
        WriteInPieces(stream, bytes);
        stream.Commit();
    }
    EXPECT_EQ(ReadAll(real), bytes);
    EXPECT_EQ(ReadAll(Folder / "real" / "new.pum"), bytes);
    EXPECT_EQ(StatOf(real).st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(Folder / "absolute.pum"));
    EXPECT_TRUE(fs::is_symlink(Folder / "links" / "relative.pum"));
    EXPECT_TRUE(fs::is_symlink(Folder / "dangling.pum"));
    EXPECT_EQ(Entries(Folder / "real"), (std::set<std::string>{"shop.pum", "new.pum"}));
    EXPECT_EQ(Entries(Folder / "links"), std::set<std::string>{"relative.pum"});
}

// The protection of shared folders that a default Debian kernel gives (fs.protected_symlinks =
// 1), applied whatever this machine's setting: a link in a sticky folder that everyone may write
// (as /tmp) is followed only when it belongs to this user or to the folder's owner, also when it
// is a folder on the way or a later link of a chain. A refused save changes nothing.
TEST_F(SafeFile, SymbolicLinksInSharedStickyFolders)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links of another owner need root";
    struct Row {
        const char* Name;
        mode_t FolderMode;
        uid_t FolderOwner;
        uid_t LinkOwner;
        const char* Saved;    // the name given to the save, inside the test's folder
        const char* Refused;  // the link named in the refusal; nullptr: followed
    };
    const Row rows[] = {
        {"another user's link in root's /tmp", 01777, 0, kNobody, "shared/shop.pum", "shared/shop.pum"},
        {"another user's link to a folder on the way", 01777, 0, kNobody, "shared/real/shop.pum", "shared/real"},
        {"one's own link in a chain", 01777, 0, kNobody, "chain.pum", "shared/shop.pum"},
        {"one's own link", 01777, 0, 0, "shared/shop.pum", nullptr},
        {"the folder owner's link", 01777, kNobody, kNobody, "shared/shop.pum", nullptr},
        {"folder without the sticky bit", 0777, 0, kNobody, "shared/shop.pum", nullptr},
        {"sticky folder that others may not write", 01775, 0, kNobody, "shared/shop.pum", nullptr},
    };
    const fs::path real = Folder / "real" / "shop.pum";
    ForEachRow(rows, [&](const Row& row) {
        const fs::path shared = Folder / "shared";
        fs::remove_all(Folder / "real");
        fs::remove_all(shared);
        fs::remove(Folder / "chain.pum");
        fs::create_directories(Folder / "real");
        WriteAll(real, "old");
        fs::create_directories(shared);
        ASSERT_EQ(chown(shared.c_str(), row.FolderOwner, row.FolderOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), row.FolderMode), 0);
        fs::create_symlink(real, shared / "shop.pum");
        fs::create_symlink(Folder / "real", shared / "real");
        for (const char* link : {"shop.pum", "real"})
            ASSERT_EQ(lchown((shared / link).c_str(), row.LinkOwner, row.LinkOwner), 0);
        fs::create_symlink(shared / "shop.pum", Folder / "chain.pum");
        const std::string saved = (Folder / row.Saved).string();

        try {
            (void)TSafeFileStream::Save(saved, {reinterpret_cast<const std::uint8_t*>("new"), 3});
            EXPECT_EQ(row.Refused, nullptr) << "followed";
        } catch (const EFCreateError& e) {
            ASSERT_NE(row.Refused, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + saved + "\". The symbolic link " +
                                                  (Folder / row.Refused).string() +
                                                  " is not followed: it lies in a shared folder with the sticky bit "
                                                  "and belongs neither to this user nor to the folder's owner.");
        }
        EXPECT_EQ(ReadAll(real), row.Refused ? "old" : "new");
        EXPECT_TRUE(fs::is_symlink(shared / "shop.pum"));
        EXPECT_TRUE(fs::is_symlink(Folder / "chain.pum"));
        EXPECT_EQ(Entries(Folder / "real"), std::set<std::string>{"shop.pum"});
        EXPECT_EQ(Entries(shared), (std::set<std::string>{"real", "shop.pum"}));
    });
}

// Hides /proc from the calling process (in a mount namespace of its own), so that the save
// cannot link an unnamed file and names its temporary file from the start, as on a file system
// without O_TMPFILE. Returns an empty text or why it cannot.
std::string HideProc()
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, "size=4k") != 0)
        return "cannot hide /proc (" + std::string(std::strerror(errno)) + ")";
    return "";
}

// A folder that its users may write but not list (mode 1733, a drop box): saves into it work,
// new and replacing, alone and as a pair, with an unnamed temporary file and a named one; only
// the folder's flush after the rename, which needs it open for reading, is left out.
TEST_F(SafeFile, FolderThatMayBeWrittenButNotListed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const fs::path folder = Folder / "dropbox";
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), 01733), 0);
    const fs::path menu = folder / "shop.pum";
    const fs::path project = folder / "shop.mp";
    for (const bool withProc : {true, false}) {
        SCOPED_TRACE(withProc ? "unnamed temporary file" : "named temporary file");
        fs::remove(menu);
        fs::remove(project);
        const ChildProcess::Outcome outcome = ChildProcess::Run([&]() -> std::string {
            if (!withProc)
                if (const std::string hidden = HideProc(); !hidden.empty())
                    return "skip: " + hidden;
            const ChildProcess::Outcome saver = ChildProcess::Run(
                [&]() -> std::string {
                    if (DIR* listing = opendir(folder.c_str())) {
                        closedir(listing);
                        return "the folder can be listed";
                    }
                    for (const char* contents : {"first", "second"})
                        if (const auto notes = TSafeFileStream::Save(
                                menu.string(), {reinterpret_cast<const std::uint8_t*>(contents), std::strlen(contents)});
                            !notes.empty())
                            return notes.front();
                    TSaveTransaction pair;
                    pair.Add(menu.string(), [](TStream& out) { out.WriteBuffer("pair menu", 9); });
                    pair.Add(project.string(), [](TStream& out) { out.WriteBuffer("pair project", 12); });
                    const std::vector<std::string> notes = pair.Commit();
                    return notes.empty() ? "" : notes.front();
                },
                kNobody);
            return saver.CannotSwitch ? "skip: cannot switch to the unprivileged user" : saver.Failure;
        });
        if (outcome.Failure.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << outcome.Failure.substr(6);
        EXPECT_EQ(outcome.Failure, "");
        EXPECT_EQ(ReadAll(menu), "pair menu");
        EXPECT_EQ(ReadAll(project), "pair project");
        EXPECT_EQ(StatOf(menu).st_uid, kNobody);
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"shop.mp", "shop.pum"}));
    }
}

TEST_F(SafeFile, TargetsThatCannotBeCreated)
{
    WriteAll(Folder / "plain", "x");
    fs::create_directories(Folder / "folder.pum");
    fs::create_symlink("loop2.pum", Folder / "loop1.pum");
    fs::create_symlink("loop1.pum", Folder / "loop2.pum");
    const std::set<std::string> before = Entries(Folder);
    for (const char* name : {"missing/shop.pum", "plain/shop.pum", "folder.pum", "loop1.pum"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TSafeFileStream((Folder / name).string()), EFCreateError);
    }
    EXPECT_EQ(Entries(Folder), before);
    EXPECT_TRUE(fs::is_empty(Folder / "folder.pum"));
}

TEST_F(SafeFile, TargetReplacedByAFolderBeforeTheCommit)
{
    const fs::path target = Folder / "shop.pum";
    WriteAll(target, "old");
    {
        TSafeFileStream stream(target.string());
        WriteInPieces(stream, Bytes(100, 'n'));
        fs::remove(target);
        fs::create_directories(target);
        WriteAll(target / "inside", "kept");
        EXPECT_THROW(stream.Commit(), EWriteError);
    }
    EXPECT_EQ(ReadAll(target / "inside"), "kept");
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});
}

TEST_F(SafeFile, ReadOnlyFolderHoldingAWritableFileIsWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing owners and users needs root";
    const fs::path folder = Folder / "locked";
    fs::create_directories(folder);
    const fs::path target = folder / "shop.pum";
    WriteAll(target, "old contents that are longer than the new ones");
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const ino_t inode = StatOf(target).st_ino;

    RUN_AS_NOBODY([&]() -> std::string {
        TSafeFileStream stream(target.string());
        if (!stream.InPlace())
            return "a temporary file was made in a read-only folder";
        if (stream.Write("new", 3) != 3)
            return "short write";
        stream.Commit();
        return "";
    });
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(StatOf(target).st_ino, inode);
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0604u);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"shop.pum"});
}

TEST_F(SafeFile, UnprivilegedSaves)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing owners and users needs root";
    const fs::path folder = Folder / "home";
    fs::create_directories(folder);
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    // Read-only for its owner: writing in place would be refused, so the rename must be too.
    const fs::path readOnly = folder / "readonly.pum";
    WriteAll(readOnly, "keep me");
    ASSERT_EQ(chown(readOnly.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // Writable by everyone but owned by root: a replacement would change the owner, so the
    // file is written in place and keeps it.
    const fs::path shared = folder / "shared.pum";
    WriteAll(shared, "root's file");
    ASSERT_EQ(chmod(shared.c_str(), 0666), 0);
    const ino_t sharedInode = StatOf(shared).st_ino;

    RUN_AS_NOBODY([&]() -> std::string {
        try {
            TSafeFileStream refused(readOnly.string());
            return "a read-only file was opened for writing";
        } catch (const EFCreateError&) {
        }
        TSafeFileStream stream(shared.string());
        if (!stream.InPlace())
            return "root's file would be replaced by one owned by nobody";
        if (stream.Write("mine", 4) != 4)
            return "short write";
        stream.Commit();
        return "";
    });
    EXPECT_EQ(ReadAll(readOnly), "keep me");
    EXPECT_EQ(ReadAll(shared), "mine");
    EXPECT_EQ(StatOf(shared).st_uid, 0u);
    EXPECT_EQ(StatOf(shared).st_ino, sharedInode);
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"readonly.pum", "shared.pum"}));
}

// Between the preparation and the commit another user opens no file of the save: the new
// contents are in a file without a name (O_TMPFILE) or, where the system offers none (here:
// without /proc, in a mount namespace of a child process), in one that only its owner may open.
// The target gets its mode only as it is replaced.
TEST_F(SafeFile, NoOtherUserOpensAFileOfTheSaveBeforeItsCommit)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    struct Case {
        const char* Name;
        int TargetMode;  // -1: no target yet
        mode_t Final;
    };
    const Case cases[] = {{"new file", -1, 0644}, {"private file", 0600, 0600}, {"shared file", 0644, 0644}};
    const fs::path target = Folder / "shop.pum";
    const std::string secret = Bytes(5000, 's');
    for (const bool withProc : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (withProc ? "" : ", without /proc"));
            fs::remove(target);
            if (c.TargetMode >= 0) {
                WriteAll(target, "old");
                ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.TargetMode)), 0);
            }
            // Run in a child: it may hide /proc, and it must not leave the test's umask changed.
            const ChildProcess::Outcome saver = ChildProcess::Run([&]() -> std::string {
                if (!withProc && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                  mount("none", "/proc", "tmpfs", 0, "size=4k") != 0))
                    return "skip: cannot hide /proc (" + std::string(std::strerror(errno)) + ")";
                TProtectedSave save(target.string());
                save.Prepare({reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()});
                const ChildProcess::Outcome reader = ChildProcess::Run(
                    [&]() -> std::string {
                        for (const auto& entry : fs::directory_iterator(Folder)) {
                            const std::string name = entry.path().filename().string();
                            if (name == "shop.pum" && c.TargetMode == 0644)
                                continue;  // the old contents are open to everyone anyway
                            const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK);
                            if (fd >= 0) {
                                close(fd);
                                return "another user opened " + name;
                            }
                        }
                        return "";
                    },
                    kNobody);
                if (reader.CannotSwitch)
                    return "skip: cannot switch to the unprivileged user";
                save.Commit();
                return reader.Failure;
            });
            if (saver.Failure.rfind("skip: ", 0) == 0)
                GTEST_SKIP() << saver.Failure.substr(6);
            EXPECT_EQ(saver.Failure, "");
            EXPECT_EQ(ReadAll(target), secret);
            EXPECT_EQ(StatOf(target).st_mode & 07777, c.Final);
            EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});
        }
    }
}

// Another user who opens every new name in the folder the moment it appears, all through a
// hundred saves of a file that only root may read, never opens one: no temporary file is ever
// open to others, not even for the moment between its creation and its getting a mode.
TEST_F(SafeFile, NoOtherUserCatchesATemporaryFileAsItIsMade)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const fs::path target = Folder / "shop.pum";
    WriteAll(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const fs::path done = Folder / "done";
    std::thread saver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the reader is running
        const std::string secret = Bytes(3000, 's');
        for (int i = 0; i < 100; ++i) {
            TSafeFileStream stream(target.string());
            stream.WriteBuffer(secret.data(), static_cast<std::int64_t>(secret.size()));
            stream.Commit();
        }
        WriteAll(done, "");
    });
    const ChildProcess::Outcome reader = ChildProcess::Run(
        [&]() -> std::string {
            // Told of each new name at once, it opens it at once.
            const int watch = inotify_init1(IN_CLOEXEC);
            if (watch < 0 || inotify_add_watch(watch, Folder.c_str(), IN_CREATE) < 0)
                return std::string("cannot watch the folder: ") + std::strerror(errno);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
            alignas(inotify_event) char events[4096];
            for (;;) {
                pollfd wait {watch, POLLIN, 0};
                if (poll(&wait, 1, 100) <= 0) {
                    std::error_code ignored;
                    if (fs::exists(done, ignored) || std::chrono::steady_clock::now() > deadline)
                        return "";
                    continue;
                }
                const ssize_t length = read(watch, events, sizeof events);
                for (ssize_t at = 0; at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    if (event->len == 0 || std::string(event->name) == "done")
                        continue;
                    const int fd = open((Folder / event->name).c_str(), O_RDONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        close(fd);
                        return "another user opened " + std::string(event->name);
                    }
                }
            }
        },
        kNobody, 60);
    saver.join();
    if (reader.CannotSwitch)
        GTEST_SKIP() << "cannot switch to the unprivileged user";
    EXPECT_EQ(reader.Failure, "");
    EXPECT_EQ(ReadAll(target), Bytes(3000, 's'));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
}

// ---------------------------------------------------------------------------------------------
// Real file systems that fill up: a small tmpfs mounted by the test.

#define MOUNT_TMPFS(name, options)                                   \
    TmpfsMount name(options);                                        \
    if (!name.Mounted())                                             \
        GTEST_SKIP() << name.Reason()

// Saves bytes to target and returns the error text (empty when the save succeeded).
std::string SaveBytes(const fs::path& target, const std::string& bytes, bool* inPlace = nullptr)
{
    try {
        TSafeFileStream stream(target.string());
        if (inPlace)
            *inPlace = stream.InPlace();
        stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        stream.Commit();
        return "";
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.what();
    }
}

TEST(SafeFileOnTmpfs, FullDiskKeepsTheOldFile)
{
    MOUNT_TMPFS(disk, "size=64k");
    const fs::path target = disk.Path() / "shop.pum";
    const std::string old = Bytes(2543, 'o');
    WriteAll(target, old);
    bool inPlace = true;
    EXPECT_EQ(SaveBytes(target, Bytes(100000, 'n'), &inPlace), "EWriteError: " + WriteFailure(target, ENOSPC, true));
    EXPECT_FALSE(inPlace);
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Entries(disk.Path()), std::set<std::string>{"shop.pum"});
    // A new file that does not fit leaves nothing behind.
    EXPECT_EQ(SaveBytes(disk.Path() / "new.pum", Bytes(100000, 'n')),
              "EWriteError: " + WriteFailure(disk.Path() / "new.pum", ENOSPC, false));
    EXPECT_EQ(Entries(disk.Path()), std::set<std::string>{"shop.pum"});
    // What fits is saved.
    EXPECT_EQ(SaveBytes(target, Bytes(20000, 'f')), "");
    EXPECT_EQ(ReadAll(target), Bytes(20000, 'f'));
}

// A plain file stream (the tool's build output) names the file and the reason too.
TEST(SafeFileOnTmpfs, PlainFileStreamOnAFullDiskNamesTheFileAndTheReason)
{
    MOUNT_TMPFS(disk, "size=64k");
    const fs::path target = disk.Path() / "out.pum";
    TFileStream stream(target.string(), TFileMode::fmCreate);
    const std::string bytes = Bytes(100000, 'n');
    try {
        stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        ADD_FAILURE() << "100000 bytes fitted on a 64 KiB disk";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + target.string() + ": " + std::strerror(ENOSPC));
    }
}

// Without a free inode no temporary file can be made: the file is overwritten in place, after
// the room for the new contents has been reserved.
TEST(SafeFileOnTmpfs, NoFreeInodesWritesInPlaceAndKeepsTheOldFileWhenFull)
{
    // One inode for the root folder, one for the file.
    MOUNT_TMPFS(disk, "size=64k,nr_inodes=2");
    const fs::path target = disk.Path() / "shop.pum";
    const std::string old = Bytes(3000, 'o');
    WriteAll(target, old);
    ASSERT_EQ(ReadAll(target), old);
    const ino_t inode = StatOf(target).st_ino;

    bool inPlace = false;
    EXPECT_EQ(SaveBytes(target, Bytes(200000, 'n'), &inPlace), "EWriteError: " + WriteFailure(target, ENOSPC, true));
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(ReadAll(target), old);
    // Shorter and longer contents that fit replace the old ones exactly.
    for (const std::size_t size : {std::size_t {100}, std::size_t {30000}, std::size_t {0}}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(SaveBytes(target, Bytes(size, 's'), &inPlace), "");
        EXPECT_TRUE(inPlace);
        EXPECT_EQ(ReadAll(target), Bytes(size, 's'));
    }
    EXPECT_EQ(StatOf(target).st_ino, inode);
    EXPECT_EQ(Entries(disk.Path()), std::set<std::string>{"shop.pum"});
}

// A write that fails after the room was reserved (here: made to fail after 8 KiB) puts the old
// contents and length back. The file has a second hard link, so it is written in place.
TEST_F(SafeFile, FailureInTheMiddleOfAnInPlaceWriteRestoresTheOldContents)
{
    const fs::path target = Folder / "shop.pum";
    const std::string old = Bytes(3000, 'o');
    WriteAll(target, old);
    fs::create_hard_link(target, Folder / "link.pum");
    {
        SystemCallFault::Scope faults;
        SystemCallFault::FailWriteAfter(8192, EIO);
        bool inPlace = false;
        EXPECT_EQ(SaveBytes(target, Bytes(20000, 'n'), &inPlace), "EWriteError: " + WriteFailure(target, EIO, true));
        EXPECT_TRUE(inPlace);
    }
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(ReadAll(Folder / "link.pum"), old);
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"link.pum", "shop.pum"}));
}

// New contents past the file-size limit are refused before the in-place path writes a byte, also
// where the file system lets the room be reserved: the old contents, larger than the limit here,
// could not be put back after a write that failed half-way.
TEST_F(SafeFile, SizeLimitStopsAnInPlaceSaveOfALargerFileBeforeItWrites)
{
    const fs::path target = Folder / "shop.pum";
    const std::string old = Bytes(20000, 'o');
    WriteAll(target, old);
    fs::create_hard_link(target, Folder / "link.pum");
    {
        FileSizeLimit limit(8192);
        bool inPlace = false;
        EXPECT_EQ(SaveBytes(target, Bytes(30000, 'n'), &inPlace), "EWriteError: " + WriteFailure(target, EFBIG, true));
        EXPECT_TRUE(inPlace);
        // Contents within the limit are written, even over a larger file.
        EXPECT_EQ(SaveBytes(target, Bytes(5000, 'n')), "");
    }
    EXPECT_EQ(ReadAll(Folder / "link.pum"), Bytes(5000, 'n'));
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"link.pum", "shop.pum"}));
}

// On tmpfs the size limit already stops the reservation: nothing is written at all.
TEST(SafeFileOnTmpfs, SizeLimitStopsAnInPlaceSaveBeforeItWrites)
{
    MOUNT_TMPFS(disk, "size=256k,nr_inodes=2");
    const fs::path target = disk.Path() / "shop.pum";
    const std::string old = Bytes(3000, 'o');
    WriteAll(target, old);
    {
        FileSizeLimit limit(8192);
        bool inPlace = false;
        EXPECT_EQ(SaveBytes(target, Bytes(20000, 'n'), &inPlace), "EWriteError: " + WriteFailure(target, EFBIG, true));
        EXPECT_TRUE(inPlace);
    }
    EXPECT_EQ(ReadAll(target), old);
}

TEST(SafeFileOnTmpfs, ReadOnlyFolderHoldingAWritableFileAsAnOrdinaryUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing owners and users needs root";
    MOUNT_TMPFS(disk, "size=64k");
    const fs::path folder = disk.Path() / "locked";
    fs::create_directories(folder);
    const fs::path target = folder / "shop.pum";
    const std::string old = Bytes(2543, 'o');
    WriteAll(target, old);
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

    RUN_AS_NOBODY([&]() -> std::string {
        bool inPlace = false;
        std::string error = SaveBytes(target, Bytes(100000, 'n'), &inPlace);
        if (!inPlace)
            return "not written in place";
        if (error != "EWriteError: " + WriteFailure(target, ENOSPC, true))
            return "too large a save gave: " + error;
        if (ReadAll(target) != old)
            return "the old file was not kept";
        error = SaveBytes(target, Bytes(5000, 'f'));
        if (!error.empty())
            return "a save that fits failed: " + error;
        return "";
    });
    EXPECT_EQ(ReadAll(target), Bytes(5000, 'f'));
    EXPECT_EQ(StatOf(target).st_uid, kNobody);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"shop.pum"});
}

TEST_F(SafeFile, HardLinksAllSeeTheNewContents)
{
    const fs::path target = Folder / "shop.pum";
    const fs::path other = Folder / "other.pum";
    WriteAll(target, "old contents");
    fs::create_hard_link(target, other);
    const std::string bytes = Bytes(7000, 'h');
    bool inPlace = false;
    EXPECT_EQ(SaveBytes(target, bytes, &inPlace), "");
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(ReadAll(target), bytes);
    EXPECT_EQ(ReadAll(other), bytes);
    EXPECT_EQ(StatOf(target).st_nlink, 2u);
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"other.pum", "shop.pum"}));
}

// The replacement carries the old file's extended attributes; a user attribute stands for all
// of them (access control lists are system.posix_acl_* attributes, copied the same way).
TEST(SafeFileOnTmpfs, ExtendedAttributesAreKept)
{
    MOUNT_TMPFS(disk, "size=256k");
    const fs::path target = disk.Path() / "shop.pum";
    WriteAll(target, "old");
    const std::string value = "kept value";
    if (setxattr(target.c_str(), "user.vantrel", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    const ino_t inode = StatOf(target).st_ino;
    bool inPlace = true;
    EXPECT_EQ(SaveBytes(target, "new", &inPlace), "");
    EXPECT_FALSE(inPlace);
    EXPECT_NE(StatOf(target).st_ino, inode);
    EXPECT_EQ(ReadAll(target), "new");
    char read[64] = {};
    const ssize_t length = getxattr(target.c_str(), "user.vantrel", read, sizeof read);
    ASSERT_GE(length, 0) << std::strerror(errno);
    EXPECT_EQ(std::string(read, static_cast<std::size_t>(length)), value);
    EXPECT_EQ(Entries(disk.Path()), std::set<std::string>{"shop.pum"});
}

// An access control list granting the unprivileged user write access, in the kernel's xattr
// form: a version word, then entries of tag, permissions and id, sorted by tag.
std::string AccessList()
{
    std::string value;
    const auto word = [&value](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto entry = [&word](std::uint32_t tag, std::uint32_t perm, std::uint32_t id) {
        word(tag, 2);
        word(perm, 2);
        word(id, 4);
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    word(2, 4);                   // version
    entry(0x01, 6, kNoId);        // owner: rw
    entry(0x02, 6, kNobody);      // the user nobody: rw
    entry(0x04, 4, kNoId);        // owning group: r
    entry(0x10, 6, kNoId);        // mask: rw
    entry(0x20, 4, kNoId);        // others: r
    return value;
}

TEST(SafeFileOnTmpfs, AccessControlListsAreKept)
{
    MOUNT_TMPFS(disk, "size=256k");
    const fs::path target = disk.Path() / "shop.pum";
    WriteAll(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const std::string acl = AccessList();
    if (setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    const mode_t mode = StatOf(target).st_mode & 07777;
    EXPECT_EQ(mode, 0664u);  // the group bits show the mask
    bool inPlace = true;
    EXPECT_EQ(SaveBytes(target, "new", &inPlace), "");
    EXPECT_FALSE(inPlace);
    EXPECT_EQ(ReadAll(target), "new");
    char read[256] = {};
    const ssize_t length = getxattr(target.c_str(), "system.posix_acl_access", read, sizeof read);
    ASSERT_GE(length, 0) << std::strerror(errno);
    EXPECT_EQ(std::string(read, static_cast<std::size_t>(length)), acl);
    EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
    EXPECT_EQ(Entries(disk.Path()), std::set<std::string>{"shop.pum"});
}

// An attribute that the saving user may not set on a new file (a security.* one, set by root)
// is not dropped: the file is written in place instead and keeps it.
TEST(SafeFileOnTmpfs, AttributeThatCannotBeCopiedMeansInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing owners and users needs root";
    MOUNT_TMPFS(disk, "size=256k");
    const fs::path folder = disk.Path() / "home";
    fs::create_directories(folder);
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    const fs::path target = folder / "shop.pum";
    WriteAll(target, "old");
    ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0);
    const std::string value = "label";
    if (setxattr(target.c_str(), "security.vantrel", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "no security extended attributes here: " << std::strerror(errno);

    RUN_AS_NOBODY([&]() -> std::string {
        bool inPlace = false;
        const std::string error = SaveBytes(target, "new contents", &inPlace);
        if (!error.empty())
            return error;
        return inPlace ? "" : "the attribute would have been dropped";
    });
    EXPECT_EQ(ReadAll(target), "new contents");
    EXPECT_GE(getxattr(target.c_str(), "security.vantrel", nullptr, 0), 0);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"shop.pum"});
}

// ---------------------------------------------------------------------------------------------
// Leftovers of interrupted saves: marked temporary files and kept previous versions.

// Sets a file's modification time (a link's own) to seconds ago.
void MakeOlder(const fs::path& path, int seconds)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The names in the folder that start with prefix.
std::vector<std::string> EntriesStartingWith(const fs::path& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& name : Entries(folder))
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    return names;
}

std::span<const std::uint8_t> AsBytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The next save of a target removes a marked temporary file of an interrupted save only when it
// belongs to this user, is older than a minute and no running save holds it (its lock). It
// removes no kept previous version, and no name of another form, however old; a kept version
// that no save holds is named in the notes, of a single save and of a pair.
TEST_F(SafeFile, LeftoversOfInterruptedSaves)
{
    struct Row {
        const char* Name;
        const char* File;
        int Age;          // seconds
        bool Locked;      // held by a lock, as a running save holds its files
        bool OtherOwner;  // owned by the unprivileged user (only where the test runs as root)
        bool Link;        // a symbolic link to a file elsewhere
        bool Removed;
    };
    std::vector<Row> rows = {
        {"old temporary file", ".shop.pum.~vantrel-tmp-a1B2c3", 120, false, false, false, true},
        {"fresh temporary file", ".shop.pum.~vantrel-tmp-fresh1", 0, false, false, false, false},
        {"temporary file under a minute old", ".shop.pum.~vantrel-tmp-young1", 30, false, false, false, false},
        {"old temporary file of a running save", ".shop.pum.~vantrel-tmp-locked", 120, true, false, false, false},
        {"old kept version", ".shop.pum.~vantrel-old-Kept01", 120, false, false, false, false},
        {"kept version of a running save", ".shop.pum.~vantrel-old-Held01", 120, true, false, false, false},
        {"five letters", ".shop.pum.~vantrel-tmp-short", 120, false, false, false, false},
        {"seven letters", ".shop.pum.~vantrel-tmp-toolong", 120, false, false, false, false},
        {"not a letter", ".shop.pum.~vantrel-tmp-ab.def", 120, false, false, false, false},
        {"unmarked hidden copy", ".shop.pum.Ab3xYz", 120, false, false, false, false},
        {"another target", ".shop.pu.~vantrel-tmp-abcdef", 120, false, false, false, false},
        {"another target, other case", ".SHOP.PUM.~vantrel-tmp-abcdef", 120, false, false, false, false},
        {"not hidden", "shop.pum.~vantrel-tmp-abcdef", 120, false, false, false, false},
        {"other mark", ".shop.pum.~vantrel-tmq-abcdef", 120, false, false, false, false},
        {"link with a marked name", ".shop.pum.~vantrel-tmp-linked", 120, false, false, true, false},
    };
    if (geteuid() == 0)
        rows.push_back({"another user's old temporary file", ".shop.pum.~vantrel-tmp-nobody", 120, false, true, false, false});
    const fs::path target = Folder / "shop.pum";
    const fs::path elsewhere = Folder / "elsewhere.txt";
    WriteAll(target, "old");
    WriteAll(elsewhere, "not the save's");
    std::vector<int> locks;
    for (const Row& row : rows) {
        const fs::path file = Folder / row.File;
        if (row.Link)
            fs::create_symlink(elsewhere, file);
        else
            WriteAll(file, row.Name);
        if (row.OtherOwner) {
            ASSERT_EQ(lchown(file.c_str(), kNobody, kNobody), 0);
        }
        if (row.Locked) {
            const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(flock(fd, LOCK_SH), 0);
            locks.push_back(fd);
        }
        MakeOlder(file, row.Age);
    }
    const std::vector<std::string> expected = {
        "An interrupted save left the previous version of shop.pum as .shop.pum.~vantrel-old-Kept01"};

    EXPECT_EQ(TSafeFileStream::Save(target.string(), AsBytes("new")), expected);
    EXPECT_EQ(ReadAll(target), "new");
    ForEachRow(rows, [&](const Row& row) {
        EXPECT_EQ(fs::exists(fs::symlink_status(Folder / row.File)), !row.Removed);
        if (!row.Removed && !row.Link) {
            EXPECT_EQ(ReadAll(Folder / row.File), row.Name);
        }
    });
    EXPECT_EQ(ReadAll(elsewhere), "not the save's");

    // Save project reports it as well, once for the file whose kept version it is.
    TSaveTransaction pair;
    pair.Add(target.string(), [](TStream& out) { out.WriteBuffer("pair", 4); });
    pair.Add((Folder / "shop.mp").string(), [](TStream& out) { out.WriteBuffer("project", 7); });
    EXPECT_EQ(pair.Commit(), expected);
    EXPECT_EQ(ReadAll(Folder / ".shop.pum.~vantrel-old-Kept01"), "old kept version");
    for (const int fd : locks)
        close(fd);
}

// Real interrupted saves. A save killed after writing its temporary file, where the file system
// gives no unnamed files, leaves it under the marked name and without a lock, so the next save
// removes it once it is a minute old, but not the temporary file of the same age that a running
// save holds, which still commits. A Save project killed between its two renames leaves the
// menu file's previous version under a marked name: the next save names it and keeps it, and
// no save names the kept version of a save that is still running.
TEST_F(SafeFile, InterruptedSavesLeaveMarkedFilesThatTheNextSaveTakesCareOf)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hiding /proc needs root";
    const fs::path target = Folder / "shop.pum";
    const std::string temporaryPrefix = ".shop.pum.~vantrel-tmp-";
    WriteAll(target, "old");

    const ChildProcess::Outcome killed = ChildProcess::Run([&]() -> std::string {
        if (const std::string hidden = HideProc(); !hidden.empty())
            return "skip: " + hidden;
        TProtectedSave save(target.string());
        save.Prepare(AsBytes("killed"));
        raise(SIGKILL);
        return "not killed";
    });
    if (killed.Failure.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << killed.Failure.substr(6);
    ASSERT_FALSE(killed.TimedOut);
    const std::vector<std::string> left = EntriesStartingWith(Folder, temporaryPrefix);
    ASSERT_EQ(left.size(), 1u) << "the killed save left no marked temporary file";
    EXPECT_EQ(ReadAll(Folder / left.front()), "killed");
    MakeOlder(Folder / left.front(), 120);
    EXPECT_EQ(TSafeFileStream::Save(target.string(), AsBytes("next")), std::vector<std::string>{});
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});

    // A running save, held between its preparation and its commit until told to go on.
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        alarm(30);  // never outlives a test that failed
        close(ready[0]);
        close(go[1]);
        int status = 1;
        if (HideProc().empty()) {
            try {
                TProtectedSave save(target.string());
                save.Prepare(AsBytes("running"));
                char c = 'R';
                (void)!write(ready[1], &c, 1);
                if (read(go[0], &c, 1) == 1) {
                    save.Commit();
                    status = save.Finish().empty() ? 0 : 2;
                }
            } catch (...) {
                status = 3;
            }
        }
        _exit(status);
    }
    close(ready[1]);
    close(go[0]);
    char c = 0;
    pollfd wait {ready[0], POLLIN, 0};
    const bool prepared = poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1;
    const std::vector<std::string> before = EntriesStartingWith(Folder, temporaryPrefix);
    if (before.size() == 1)
        MakeOlder(Folder / before.front(), 120);
    const std::vector<std::string> notes = TSafeFileStream::Save(target.string(), AsBytes("meanwhile"));
    const std::vector<std::string> after = EntriesStartingWith(Folder, temporaryPrefix);
    (void)!write(go[1], "g", 1);
    close(go[1]);
    close(ready[0]);
    int status = -1;
    waitpid(running, &status, 0);
    ASSERT_TRUE(prepared) << "the running save did not get ready";
    ASSERT_EQ(before.size(), 1u) << "the running save has no marked temporary file";
    EXPECT_EQ(notes, std::vector<std::string>{});
    EXPECT_EQ(after, before);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the running save failed: " << status;
    EXPECT_EQ(ReadAll(target), "running");
    EXPECT_EQ(Entries(Folder), std::set<std::string>{"shop.pum"});

    // Killed between the two renames of Save project: the menu file is new, its previous version
    // kept under a second name.
    (void)ChildProcess::Run([&]() -> std::string {
        TProtectedSave save(target.string());
        save.Prepare(AsBytes("new menu"));
        save.Commit(true);
        raise(SIGKILL);
        return "not killed";
    });
    const std::vector<std::string> kept = EntriesStartingWith(Folder, ".shop.pum.~vantrel-old-");
    ASSERT_EQ(kept.size(), 1u) << "the killed save kept no previous version";
    EXPECT_EQ(ReadAll(Folder / kept.front()), "running");
    {
        // A save that keeps its own previous version meanwhile: that one is no leftover.
        TProtectedSave first(target.string());
        first.Prepare(AsBytes("first of a pair"));
        first.Commit(true);
        EXPECT_EQ(EntriesStartingWith(Folder, ".shop.pum.~vantrel-old-").size(), 2u);
        EXPECT_EQ(TSafeFileStream::Save(target.string(), AsBytes("meanwhile")),
                  std::vector<std::string>{"An interrupted save left the previous version of shop.pum as " + kept.front()});
        EXPECT_EQ(first.Finish(),
                  std::vector<std::string>{"An interrupted save left the previous version of shop.pum as " + kept.front()});
    }
    EXPECT_EQ(ReadAll(Folder / kept.front()), "running");
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"shop.pum", kept.front()}));
}

// ---------------------------------------------------------------------------------------------
// Names that are no regular file: refused at once by every load and save, never waited on.

TEST_F(SafeFile, NamedPipesFoldersAndDevicesAreRefusedAtOnce)
{
    const fs::path pipe = Folder / "pipe.pum";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    fs::create_directories(Folder / "folder.pum");
    struct Operation {
        const char* Name;
        std::function<void(const std::string&)> Run;
        const char* ErrorClass;
    };
    const Operation operations[] = {
        {"load", [](const std::string& name) { TFileStream stream(name, TFileMode::fmOpenRead); }, "EFOpenError"},
        {"bitmap", [](const std::string& name) { TBmpDecoder::ReadFile(name); }, "EFOpenError"},
        {"create", [](const std::string& name) { TFileStream stream(name, TFileMode::fmCreate); }, "EFCreateError"},
        {"save", [](const std::string& name) { TSafeFileStream stream(name); }, "EFCreateError"},
        {"save project",
         [](const std::string& name) {
             TSaveTransaction save;
             save.Add(name, [](TStream& out) { out.WriteBuffer("x", 1); });
             (void)save.Commit();
         },
         "EFCreateError"},
    };
    const std::pair<std::string, const char*> names[] = {
        {pipe.string(), "It is a named pipe"},
        {(Folder / "folder.pum").string(), "It is a folder"},
        {"/dev/null", "It is a device"},
    };
    for (const auto& [name, reason] : names) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(name + " " + operation.Name);
            const ChildProcess::Outcome outcome = ChildProcess::Run(
                [&, reasonText = std::string(reason)]() -> std::string {
                    try {
                        operation.Run(name);
                        return "not refused";
                    } catch (const Exception& e) {
                        const std::string message = e.what();
                        if (std::string(e.ClassName()) != operation.ErrorClass ||
                            message.find(name) == std::string::npos || message.find(reasonText) == std::string::npos)
                            return std::string(e.ClassName()) + ": " + message;
                    }
                    return "";
                },
                -1, 5);
            EXPECT_EQ(outcome.Failure, "");
        }
    }
    EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));
    EXPECT_TRUE(fs::is_empty(Folder / "folder.pum"));
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"folder.pum", "pipe.pum"}));
}

}  // namespace
