#pragma once
// Start and stop of a simulator server's worker: a QObject that lives on a thread of its own and
// offers bool listen(quint16 port, QString* error), quint16 port() const and void shutdown().
#include "platform/threadhandover.h"

#include <QMetaObject>
#include <QString>
#include <QThread>

namespace serversim {

template <class W>
void StopWorkerThread(QThread& thread, W*& worker);

// Moves made onto thread (named threadName), starts the thread and has the worker listen on want
// (0: any free port). On success the worker is kept in worker and its port written to port; on
// failure the thread is stopped, the worker deleted, and false returned with the reason in error.
template <class W>
bool StartWorkerThread(QThread& thread, W*& worker, W* made, const QString& threadName, quint16 want, quint16& port,
                       QString* error)
{
    worker = made;
    thread.setObjectName(threadName);
    worker->moveToThread(&thread);
    vessar::platform::MarkThreadEnd(thread);
    thread.start();
    bool ok = false;
    QString err;
    W* w = worker;
    vessar::platform::RunBlockingOn(w, [w, want, &ok, &err] { ok = w->listen(want, &err); });
    if (!ok) {
        if (error)
            *error = err;
        StopWorkerThread(thread, worker);
        return false;
    }
    port = w->port();
    return true;
}

// Shuts the worker down on its thread, ends the thread and deletes the worker.
template <class W>
void StopWorkerThread(QThread& thread, W*& worker)
{
    W* w = worker;
    vessar::platform::RunBlockingOn(w, [w] { w->shutdown(); });
    thread.quit();
    thread.wait();
    vessar::platform::TakeOver(&thread);
    delete worker;
    worker = nullptr;
}

} // namespace serversim
