#pragma once
// Helpers shared by the Windows implementations of the platform layer.
#include <string>
#include <windows.h>

namespace WindowsSupport {

// A UTF-8 path as the wide-character API takes it. Bytes that are no UTF-8 give an empty
// name, which no file has: the open that follows reports it.
std::wstring Wide(const std::string& utf8);

// A wide-character name as UTF-8 (the reverse of Wide).
std::string Narrow(const std::wstring& wide);

// The full path of a name (GetFullPathNameW, relative names taken from the current folder), in
// UTF-8; the name itself when the system cannot give one.
std::string FullPath(const std::string& utf8);

// The system's reason for an error code, as text in UTF-8 ("Access is denied"), without the
// full stop and line end that the system adds.
std::string ErrorText(DWORD error);

// What a name that is no regular file stands for ("It is a folder", "It is a device", ...).
std::string NotRegularText(DWORD fileType, DWORD attributes);

// The folder part of a path with its final separator ("" for a bare name, "C:" for "C:name"),
// and the rest. Both "/" and "\" separate.
std::string FolderOf(const std::string& path);
std::string BaseOf(const std::string& path);

// Writes all count bytes at the file's current position. Returns 0 or the error code.
DWORD WriteAll(HANDLE file, const void* bytes, std::size_t count);

}  // namespace WindowsSupport
