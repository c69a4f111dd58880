#include "keys/keyrunlog.h"

#include "devices/changequeue.h"
#include "session/journal.h"
#include "session/sessionstate.h"

#include <soci/soci.h>

#include <optional>
#include <string>

namespace vessar::keys {

struct KeyRunLog::Statements {
    explicit Statements(db::Session& s) : session(s) {}
    db::Session& session;
    std::string text, login;
    std::optional<soci::statement> journal0, journal1;
    QVector<devices::QueuedChange> queued; // the block's entries
    std::optional<QSet<QString>> waiting;  // the keys with an entry waiting, read before the first flush

    ~Statements()
    {
        for (auto* st : {&journal0, &journal1})
            if (*st)
                db::releaseStatement(**st);
    }
};

KeyRunLog::KeyRunLog(db::Session& db) : m(std::make_unique<Statements>(db))
{
    soci::session& sql = db.raw();
    m->login = session::state().operatorLogin().toStdString();
    try {
        m->journal0.emplace((sql.prepare << session::kJournalInsertSync0, soci::use(m->text, "v1"), soci::use(m->login, "v2")));
        m->journal1.emplace((sql.prepare << session::kJournalInsertSync1, soci::use(m->text, "v1"), soci::use(m->login, "v2")));
    } catch (const soci::soci_error& e) {
        throw db::toDbError(e);
    }
}

KeyRunLog::~KeyRunLog() = default;

void KeyRunLog::run(soci::statement& st)
{
    try {
        st.execute(true);
    } catch (const soci::soci_error& e) {
        throw db::toDbError(e);
    }
}

void KeyRunLog::journal(const QString& text, int sync)
{
    m->text = text.toStdString();
    run(sync == 0 ? *m->journal0 : *m->journal1);
}

void KeyRunLog::queueKey(qint64 id, int flag)
{
    // The server reads the key as the database renders the stored column: signed decimal.
    m->queued.append({QString::number(id), flag});
}

void KeyRunLog::flushQueue()
{
    if (m->queued.isEmpty())
        return;
    if (!m->waiting)
        m->waiting = devices::WaitingQueueIds(m->session, devices::UpdKey);
    devices::QueueServerChangesOn(m->session, devices::UpdKey, m->queued, {}, &*m->waiting);
    m->queued.clear();
}

} // namespace vessar::keys
