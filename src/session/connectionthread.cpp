#include "session/connectionthread.h"

#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "session/log.h"
#include "session/workerwait.h"

#include <QThread>

#include <exception>

namespace vessar::session {

// Lives on the thread; its connection is made, used and closed there.
class ConnectionThread::Worker : public QObject {
public:
    explicit Worker(std::function<vessar::db::ConnectionParams()> params) : m_params(std::move(params)) {}

    // What work throws is kept in `error`; a DbError (the connect's too) is logged and closes the
    // connection.
    void run(const std::function<void(vessar::db::Session&)>& work, std::exception_ptr& error)
    {
        try {
            if (!m_db)
                m_db = OpenWorkerSession(m_params());
            work(*m_db);
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcSession) << "read on a worker connection failed, the connection is made anew:" << e.message();
            m_db.reset();
            error = std::current_exception();
        } catch (const std::exception& e) {
            qCWarning(lcSession) << "work on a worker connection failed:" << e.what();
            error = std::current_exception();
        }
    }
    void close() { m_db.reset(); }

private:
    std::function<vessar::db::ConnectionParams()> m_params;
    std::unique_ptr<vessar::db::Session> m_db;
};

ConnectionThread::ConnectionThread(std::function<vessar::db::ConnectionParams()> params, const QString& name)
{
    m_thread = new QThread;
    m_thread->setObjectName(name);
    m_worker = new Worker(std::move(params));
    m_worker->moveToThread(m_thread);
    vessar::platform::MarkThreadEnd(*m_thread);
    m_thread->start();
}

ConnectionThread::~ConnectionThread()
{
    Worker* worker = m_worker;
    // Runs after the work queued before it.
    vessar::platform::RunBlockingOn(worker, [worker] { worker->close(); });
    m_thread->quit();
    m_thread->wait();
    vessar::platform::TakeOver(m_thread);
    delete m_worker;
    delete m_thread;
}

void ConnectionThread::call(const std::function<void(vessar::db::Session&)>& work)
{
    Worker* worker = m_worker;
    std::exception_ptr error;
    // A worker of the pool waits for the thread, while this thread waits with its loop running.
    RunOnWorkerAndWait([&] { vessar::platform::RunBlockingOn(worker, [&] { worker->run(work, error); }); });
    if (error)
        std::rethrow_exception(error);
}

void ConnectionThread::closeLater()
{
    Worker* worker = m_worker;
    vessar::platform::RunQueuedOn(worker, [worker] { worker->close(); });
}

void ConnectionThread::post(std::function<void(vessar::db::Session&)> work)
{
    Worker* worker = m_worker;
    vessar::platform::RunQueuedOn(worker, [worker, work = std::move(work)] {
        std::exception_ptr error; // logged; nobody waits for it
        worker->run(work, error);
    });
}

} // namespace vessar::session
