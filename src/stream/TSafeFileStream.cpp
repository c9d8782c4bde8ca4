#include "stream/TSafeFileStream.h"

#include "base/EFCreateError.h"
#include "base/EStreamError.h"
#include "base/EWriteError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed before giving up, as the kernel does for a path (its ELOOP limit).
constexpr int kMaxLinkHops = 40;
// Names tried for the temporary file before the folder counts as unusable.
constexpr int kTempAttempts = 64;
// The temporary name is "." + the target's name + "." + six characters; the target's part is cut
// so that the whole stays within the usual 255-byte limit of a file name.
constexpr std::size_t kMaxTempBaseLength = 240;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the last component of the path through symbolic links to the file that a write would
// reach. A missing file (or a link pointing at one) ends the walk: that is the file to create.
std::string ResolveLinks(const std::string& fileName)
{
    std::string current = fileName;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t length = readlink(current.c_str(), link.data(), link.size());
            if (length < 0)
                return current;  // vanished or unreadable meanwhile: let the open report it
            if (static_cast<std::size_t>(length) < link.size()) {
                link.resize(static_cast<std::size_t>(length));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty() || link.front() != '/') {
            const std::string folder = FolderOf(current);
            link = (folder == "/" ? std::string("/") : folder + "/") + link;
        }
        current = link;
    }
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrorText(ELOOP));
}

}  // namespace

TSafeFileStream::TSafeFileStream(const std::string& fileName) : FFileName(fileName)
{
    FTargetName = ResolveLinks(fileName);
    FFolder = FolderOf(FTargetName);
    FBaseName = BaseOf(FTargetName);

    struct stat target {};
    const bool exists = stat(FTargetName.c_str(), &target) == 0;
    if (exists && S_ISREG(target.st_mode) && faccessat(AT_FDCWD, FTargetName.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrorText(errno));

    if (!FBaseName.empty() && (!exists || S_ISREG(target.st_mode))) {
        FFolderFd = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFolderFd >= 0 && CreateTemporary(exists, target.st_mode, target.st_uid, target.st_gid))
            return;
    }
    OpenInPlace();
}

TSafeFileStream::~TSafeFileStream()
{
    if (!FCommitted)
        Discard();
    if (FFolderFd >= 0)
        close(FFolderFd);
}

bool TSafeFileStream::CreateTemporary(bool targetExists, unsigned mode, unsigned uid, unsigned gid)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string prefix(1, '.');
    prefix.append(FBaseName, 0, kMaxTempBaseLength);
    prefix.push_back('.');

    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[pick(random)];
        // Created as an ordinary new file would be (0666 less the umask) unless a target exists.
        const int fd = openat(FFolderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        FFd = fd;
        FTempName = name;
        if (targetExists) {
            struct stat created {};
            bool kept = fstat(fd, &created) == 0;
            // The owner first: changing it may clear the set-id bits that the mode then restores.
            if (kept && (created.st_uid != uid || created.st_gid != gid))
                kept = fchown(fd, uid, gid) == 0;
            if (kept)
                kept = fchmod(fd, mode & 07777) == 0;
            if (!kept) {
                Discard();
                return false;
            }
        }
        return true;
    }
    return false;
}

void TSafeFileStream::OpenInPlace()
{
    if (FFolderFd >= 0) {
        close(FFolderFd);
        FFolderFd = -1;
    }
    FInPlace = true;
    FFd = open(FTargetName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0)
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + ErrorText(errno));
}

std::int64_t TSafeFileStream::Write(const void* buffer, std::int64_t count)
{
    if (FFd < 0 || FError != 0 || count <= 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t written = write(FFd, bytes + done, static_cast<std::size_t>(count - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing without an error is a full device in all but name.
            FError = written < 0 ? errno : ENOSPC;
            break;
        }
        done += written;
    }
    return done;
}

std::int64_t TSafeFileStream::Read(void*, std::int64_t)
{
    return 0;
}

std::int64_t TSafeFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t position = FFd < 0 ? -1 : lseek(FFd, static_cast<off_t>(offset), whence);
    if (position < 0)
        throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + ErrorText(FFd < 0 ? EBADF : errno));
    return position;
}

std::int64_t TSafeFileStream::Size()
{
    struct stat info {};
    if (FFd < 0 || fstat(FFd, &info) != 0)
        throw EStreamError("Cannot size file \"" + FFileName + "\". " + ErrorText(FFd < 0 ? EBADF : errno));
    return info.st_size;
}

void TSafeFileStream::Commit()
{
    const auto fail = [this](int error) {
        throw EWriteError("Cannot write file \"" + FFileName + "\". " + ErrorText(error));
    };
    if (FCommitted)
        return;
    if (FError != 0)
        fail(FError);
    if (FFd < 0)
        fail(EBADF);  // an earlier Commit() failed after closing the file
    // Devices and pipes written in place cannot be synchronised; that is no failure of the save.
    if (fsync(FFd) != 0 && errno != EINVAL && errno != EROFS)
        fail(errno);
    const int fd = FFd;
    FFd = -1;
    if (close(fd) != 0)
        fail(errno);
    if (!FInPlace) {
        if (renameat(FFolderFd, FTempName.c_str(), FFolderFd, FBaseName.c_str()) != 0)
            fail(errno);
        FTempName.clear();
        // Make the new directory entry durable too. The file is already in place when this fails,
        // so a failure here is not reported as a failed save.
        (void)fsync(FFolderFd);
    }
    FCommitted = true;
}

void TSafeFileStream::Discard() noexcept
{
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTempName.empty() && FFolderFd >= 0) {
        unlinkat(FFolderFd, FTempName.c_str(), 0);
        FTempName.clear();
    }
}
