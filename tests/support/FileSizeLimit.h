#pragma once
// Test aid: lowers the file-size limit of this process for the scope, so that a write past it
// fails (EFBIG, "File too large") instead of ending the process with SIGXFSZ. The signal is
// ignored here as the programs ignore it at their start (platform/TFileSizeSignal.h); that they
// do is shown by running them as child processes with the signal at its default
// (tests/tool/SaveOutputs_test.cpp, tests/designer/SaveOutcome_test.cpp).
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FSaved {};
    void (*FOldHandler)(int) = nullptr;
};
