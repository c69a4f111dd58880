/*
 * Polls a database row on a timer until it is marked done or the rounds run out. Each tick runs
 * one query on the thread that owns the object, so the event loop runs between checks but not
 * during one. A non-zero m_id means a wait is active, and both outcomes leave through finish().
 */
#include "session/pendingcommandwait.h"

#include "platform/db/db.h"
#include "session/log.h"
#include "session/sessionstate.h"

#include <QEventLoop>

namespace vessar::session {

PendingCommandWait::PendingCommandWait(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &PendingCommandWait::check);
}

void PendingCommandWait::start(qint64 id, const ControllerWaitTiming& timing)
{
    m_id = id;
    m_round = 0;
    // At least one round and 1 ms are enforced; a zero interval would fire on every pass of the
    // event loop.
    m_rounds = timing.rounds > 0 ? timing.rounds : 1;
    m_timer.start(timing.pollMs > 0 ? timing.pollMs : 1);
}

void PendingCommandWait::check()
{
    if (m_id == 0) {
        m_timer.stop();
        return;
    }
    ++m_round;
    bool done = false;
    // Without a database the round still counts, so the wait stays bounded.
    if (vessar::db::Session* db = CommandDatabase()) {
        try {
            done = !db->query(QStringLiteral("SELECT * FROM fb_wtt WHERE id=:id AND st=1"),
                              {{QStringLiteral("id"), m_id}})
                        .isEmpty();
        } catch (const vessar::db::DbError& e) {
            // A failed check counts as "not yet"; the wait runs on to its end.
            qCWarning(lcSession) << "pending row" << m_id << "not checked:" << e.message();
            if (e.lostLink())
                vessar::session::state().setDbLost(true);
        }
    }
    if (done) {
        finish(true);
        return;
    }
    emit progress(m_round);
    // With 3 rounds, a third miss emits progress(3), then deletes the row and reports false.
    if (m_round >= m_rounds) {
        if (vessar::db::Session* db = CommandDatabase()) {
            try {
                db->exec(QStringLiteral("DELETE FROM fb_wtt WHERE id=:id"), {{QStringLiteral("id"), m_id}});
            } catch (const vessar::db::DbError& e) {
                // The row stays behind; the server ignores rows of commands it never took.
                qCWarning(lcSession) << "pending row" << m_id << "not removed:" << e.message();
                if (e.lostLink())
                    vessar::session::state().setDbLost(true);
            }
        }
        finish(false);
    }
}

void PendingCommandWait::finish(bool done)
{
    m_timer.stop();
    // Cleared before the signal, so a slot may call start() again.
    m_id = 0;
    emit finished(done);
}

bool PendingCommandWait::waitFor(qint64 id)
{
    // Needs a non-zero id, because only finished ends the loop.
    PendingCommandWait wait;
    QEventLoop loop;
    bool done = false;
    QObject::connect(&wait, &PendingCommandWait::finished, &loop, [&](bool d) {
        done = d;
        loop.quit();
    });
    wait.start(id);
    loop.exec();
    return done;
}

} // namespace vessar::session
