#pragma once
// Waiting on the user-interface thread without freezing it. A caller that needs a result before it
// can go on (a server command, the end of a background check at shut-down) keeps its synchronous
// form, but the work runs on a worker thread and the caller waits in a local event loop: the
// window keeps painting, timers run and the event link's frames keep being handled. The
// operator's own input (clicks, keys) waits until the call returns, so no second action starts
// half-way through the first.
#include <functional>

namespace vessar::session {

// Runs work on a worker thread and returns when it has ended; an exception it throws is thrown
// here. Off the user-interface thread (or without an application object) work runs at once on the
// calling thread.
void RunOnWorkerAndWait(const std::function<void()>& work);

// Returns once done() is true or limitMs have passed (false then), checking every pollMs while
// the event loop runs as above. Off the user-interface thread, or once the program has been told
// to end (no loop runs then), it checks every pollMs without one.
bool WaitWithEventsUntil(const std::function<bool()>& done, int limitMs, int pollMs = 10);

// Whether one of the waits above runs on the user-interface thread now, so that the operator's
// input is held back until it ends (what an operator does goes in only once this is false).
bool WaitingWithEvents();

} // namespace vessar::session
