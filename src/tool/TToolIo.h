#pragma once
// The files the tool's commands read and write, with "-" for standard input or output in every
// place that takes a file. A file that cannot be opened, read or written raises the stream layer's
// EFOpenError, EReadError, EFCreateError or EWriteError with the file's name and the system's
// reason; the tool's main turns those into exit status 2.
#include <iosfwd>
#include <string>
#include <string_view>

class TToolIo {
public:
    static bool IsStandard(const std::string& path) { return path == "-"; }
    // The whole content of the file, or of standard input for "-" (as bytes, line ends as sent).
    static std::string Read(const std::string& path);
    // Writes the bytes to standard output for "-", else to the file, which is replaced only by a
    // complete copy; each note of the save (a backup kept, a leftover of an interrupted save) goes
    // to standard error.
    static void Write(const std::string& command, const std::string& path, std::string_view bytes);
    // Flushes standard output; raises EWriteError with the system's reason when it failed
    // (a full disk, a closed pipe).
    static void FlushOutput();
    // Where a command's report goes: standard error when its output goes to standard output.
    static std::ostream& Report(bool outputToStandard);
};
