#include "platform/TStandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>
#include <windows.h>

void TStandardStreams::BinaryInput()
{
    _setmode(_fileno(stdin), _O_BINARY);
}

void TStandardStreams::BinaryOutput()
{
    // What was written in text mode goes out first, translated as it was meant.
    std::cout.flush();
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

// A stream buffer that writes UTF-8 text to a console as UTF-16 through WriteConsoleW. A
// character split between two writes waits for its remaining bytes.
class TConsoleBuffer : public std::streambuf {
public:
    explicit TConsoleBuffer(HANDLE console) : FConsole(console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        FPending.push_back(traits_type::to_char_type(c));
        if (FPending.size() >= 4096 && !WriteComplete())
            return traits_type::eof();
        return c;
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        FPending.append(s, static_cast<std::size_t>(n));
        return WriteComplete() ? n : 0;
    }

    int sync() override { return WriteComplete() ? 0 : -1; }

private:
    // Writes the pending bytes up to the last complete UTF-8 sequence.
    bool WriteComplete()
    {
        std::size_t end = FPending.size();
        // Step back over an incomplete sequence at the end (at most three bytes).
        for (std::size_t back = 1; back <= 3 && back <= FPending.size(); ++back) {
            const auto b = static_cast<unsigned char>(FPending[FPending.size() - back]);
            if ((b & 0xC0) == 0x80)
                continue;
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (length > back)
                end = FPending.size() - back;
            break;
        }
        if (end == 0)
            return true;
        const int units = MultiByteToWideChar(CP_UTF8, 0, FPending.data(), static_cast<int>(end), nullptr, 0);
        std::wstring text(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, FPending.data(), static_cast<int>(end), text.data(), units);
        FPending.erase(0, end);
        std::size_t done = 0;
        while (done < text.size()) {
            DWORD written = 0;
            const DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
            if (!WriteConsoleW(FConsole, text.data() + done, count, &written, nullptr) || written == 0)
                return false;
            done += written;
        }
        return true;
    }

    HANDLE FConsole;
    std::string FPending;
};

void UseConsoleFor(std::ostream& stream, DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
        return; // a pipe or a file: the UTF-8 bytes go as they are
    static TConsoleBuffer* buffers[2] = {};
    TConsoleBuffer*& buffer = buffers[which == STD_OUTPUT_HANDLE ? 0 : 1];
    if (!buffer)
        buffer = new TConsoleBuffer(handle); // lives as long as the process writes
    stream.flush();
    stream.rdbuf(buffer);
}

} // namespace

namespace {

bool Usable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Binds the C runtime's stream and the process's standard handle to the attached console.
void BindConsole(std::FILE* stream, DWORD which)
{
    if (Usable(GetStdHandle(which)))
        return;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    SetStdHandle(which, console);
    if (!std::freopen("CONOUT$", "w", stream))
        return;
}

} // namespace

bool TStandardStreams::AttachParentConsole()
{
    // Output redirected by the caller arrives as inherited handles, which the C runtime has bound.
    if (Usable(GetStdHandle(STD_OUTPUT_HANDLE)))
        return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    BindConsole(stdout, STD_OUTPUT_HANDLE);
    BindConsole(stderr, STD_ERROR_HANDLE);
    std::cout.clear();
    std::cerr.clear();
    return Usable(GetStdHandle(STD_OUTPUT_HANDLE));
}

void TStandardStreams::UseConsoleText()
{
    UseConsoleFor(std::cout, STD_OUTPUT_HANDLE);
    UseConsoleFor(std::cerr, STD_ERROR_HANDLE);
}
