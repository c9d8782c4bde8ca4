#pragma once
// A stream held in memory: grows as it is written; reads stop at its size.
#include "stream/TStream.h"

#include <cstdint>
#include <string>
#include <vector>

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}
    explicit TMemoryStream(const std::string& bytes) : FBytes(bytes.begin(), bytes.end()) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FBytes.size()); }

    // Changes the size; the position is kept but never left beyond the end.
    void SetSize(std::int64_t size);
    void Clear();

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    const std::uint8_t* Memory() const { return FBytes.data(); }
    // Hands the bytes over and leaves the stream empty.
    std::vector<std::uint8_t> TakeBytes();

    // Test aid: the stream accepts at most this many bytes in total (negative: no limit).
    void SetWriteLimit(std::int64_t limit) { FWriteLimit = limit; }

private:
    std::vector<std::uint8_t> FBytes;
    std::int64_t FPosition = 0;
    std::int64_t FWriteLimit = -1;
};
