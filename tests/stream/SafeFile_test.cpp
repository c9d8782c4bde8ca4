// The safe save: a file is replaced only by a complete, flushed copy; a failed save leaves the
// previous file byte for byte and no temporary file. Tests run as root, whom folder permissions
// do not stop, so writes are made to fail by a file-size limit, by changing the target under the
// stream, or inside a child process that gives up root.
#include "base/EFCreateError.h"
#include "base/EWriteError.h"
#include "model/TComponent.h"
#include "stream/TMemoryStream.h"
#include "stream/TSafeFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string Bytes(std::size_t count, char seed)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7));
    return bytes;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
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

// Lowers the file-size limit of this process for the scope; a write past it fails with EFBIG
// instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FSaved {};
    void (*FOldHandler)(int) = nullptr;
};

// Runs the body in a child process that has given up root for the unprivileged user, so that
// permissions apply. The body returns an empty text on success, else what went wrong.
void RunAsNobody(const std::function<std::string()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string failure;
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            failure = "cannot drop root";
        } else {
            try {
                failure = body();
            } catch (const Exception& e) {
                failure = std::string("unexpected ") + e.ClassName() + ": " + e.what();
            }
        }
        if (!failure.empty())
            std::fprintf(stderr, "child: %s\n", failure.c_str());
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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

    // The writer reports the stream's shortfall; the file is not replaced.
    {
        FileSizeLimit limit(expected.size() - 1);
        TSafeFileStream stream(target.string());
        root.SetName("Other");
        EXPECT_THROW(stream.WriteComponent(&root), EWriteError);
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
        const std::int64_t taken = stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(taken, 4096);
        // A failed stream takes nothing more, even a small piece that would fit.
        EXPECT_EQ(stream.Write("x", 1), 0);
        try {
            stream.Commit();
            ADD_FAILURE() << "Commit() after a short write succeeded";
        } catch (const EWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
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

TEST_F(SafeFile, DevicesAreWrittenInPlace)
{
    TSafeFileStream stream("/dev/null");
    EXPECT_TRUE(stream.InPlace());
    EXPECT_EQ(stream.Write("abc", 3), 3);
    EXPECT_NO_THROW(stream.Commit());
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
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

    RunAsNobody([&]() -> std::string {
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

    RunAsNobody([&]() -> std::string {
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

}  // namespace
