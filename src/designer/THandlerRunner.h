#pragma once
// Runs the window's handlers inside one another. Handlers run nested as the controls report
// changes made from code: a nested handler completes before the statement that caused it goes
// on, and an exception it raises goes on from that statement (Nested), up to the outermost
// handler; there the error report shows it and the program goes on. When the outermost handler
// ends, the window is told (done).
//
// A modal run (a dialog, a menu, the preview popup) is outermost: the handlers that run
// meanwhile report their own errors (Outermost).
#include <cassert>
#include <exception>
#include <functional>

class THandlerRunner {
public:
    THandlerRunner(std::function<void(std::exception_ptr)> report, std::function<void()> done);

    // Runs a handler: an exception that it lets through goes to the statement that caused the
    // run when it is nested, else to the error report.
    template <class F> void Handle(F&& handler);
    // Makes a change that runs nested handlers (a changed selection, edit text or check box
    // state): the first error that one of them let through goes on from here. Every such change
    // goes through this, so that no error of a nested handler is left behind.
    template <class F> void Nested(F&& change)
    {
        change();
        RethrowPending();
    }
    // Runs f as though no handler were running (a modal run, the error report itself).
    template <class F> decltype(auto) Outermost(F&& f)
    {
        struct TRestore {
            int& Depth;
            int Saved;
            ~TRestore() { Depth = Saved; }
        } restore{FDepth, FDepth};
        FDepth = 0;
        return f();
    }
    // Drops the error of a nested handler that the running handler has decided to ignore.
    void DropPending();

private:
    void RethrowPending();
    void Report(std::exception_ptr error);

    std::function<void(std::exception_ptr)> FReport;
    std::function<void()> FDone;
    int FDepth = 0;
    std::exception_ptr FPending;
};

template <class F> void THandlerRunner::Handle(F&& handler)
{
    ++FDepth;
    try {
        handler();
    } catch (...) {
        if (FDepth > 1) {
            --FDepth;
            if (!FPending)
                FPending = std::current_exception();
            return;
        }
        FPending = nullptr;
        --FDepth;
        Report(std::current_exception());
        FDone();
        return;
    }
    --FDepth;
    // An error of a nested handler that no statement took up is reported when the outermost
    // handler ends, so that it is neither lost nor raised later somewhere else. That is a change
    // made without Nested(): a debug build stops here.
    assert(!(FDepth == 0 && FPending) && "a nested handler's error was not taken up");
    if (FDepth == 0 && FPending) {
        std::exception_ptr error = FPending;
        FPending = nullptr;
        Report(error);
    }
    if (FDepth == 0)
        FDone();
}
