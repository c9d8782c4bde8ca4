#pragma once
// An open file of the operating system, named by a UTF-8 path (bytes as the system takes them on
// POSIX). Only regular files are opened: a folder, a named pipe, a device or a socket is refused
// at once, before anything could wait on it (opening a named pipe for reading would otherwise
// block until some other program opened it for writing).
//
// - OpenRead opens an existing file for reading; EFOpenError when it cannot or when it is no
//   regular file.
// - Create creates a file, or empties an existing regular file, for reading and writing;
//   EFCreateError when it cannot or when the name belongs to something else than a regular file.
//   (Saves that must keep the previous file go through TProtectedSave instead.)
//
// Failures name the file and the system's reason. The file is closed when the object is
// destroyed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TFileOrigin { Begin, Current, End };

class TPlatformFile {
public:
    static TPlatformFile OpenRead(const std::string& fileName);
    static TPlatformFile Create(const std::string& fileName);

    // What the system tells of a named file without opening it (a link is followed): its size
    // and its last modification time, in the system's finest unit (nanoseconds since 1970 on
    // POSIX, 100-nanosecond ticks since 1601 on Windows), only ever compared with another
    // status of this system.
    struct TStatus {
        std::int64_t Size = 0;
        std::int64_t Modified = 0;
        bool operator==(const TStatus&) const = default;
    };
    // nullopt when the name names nothing whose status can be told (it is gone, or its folder
    // cannot be searched).
    static std::optional<TStatus> Status(const std::string& fileName);
    // The names of the entries of a folder ("" for the current folder), without "." and "..",
    // in no particular order; empty when the folder cannot be listed.
    static std::vector<std::string> FolderNames(const std::string& folder);

    TPlatformFile(TPlatformFile&& other) noexcept;
    TPlatformFile& operator=(TPlatformFile&& other) noexcept;
    TPlatformFile(const TPlatformFile&) = delete;
    TPlatformFile& operator=(const TPlatformFile&) = delete;
    ~TPlatformFile();

    // Reads up to count bytes at the position; returns how many (0 at the end). Raises
    // EReadError naming the file and the reason when the system fails.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Writes up to count bytes at the position; returns how many were taken. Fewer means the
    // system refused the rest (a full disk, the file-size limit); WriteFailure() then says why.
    std::int64_t Write(const void* buffer, std::int64_t count);
    // Moves the position; returns the new one. Raises EStreamError when it cannot.
    std::int64_t Seek(std::int64_t offset, TFileOrigin origin);
    // The file's size now. Raises EStreamError when it cannot be told.
    std::int64_t Size() const;

    const std::string& FileName() const { return FFileName; }
    // The system's reason for the first write that fell short, as text; empty while none did.
    const std::string& WriteFailure() const { return FWriteFailure; }

private:
    TPlatformFile(std::string fileName, std::intptr_t handle);

    std::string FFileName;
    std::intptr_t FHandle = -1;  // the system's handle (a file descriptor on POSIX)
    std::string FWriteFailure;
};
