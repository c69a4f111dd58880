#pragma once
// Runs a blocking piece of work (a network exchange) on a thread of its own while the calling
// user-interface thread goes on handling window messages, and hands back its result. Callers
// disable what could start the same work again until it returns.
#include "platform/threadhandover.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <optional>

namespace vessar::monitoring {

template <class F>
auto RunOffUiThread(F&& work) -> decltype(work())
{
    using Result = decltype(work());
    std::optional<Result> result;
    std::exception_ptr error;
    QEventLoop loop;
    QThread* thread = QThread::create([&] {
        try {
            result.emplace(work());
        } catch (...) {
            // Handed to the caller below, on its own thread.
            error = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    vessar::platform::MarkThreadEnd(*thread);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    // The result, the error and the work's copy (freed with the thread) were the thread's.
    vessar::platform::TakeOver(thread);
    delete thread;
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

} // namespace vessar::monitoring
