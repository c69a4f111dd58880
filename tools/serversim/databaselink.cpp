#include "serversim/databaselink.h"

#include <QThread>

namespace serversim {

namespace {

// Three tries cover the usual course after a restart: the kept attachment fails, a fresh one
// works. While the database is down a request costs about 200 ms before it is refused.
constexpr int kAttempts = 3;
constexpr unsigned long kPauseMs = 100;

} // namespace

DatabaseLink::DatabaseLink(const QString& location, const QString& password)
{
    m_params.location = location;
    m_params.file = QStringLiteral("CBASE.FDB");
    m_params.password = password;
}

DatabaseLink::DatabaseLink(vessar::db::ConnectionParams params) : m_params(std::move(params)) {}

DatabaseLink::~DatabaseLink() = default;

void DatabaseLink::close() { m_session.reset(); }

vessar::db::Session* DatabaseLink::session()
{
    if (m_session && m_session->isOpen())
        return m_session.get();
    m_session.reset();
    auto s = std::make_unique<vessar::db::Session>();
    try {
        s->open(m_params);
    } catch (const vessar::db::DbError&) {
        return nullptr;
    }
    m_session = std::move(s);
    return m_session.get();
}

bool DatabaseLink::run(const std::function<void(vessar::db::Session&)>& work)
{
    if (!configured())
        return false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const bool reused = m_session != nullptr;
        vessar::db::Session* s = session();
        if (!s) {
            if (attempt < kAttempts)
                QThread::msleep(kPauseMs);
            continue;
        }
        try {
            work(*s);
            return true;
        } catch (const vessar::db::DbError& e) {
            m_session.reset();
            // A kept attachment may have died without the error saying so plainly; one that was
            // just opened and still fails has met a real error.
            if (!e.lostLink() && !reused)
                return false;
        }
    }
    return false;
}

} // namespace serversim
