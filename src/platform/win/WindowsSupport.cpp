/*
 * Converts between UTF-8 strings and the UTF-16 strings that the Win32 wide-character calls take,
 * and builds on that to resolve full paths, turn system error codes into UTF-8 text and split
 * paths into folder and name. A failed conversion yields an empty string; FullPath then falls back
 * to its input, and ErrorText falls back to "Error " and the number. WriteAll repeats WriteFile in
 * pieces no larger than a DWORD count can carry and returns a Win32 error code, or zero once every
 * byte is written. The functions keep no state, so they can be called in any order.
 */
#include "WindowsSupport_p.h"

#include <algorithm>
#include <cstdint>

namespace WindowsSupport {

namespace {

// WriteFile takes a DWORD count: larger writes go in pieces of this size.
constexpr std::size_t kMaxWriteChunk = 1u << 30;

}  // namespace

// Input that is not valid UTF-8 is rejected by MB_ERR_INVALID_CHARS and gives an empty result, the
// same as empty input. The first call only measures the length and the second fills the string.
std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int wideSize = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string FullPath(const std::string& utf8)
{
    const std::wstring name = Wide(utf8);
    if (name.empty())
        return utf8;
    std::wstring full(MAX_PATH, L'\0');
    // When the buffer is large enough, GetFullPathNameW returns the copied length without the
    // ending zero. Otherwise it returns the size needed with the zero. For a 300-character result,
    // the first call returns 301 and the buffer grows to 301; the second call returns 300, which
    // is below the buffer size, so the loop ends.
    for (;;) {
        const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return utf8;
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);  // the size needed, the ending zero included
    }
    const std::string result = Narrow(full);
    return result.empty() ? utf8 : result;
}

std::string ErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr)
        LocalFree(buffer);
    // Trailing line ends, spaces and full stops are trimmed, so "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "Error " + std::to_string(error);
    return Narrow(text);
}

std::string NotRegularText(DWORD fileType, DWORD attributes)
{
    // The folder attribute is checked before the file type, so a folder is reported as a folder
    // whatever type is passed.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return "It is a folder";
    if (fileType == FILE_TYPE_PIPE)
        return "It is a named pipe";
    if (fileType == FILE_TYPE_CHAR)
        return "It is a device";
    return "It is not a regular file";
}

// For example, "C:\a\b.txt" gives "C:\a\", "C:b" gives "C:" and "b" gives "".
std::string FolderOf(const std::string& path)
{
    const auto separator = path.find_last_of("/\\");
    if (separator != std::string::npos)
        return path.substr(0, separator + 1);
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return {};
}

std::string BaseOf(const std::string& path)
{
    return path.substr(FolderOf(path).size());
}

DWORD WriteAll(HANDLE file, const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t done = 0;
    // A partial write moves done forward, and the next piece starts from the first byte not yet
    // taken.
    while (done < count) {
        const auto piece = static_cast<DWORD>(std::min(count - done, kMaxWriteChunk));
        DWORD written = 0;
        if (!WriteFile(file, data + done, piece, &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_DISK_FULL;  // a write that takes nothing without an error is a full disk
        done += written;
    }
    return 0;
}

}  // namespace WindowsSupport
