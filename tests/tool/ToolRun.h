#pragma once
// Runs the built vantrel-tool as a separate process and collects what it printed, for the tests
// of its commands.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ToolRun {
    int Status = -1;  // exit status; -1 when the tool did not exit normally
    std::string Out, Err;
};

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A path in the temporary folder, unique to this test process.
inline std::string ToolTempPath(const std::string& prefix, const std::string& name)
{
    return (std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Runs a shell line whose standard error already goes to the file err: collects its standard
// output and exit status, then the file's content, and removes the file.
inline ToolRun RunShellLine(const std::string& line, const std::string& err)
{
    ToolRun run;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Err = ReadFileBytes(err);
    std::filesystem::remove(err);
    return run;
}

// Runs `vantrel-tool COMMAND ARGS` (ARGS already quoted for the shell). With a time limit the
// tool is stopped after that many seconds (its status is then 124, as timeout(1) gives).
inline ToolRun RunTool(const std::string& command, const std::string& args, int seconds = 0)
{
    const std::string err = ToolTempPath("vantrel_tool", command + "_stderr.txt");
    const std::string limit = seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : std::string();
    const std::string line = limit + "'" + VANTREL_TOOL + "' " + command + " " + args + " 2>'" + err + "'";
    return RunShellLine(line, err);
}
