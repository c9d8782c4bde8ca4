// Files on Windows: opened by their UTF-16 names, with the same refusals as on POSIX (a folder, a
// named pipe or a device is no file to read or write).
#include "platform/TPlatformFile.h"

#include "WindowsSupport_p.h"
#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EReadError.h"
#include "base/EStreamError.h"

#include <algorithm>
#include <utility>

using WindowsSupport::ErrorText;
using WindowsSupport::Wide;

namespace {

// Marks an object that holds no handle, after a move or otherwise. The destructor and move
// assignment skip closing it.
constexpr std::intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE as an integer
// ReadFile takes a DWORD count: larger reads go in pieces of this size.
constexpr std::int64_t kMaxReadChunk = 1 << 30;

// Handles are stored as integers in the class; this casts one back for the API calls.
HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Opens a name that must be a regular file; on failure returns the reason as text.
HANDLE OpenRegular(const std::string& fileName, DWORD access, DWORD disposition, std::string& reason)
{
    const std::wstring name = Wide(fileName);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A folder is refused by its attributes before any open. A missing name gives
    // INVALID_FILE_ATTRIBUTES and falls through, so that CreateFileW reports the reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = WindowsSupport::NotRegularText(FILE_TYPE_UNKNOWN, attributes);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE file = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = ErrorText(GetLastError());
        return file;
    }
    // Pipes, consoles and other devices can open successfully but report a type other than
    // FILE_TYPE_DISK. Such a handle is closed again and the name refused.
    const DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(file);
        reason = WindowsSupport::NotRegularText(type, attributes);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

TPlatformFile::TPlatformFile(std::string fileName, std::intptr_t handle)
    : FFileName(std::move(fileName)), FHandle(handle)
{
}

// The moved-from object is left with kNoHandle, so its destructor closes nothing.
TPlatformFile::TPlatformFile(TPlatformFile&& other) noexcept
    : FFileName(std::move(other.FFileName)), FHandle(std::exchange(other.FHandle, kNoHandle)),
      FWriteFailure(std::move(other.FWriteFailure))
{
}

TPlatformFile& TPlatformFile::operator=(TPlatformFile&& other) noexcept
{
    if (this != &other) {
        // The handle already held is closed before the other's is taken. Self-assignment is
        // skipped because it would otherwise close the object's own handle.
        if (FHandle != kNoHandle)
            CloseHandle(Handle(FHandle));
        FFileName = std::move(other.FFileName);
        FHandle = std::exchange(other.FHandle, kNoHandle);
        FWriteFailure = std::move(other.FWriteFailure);
    }
    return *this;
}

TPlatformFile::~TPlatformFile()
{
    if (FHandle != kNoHandle)
        CloseHandle(Handle(FHandle));
}

TPlatformFile TPlatformFile::OpenRead(const std::string& fileName)
{
    std::string reason;
    const HANDLE file = OpenRegular(fileName, GENERIC_READ, OPEN_EXISTING, reason);
    if (file == INVALID_HANDLE_VALUE)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
    return TPlatformFile(fileName, reinterpret_cast<std::intptr_t>(file));
}

TPlatformFile TPlatformFile::Create(const std::string& fileName)
{
    // Opened without truncating first, so that a device or pipe is refused untouched.
    std::string reason;
    const HANDLE file = OpenRegular(fileName, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, reason);
    if (file == INVALID_HANDLE_VALUE)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
    // The result is built before truncating, so that its destructor closes the handle when
    // SetEndOfFile throws.
    TPlatformFile result(fileName, reinterpret_cast<std::intptr_t>(file));
    // Truncates at the file pointer, which is still at offset 0 right after opening, so the file
    // is emptied.
    if (!SetEndOfFile(file))
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrorText(GetLastError()));
    return result;
}

std::int64_t TPlatformFile::Read(void* buffer, std::int64_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        // Example: a count of 3 GiB is read as three pieces of 1 GiB each.
        const auto piece = static_cast<DWORD>(std::min(count - done, kMaxReadChunk));
        DWORD got = 0;
        if (!ReadFile(Handle(FHandle), bytes + done, piece, &got, nullptr))
            throw EReadError("Cannot read " + FFileName + ": " + ErrorText(GetLastError()));
        // Zero bytes read means end of file, so the result can be smaller than count.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t TPlatformFile::Write(const void* buffer, std::int64_t count)
{
    // After one failed write, every later write returns 0 without trying, and FWriteFailure keeps
    // the first failure's text.
    if (count <= 0 || !FWriteFailure.empty())
        return 0;
    LARGE_INTEGER zero{};
    LARGE_INTEGER before{};
    SetFilePointerEx(Handle(FHandle), zero, &before, FILE_CURRENT);
    const DWORD error = WindowsSupport::WriteAll(Handle(FHandle), buffer, static_cast<std::size_t>(count));
    if (error == 0)
        return count;
    FWriteFailure = ErrorText(error);
    LARGE_INTEGER after{};
    SetFilePointerEx(Handle(FHandle), zero, &after, FILE_CURRENT);
    // The position before and after the failed write gives the number of bytes that reached the
    // file. Example: a position of 100 before and 140 after returns 40.
    return after.QuadPart - before.QuadPart;
}

std::int64_t TPlatformFile::Seek(std::int64_t offset, TFileOrigin origin)
{
    const DWORD method = origin == TFileOrigin::Begin ? FILE_BEGIN : origin == TFileOrigin::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(Handle(FHandle), distance, &position, method))
        throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + ErrorText(GetLastError()));
    return position.QuadPart;
}

std::int64_t TPlatformFile::Size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Handle(FHandle), &size))
        throw EStreamError("Cannot size file \"" + FFileName + "\". " + ErrorText(GetLastError()));
    return size.QuadPart;
}

std::optional<TPlatformFile::TStatus> TPlatformFile::Status(const std::string& fileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(Wide(fileName).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    const auto join = [](DWORD high, DWORD low) {
        // Example: high 1 and low 5 give 4294967301.
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    };
    // A name that is missing or cannot be queried gives nullopt. The time is the raw FILETIME
    // count of 100 ns ticks, not a converted date.
    return TStatus{join(data.nFileSizeHigh, data.nFileSizeLow),
                   join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

std::vector<std::string> TPlatformFile::FolderNames(const std::string& folder)
{
    std::string pattern = folder;
    // A separator is added unless the folder already ends in one or in a drive colon. So "C:"
    // searches "C:*", "docs" searches "docs\*", and an empty folder searches "*".
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':')
        pattern += '\\';
    pattern += '*';
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry {};
    const HANDLE find = FindFirstFileW(Wide(pattern).c_str(), &entry);
    // A folder that cannot be searched yields an empty list, just like a folder without entries.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = WindowsSupport::Narrow(entry.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}
