#pragma once
// Work handed from one thread to another through Qt: a queued or blocking invocation, the end of a
// QThread. Qt as the distribution ships it is not built with the thread sanitizer, so the locks
// with which Qt orders such a hand-over are invisible to the sanitizer, and it takes the two sides
// (the functor written by one thread and read by the other, a result read after the wait, an
// object deleted after its thread ended) for a race. Code that hands work over this way marks
// both sides here, so that the sanitizer still sees every race the hand-over does not order.
// Outside sanitizer builds the marks are empty.
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vessar::platform {

// What this thread did so far is ordered before what a thread does after TakeOver(token).
inline void HandOver(const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

inline void TakeOver(const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}

// A functor handed to another thread. Every copy is handed over on its own address as it is made
// (Qt keeps the last one, and the receiving thread knows that address before it reads anything of
// it); the call takes it over before the work runs and hands the work's effects back on the same
// address after it, for whichever thread destroys the functor (Qt may free it on the sending
// thread once the work has run). The functor's own address is the only token that lives as long
// as both sides need it: a token of another object (the receiver, say) may be freed in between,
// and the sanitizer forgets what was handed over on an address once its memory is freed.
template <class F>
class HandedOver {
public:
    explicit HandedOver(F f) : m_f(std::move(f)) { HandOver(this); }
    HandedOver(const HandedOver& other) : m_f(other.m_f) { HandOver(this); }
    HandedOver(HandedOver&& other) noexcept : m_f(std::move(other.m_f)) { HandOver(this); }
    ~HandedOver() { TakeOver(this); }
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;

    void operator()()
    {
        TakeOver(this);
        m_f();
        HandOver(this);
    }

private:
    F m_f;
};

// Runs work on target's thread and waits until it has run (never call it on target's own thread).
// The wait is a mutex and a condition variable of our own rather than Qt::BlockingQueuedConnection,
// whose Qt code still reads the caller's stack after the call: so the sanitizer sees every step.
template <class F>
void RunBlockingOn(QObject* target, F work)
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    const auto signalDone = [&] {
        std::lock_guard<std::mutex> l(lock);
        done = true;
        ran.notify_one(); // under the lock: the waiter may go (and free both) once it sees done
    };
    const bool queued = QMetaObject::invokeMethod(target, HandedOver([&] {
        struct Done {
            const decltype(signalDone)& signal;
            ~Done() { signal(); }
        } whenDone{signalDone};
        work();
    }), Qt::QueuedConnection);
    if (!queued)
        return;
    std::unique_lock<std::mutex> l(lock);
    ran.wait(l, [&] { return done; });
}

// Queues work to target's thread (Qt::QueuedConnection) with the hand-over marked.
template <class F>
void RunQueuedOn(QObject* target, F work)
{
    QMetaObject::invokeMethod(target, HandedOver<F>(std::move(work)), Qt::QueuedConnection);
}

// Marks the end of thread as a hand-over: connect before starting it; after thread.wait(),
// TakeOver(&thread) sees everything the thread did, the objects it deleted on its way out too.
inline void MarkThreadEnd(QThread& thread)
{
    QObject::connect(&thread, &QThread::finished, &thread, [t = &thread] { HandOver(t); }, Qt::DirectConnection);
}

} // namespace vessar::platform
