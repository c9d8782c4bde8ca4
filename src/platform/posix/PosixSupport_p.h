#pragma once
// Helpers shared by the POSIX implementations of the platform layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace PosixSupport {

// The system's reason for an error number, as text ("No space left on device").
std::string ErrorText(int error);

// What a name that is no regular file stands for ("It is a folder", "It is a named pipe", ...).
std::string NotRegularText(mode_t mode);

// Writes all count bytes at offset, going on after interrupted and partial writes. Returns 0, or
// the error number of the write that failed (ENOSPC for a write that took nothing).
int WriteAllAt(int fd, const std::uint8_t* bytes, std::size_t count, off_t offset);

// Reads all count bytes at offset. Returns 0, or the error number (EIO when the file ended early).
int ReadAllAt(int fd, std::uint8_t* bytes, std::size_t count, off_t offset);

}  // namespace PosixSupport
