/*
 * Turns errno values and file modes into message text, and writes or reads an exact byte range at
 * an offset, retrying interrupted calls and returning an errno value, 0 on success.
 */
#include "PosixSupport_p.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace PosixSupport {

std::string ErrorText(int error)
{
    return std::strerror(error);
}

std::string NotRegularText(mode_t mode)
{
    if (S_ISDIR(mode))
        return "It is a folder";
    if (S_ISFIFO(mode))
        return "It is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "It is a device";
    if (S_ISSOCK(mode))
        return "It is a socket";
    return "It is not a regular file";
}

int WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        // pwrite leaves the descriptor's position untouched; a partial write moves on by done,
        // e.g. 100 bytes at offset 4096 with 60 written resumes at 4156 with 40.
        const ssize_t written = pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;  // a write that takes nothing without an error is a full device
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

int ReadAllAt(int fd, std::uint8_t* bytes, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // A zero read before count bytes arrive means the file ended early, reported as EIO.
        if (got == 0)
            return EIO;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

}  // namespace PosixSupport
