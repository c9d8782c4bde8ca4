#pragma once
// A stream on a file. fmOpenRead opens an existing file for reading (EFOpenError when it cannot);
// fmCreate creates or empties a file for writing (EFCreateError when it cannot). Only regular
// files are opened: a folder, a named pipe or a device is refused at once. The file is closed
// when the stream is destroyed. (A save that must keep the previous file uses TSafeFileStream.)
#include "platform/TPlatformFile.h"
#include "stream/TStream.h"

#include <cstdint>
#include <string>

enum class TFileMode { fmOpenRead, fmCreate };

class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;

    // Raises EReadError naming the file and the reason when the system fails.
    std::int64_t Read(void* buffer, std::int64_t count) override;
    // Raises EWriteError naming the file and the reason when the system refuses the bytes (a
    // full disk); returns fewer than count only at the test aid's limit below.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    const std::string& FileName() const { return FFile.FileName(); }

    // Test aid: the file accepts at most this many bytes in total, as on a full disk
    // (negative: no limit).
    void SetWriteLimit(std::int64_t limit) { FWriteLimit = limit; }

private:
    TPlatformFile FFile;
    std::int64_t FWritten = 0;
    std::int64_t FWriteLimit = -1;
};
