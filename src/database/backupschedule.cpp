/*
 * Reads and stores the backup schedule in fb_bkp and starts an immediate backup. Storing a
 * schedule and forcing a backup both call EnsureBackupRow first, since an UPDATE changes nothing
 * in an empty table. The weekdays are kept as a text of seven "0" or "1" characters. The immediate
 * backup is only composed here as a JSON command; the runner supplied by the caller carries it
 * out.
 */
#include "database/backupschedule.h"

#include "session/sessionstate.h"
#include "session/servercommands.h"

using namespace vessar::session;

namespace vessar::database {

using vessar::db::Session;

BackupSettings LoadBackupSettings(Session& session)
{
    BackupSettings s;
    const vessar::db::Result r = session.query(QStringLiteral("SELECT * FROM fb_bkp"));
    if (r.isEmpty())
        return s;
    s.exists = true;
    // The cast does not check the range, so a switch over period needs a branch for unknown
    // numbers; a NULL reads as 0, Daily.
    s.period = static_cast<BackupPeriod>(r.value(0, QStringLiteral("PERIOD")).toInt());
    s.days = r.value(0, QStringLiteral("DAYS")).toString();
    s.dmonth = r.value(0, QStringLiteral("DMONTH")).toInt();
    s.hour = r.value(0, QStringLiteral("TIME_H")).toInt();
    s.minute = r.value(0, QStringLiteral("TIME_M")).toInt();
    s.active = r.value(0, QStringLiteral("ACT")).toInt() == 1;
    const QVariant lastr = r.value(0, QStringLiteral("LASTR"));
    if (!lastr.isNull())
        s.lastr = lastr.toDateTime();
    return s;
}

QString LastBackupText(const QDateTime& lastr)
{
    if (!lastr.isValid() || lastr.date() == QDate(1899, 12, 30))
        return QString();
    // The hour has no leading zero, as in "05.03.2024 9:07:00".
    return lastr.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

BackupWeekdays BackupWeekdaysFromText(const QString& days)
{
    BackupWeekdays out{};
    // "01" ticks Tuesday only; characters after the seventh are ignored.
    for (int i = 0; i < 7; ++i)
        out[i] = i < days.size() && days[i] == QLatin1Char('1');
    return out;
}

QString BackupDaysText(const BackupWeekdays& days)
{
    QString out;
    for (bool d : days)
        out += d ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

void EnsureBackupRow(Session& session)
{
    // The inserted act is 0 and not NULL, so the next count includes the row and repeated calls
    // add nothing.
    if (session.scalar(QStringLiteral("select count(act) from FB_BKP"), {}, 0).toLongLong() < 1)
        session.exec(QStringLiteral("INSERT INTO fb_bkp (period,days,dmonth,time_h,time_m,act) VALUES (0,'0000000',1,0,0,0)"));
}

BackupApplyResult ApplyBackupSchedule(Session& session, BackupPeriod period, const BackupWeekdays& days, int hour, int minute,
                                      bool active, const QDate& today)
{
    const QString daysText = BackupDaysText(days);
    // The default row and the schedule share one transaction, so a failed UPDATE commits neither.
    vessar::db::Transaction tr(session);
    EnsureBackupRow(session);
    // Only the weekly period needs a ticked day; daily and monthly store "0000000" as it is. The
    // commit keeps a default row that was just inserted.
    if (period == BackupPeriod::Weekly && daysText == QLatin1String("0000000")) {
        tr.commit();
        return BackupApplyResult::NoWeekdays;
    }
    // dmonth is written whatever the period: applying on 15 March stores 15, and a daily schedule
    // stores it too.
    session.exec(QStringLiteral("UPDATE FB_bkp SET period=:v1,days=:v2,dmonth=:v3,time_h=:v4,time_m=:v5,act=:v6"),
                 {{QStringLiteral("v1"), static_cast<int>(period)},
                  {QStringLiteral("v2"), daysText},
                  {QStringLiteral("v3"), today.day()},
                  {QStringLiteral("v4"), hour},
                  {QStringLiteral("v5"), minute},
                  {QStringLiteral("v6"), active ? 1 : 0}});
    tr.commit();
    return BackupApplyResult::Saved;
}

QString MonthlyBackupDayNote(const QDate& today)
{
    // Pass the same date as to ApplyBackupSchedule, or the note will name another day than the
    // stored dmonth.
    return QStringLiteral("Ежемесячное резервирование будет выполняться %1-го числа (день применения настроек)")
        .arg(today.day());
}

QString BackupNowCommand()
{
    // The returned text contains the session's access key, so treat it as confidential.
    return MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("backup_now")},
                               {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}});
}

TaskOutcome RunForcedBackup(Session& session, const BackupTaskRunner& runTask)
{
    // Comes first so that the server has a row to write lastr to after the backup.
    EnsureBackupRow(session);
    const QString command = BackupNowCommand();
    // runTask must hold a callable, since an empty std::function throws here; its outcome is
    // returned unchanged.
    return runTask(command, kBackupTimeoutSeconds);
}

} // namespace vessar::database
