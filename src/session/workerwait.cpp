#include "session/workerwait.h"

#include "platform/threadhandover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace vessar::session {

namespace {

bool onUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QThreadPool& workerPool()
{
    static QThreadPool pool;
    return pool;
}

constexpr QEventLoop::ProcessEventsFlags kWaitFlags = QEventLoop::ExcludeUserInputEvents;

// The waits running on the user-interface thread (nested ones count each); that thread only.
int g_waitsRunning = 0;

// Runs a wait's loop, counted while it runs.
void execCounted(QEventLoop& loop)
{
    ++g_waitsRunning;
    loop.exec(kWaitFlags);
    --g_waitsRunning;
}

} // namespace

void RunOnWorkerAndWait(const std::function<void()>& work)
{
    if (!onUiThread()) {
        work();
        return;
    }
    // Shared with the worker: the loop may be gone (the program told to end) before it reports.
    struct Outcome {
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    auto* relay = new QObject; // lives on this thread and carries the end back to it
    workerPool().start(vessar::platform::HandedOver([work, outcome, relay, waiting] {
        try {
            work();
        } catch (...) {
            // Carried to the waiting thread, which throws it to the caller.
            outcome->error = std::current_exception();
        }
        outcome->done.store(true);
        vessar::platform::RunQueuedOn(relay, [relay, waiting] {
            if (waiting)
                waiting->exit(0);
            relay->deleteLater();
        });
    }));
    execCounted(loop);
    while (!outcome->done.load()) {
        // The loop was ended from outside (the program told to end): the work touches what the
        // caller owns, so it has to end before the caller goes on.
        workerPool().waitForDone(100);
    }
    // The error is taken out before it is thrown: the worker may still hold the outcome and free it
    // later, and the thread sanitizer cannot see the exception's own count (kept inside the C++
    // library), so a copy left there and freed on the worker looks like a race with this thread's
    // reading of the exception.
    if (std::exception_ptr error = std::exchange(outcome->error, nullptr))
        std::rethrow_exception(error);
}

bool WaitWithEventsUntil(const std::function<bool()>& done, int limitMs, int pollMs)
{
    if (done())
        return true;
    QDeadlineTimer deadline(limitMs);
    if (onUiThread()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || deadline.hasExpired())
                loop.exit(0);
        });
        poll.start(pollMs);
        execCounted(loop);
    }
    // Off the user-interface thread, or when the loop could not run (the program was already
    // told to end), the wait goes on without one.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

bool WaitingWithEvents() { return onUiThread() && g_waitsRunning > 0; }

} // namespace vessar::session
