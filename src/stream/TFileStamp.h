#pragma once
// What a file on disk held when the designer last read or wrote it: its size and modification
// time as the system tells them, and a hash of its bytes. A later status that differs in size
// means other bytes; one that differs only in time is compared by the hash, so that a file
// rewritten with the same bytes counts as unchanged.
#include "platform/TPlatformFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class TFileStamp {
public:
    // The file as it is now; nullopt when it cannot be found. Its hash is nullopt when its status
    // can be told but its bytes cannot be read (no permission, no regular file).
    static std::optional<TFileStamp> Take(const std::string& fileName);

    // 64-bit FNV-1a of bytes, continuing from hash (start with EmptyHash).
    static constexpr std::uint64_t EmptyHash = 14695981039346656037ULL;
    static std::uint64_t Hash(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash = EmptyHash);
    // The hash of a file's bytes; nullopt when they cannot be read.
    static std::optional<std::uint64_t> HashOf(const std::string& fileName);

    TPlatformFile::TStatus Status;
    std::optional<std::uint64_t> BytesHash;
};
