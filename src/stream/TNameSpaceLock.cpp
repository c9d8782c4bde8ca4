/*
 * Implements one process-wide lock with a single exclusive holder or any number of shared holders,
 * all kept in one function-local State under a mutex and condition variable. BeginWrite waits
 * until nobody holds it, and BeginRead waits until no thread holds it exclusively. While a thread
 * holds it exclusively, its own requests in either mode only deepen WriteDepth. Every Begin must
 * therefore be matched by an End on the same thread.
 */
#include "stream/TNameSpaceLock.h"

namespace {

struct State {
    std::mutex Lock;
    std::condition_variable Changed;
    std::thread::id Writer;  // thread holding the lock exclusively
    int WriteDepth = 0;      // its nested exclusive holds
    int Readers = 0;         // shared holds of other threads
};

State& TheState()
{
    static State state;
    return state;
}

} // namespace

void TNameSpaceLock::BeginWrite()
{
    State& s = TheState();
    std::unique_lock lock(s.Lock);
    const auto self = std::this_thread::get_id();
    if (s.WriteDepth > 0 && s.Writer == self) {
        ++s.WriteDepth;
        return;
    }
    // The predicate is rechecked after every wakeup, so a spurious or unrelated notification
    // cannot let a writer in; a writer needs both counts at zero.
    s.Changed.wait(lock, [&] { return s.WriteDepth == 0 && s.Readers == 0; });
    s.Writer = self;
    s.WriteDepth = 1;
}

void TNameSpaceLock::EndWrite()
{
    State& s = TheState();
    std::lock_guard lock(s.Lock);
    if (--s.WriteDepth == 0) {
        s.Writer = std::thread::id();
        s.Changed.notify_all();
    }
}

void TNameSpaceLock::BeginRead()
{
    State& s = TheState();
    std::unique_lock lock(s.Lock);
    const auto self = std::this_thread::get_id();
    if (s.WriteDepth > 0 && s.Writer == self) {
        ++s.WriteDepth; // the writer itself: a nested hold
        return;
    }
    s.Changed.wait(lock, [&] { return s.WriteDepth == 0; });
    ++s.Readers;
}

void TNameSpaceLock::EndRead()
{
    State& s = TheState();
    std::lock_guard lock(s.Lock);
    // BeginRead counted the exclusive holder's shared hold into WriteDepth, so it is undone there
    // and Readers stays untouched.
    if (s.WriteDepth > 0 && s.Writer == std::this_thread::get_id()) {
        --s.WriteDepth;
        return;
    }
    if (--s.Readers == 0)
        s.Changed.notify_all();
}
