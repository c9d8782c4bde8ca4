#include "stream/TMemoryStream.h"

#include "base/EStreamError.h"

#include <algorithm>
#include <cstring>

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count)
{
    const std::int64_t available = Size() - FPosition;
    if (count <= 0 || available <= 0)
        return 0;
    const std::int64_t n = std::min(count, available);
    std::memcpy(buffer, FBytes.data() + FPosition, static_cast<std::size_t>(n));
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
        if (static_cast<std::size_t>(end) > FBytes.capacity())
            FBytes.reserve(std::max(static_cast<std::size_t>(end), FBytes.capacity() * 2));
        FBytes.resize(static_cast<std::size_t>(end));
    }
    std::memcpy(FBytes.data() + FPosition, buffer, static_cast<std::size_t>(n));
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
    if (offset < -base)
        throw EStreamError("Invalid stream position");
    FPosition = base + offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0)
        throw EStreamError("Invalid stream size");
    FBytes.resize(static_cast<std::size_t>(size));
    FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear()
{
    FBytes.clear();
    FPosition = 0;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes()
{
    std::vector<std::uint8_t> bytes = std::move(FBytes);
    Clear();
    return bytes;
}
