#pragma once
// A program that ships beside the running one and does part of its work: the tool hands the
// commands that need a window system to such a helper, so that the tool itself starts without
// one. The helper is looked for in the folder of the running executable (a build folder, an
// installed bin/ folder and an extracted package alike), never on the search path.
#include <string>
#include <vector>

class THelperProgram {
public:
    // The path the helper called name has beside the running executable (name plus ".exe" on
    // Windows). Raises EFOpenError when the running executable cannot be found.
    static std::string Beside(const std::string& name);

    // True when path names a file that this process may run.
    static bool Exists(const std::string& path);

    // Runs the program at path with the arguments (after its name), sharing this process's
    // standard input, output and error, and waits for it. Returns its exit status (128 plus the
    // signal's number for a program that a signal ended). Raises EFOpenError naming the program
    // and the system's reason when it cannot be started.
    static int Run(const std::string& path, const std::vector<std::string>& args);
};
