/*
 * Finds, checks and runs a helper executable kept in the running program's folder. Beside builds
 * its path from /proc/self/exe, Exists checks that it is an executable regular file, and Run
 * spawns it with the current environment, waits for it and returns its exit code.
 */
#include "platform/THelperProgram.h"
#include "base/EFOpenError.h"
#include "platform/posix/PosixSupport_p.h"

#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string THelperProgram::Beside(const std::string& name)
{
    // Linux names the running executable here, whatever name or link it was started by.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    // readlink adds no terminating zero, so a result that fills the buffer may be cut off; it is
    // refused like a failure.
    if (length <= 0 || std::size_t(length) >= sizeof self)
        throw EFOpenError("Cannot find the folder of the running program. " + PosixSupport::ErrorText(errno));
    const std::string path(self, std::size_t(length));
    // Keeps everything up to and including the last slash: /opt/app/bin/app with name helper gives
    // /opt/app/bin/helper.
    return path.substr(0, path.rfind('/') + 1) + name;
}

bool THelperProgram::Exists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

int THelperProgram::Run(const std::string& path, const std::vector<std::string>& args)
{
    // argv points into the strings of words, so words must live until the spawn; argv[0] is the
    // path itself.
    std::vector<std::string> words { path };
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        throw EFOpenError("Cannot run \"" + path + "\". " + PosixSupport::ErrorText(error));
    int status = 0;
    // A wait interrupted by a signal is retried; any other error raises.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw EFOpenError("Cannot wait for \"" + path + "\". " + PosixSupport::ErrorText(errno));
    }
    // A child killed by a signal reports 128 plus its number, as shells do: SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
