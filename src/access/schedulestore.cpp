#include "access/schedulestore.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "access/timemoderules.h"
#include "devices/changequeue.h"
#include "platform/text/numbers.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/journal.h"

namespace vessar::access {

using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;
using session::DbScalar;

namespace {

QVariant idParam(qint64 v) { return QVariant(v); }

int scheduleCode(Session& s, qint64 id)
{
    return DbScalar(s, QStringLiteral("SELECT id2 FROM fb_gra WHERE id=:id"), {{QStringLiteral("id"), id}}, 0).toInt();
}

} // namespace

QVector<ScheduleRow> LoadSchedules(Session& s)
{
    const Result r = DbQuery(s, QStringLiteral("SELECT id,id2,name,vyear FROM fb_gra ORDER BY vyear DESC,name"));
    QVector<ScheduleRow> rows;
    for (int i = 0; i < r.size(); ++i)
        rows.append(ScheduleRow{r.value(i, 0).toLongLong(), r.value(i, 1).toInt(), r.value(i, 2).toString(), r.value(i, 3).toInt()});
    return rows;
}

QVector<EditorMode> ScheduleEditorModes(Session& s)
{
    QVector<EditorMode> modes{{QStringLiteral("пустой"), 0, QStringLiteral("clNone"), QStringLiteral("0")}};
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT id,name,color,id2 FROM fb_trg WHERE fork<>:fork OR id IN (SELECT tr FROM fb_gra2) ORDER BY name"),
        {{QStringLiteral("fork"), EmptyFork()}});
    for (int i = 0; i < r.size(); ++i)
        modes.append(EditorMode{r.value(i, 1).toString(), r.value(i, 0).toLongLong(), r.value(i, 2).toString(),
                      DayCode(r.value(i, 3).toInt())});
    return modes;
}

QVector<ScheduleDay> LoadScheduleDays(Session& s, qint64 scheduleId)
{
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT graf,dat,tr,extract(MONTH from dat) FROM fb_gra2 WHERE graf=:graf ORDER BY dat"),
        {{QStringLiteral("graf"), idParam(scheduleId)}});
    QVector<ScheduleDay> days;
    for (int i = 0; i < r.size(); ++i)
        days.append(ScheduleDay{r.value(i, 1).toDate(), r.value(i, 2).toLongLong()});
    return days;
}

ScheduleFlags LoadScheduleFlags(Session& s, qint64 scheduleId)
{
    const Result r = DbQuery(s, QStringLiteral("SELECT flag1,flag2 FROM fb_gra WHERE id=:gid"),
                             {{QStringLiteral("gid"), idParam(scheduleId)}});
    if (r.isEmpty())
        return {};
    return {r.value(0, 0).toInt() == 1, r.value(0, 1).toInt() == 1};
}

QHash<qint64, int> ModeMinutesPerDay(Session& s)
{
    const Result r = DbQuery(s, QStringLiteral("select FORK,ID from fb_trg"));
    QHash<qint64, int> minutes;
    for (int i = 0; i < r.size(); ++i)
        minutes.insert(r.value(i, 1).toLongLong(), ForkMinutes(r.value(i, 0).toString()));
    return minutes;
}

qint64 AddSchedule(Session& s, const QString& name, int year)
{
    RefuseBlankName(name, QStringLiteral("Укажите, пожалуйста, название графика."));
    db::Transaction tr(s);
    const int code = AllocateCode(s, QStringLiteral("SELECT id2 FROM fb_gra order by id2"), kMaxSchedules, kMaxSchedules,
                                  QStringLiteral("Максимальное количество графиков - 200."));
    const qint64 id = NewRecordId();
    DbExec(s, QStringLiteral("INSERT INTO fb_gra (id,name,vyear,prost,id2) VALUES (:id,:name,:year,:prost,:id2)"),
           {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("year"), year},
            {QStringLiteral("prost"), EmptyProst()}, {QStringLiteral("id2"), code}});
    tr.commit();
    return id;
}

void SaveSchedule(Session& s, qint64 scheduleId, int year, const QVector<ScheduleDay>& days, const ScheduleFlags& flags)
{
    db::Transaction tr(s);
    QHash<qint64, int> codeOfMode;
    {
        const Result r = DbQuery(s, QStringLiteral("SELECT id,id2 FROM fb_trg"));
        for (int i = 0; i < r.size(); ++i)
            codeOfMode.insert(r.value(i, 0).toLongLong(), r.value(i, 1).toInt());
    }
    DbExec(s, QStringLiteral("DELETE FROM fb_gra2 WHERE graf=:idgraf"), {{QStringLiteral("idgraf"), idParam(scheduleId)}});
    QMap<QDate, int> codes;
    for (const ScheduleDay& d : days) {
        if (!codeOfMode.contains(d.modeId))
            throw AccessRefusal(QStringLiteral("Временной режим дня %1 удален. График не сохранен.")
                                    .arg(d.date.toString(QStringLiteral("dd.MM.yyyy"))));
        DbExec(s, QStringLiteral("INSERT INTO fb_gra2 (graf,dat,tr) VALUES (:graf,:dat,:tr)"),
               {{QStringLiteral("graf"), idParam(scheduleId)}, {QStringLiteral("dat"), d.date},
                {QStringLiteral("tr"), idParam(d.modeId)}});
        codes.insert(d.date, codeOfMode.value(d.modeId));
    }
    const db::Params yearParam{{QStringLiteral("yr1"), year}};
    if (flags.newEmployees)
        DbExec(s, QStringLiteral("UPDATE fb_gra SET flag1=0 WHERE vyear=:yr1"), yearParam);
    if (flags.newGuests)
        DbExec(s, QStringLiteral("UPDATE fb_gra SET flag2=0 WHERE vyear=:yr1"), yearParam);
    DbExec(s, QStringLiteral("UPDATE fb_gra SET prost=:prost, flag1=:fl1,flag2=:fl2 WHERE id=:id"),
           {{QStringLiteral("prost"), BuildProst(codes)}, {QStringLiteral("fl1"), flags.newEmployees ? 1 : 0},
            {QStringLiteral("fl2"), flags.newGuests ? 1 : 0}, {QStringLiteral("id"), idParam(scheduleId)}});
    devices::QueueServerChangeOn(s, devices::UpdSchedule, QString::number(scheduleCode(s, scheduleId)),
                                 devices::UpdAddedOrChanged, true);
    tr.commit();
}

int SchedulePeopleCount(Session& s, qint64 scheduleId)
{
    return DbScalar(s, QStringLiteral("SELECT count(userid) FROM fb_tdg WHERE graph1=:v1 OR graph2=:v2"),
                    {{QStringLiteral("v1"), idParam(scheduleId)}, {QStringLiteral("v2"), idParam(scheduleId)}}, 0).toInt();
}

QString ScheduleHeldRefusal(int count)
{
    const QString held = count == 1 ? QStringLiteral("Данный график выбран для 1 пользователя.")
                                    : QStringLiteral("Данный график выбран для %1 пользователей.").arg(count);
    return held + QStringLiteral("\nУдаление невозможно.");
}

void DeleteSchedule(Session& s, qint64 scheduleId, const QString& name, int year, int currentYear)
{
    db::Transaction tr(s);
    if (year >= currentYear) {
        const int held = SchedulePeopleCount(s, scheduleId);
        if (held > 0)
            throw AccessRefusal(ScheduleHeldRefusal(held));
    }
    const int code = scheduleCode(s, scheduleId);
    const db::Params id{{QStringLiteral("id"), idParam(scheduleId)}};
    DbExec(s, QStringLiteral("UPDATE fb_tdg SET GRAPH1=0 WHERE GRAPH1=:id"), id);
    DbExec(s, QStringLiteral("UPDATE fb_tdg SET GRAPH2=0 WHERE GRAPH2=:id"), id);
    DbExec(s, QStringLiteral("DELETE FROM fb_gra2 WHERE graf=:id"), id);
    DbExec(s, QStringLiteral("DELETE FROM fb_gra WHERE id=:id"), id);
    session::WriteJournalRow(s, QStringLiteral("Удален график \"") + name + QStringLiteral("\" ID=") + QString::number(scheduleId), 0);
    if (code > 0)
        devices::QueueServerChangeOn(s, devices::UpdSchedule, QString::number(code), devices::UpdDeleted, true);
    tr.commit();
}

} // namespace vessar::access
