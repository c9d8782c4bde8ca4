#pragma once
// A stream held in memory: grows as it is written; reads stop at its size.
//
// The bytes live in one block that grows by doubling through realloc, so a stream written from
// empty does not copy its bytes at every growth, nor clear memory that it is about to fill (a
// large block grows in place or is moved by the system without copying).
#include "stream/TStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::span<const std::uint8_t> bytes);
    explicit TMemoryStream(const std::vector<std::uint8_t>& bytes) : TMemoryStream(std::span(bytes)) {}
    explicit TMemoryStream(const std::string& bytes);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }

    // Changes the size (new bytes are 0); the position is kept but never left beyond the end.
    void SetSize(std::int64_t size);
    void Clear();

    std::span<const std::uint8_t> Bytes() const { return {FMemory.get(), FSize}; }
    const std::uint8_t* Memory() const { return FMemory.get(); }
    // A copy of the bytes; the stream is left empty.
    std::vector<std::uint8_t> TakeBytes();

    // Test aid: the stream accepts at most this many bytes in total (negative: no limit).
    void SetWriteLimit(std::int64_t limit) { FWriteLimit = limit; }

private:
    struct TFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // Makes room for at least `capacity` bytes, doubling the block at least.
    void Reserve(std::size_t capacity);

    std::unique_ptr<std::uint8_t, TFree> FMemory;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    std::int64_t FPosition = 0;
    std::int64_t FWriteLimit = -1;
};
