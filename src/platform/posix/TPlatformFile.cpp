/*
 * Owns one open regular file through a POSIX descriptor and offers blocking reads, writes, seeks
 * and its size, with static helpers to stat a path and list a folder. OpenRead and Create open
 * with O_NONBLOCK, then RegularAndBlocking refuses anything but a regular file and clears
 * O_NONBLOCK before the file is returned. A moved-from object holds handle -1, and only a
 * non-negative handle is closed. Write failures are not thrown but kept in FWriteFailure, after
 * which writes do nothing.
 */
#include "platform/TPlatformFile.h"

#include "PosixSupport_p.h"
#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EReadError.h"
#include "base/EStreamError.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using PosixSupport::ErrorText;

namespace {

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

// Files are opened with O_NONBLOCK so that a named pipe cannot make the open wait; once the file
// is known to be a regular file, its reads and writes block again. Returns why the file cannot
// be used, or an empty text.
std::string RegularAndBlocking(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return ErrorText(errno);
    if (!S_ISREG(info.st_mode))
        return PosixSupport::NotRegularText(info.st_mode);
    const int flags = fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared; the other status flags set by open stay.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ErrorText(errno);
    return {};
}

}  // namespace

TPlatformFile::TPlatformFile(std::string fileName, std::intptr_t handle)
    : FFileName(std::move(fileName)), FHandle(handle)
{
}

// The source gets handle -1 so that its destructor closes nothing.
TPlatformFile::TPlatformFile(TPlatformFile&& other) noexcept
    : FFileName(std::move(other.FFileName)), FHandle(std::exchange(other.FHandle, -1)),
      FWriteFailure(std::move(other.FWriteFailure))
{
}

TPlatformFile& TPlatformFile::operator=(TPlatformFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed before the other's is taken, so it is not leaked.
        if (FHandle >= 0)
            close(Fd(FHandle));
        FFileName = std::move(other.FFileName);
        FHandle = std::exchange(other.FHandle, -1);
        FWriteFailure = std::move(other.FWriteFailure);
    }
    return *this;
}

TPlatformFile::~TPlatformFile()
{
    if (FHandle >= 0)
        close(Fd(FHandle));
}

TPlatformFile TPlatformFile::OpenRead(const std::string& fileName)
{
    const auto fail = [&fileName](const std::string& reason) {
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    };
    // Without O_NONBLOCK the open of a named pipe would wait for a writer.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(ErrorText(errno));
    // Wrapped before the check, so that a throw from fail closes the descriptor through the
    // destructor.
    TPlatformFile file(fileName, fd);
    if (const std::string reason = RegularAndBlocking(fd); !reason.empty())
        fail(reason);
    return file;
}

TPlatformFile TPlatformFile::Create(const std::string& fileName)
{
    const auto fail = [&fileName](const std::string& reason) {
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    };
    // Opened without truncating first, so that a device or pipe is refused untouched.
    const int fd = open(fileName.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(errno == EISDIR ? PosixSupport::NotRegularText(S_IFDIR) : ErrorText(errno));
    TPlatformFile file(fileName, fd);
    if (const std::string reason = RegularAndBlocking(fd); !reason.empty())
        fail(reason);
    // Reached only for a regular file, so only such a file loses its contents.
    if (ftruncate(fd, 0) != 0)
        fail(ErrorText(errno));
    return file;
}

std::int64_t TPlatformFile::Read(void* buffer, std::int64_t count)
{
    // A zero or negative count reads nothing and returns 0.
    if (count <= 0)
        return 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t got = read(Fd(FHandle), bytes + done, static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EReadError("Cannot read " + FFileName + ": " + ErrorText(errno));
        // End of file stops the loop: asking 100 bytes with 40 left returns 40.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t TPlatformFile::Write(const void* buffer, std::int64_t count)
{
    // After the first failure every write returns 0, so the caller sees a short count while the
    // reason stays in FWriteFailure.
    if (count <= 0 || !FWriteFailure.empty())
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t written = write(Fd(FHandle), bytes + done, static_cast<std::size_t>(count - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that took nothing is reported as ENOSPC; the loop stops and the bytes written so
        // far are returned.
        if (written <= 0) {
            FWriteFailure = ErrorText(written < 0 ? errno : ENOSPC);
            break;
        }
        done += written;
    }
    return done;
}

std::int64_t TPlatformFile::Seek(std::int64_t offset, TFileOrigin origin)
{
    // Begin and Current map to SEEK_SET and SEEK_CUR; any other origin means SEEK_END.
    const int whence = origin == TFileOrigin::Begin ? SEEK_SET : origin == TFileOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(Fd(FHandle), static_cast<off_t>(offset), whence);
    if (position < 0)
        throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + ErrorText(errno));
    return position;
}

std::int64_t TPlatformFile::Size() const
{
    struct stat info {};
    if (fstat(Fd(FHandle), &info) != 0)
        throw EStreamError("Cannot size file \"" + FFileName + "\". " + ErrorText(errno));
    return info.st_size;
}

std::optional<TPlatformFile::TStatus> TPlatformFile::Status(const std::string& fileName)
{
    struct stat info {};
    // Any stat failure, a missing name included, gives no status rather than an error.
    if (stat(fileName.c_str(), &info) != 0)
        return std::nullopt;
#ifdef __APPLE__
    const timespec& modified = info.st_mtimespec;
#else
    const timespec& modified = info.st_mtim;
#endif
    // The modification time in nanoseconds since the epoch: 2 seconds and 5 ns give 2000000005.
    constexpr std::int64_t NanosPerSecond = 1000000000;
    return TStatus{static_cast<std::int64_t>(info.st_size),
                   static_cast<std::int64_t>(modified.tv_sec) * NanosPerSecond + modified.tv_nsec};
}

std::vector<std::string> TPlatformFile::FolderNames(const std::string& folder)
{
    // An empty folder name lists the current folder; closedir runs when dir leaves scope, on every
    // return.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
    std::vector<std::string> names;
    // A folder that cannot be opened yields an empty list, just like an empty folder.
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        // The names come in readdir order, unsorted, without . and ..
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}
