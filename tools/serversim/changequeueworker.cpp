/*
 * Each round reads the fb_upd entries above the last id taken, judges key changes against fb_key
 * and moves the controllers' marks forward in the same database run. The worker's own memory,
 * m_lastId and m_taken, follows only after that run has succeeded, and changesTaken is emitted
 * last.
 */
#include "serversim/changequeueworker.h"

#include <QStringList>

namespace serversim {

using vessar::db::Result;
using vessar::db::Session;

ChangeQueueWorker::ChangeQueueWorker(const vessar::db::ConnectionParams& database, QObject* parent)
    : QObject(parent), m_db(database)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { process(); });
}

ChangeQueueWorker::~ChangeQueueWorker() = default;

void ChangeQueueWorker::startWatching(int intervalMs) { m_timer.start(intervalMs); }
void ChangeQueueWorker::stopWatching() { m_timer.stop(); }

QStringList ChangeQueueWorker::takenTexts() const
{
    QStringList t;
    for (const TakenChange& c : m_taken)
        t << c.text();
    return t;
}

int ChangeQueueWorker::process()
{
    QList<TakenChange> round;
    qint64 newest = m_lastId;
    const bool ok = m_db.run([&](Session& s) {
        // The lambda starts from empty results, so running it again would not list entries twice.
        round.clear();
        newest = m_lastId;
        const Result r = s.query(QStringLiteral(
            "SELECT id,type_upd,id_upd,flag_upd FROM fb_upd WHERE id>:last ORDER BY id"), {{QStringLiteral("last"), m_lastId}});
        for (int i = 0; i < r.size(); ++i) {
            TakenChange c{r.value(i, 0).toLongLong(), r.value(i, 1).toInt(), r.value(i, 2).toString(), r.value(i, 3).toInt(), false};
            if (c.type == 3 && c.flag == 1) {
                bool number = false;
                const qint64 key = c.idUpd.toLongLong(&number);
                // An id that is not a number counts as unknown without asking the table.
                c.unknownKey = !number
                    || s.scalar(QStringLiteral("SELECT count(*) FROM fb_key WHERE id=:id"), {{QStringLiteral("id"), key}}, 0).toInt() == 0;
            }
            round.append(c);
            newest = c.id;
        }
        if (!round.isEmpty()) {
            vessar::db::Transaction tr(s);
            // The mark only moves forward: with newest at 12, controllers at NULL or 9 go to 12
            // and one at 15 stays.
            s.exec(QStringLiteral("UPDATE fb_dvs SET last_upd_id=:id WHERE last_upd_id IS NULL OR last_upd_id<:prev"),
                   {{QStringLiteral("id"), newest}, {QStringLiteral("prev"), newest}});
            if (m_finishFullLoads)
                s.exec(QStringLiteral("UPDATE fb_dvs SET rel=0 WHERE rel=2"));
            tr.commit();
        } else if (m_finishFullLoads) {
            // Requested full loads end even when the queue is empty, though such a round returns 0
            // and emits nothing.
            s.exec(QStringLiteral("UPDATE fb_dvs SET rel=0 WHERE rel=2"));
        }
    });
    // After a failed run m_lastId is unchanged, so the next round reads the same entries again.
    if (!ok || round.isEmpty())
        return 0;
    m_lastId = newest;
    m_taken.append(round);
    emit changesTaken(int(round.size()));
    return int(round.size());
}

} // namespace serversim
