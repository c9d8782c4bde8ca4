/*
 * Keeps the armed faults in file-local state under one mutex, and supplies the unlinkat and pwrite
 * wrappers the linker calls in place of the real ones. Each wrapper reads that state under the
 * lock, then either fails with the stored errno or passes the call on to its __real_ counterpart.
 * An unlink fault stays armed until Clear, while a write fault disarms itself once it has failed.
 */
#include "support/SystemCallFault.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/types.h>

extern "C" {
int __real_unlinkat(int folder, const char* name, int flags);
ssize_t __real_pwrite(int fd, const void* bytes, size_t count, off_t offset);
int __wrap_unlinkat(int folder, const char* name, int flags);
ssize_t __wrap_pwrite(int fd, const void* bytes, size_t count, off_t offset);
}

namespace {

std::mutex Lock;
std::string UnlinkPrefix;
// Zero means no unlink fault, so FailUnlink with error 0 arms nothing.
int UnlinkError = 0;
bool WriteArmed = false;
// The bytes still let through before the armed write fails.
std::size_t WriteBudget = 0;
int WriteError = 0;

}  // namespace

namespace SystemCallFault {

void FailUnlink(const std::string& prefix, int error)
{
    const std::lock_guard<std::mutex> guard(Lock);
    UnlinkPrefix = prefix;
    UnlinkError = error;
}

void FailWriteAfter(std::size_t bytes, int error)
{
    const std::lock_guard<std::mutex> guard(Lock);
    WriteArmed = true;
    WriteBudget = bytes;
    WriteError = error;
}

void Clear()
{
    const std::lock_guard<std::mutex> guard(Lock);
    UnlinkError = 0;
    UnlinkPrefix.clear();
    // WriteBudget and WriteError stay as they are; with WriteArmed false, pwrite never reads them.
    WriteArmed = false;
}

}  // namespace SystemCallFault

extern "C" int __wrap_unlinkat(int folder, const char* name, int flags)
{
    {
        const std::lock_guard<std::mutex> guard(Lock);
        // An empty prefix compares zero characters, so it matches every name.
        if (UnlinkError != 0 && std::strncmp(name, UnlinkPrefix.c_str(), UnlinkPrefix.size()) == 0) {
            errno = UnlinkError;
            return -1;
        }
    }
    return __real_unlinkat(folder, name, flags);
}

extern "C" ssize_t __wrap_pwrite(int fd, const void* bytes, size_t count, off_t offset)
{
    {
        const std::lock_guard<std::mutex> guard(Lock);
        if (WriteArmed) {
            if (WriteBudget == 0) {
                WriteArmed = false;
                errno = WriteError;
                return -1;
            }
            // The lock is held across the real call. Example: after FailWriteAfter(10, ENOSPC), a
            // 16-byte pwrite writes at most 10 bytes and leaves a budget of 0, so the next call
            // fails with ENOSPC and disarms.
            const ssize_t written = __real_pwrite(fd, bytes, std::min(count, WriteBudget), offset);
            // A failed or empty real write leaves the budget as it was.
            if (written > 0)
                WriteBudget -= static_cast<std::size_t>(written);
            return written;
        }
    }
    return __real_pwrite(fd, bytes, count, offset);
}
