#pragma once
// The program's arguments as UTF-8, the encoding of every file name the platform layer takes.
// On POSIX they are argv as given; on Windows argv holds them in the ANSI code page, which
// cannot hold every file name, so they are taken from the wide-character command line instead.
#include <string>
#include <vector>

class TCommandLine {
public:
    // The arguments after the program's name.
    static std::vector<std::string> Arguments(int argc, char** argv);
};
