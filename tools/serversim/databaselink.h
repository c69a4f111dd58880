#pragma once
// The simulator's connection to the main database, kept open between requests as the
// installation's server keeps its own. The server rides out a database restart, so this does
// too: when the attachment is gone (the database shut down, the database server restarted, the
// network lost) the work is run again on a fresh attachment, a bounded number of times with a
// short pause, so that the first request after the database is back succeeds and a request
// during the outage fails quickly. Used on one thread only.
#include "platform/db/db.h"

#include <functional>
#include <memory>

namespace serversim {

class DatabaseLink {
public:
    // CBASE.FDB in the server's folder "host:folder", as SYSDBA with this password. An empty
    // location means the simulator serves no database.
    DatabaseLink(const QString& location, const QString& password);
    explicit DatabaseLink(vessar::db::ConnectionParams params);
    ~DatabaseLink();
    DatabaseLink(const DatabaseLink&) = delete;
    DatabaseLink& operator=(const DatabaseLink&) = delete;

    bool configured() const { return !m_params.location.isEmpty(); }

    // Runs work on an open session. False when there is no database, it cannot be reached now,
    // or work failed with a database error (a statement of work may then have run twice, so
    // work must be safe to repeat).
    bool run(const std::function<void(vessar::db::Session&)>& work);

    void close();

private:
    vessar::db::Session* session();

    vessar::db::ConnectionParams m_params;
    std::unique_ptr<vessar::db::Session> m_session;
};

} // namespace serversim
