/*
 * Finds, checks and runs helper programs kept in the running program's folder. Beside builds a
 * helper's path, and Exists checks that the path names something other than a folder. Run quotes
 * the arguments into one Windows command line and starts the program with this process's standard
 * handles. It then waits for the program and returns its exit code. A failure to locate the
 * folder, start the helper or wait for it raises EFOpenError with the system's error text.
 */
#include "platform/THelperProgram.h"
#include "base/EFOpenError.h"
#include "platform/win/WindowsSupport_p.h"

#include <windows.h>

namespace {

// One argument as the C runtime's command-line parser reads it back (CommandLineToArgvW's rules):
// quoted when it holds blanks or quotes or is empty, a quote escaped by a backslash, backslashes
// doubled only where a quote follows them.
void AppendQuoted(std::wstring& line, const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of backslashes before a quote is doubled, plus one to escape the quote. Elsewhere
        // the run passes as it is.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        line += c;
        backslashes = 0;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

} // namespace

std::string THelperProgram::Beside(const std::string& name)
{
    std::wstring self(MAX_PATH, L'\0');
    // Starts at MAX_PATH characters and doubles the buffer whenever the name fills it completely,
    // since a result that fills the buffer may have been cut off.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
        if (length == 0)
            throw EFOpenError("Cannot find the folder of the running program. " + WindowsSupport::ErrorText(GetLastError()));
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(2 * self.size());
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, self.data(), int(self.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, self.data(), int(self.size()), utf8.data(), size, nullptr, nullptr);
    // ".exe" is appended here, so callers give the helper's name without an extension.
    return WindowsSupport::FolderOf(utf8) + name + ".exe";
}

bool THelperProgram::Exists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(WindowsSupport::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int THelperProgram::Run(const std::string& path, const std::vector<std::string>& args)
{
    const std::wstring program = WindowsSupport::Wide(path);
    std::wstring line;
    AppendQuoted(line, program);
    for (const std::string& arg : args) {
        line += L' ';
        AppendQuoted(line, WindowsSupport::Wide(arg));
    }
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process {};
    // Handles are inherited (TRUE), so the helper reads and writes this program's console or
    // redirected streams.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        throw EFOpenError("Cannot run \"" + path + "\". " + WindowsSupport::ErrorText(GetLastError()));
    CloseHandle(process.hThread);
    DWORD status = 1;
    const bool waited = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0
        && GetExitCodeProcess(process.hProcess, &status);
    // The error is read before CloseHandle can change it. If waiting fails, the exception is
    // raised and status is never returned.
    const DWORD error = GetLastError();
    CloseHandle(process.hProcess);
    if (!waited)
        throw EFOpenError("Cannot wait for \"" + path + "\". " + WindowsSupport::ErrorText(error));
    // Exit codes above INT_MAX come back as negative numbers.
    return int(status);
}
