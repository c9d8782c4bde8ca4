#pragma once
// A stream on a file. fmOpenRead opens an existing file for reading (EFOpenError when it cannot);
// fmCreate creates or truncates a file for writing (EFCreateError when it cannot). The file is
// closed when the stream is destroyed.
#include "stream/TStream.h"

#include <cstdint>
#include <cstdio>
#include <string>

enum class TFileMode { fmOpenRead, fmCreate };

class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

    const std::string& FileName() const { return FFileName; }

    // Test aid: the file accepts at most this many bytes in total, as on a full disk
    // (negative: no limit).
    void SetWriteLimit(std::int64_t limit) { FWriteLimit = limit; }

private:
    std::string FFileName;
    std::FILE* FFile = nullptr;
    std::int64_t FWritten = 0;
    std::int64_t FWriteLimit = -1;
};
