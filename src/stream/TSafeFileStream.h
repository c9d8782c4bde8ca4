#pragma once
// A write-only file stream that replaces its target only once everything has been written.
//
// The bytes are gathered in memory; Commit() hands them to the platform's protected save
// (platform/TProtectedSave.h), which writes them to a temporary file beside the target, flushes
// it and renames it over the target, or, where that cannot be done faithfully (no temporary file
// can be made, the owner or an extended attribute cannot be carried over, the file has several
// hard links), overwrites the target in place after reserving the room and keeping its old
// contents, which are written back on any failure. Until Commit() the target is untouched;
// destroying the stream without a successful Commit() leaves the old file byte for byte and
// nothing else behind.
//
// - A target that is a symbolic link (or a chain of them) is resolved: the file it points to is
//   replaced, the link stays a link. A link that someone else put into a shared sticky folder
//   (/tmp) is refused with EFCreateError.
// - An existing file keeps its permission bits, owner and group and extended attributes.
// - A target that exists and is no regular file (a folder, a named pipe, a device) is refused at
//   once with EFCreateError, and so is an existing target that this process may not write.
// - A failed write raises EWriteError naming the file and the system's reason.
#include "stream/TMemoryStream.h"
#include "stream/TStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TProtectedSave;

class TSafeFileStream : public TStream {
public:
    // Prepares the save: resolves the target and creates the temporary file (or opens the target
    // in place). Raises EFCreateError when neither can be done.
    explicit TSafeFileStream(const std::string& fileName);
    ~TSafeFileStream() override;

    // The stream is write-only: reading yields nothing.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Takes all count bytes (they are held until Commit()).
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    // Positions within the bytes written so far. Raises EStreamError when it cannot.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // Writes the bytes to the disk and puts them in place of the target. Raises EWriteError
    // naming the file and the reason when that fails; the target then keeps its previous
    // contents. Returns notes for the user about a save that succeeded but left something behind
    // (a previous version that could not be removed) or found what an interrupted save left (a
    // previous version under a marked name); normally none.
    std::vector<std::string> Commit();

    // Saves bytes as the file fileName through the protected save, as a stream would: the one
    // way every program of the project writes a file of the user's. Raises as the constructor
    // and Commit() do; returns Commit()'s notes.
    [[nodiscard]] static std::vector<std::string> Save(const std::string& fileName, std::span<const std::uint8_t> bytes);

    // The name as given, and the file that is actually written (symbolic links resolved).
    const std::string& FileName() const { return FFileName; }
    const std::string& TargetName() const;
    // True when the target itself is written (no temporary file).
    bool InPlace() const;

private:
    std::string FFileName;
    TMemoryStream FBuffer;
    std::unique_ptr<TProtectedSave> FSave;
    bool FCommitted = false;
};
