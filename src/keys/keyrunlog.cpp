#include "keys/keyrunlog.h"

#include "devices/changequeue.h"
#include "session/journal.h"
#include "session/sessionstate.h"

#include <optional>

namespace vessar::keys {

struct KeyRunLog::Pending {
    explicit Pending(db::Session& s) : session(s) {}
    db::Session& session;
    QStringList journalTexts;               // the block's journal rows, in their order,
    QVector<int> journalSync;               // each with its sync flag
    QVector<devices::QueuedChange> queued; // the block's entries
    std::optional<QSet<QString>> waiting;  // the keys with an entry waiting, read before the first flush
};

KeyRunLog::KeyRunLog(db::Session& db) : m(std::make_unique<Pending>(db)) {}

KeyRunLog::~KeyRunLog() = default;

void KeyRunLog::journal(const QString& text, int sync)
{
    m->journalTexts.append(text);
    m->journalSync.append(sync == 0 ? 0 : 1);
}

void KeyRunLog::queueKey(qint64 id, int flag)
{
    // The server reads the key as the database renders the stored column: signed decimal.
    m->queued.append({QString::number(id), flag});
}

void KeyRunLog::flush()
{
    // The journal rows in their order, a set statement for each stretch of one sync flag.
    for (qsizetype from = 0; from < m->journalTexts.size();) {
        qsizetype to = from + 1;
        while (to < m->journalTexts.size() && m->journalSync[to] == m->journalSync[from])
            ++to;
        session::WriteJournalRows(m->session, m->journalTexts.mid(from, to - from), m->journalSync[from]);
        from = to;
    }
    m->journalTexts.clear();
    m->journalSync.clear();
    if (m->queued.isEmpty())
        return;
    if (!m->waiting)
        m->waiting = devices::WaitingQueueIds(m->session, devices::UpdKey);
    devices::QueueServerChangesOn(m->session, devices::UpdKey, m->queued, {}, &*m->waiting);
    m->queued.clear();
}

} // namespace vessar::keys
