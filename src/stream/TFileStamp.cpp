/*
 * Builds a file's stamp from its status and an FNV-1a hash of its bytes, read through a 64 KiB
 * buffer so memory stays fixed for any file size.
 */
#include "stream/TFileStamp.h"

#include "base/Exception.h"

#include <array>

std::optional<TFileStamp> TFileStamp::Take(const std::string& fileName)
{
    const std::optional<TPlatformFile::TStatus> status = TPlatformFile::Status(fileName);
    // No status means no stamp; a status with unreadable bytes still gives a stamp whose hash is
    // empty.
    if (!status)
        return std::nullopt;
    return TFileStamp{*status, HashOf(fileName)};
}

std::uint64_t TFileStamp::Hash(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash)
{
    constexpr std::uint64_t Prime = 1099511628211ULL;
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * Prime;
    return hash;
}

std::optional<std::uint64_t> TFileStamp::HashOf(const std::string& fileName)
{
    try {
        TPlatformFile file = TPlatformFile::OpenRead(fileName);
        std::array<std::uint8_t, 64 * 1024> piece {};
        std::uint64_t hash = EmptyHash;
        for (;;) {
            const std::int64_t got = file.Read(piece.data(), static_cast<std::int64_t>(piece.size()));
            // A read of zero or fewer bytes ends the loop; an empty file gives EmptyHash.
            if (got <= 0)
                return hash;
            hash = Hash(piece.data(), static_cast<std::size_t>(got), hash);
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
}
