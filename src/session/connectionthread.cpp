#include "session/connectionthread.h"

#include "platform/db/db.h"
#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "session/log.h"

#include <QThread>

namespace vessar::session {

// Lives on the thread; its connection is made, used and closed there.
class ConnectionThread::Worker : public QObject {
public:
    explicit Worker(std::function<vessar::db::ConnectionParams()> params) : m_params(std::move(params)) {}

    void run(const std::function<void(vessar::db::Session&)>& work)
    {
        try {
            if (!m_db)
                m_db = OpenWorkerSession(m_params());
            work(*m_db);
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcSession) << "read on a worker connection failed, the connection is made anew:" << e.message();
            m_db.reset();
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

void ConnectionThread::post(std::function<void(vessar::db::Session&)> work)
{
    Worker* worker = m_worker;
    vessar::platform::RunQueuedOn(worker, [worker, work = std::move(work)] { worker->run(work); });
}

} // namespace vessar::session
