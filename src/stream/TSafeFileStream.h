#pragma once
// A write-only file stream that replaces its target only once everything has been written.
//
// The bytes go to a temporary file created beside the target (same folder, so the final rename
// cannot cross file systems). Commit() flushes the temporary file to the disk and renames it over
// the target; until then the target keeps its previous contents. Destroying the stream without a
// successful Commit() removes the temporary file, so a failed save leaves the old file byte for
// byte and nothing else behind.
//
// - A target that is a symbolic link (or a chain of them) is resolved: the file it points to is
//   replaced, the link stays a link.
// - An existing file keeps its permission bits and, where the process may set them, its owner
//   and group. When the owner cannot be kept, the file is written in place instead.
// - When no temporary file can be made beside the target (a read-only folder holding a writable
//   file, a name too long for a suffix), or the target exists and is not a regular file (a device,
//   a pipe), the target itself is truncated and written in place, as a plain file stream would.
//   A failure then leaves whatever was written before it.
// - An existing target that this process may not write is refused with EFCreateError, as opening
//   it in place would be; the rename must not turn a read-only file into a writable save.
#include "stream/TStream.h"

#include <cstdint>
#include <string>

class TSafeFileStream : public TStream {
public:
    // Prepares the save: resolves the target and creates the temporary file (or opens the target
    // in place). Raises EFCreateError when neither can be done.
    explicit TSafeFileStream(const std::string& fileName);
    ~TSafeFileStream() override;

    // The stream is write-only: reading yields nothing.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Writes up to count bytes; returns how many were taken (fewer when the file system refuses,
    // for instance on a full disk or past the file-size limit). After a short write the stream is
    // failed: it takes nothing more, and Commit() raises instead of replacing the target.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    // Positions within the bytes written so far. Raises EStreamError when it cannot.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // Flushes the written bytes to the disk and puts them in place of the target. Raises
    // EWriteError when a write failed earlier, the flush fails or the target cannot be replaced;
    // the target then keeps its previous contents (unless the stream writes in place).
    void Commit();

    // The name as given, and the file that is actually written (symbolic links resolved).
    const std::string& FileName() const { return FFileName; }
    const std::string& TargetName() const { return FTargetName; }
    // True when the target itself is being written (no temporary file).
    bool InPlace() const { return FInPlace; }

private:
    void OpenInPlace();
    bool CreateTemporary(bool targetExists, unsigned mode, unsigned uid, unsigned gid);
    void Discard() noexcept;

    std::string FFileName;
    std::string FTargetName;
    std::string FFolder;     // the target's folder
    std::string FBaseName;   // the target's name inside its folder
    std::string FTempName;   // the temporary file's name inside the folder; empty when in place
    int FFolderFd = -1;
    int FFd = -1;
    bool FInPlace = false;
    int FError = 0;          // errno of the first failed write; 0 while none failed
    bool FCommitted = false;
};
