#pragma once
// A thread of its own with its own database connection, for reads a window asks for again and
// again (the next page of a table, the photo of a row) that must never hold the window: the work
// is queued to the thread, runs there with the connection, and its answer is handed back to the
// asking object's thread. A read the window cannot go on without (a table's page asked for, a
// list opened) is called and waited for with the window's event loop running. The connection is
// made on first use and made anew after a database error. The destructor waits for the work
// already queued.
#include <QObject>

#include <functional>
#include <memory>

class QThread;

namespace vessar::db {
class Session;
struct ConnectionParams;
} // namespace vessar::db

namespace vessar::session {

class ConnectionThread {
public:
    // `params` taken at each connect (the main or image connection's, say).
    explicit ConnectionThread(std::function<vessar::db::ConnectionParams()> params, const QString& name);
    ~ConnectionThread();
    ConnectionThread(const ConnectionThread&) = delete;
    ConnectionThread& operator=(const ConnectionThread&) = delete;

    // Runs `work` on the thread with the connection. A DbError it throws is logged and closes the
    // connection (the next work connects again); `work` is then not retried.
    void post(std::function<void(vessar::db::Session&)> work);

    // Runs `work` on the thread with the connection and returns when it has run; the calling
    // thread waits as RunOnWorkerAndWait does (painting, timers and live frames go on, the
    // operator's input waits). What `work` throws is thrown here; a DbError also closes the
    // connection (the next work connects again). The queued work runs first.
    void call(const std::function<void(vessar::db::Session&)>& work);

    // Closes the connection once the work queued has run; the next work connects again.
    void closeLater();

private:
    class Worker;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
};

} // namespace vessar::session
