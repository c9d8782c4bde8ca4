#pragma once
// Test aid: runs a body in a child process, optionally as another user, within a time limit.
// The body returns an empty text on success, else what went wrong; an exception it lets escape
// counts as a failure too. Used where the test process must not change (switching user for
// good) or must not be stuck (an operation that could block).
#include "base/Exception.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ChildProcess {

constexpr uid_t kNobody = 65534;

struct Outcome {
    bool Ran = false;        // the child ran the body (it could switch user, it was not stuck)
    bool TimedOut = false;   // killed after the time limit
    bool CannotSwitch = false;
    std::string Failure;     // empty when the body succeeded
};

// asUser < 0 keeps the current user.
inline Outcome Run(const std::function<std::string()>& body, int asUser = -1, int seconds = 20)
{
    Outcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        outcome.Failure = "cannot make a pipe";
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        outcome.Failure = "cannot fork";
        return outcome;
    }
    if (child == 0) {
        close(pipeFds[0]);
        std::string report;
        char code = 'F';
        if (asUser >= 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(static_cast<gid_t>(asUser), static_cast<gid_t>(asUser), static_cast<gid_t>(asUser)) != 0 ||
             setresuid(static_cast<uid_t>(asUser), static_cast<uid_t>(asUser), static_cast<uid_t>(asUser)) != 0)) {
            code = 'S';
        } else {
            try {
                report = body();
            } catch (const Exception& e) {
                report = std::string("unexpected ") + e.ClassName() + ": " + e.what();
            } catch (const std::exception& e) {
                report = std::string("unexpected exception: ") + e.what();
            }
            code = report.empty() ? 'O' : 'F';
        }
        const std::string message = code + report;
        (void)!write(pipeFds[1], message.data(), message.size());
        _exit(0);
    }
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            outcome.TimedOut = true;
            outcome.Failure = "timed out";
            close(pipeFds[0]);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    if (message.empty()) {
        outcome.Failure = "the child ended without a report";
        return outcome;
    }
    outcome.CannotSwitch = message[0] == 'S';
    outcome.Ran = !outcome.CannotSwitch;
    if (message[0] != 'O')
        outcome.Failure = outcome.CannotSwitch ? "cannot switch user" : message.substr(1);
    return outcome;
}

}  // namespace ChildProcess
