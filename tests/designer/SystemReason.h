#pragma once
// The system's own words for an error, as the designer's reports quote them after the file's
// name: strerror on POSIX, the system's message table on Windows (whose words Wine has its own
// version of), without the full stop and line end that Windows adds.
#include <QString>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace DesignerTest {

#ifdef Q_OS_WIN
inline QString SystemReason(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)) : QString();
    if (buffer)
        LocalFree(buffer);
    while (text.endsWith(u'\r') || text.endsWith(u'\n') || text.endsWith(u' ') || text.endsWith(u'.'))
        text.chop(1);
    return text;
}
// A name that names nothing.
inline QString NoSuchFileReason() { return SystemReason(ERROR_FILE_NOT_FOUND); }
// A file that may not be written (on Windows: its read-only attribute).
inline QString AccessDeniedReason() { return SystemReason(ERROR_ACCESS_DENIED); }
#else
inline QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
inline QString NoSuchFileReason() { return SystemReason(ENOENT); }
inline QString AccessDeniedReason() { return SystemReason(EACCES); }
#endif

} // namespace DesignerTest
