/*
 * Notes archive and backup requests on the server thread and does their database work later on the
 * thread that calls process(). The two sides meet in m_arrived, which is guarded by m_lock and
 * emptied in one move. From there a startevnarch request leads to a new archive table, and a
 * backup_now request to a new backup time if backups are set to end well. The chosen stage and
 * backup end are read when the work is done, not when the request arrives, so a test should set
 * them before that.
 */
#include "serversim/archive_behaviour.h"

#include <soci/soci.h>

namespace serversim {

using vessar::db::Params;

ArchiveBehaviour::ArchiveBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database, QObject* parent)
    : QObject(parent), m_sim(sim), m_db(database)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { process(); });
    // Installs the task script at once, so backup_now has an ending even if setBackupEnd() is not
    // called from outside.
    setBackupEnd(BackupEnd::Done);
    Behaviour b;
    b.commands = {{QStringLiteral("startevnarch")}, [this](const QString&, const QJsonObject&) {
                      QMutexLocker l(&m_lock);
                      if (m_refusals.isEmpty())
                          return Reply::ok(QStringLiteral("ok"));
                      // Scripted refusals are used up one per request, in the order they were
                      // added.
                      return m_refusals.takeFirst();
                  }};
    // The work follows every request that arrived, answered by the server or by a scripted reply.
    b.seen = [this](const Request& r) {
        const QString command = r.command();
        if (command != QLatin1String("startevnarch") && command != QLatin1String("backup_now"))
            return;
        QMutexLocker l(&m_lock);
        // Refused requests are counted apart from m_refusals, because the handler takes the reply
        // out of that list on its own. With a separate count it does not matter which of the two
        // callbacks runs first.
        if (command == QLatin1String("startevnarch") && m_refusing > 0) {
            --m_refusing;
            return;
        }
        m_arrived.push_back(r);
    };
    m_registration = m_sim.registerBehaviour(std::move(b));
}

// The registered callbacks hold this object, so they must be gone before its members are
// destroyed.
ArchiveBehaviour::~ArchiveBehaviour() { m_sim.unregisterBehaviour(m_registration); }

// Leaving out progressDay stores an invalid date, and an InProgress transfer then reports the
// requested day.
void ArchiveBehaviour::setTransferStage(TransferStage stage, const QDate& progressDay)
{
    m_stage = stage;
    m_progressDay = progressDay;
}

void ArchiveBehaviour::refuseNextTransfer(const Reply& reply)
{
    // The reply and its count change under one lock, so the server thread cannot find one without
    // the other.
    QMutexLocker l(&m_lock);
    m_refusals.push_back(reply);
    ++m_refusing;
}

// Sets two things that must agree: the script by which the simulator plays the task, and
// m_backupEnd, by which process() decides whether to write the backup time. Done and Failed go
// through the same stages and differ only in how they end.
void ArchiveBehaviour::setBackupEnd(BackupEnd end, const QString& failureCode)
{
    m_backupEnd = end;
    const QStringList stages{QStringLiteral("process"), QStringLiteral("CBASE.FDB in progress"),
                             QStringLiteral("CBASE.FDB complete"), QStringLiteral("GBASE.FDB in progress")};
    switch (end) {
    case BackupEnd::Done:
        m_sim.setTaskScript(QStringLiteral("backup_now"), TaskScript::success(stages));
        break;
    case BackupEnd::Failed:
        m_sim.setTaskScript(QStringLiteral("backup_now"), TaskScript::failure(stages, failureCode));
        break;
    case BackupEnd::Never:
        m_sim.setTaskScript(QStringLiteral("backup_now"), TaskScript::never(QStringLiteral("CBASE.FDB in progress")));
        break;
    }
}

void ArchiveBehaviour::startWatching(int intervalMs) { m_timer.start(intervalMs); }
void ArchiveBehaviour::stopWatching() { m_timer.stop(); }

// The queue is swapped out under the lock and worked off without it, so the server thread can add
// requests during slow database work; those wait for the next call. The returned count includes
// requests that led to no work, such as a failed backup or an unreadable date.
int ArchiveBehaviour::process()
{
    QList<Request> arrived;
    {
        QMutexLocker l(&m_lock);
        arrived.swap(m_arrived);
    }
    for (const Request& r : std::as_const(arrived)) {
        if (r.command() == QLatin1String("startevnarch"))
            transfer(r.object.value(QLatin1String("param1")).toString());
        else if (m_backupEnd == BackupEnd::Done)
            backupDone();
    }
    return int(arrived.size());
}

void ArchiveBehaviour::backupDone()
{
    // The result is ignored, so a backup time that cannot be written is not tried again. The
    // update has no condition and stamps each row of fb_bkp.
    m_db.run([](vessar::db::Session& db) {
        db.exec(QStringLiteral("update fb_bkp set lastr=:now"), {{QStringLiteral("now"), QDateTime::currentDateTime()}});
    });
}

// Reads the day from the first three pairs of hex digits and moves what is older. For example
// 180A05 followed by other digits gives 24, 10 and 5, so 5 October 2024. Digits that are not hex
// or an impossible day, such as month 0, end the call before any table is made.
void ArchiveBehaviour::transfer(const QString& dateCode)
{
    bool ok = dateCode.size() == 12;
    const int yy = dateCode.mid(0, 2).toInt(&ok, 16);
    // Once a pair has failed, the later ones are not converted, because a good conversion would
    // set ok back to true.
    const int mm = ok ? dateCode.mid(2, 2).toInt(&ok, 16) : 0;
    const int dd = ok ? dateCode.mid(4, 2).toInt(&ok, 16) : 0;
    const QDate day(2000 + yy, mm, dd);
    if (!ok || !day.isValid())
        return;
    // The limit is the start of the day, so events of the requested day itself stay in fb_evn.
    const QDateTime before(day, QTime(0, 0));

    const QDateTime stamp = m_clock ? m_clock() : QDateTime::currentDateTime();
    QString made;
    const bool done = m_db.run([&](vessar::db::Session& db) {
        QDateTime at = stamp;
        QString name;
        // Names have a resolution of one second, so a taken name moves on by a second until one is
        // free in both the own list and the database. With the clock held at 2024-01-05 10:00:59,
        // a second transfer gets the name ending in 20240105100100.
        do {
            name = QStringLiteral("ARCH_FB_EVN_") + at.toString(QStringLiteral("yyyyMMddHHmmss"));
            at = at.addSecs(1);
        } while (m_tables.contains(name)
                 || db.scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME=:n"),
                              {{QStringLiteral("n"), name}}, 0)
                            .toInt()
                     > 0);
        made = name;
        transferInto(db, name, before, day);
    });
    // A transfer that broke off is not listed, even if its table had already been committed.
    if (done)
        m_tables << made;
}

void ArchiveBehaviour::transferInto(vessar::db::Session& db, const QString& name, const QDateTime& before, const QDate& day)
{
    {
        // DDL goes straight to the connection and takes effect with the commit.
        vessar::db::Transaction tr(db);
        // The columns must match fb_evn in number and order, since the events are copied with
        // select * and no column list. The table name is joined into the text because SQL takes no
        // bound parameter for an identifier.
        db.raw() << (QStringLiteral("CREATE TABLE ") + name
                     + QStringLiteral(" (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, EVNH SMALLINT, "
                                      "UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64))"))
                            .toStdString();
        // The journal searches archive tables by time, as it does the event table.
        db.raw() << (QStringLiteral("CREATE INDEX ") + name + QStringLiteral("_DT ON ") + name + QStringLiteral(" (DT)"))
                        .toStdString();
        tr.commit();
    }
    // The archive is registered before events are moved, so a transfer that stops early is already
    // visible with COMPLEATE 0.
    db.exec(QStringLiteral("insert into FB_EVN_ARCH (TABLENAME, EVNCOUNT, COMPLEATE) values (:n, 0, 0)"),
            {{QStringLiteral("n"), name}});
    if (m_stage == TransferStage::Started)
        return;
    if (m_stage == TransferStage::InProgress) {
        const QDate p = m_progressDay.isValid() ? m_progressDay : day;
        // The day reached is packed one byte per part: 5 January 2024 gives 24, 1 and 5, which is
        // hex 180105 or 1573125. No event is moved at this stage.
        const int code = ((p.year() - 2000) << 16) | (p.month() << 8) | p.day();
        db.exec(QStringLiteral("update FB_EVN_ARCH set COMPLEATE=:c where TABLENAME=:n"),
                {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}});
        return;
    }
    // Copy, delete and the final figures share one transaction, so no other connection sees events
    // in both tables or in neither. Both statements use the same limit, which makes the deleted
    // rows the copied ones.
    vessar::db::Transaction tr(db);
    const Params p{{QStringLiteral("dt"), before}};
    db.exec(QStringLiteral("insert into ") + name + QStringLiteral(" select * from fb_evn where dt<:dt"), p);
    db.exec(QStringLiteral("delete from fb_evn where dt<:dt"), p);
    // The figures come from the archive table itself. If no event was old enough, the count is 0
    // and both times are null, yet the transfer still counts as complete.
    db.exec(QStringLiteral("update FB_EVN_ARCH set STARTTIME=(select min(dt) from ") + name
                + QStringLiteral("), FINISHTIME=(select max(dt) from ") + name
                + QStringLiteral("), EVNCOUNT=(select count(*) from ") + name
                + QStringLiteral("), COMPLEATE=1 where TABLENAME=:n"),
            {{QStringLiteral("n"), name}});
    tr.commit();
}

} // namespace serversim
