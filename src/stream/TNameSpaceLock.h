#pragma once
// The process-wide name-space lock. A read holds it in exclusive mode from just after the
// signature to its end, so that no global root is created, destroyed or renamed meanwhile.
// Changes of the global roots take it in shared mode. The thread that holds it exclusively may
// take it again in either mode (a Loaded step may register a global root).
#include <condition_variable>
#include <mutex>
#include <thread>

class TNameSpaceLock {
public:
    static void BeginWrite();
    static void EndWrite();
    static void BeginRead();
    static void EndRead();

    class WriteGuard {
    public:
        WriteGuard() { BeginWrite(); }
        ~WriteGuard() { EndWrite(); }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;
    };
    class ReadGuard {
    public:
        ReadGuard() { BeginRead(); }
        ~ReadGuard() { EndRead(); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;
    };
};
