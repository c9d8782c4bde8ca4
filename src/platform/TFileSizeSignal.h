#pragma once
// A write past the process's file-size limit (RLIMIT_FSIZE, `ulimit -f`) ends a POSIX process
// with SIGXFSZ unless the signal is ignored; ignored, the write fails with EFBIG ("File too
// large") like any other write error, so the save reports it and leaves the file as it was.
// Every program of the project ignores it at its start. Windows has no such signal.
class TFileSizeSignal {
public:
    static void Ignore();
};
