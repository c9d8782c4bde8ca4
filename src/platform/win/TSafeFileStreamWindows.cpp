// The safe save on Windows, behind the interface of stream/TSafeFileStream.h.
//
// The temporary file is created beside the target with CREATE_NEW, written, flushed with
// FlushFileBuffers and put in place with ReplaceFileW, which keeps the target's attributes,
// security descriptor, alternate streams and creation time; a target that does not exist yet is
// made with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Paths are UTF-8 and
// reach the system as UTF-16, so any file name works whatever the ANSI code page.
//
// Differences from the POSIX save, which the file system imposes:
// - A read-only target (FILE_ATTRIBUTE_READONLY) is refused with EFCreateError, as opening it
//   would be.
// - A target that is a reparse point (a symbolic link or a junction) is written in place through
//   the link, so that the link stays a link; so is a target that is not a plain file (a device).
// - Like a rename on POSIX, ReplaceFileW gives the target a new file record: other hard links to
//   the old file keep the old contents.
//
// FFd holds a C runtime descriptor wrapping the Win32 handle (_open_osfhandle); FFolderFd is not
// used on Windows.
#include "stream/TSafeFileStream.h"

#include "base/EFCreateError.h"
#include "base/EStreamError.h"
#include "base/EWriteError.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <windows.h>

namespace {

// Names tried for the temporary file before the folder counts as unusable.
constexpr int kTempAttempts = 64;
// The temporary name is "." + the target's name + "." + six characters; the target's part is cut
// so that the whole stays within the 255-character limit of a file name.
constexpr std::size_t kMaxTempBaseLength = 240;
// WriteFile takes a DWORD count: larger writes go in pieces of this size.
constexpr std::int64_t kMaxWriteChunk = 1 << 30;

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return {};  // not UTF-8: no file has this name, the open reports it
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

// The system's text for an error code, in UTF-8, without the trailing full stop and line end.
std::string ErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "Error " + std::to_string(error);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The folder part of a path, with its final separator ("" for a bare name, "C:" for "C:name").
std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of("/\\");
    if (separator != std::string::npos)
        return path.substr(0, separator + 1);
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return {};
}

HANDLE HandleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

TSafeFileStream::TSafeFileStream(const std::string& fileName) : FFileName(fileName), FTargetName(fileName)
{
    FFolder = FolderOf(FTargetName);
    FBaseName = FTargetName.substr(FFolder.size());

    const DWORD attributes = GetFileAttributesW(Wide(FTargetName).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool plain = !exists
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
    if (exists && plain && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrorText(ERROR_ACCESS_DENIED));

    if (!FBaseName.empty() && plain && CreateTemporary(exists, 0, 0, 0))
        return;
    OpenInPlace();
}

TSafeFileStream::~TSafeFileStream()
{
    if (!FCommitted)
        Discard();
}

bool TSafeFileStream::CreateTemporary(bool, unsigned, unsigned, unsigned)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string prefix(1, '.');
    prefix.append(FBaseName, 0, kMaxTempBaseLength);
    prefix.push_back('.');

    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[pick(random)];
        // The target's attributes and security are taken over by ReplaceFileW at the commit.
        const HANDLE file = CreateFileW(Wide(FFolder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(file);
            DeleteFileW(Wide(FFolder + name).c_str());
            return false;
        }
        FFd = fd;
        FTempName = name;
        return true;
    }
    return false;
}

void TSafeFileStream::OpenInPlace()
{
    FInPlace = true;
    const HANDLE file = CreateFileW(Wide(FTargetName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + ErrorText(GetLastError()));
    FFd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (FFd < 0) {
        CloseHandle(file);
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + ErrorText(ERROR_TOO_MANY_OPEN_FILES));
    }
}

std::int64_t TSafeFileStream::Write(const void* buffer, std::int64_t count)
{
    if (FFd < 0 || FError != 0 || count <= 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const auto piece = static_cast<DWORD>(std::min(count - done, kMaxWriteChunk));
        DWORD written = 0;
        if (!WriteFile(HandleOf(FFd), bytes + done, piece, &written, nullptr)) {
            FError = static_cast<int>(GetLastError());
            break;
        }
        if (written == 0) {
            FError = ERROR_DISK_FULL;
            break;
        }
        done += written;
    }
    return done;
}

std::int64_t TSafeFileStream::Read(void*, std::int64_t)
{
    return 0;
}

std::int64_t TSafeFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                         : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                            : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (FFd < 0 || !SetFilePointerEx(HandleOf(FFd), distance, &position, method))
        throw EStreamError("Cannot seek in file \"" + FFileName + "\". "
                           + ErrorText(FFd < 0 ? ERROR_INVALID_HANDLE : GetLastError()));
    return position.QuadPart;
}

std::int64_t TSafeFileStream::Size()
{
    LARGE_INTEGER size;
    if (FFd < 0 || !GetFileSizeEx(HandleOf(FFd), &size))
        throw EStreamError("Cannot size file \"" + FFileName + "\". "
                           + ErrorText(FFd < 0 ? ERROR_INVALID_HANDLE : GetLastError()));
    return size.QuadPart;
}

void TSafeFileStream::Commit()
{
    const auto fail = [this](DWORD error) {
        throw EWriteError("Cannot write file \"" + FFileName + "\". " + ErrorText(error));
    };
    if (FCommitted)
        return;
    if (FError != 0)
        fail(static_cast<DWORD>(FError));
    if (FFd < 0)
        fail(ERROR_INVALID_HANDLE);  // an earlier Commit() failed after closing the file
    // A device written in place cannot be flushed; that is no failure of the save.
    if (!FlushFileBuffers(HandleOf(FFd))) {
        const DWORD error = GetLastError();
        if (!FInPlace || (error != ERROR_INVALID_FUNCTION && error != ERROR_INVALID_HANDLE))
            fail(error);
    }
    const int fd = FFd;
    FFd = -1;
    if (_close(fd) != 0)
        fail(ERROR_WRITE_FAULT);
    if (!FInPlace) {
        const std::wstring target = Wide(FTargetName);
        const std::wstring temporary = Wide(FFolder + FTempName);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        // ReplaceFileW takes the attributes over on Windows; Wine's does not, so they are set
        // here too (read-only never: such a target was refused).
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
            | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0)
            SetFileAttributesW(temporary.c_str(), attributes & kKept);
        const bool replaced = attributes != INVALID_FILE_ATTRIBUTES
            ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
            : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!replaced)
            fail(GetLastError());  // the temporary file is removed by the destructor
        FTempName.clear();
    }
    FCommitted = true;
}

void TSafeFileStream::Discard() noexcept
{
    if (FFd >= 0) {
        _close(FFd);
        FFd = -1;
    }
    if (!FTempName.empty()) {
        DeleteFileW(Wide(FFolder + FTempName).c_str());
        FTempName.clear();
    }
}
