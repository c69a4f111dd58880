/*
 * Reads and writes schedules, their days and their default flags in the database. The table set
 * passed in chooses between schedules that reach controllers, which carry a code and queue device
 * changes, and report schedules, which do neither. Saving and deleting each run in one transaction
 * that touches the schedule's own row first, so later steps work on a row that still exists. Each
 * save rewrites the day rows and the packed day text together, and a refusal is thrown before the
 * commit.
 */
#include "access/schedulestore.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "access/timemoderules.h"
#include "devices/changequeue.h"
#include "platform/text/numbers.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "platform/db/russianorder.h"

namespace vessar::access {

using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;
using session::DbScalar;

namespace {

QVariant idParam(qint64 v) { return QVariant(v); }

// Gives 0 when the row is gone, so deletion has to ask for the code while the row still exists.
int scheduleCode(Session& s, qint64 id)
{
    return DbScalar(s, QStringLiteral("SELECT id2 FROM fb_gra WHERE id=:id"), {{QStringLiteral("id"), id}}, 0).toInt();
}

} // namespace

// Newest year first, then by name in Russian order. The report query selects a constant 0 in the
// code's place, so both queries fill the row from the same column positions.
QVector<ScheduleRow> LoadSchedules(Session& s, const ScheduleTables& t)
{
    // A report schedule has no code.
    const Result r = DbQuery(s, t.reachesControllers ? t.sql("SELECT id,id2,name,vyear FROM {schedules} ORDER BY vyear DESC,%1").arg(db::RussianOrder(QStringLiteral("name")))
                                                     : t.sql("SELECT id,0,name,vyear FROM {schedules} ORDER BY vyear DESC,%1").arg(db::RussianOrder(QStringLiteral("name"))));
    QVector<ScheduleRow> rows;
    for (int i = 0; i < r.size(); ++i)
        rows.append(ScheduleRow{r.value(i, 0).toLongLong(), r.value(i, 1).toInt(), r.value(i, 2).toString(), r.value(i, 3).toInt()});
    return rows;
}

QVector<EditorMode> ScheduleEditorModes(Session& s, qint64 scheduleId, const ScheduleTables& t)
{
    // The empty entry must stay first: index 0 means a day without a mode throughout the schedule
    // rules.
    QVector<EditorMode> modes{{QStringLiteral("пустой"), 0, QStringLiteral("clNone"), QStringLiteral("0")}};
    // A mode with an empty fork is listed only if this schedule already uses it; otherwise its
    // days would have no entry to show.
    const Result r = DbQuery(s, t.sql(
        "SELECT id,name,color,id2,fork FROM {modes} WHERE fork<>:fork OR id IN (SELECT tr FROM {days} WHERE graf=:graf) ORDER BY %1").arg(db::RussianOrder(QStringLiteral("name"))),
        {{QStringLiteral("fork"), EmptyFork()}, {QStringLiteral("graf"), idParam(scheduleId)}});
    for (int i = 0; i < r.size(); ++i) {
        QString fork = r.value(i, 4).toString();
        while (fork.endsWith(QLatin1Char(' '))) // compared as the server compares texts
            fork.chop(1);
        // The last value tells whether the fork is non-empty. It separates modes in general use
        // from those listed only because this schedule's days name them.
        modes.append(EditorMode{r.value(i, 1).toString(), r.value(i, 0).toLongLong(), r.value(i, 2).toString(),
                                DayCode(r.value(i, 3).toInt()), fork != EmptyFork()});
    }
    return modes;
}

// Days come in date order and carry the mode's database id, not its index in the editor list. A
// day without a mode has no row.
QVector<ScheduleDay> LoadScheduleDays(Session& s, qint64 scheduleId, const ScheduleTables& t)
{
    const Result r = DbQuery(s, t.sql(
        "SELECT graf,dat,tr,extract(MONTH from dat) FROM {days} WHERE graf=:graf ORDER BY dat"),
        {{QStringLiteral("graf"), idParam(scheduleId)}});
    QVector<ScheduleDay> days;
    for (int i = 0; i < r.size(); ++i)
        days.append(ScheduleDay{r.value(i, 1).toDate(), r.value(i, 2).toLongLong()});
    return days;
}

ScheduleFlags LoadScheduleFlags(Session& s, qint64 scheduleId, const ScheduleTables& t)
{
    const Result r = DbQuery(s, t.reachesControllers ? t.sql("SELECT flag1,flag2 FROM {schedules} WHERE id=:gid")
                                                     : t.sql("SELECT flag1,0 FROM {schedules} WHERE id=:gid"),
                             {{QStringLiteral("gid"), idParam(scheduleId)}});
    // A schedule that no longer exists reads as having default flags rather than as an error.
    if (r.isEmpty())
        return {};
    // Only a stored 1 counts as set. The report query puts 0 in the second column, so a report
    // schedule never has the guest flag.
    return {r.value(0, 0).toInt() == 1, r.value(0, 1).toInt() == 1};
}

// Keyed by the mode's database id, while the period statistics expect minutes by editor index, so
// a caller has to translate between the two.
QHash<qint64, int> ModeMinutesPerDay(Session& s, const ScheduleTables& t)
{
    const Result r = DbQuery(s, t.sql("select FORK,ID from {modes}"));
    QHash<qint64, int> minutes;
    for (int i = 0; i < r.size(); ++i)
        minutes.insert(r.value(i, 1).toLongLong(), ForkMinutes(r.value(i, 0).toString()));
    return minutes;
}

qint64 AddSchedule(Session& s, const QString& name, int year, const ScheduleTables& t)
{
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название графика."), QStringLiteral("Название графика"));
    const qint64 id = NewRecordId();
    // A new schedule starts with the all-zero day text, which matches its having no day rows yet.
    const db::Params row{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("year"), year},
                         {QStringLiteral("prost"), EmptyProst()}};
    if (!t.reachesControllers) {
        DbExec(s, t.sql("INSERT INTO {schedules} (id,name,vyear,prost) VALUES (:id,:name,:year,:prost)"), row);
        return id;
    }
    InsertWithFreeCode(s, t.schedules, id, kMaxSchedules, kMaxSchedules, QStringLiteral("Максимальное количество графиков - 200."),
                       [&](int code) {
                           // Works on a copy of the shared parameters, so each call binds just the
                           // code it was given. Id and code enter in the same insert, and the row
                           // never exists without its code.
                           db::Params p = row;
                           p.set(QStringLiteral("id2"), code);
                           DbExec(s, t.sql("INSERT INTO {schedules} (id,name,vyear,prost,id2) VALUES (:id,:name,:year,:prost,:id2)"), p);
                       });
    return id;
}

void SaveSchedule(Session& s, qint64 scheduleId, int year, const QVector<ScheduleDay>& days, const ScheduleFlags& flags,
                  const ScheduleTables& t)
{
    db::Transaction tr(s);
    // The schedule's own row first: a second save of it waits here, and a schedule deleted on
    // another workstation gets no orphan days.
    RefuseIfGone(DbExec(s, t.sql("UPDATE {schedules} SET vyear=vyear WHERE id=:id"), {{QStringLiteral("id"), idParam(scheduleId)}}),
                 QStringLiteral("График удален на другом рабочем месте. Изменения не сохранены."));
    // Codes are read once, inside the transaction. They serve both to detect a mode that has since
    // been deleted and to build the packed day text.
    QHash<qint64, int> codeOfMode;
    {
        const Result r = DbQuery(s, t.sql("SELECT id,id2 FROM {modes}"));
        for (int i = 0; i < r.size(); ++i)
            codeOfMode.insert(r.value(i, 0).toLongLong(), r.value(i, 1).toInt());
    }
    // All old rows go and the given days are written anew, so a day freed in the editor loses its
    // row without any comparison with the stored state.
    DbExec(s, t.sql("DELETE FROM {days} WHERE graf=:idgraf"), {{QStringLiteral("idgraf"), idParam(scheduleId)}});
    QMap<QDate, int> codes;
    for (const ScheduleDay& d : days) {
        // The throw skips the commit, so the deletion above and the days already inserted are not
        // committed either.
        if (!codeOfMode.contains(d.modeId))
            throw AccessRefusal(QStringLiteral("Временной режим дня %1 удален. График не сохранен.")
                                    .arg(d.date.toString(QStringLiteral("dd.MM.yyyy"))));
        DbExec(s, t.sql("INSERT INTO {days} (graf,dat,tr) VALUES (:graf,:dat,:tr)"),
               {{QStringLiteral("graf"), idParam(scheduleId)}, {QStringLiteral("dat"), d.date},
                {QStringLiteral("tr"), idParam(d.modeId)}});
        // The day row stores the mode's id while the packed text needs its code: a mode with code
        // 10 appears there as "0A".
        codes.insert(d.date, codeOfMode.value(d.modeId));
    }
    if (!t.reachesControllers) {
        // One default report schedule over all years.
        if (flags.newEmployees)
            DbExec(s, t.sql("UPDATE {schedules} SET flag1=0"));
        DbExec(s, t.sql("UPDATE {schedules} SET prost=:prost, flag1=:fl1 WHERE id=:id"),
               {{QStringLiteral("prost"), BuildProst(codes)}, {QStringLiteral("fl1"), flags.newEmployees ? 1 : 0},
                {QStringLiteral("id"), idParam(scheduleId)}});
        tr.commit();
        return;
    }
    // The year must be the schedule's own, since it selects which schedules lose their default
    // flags below.
    const db::Params yearParam{{QStringLiteral("yr1"), year}};
    // At most one schedule per year stays the default for employees, and likewise for guests.
    // Clearing comes before the final update, because the other order would wipe the flag just
    // set. When a flag is off, the other schedules keep theirs.
    if (flags.newEmployees)
        DbExec(s, t.sql("UPDATE {schedules} SET flag1=0 WHERE vyear=:yr1"), yearParam);
    if (flags.newGuests)
        DbExec(s, t.sql("UPDATE {schedules} SET flag2=0 WHERE vyear=:yr1"), yearParam);
    DbExec(s, t.sql("UPDATE {schedules} SET prost=:prost, flag1=:fl1,flag2=:fl2 WHERE id=:id"),
           {{QStringLiteral("prost"), BuildProst(codes)}, {QStringLiteral("fl1"), flags.newEmployees ? 1 : 0},
            {QStringLiteral("fl2"), flags.newGuests ? 1 : 0}, {QStringLiteral("id"), idParam(scheduleId)}});
    // Queued on the same session ahead of the commit, and after the day text has been stored. The
    // change names the schedule by its code, not by its database id.
    devices::QueueServerChangeOn(s, devices::UpdSchedule, QString::number(scheduleCode(s, scheduleId)),
                                 devices::UpdAddedOrChanged, true);
    tr.commit();
}

// Report holders have a single schedule slot; the others have one for each of two years. A row
// naming the schedule in both slots counts once, but a user with two matching rows counts twice.
int SchedulePeopleCount(Session& s, qint64 scheduleId, const ScheduleTables& t)
{
    if (!t.reachesControllers)
        return DbScalar(s, t.sql("SELECT count(*) FROM {holders} WHERE graph1=:v1"), {{QStringLiteral("v1"), idParam(scheduleId)}}, 0)
            .toInt();
    return DbScalar(s, t.sql("SELECT count(userid) FROM {holders} WHERE graph1=:v1 OR graph2=:v2"),
                    {{QStringLiteral("v1"), idParam(scheduleId)}, {QStringLiteral("v2"), idParam(scheduleId)}}, 0).toInt();
}

QString ScheduleHeldRefusal(int count)
{
    const QString held = count == 1 ? QStringLiteral("Данный график выбран для 1 пользователя.")
                                    : QStringLiteral("Данный график выбран для %1 пользователей.").arg(count);
    return held + QStringLiteral("\nУдаление невозможно.");
}

void DeleteSchedule(Session& s, qint64 scheduleId, const QString& name, int year, int currentYear, const ScheduleTables& t)
{
    db::Transaction tr(s);
    const db::Params id{{QStringLiteral("id"), idParam(scheduleId)}};
    // The schedule's row first (locked), then the holders: a person given it meanwhile is seen; a
    // schedule another workstation deleted is said to be gone, with nothing queued or journalled.
    RefuseIfGone(DbExec(s, t.sql("UPDATE {schedules} SET vyear=vyear WHERE id=:id"), id),
                 QStringLiteral("График ") + QuotedName(name) + QStringLiteral(" уже удален на другом рабочем месте."));
    // A held report schedule is refused whatever its year, so year and currentYear matter only
    // below this branch. Nothing is queued or journalled for it.
    if (!t.reachesControllers) {
        const int held = SchedulePeopleCount(s, scheduleId, t);
        if (held > 0)
            throw AccessRefusal(ScheduleHeldRefusal(held));
        DbExec(s, t.sql("DELETE FROM {days} WHERE graf=:id"), id);
        DbExec(s, t.sql("DELETE FROM {schedules} WHERE id=:id"), id);
        tr.commit();
        return;
    }
    // Only schedules of the current or a later year are protected by their holders. With
    // currentYear 2025, a 2024 schedule named by five rows is still deleted, and the updates below
    // empty those slots.
    if (year >= currentYear) {
        const int held = SchedulePeopleCount(s, scheduleId, t);
        if (held > 0)
            throw AccessRefusal(ScheduleHeldRefusal(held));
    }
    // Read before the row is deleted; afterwards the lookup would give 0 and the controllers would
    // not be told.
    const int code = scheduleCode(s, scheduleId);
    // Each slot is cleared by its own statement, so a row holding another schedule in its second
    // slot keeps that one. 0 stands for no schedule.
    DbExec(s, QStringLiteral("UPDATE fb_tdg SET GRAPH1=0 WHERE GRAPH1=:id"), id);
    DbExec(s, QStringLiteral("UPDATE fb_tdg SET GRAPH2=0 WHERE GRAPH2=:id"), id);
    DbExec(s, QStringLiteral("DELETE FROM fb_gra2 WHERE graf=:id"), id);
    DbExec(s, QStringLiteral("DELETE FROM fb_gra WHERE id=:id"), id);
    session::WriteJournalRow(s, QStringLiteral("Удален график \"") + name + QStringLiteral("\" ID=") + QString::number(scheduleId), 0);
    // A schedule without a code has nothing by which a controller change could name it, so none is
    // queued.
    if (code > 0)
        devices::QueueServerChangeOn(s, devices::UpdSchedule, QString::number(code), devices::UpdDeleted, true);
    tr.commit();
}

} // namespace vessar::access
