/*
 * Returns the program's arguments as UTF-8, without the program name. They are read again from the
 * process's UTF-16 command line so that characters outside the ANSI code page survive, and argv is
 * the fallback.
 */
#include "platform/TCommandLine.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

std::vector<std::string> TCommandLine::Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const int length = lstrlenW(wide[i]);
        // The UTF-8 size is measured first and the text then converted into a string of exactly
        // that size. Because length excludes the terminator, no terminating zero is written into
        // the string.
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], length, utf8.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(utf8));
    }
    LocalFree(wide);
    return arguments;
}
