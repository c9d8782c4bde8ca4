/*
 * Implements a stream in memory over one block obtained with realloc and freed by the unique_ptr's
 * free deleter. FSize bytes of FCapacity are valid. The position may lie beyond FSize: a read
 * there returns 0, and a write there first fills the gap with zeros. A non-negative write limit
 * caps the end position of every write.
 */
#include "stream/TMemoryStream.h"

#include "base/EStreamError.h"

#include <algorithm>
#include <cstring>
#include <new>

TMemoryStream::TMemoryStream(std::span<const std::uint8_t> bytes)
{
    // An empty span reserves nothing and copies nothing, which leaves FMemory null.
    Reserve(bytes.size());
    if (!bytes.empty())
        std::memcpy(FMemory.get(), bytes.data(), bytes.size());
    FSize = bytes.size();
}

TMemoryStream::TMemoryStream(const std::string& bytes)
    : TMemoryStream(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
{
}

void TMemoryStream::Reserve(std::size_t capacity)
{
    if (capacity <= FCapacity)
        return;
    // The block grows to at least twice its capacity: a 100-byte block asked for 101 bytes becomes
    // 200 bytes.
    capacity = std::max(capacity, FCapacity * 2);
    auto* grown = static_cast<std::uint8_t*>(std::realloc(FMemory.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    // realloc succeeded and may have freed the old pointer, so the pointer is released rather than
    // reset. On failure the code throws before this point, and the old block stays owned.
    static_cast<void>(FMemory.release()); // realloc has taken it over
    FMemory.reset(grown);
    FCapacity = capacity;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    // A position beyond the end makes available negative, so the read returns 0.
    const std::int64_t available = Size() - FPosition;
    if (count <= 0 || available <= 0)
        return 0;
    const std::int64_t n = std::min(count, available);
    std::memcpy(buffer, FMemory.get() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    std::int64_t n = count;
    if (FWriteLimit >= 0)
        n = std::clamp<std::int64_t>(FWriteLimit - FPosition, 0, count);
    if (n == 0)
        return 0;
    const std::int64_t end = FPosition + n;
    if (end > Size()) {
        Reserve(static_cast<std::size_t>(end));
        // A position beyond the end leaves a gap of zeros.
        if (FPosition > Size())
            std::memset(FMemory.get() + FSize, 0, static_cast<std::size_t>(FPosition - Size()));
        FSize = static_cast<std::size_t>(end);
    }
    std::memcpy(FMemory.get() + FPosition, buffer, static_cast<std::size_t>(n));
    FPosition = end;
    return n;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = FPosition;
    else if (origin == TSeekOrigin::soEnd)
        base = Size();
    // Only negative positions are rejected; a position past the end is allowed.
    if (offset < -base)
        throw EStreamError("Invalid stream position");
    FPosition = base + offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0)
        throw EStreamError("Invalid stream size");
    const auto newSize = static_cast<std::size_t>(size);
    // Shrinking keeps the capacity; only growth reallocates.
    Reserve(newSize);
    if (newSize > FSize)
        std::memset(FMemory.get() + FSize, 0, newSize - FSize);
    FSize = newSize;
    FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear()
{
    // Frees the block; the write limit is kept.
    FMemory.reset();
    FSize = FCapacity = 0;
    FPosition = 0;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes()
{
    // The bytes are copied before Clear frees the block.
    std::vector<std::uint8_t> bytes(Bytes().begin(), Bytes().end());
    Clear();
    return bytes;
}
