/*
 * Reads and writes time modes with their intervals, taking table names from the ScheduleTables
 * argument so the same statements serve either set. Saving and deleting first update the mode's
 * row inside a transaction, which locks it and shows whether it still exists, and only then touch
 * intervals, queue and journal. Both commit as the last step, so an exception on the way leaves
 * the work uncommitted. The set's reachesControllers flag decides whether a change is also queued
 * and journalled.
 */
#include "access/timemodestore.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "devices/changequeue.h"
#include "platform/text/numbers.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "platform/db/russianorder.h"

#include <QTime>

namespace vessar::access {

using db::Params;
using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;
using session::DbScalar;

namespace {

// The common opening of the save question and the delete refusal; each caller adds its own closing
// sentence.
QString usedByList(const QStringList& schedules)
{
    QString t = QStringLiteral("Данный временной режим используется в следующих графиках:\n\n");
    for (const QString& s : schedules)
        t += QLatin1Char(' ') + QuotedName(s) + QStringLiteral(" \n");
    return t;
}

// The code that the change queue knows the mode by, which is id2 and not the row id. The fallback
// 0 lies outside the assigned codes, which start at 1.
int modeCode(Session& s, qint64 id, const ScheduleTables& t)
{
    return DbScalar(s, t.sql("SELECT id2 FROM {modes} WHERE id=:id"), {{QStringLiteral("id"), id}}, 0).toInt();
}

// QTime has no 24:00, so the remainder turns 1440 into 00:00, while 1020 gives 17:00.
// LoadIntervals reverses this when it reads the end.
QTime timeOfMinute(int minute) { return QTime((minute % kMinutesPerDay) / 60, minute % 60, 0); }

} // namespace

QVector<TimeModeRow> LoadTimeModes(Session& s, const ScheduleTables& t)
{
    // The subquery counts intervals per mode, so a mode with none still appears, with 0. Since id2
    // is selected last, it is read from column 5 although it is the second field of the row.
    const Result r = DbQuery(s, t.sql(
        "SELECT a.id,a.name,a.color,a.fork, (select count(id) from {intervals} where parent=a.id), a.id2 FROM {modes} a ORDER BY %1").arg(db::RussianOrder(QStringLiteral("a.name"))));
    QVector<TimeModeRow> rows;
    rows.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        rows.append(TimeModeRow{r.value(i, 0).toLongLong(), r.value(i, 5).toInt(), r.value(i, 1).toString(),
                     r.value(i, 2).toString(), r.value(i, 3).toString(), r.value(i, 4).toInt()});
    return rows;
}

QVector<StoredInterval> LoadIntervals(Session& s, qint64 modeId, const ScheduleTables& t)
{
    const Result r = DbQuery(s, t.sql(
        "SELECT id,extract(HOUR from start1),extract(MINUTE from start1),extract(HOUR from finish),extract(MINUTE from finish) "
        "FROM {intervals} WHERE parent=:pid ORDER by start1"), {{QStringLiteral("pid"), modeId}});
    QVector<StoredInterval> list;
    for (int i = 0; i < r.size(); ++i) {
        const int start = r.value(i, 1).toInt() * 60 + r.value(i, 2).toInt();
        int end = r.value(i, 3).toInt() * 60 + r.value(i, 4).toInt();
        // No interval ends at the start of the day, so a stored 00:00 can only mean midnight at
        // its end: 22:00 to 00:00 loads as 1320 to 1440.
        if (end == 0)
            end = kMinutesPerDay;
        list.append(StoredInterval{r.value(i, 0).toLongLong(), MinuteInterval{start, end}});
    }
    return list;
}

QString LoadModeColor(Session& s, qint64 modeId, const ScheduleTables& t)
{
    return DbScalar(s, t.sql("SELECT color FROM {modes} WHERE id=:pid"), {{QStringLiteral("pid"), modeId}}).toString();
}

QStringList SchedulesUsingMode(Session& s, qint64 modeId, const ScheduleTables& t)
{
    // DISTINCT names a schedule once however many of its days use the mode. The left join keeps
    // days whose schedule row is missing; they give an empty name, and the list is then still not
    // empty, so DeleteTimeMode refuses.
    const Result r = DbQuery(s, t.sql(
        "SELECT DISTINCT b.name FROM {days} a LEFT JOIN {schedules} b on (a.graf=b.id) WHERE a.tr=:tr"),
        {{QStringLiteral("tr"), modeId}});
    QStringList names;
    for (int i = 0; i < r.size(); ++i)
        names.append(r.value(i, 0).toString());
    return names;
}

QString ModeInUseQuestion(const QStringList& schedules, const ScheduleTables& t)
{
    // Only a set that reaches controllers can change who passes, so the other set gets the
    // question without that warning.
    if (!t.reachesControllers)
        return usedByList(schedules) + QStringLiteral("\nСохранить изменения?");
    return usedByList(schedules)
        + QStringLiteral("\nИзменения могут повлиять на режим прохода пользователей использующих указанные графики.\nСохранить изменения?");
}

QString ModeInUseRefusal(const QStringList& schedules)
{
    return usedByList(schedules) + QStringLiteral("\nУдаление невозможно.");
}

qint64 AddTimeMode(Session& s, const QString& name, const ScheduleTables& t)
{
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название режима."), QStringLiteral("Название режима"));
    const qint64 id = NewRecordId();
    // The insert is passed as a callback because the code is chosen inside InsertWithFreeCode. The
    // id is fixed beforehand, so it can be returned whichever code is used. The empty bitmap
    // matches a mode that has no intervals yet.
    InsertWithFreeCode(s, t.modes, id, kMaxTimeModes, kMaxTimeModeCode, QStringLiteral("Максимальное количество временных режимов - 200."),
                       [&](int code) {
                           DbExec(s, t.sql("INSERT INTO {modes} (id,name,color,fork,id2) VALUES (:id,:name,:color,:fork,:id2)"),
                                  {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
                                   {QStringLiteral("color"), QStringLiteral("clSkyBlue")}, {QStringLiteral("fork"), EmptyFork()},
                                   {QStringLiteral("id2"), code}});
                       });
    return id;
}

void SaveTimeMode(Session& s, qint64 modeId, const QString& name, const QString& colorText,
                  const QVector<StoredInterval>& intervals, const QString& oldName, const ScheduleTables& t)
{
    // The name is checked before the transaction opens, so a refused name touches no row.
    RefuseUnfitName(name, QStringLiteral("Укажите, пожалуйста, название режима."), QStringLiteral("Название режима"));
    db::Transaction tr(s);
    // The mode's own row first: it is locked from here on, and a mode deleted meanwhile gets
    // neither intervals nor a queue entry.
    RefuseIfGone(DbExec(s, t.sql("UPDATE {modes} SET name=:name,color=:color WHERE id=:id"),
                        {{QStringLiteral("name"), name}, {QStringLiteral("color"), colorText}, {QStringLiteral("id"), modeId}}),
                 QStringLiteral("Временной режим ") + QuotedName(oldName)
                     + QStringLiteral(" удален на другом рабочем месте. Изменения не сохранены."));
    // All rows go before the list is written, because the intervals come back with the ids they
    // had; this also drops those the operator removed.
    DbExec(s, t.sql("DELETE FROM {intervals} WHERE parent=:id"), {{QStringLiteral("id"), modeId}});
    QVector<MinuteInterval> spans;
    spans.reserve(intervals.size());
    for (const StoredInterval& i : intervals) {
        DbExec(s, t.sql("INSERT INTO {intervals} (id,start1,finish,parent) VALUES (:id,:start,:finish,:parent)"),
               {{QStringLiteral("id"), i.id}, {QStringLiteral("start"), timeOfMinute(i.span.start)},
                {QStringLiteral("finish"), timeOfMinute(i.span.end)}, {QStringLiteral("parent"), modeId}});
        // The spans are gathered in the loop that writes the rows, so bitmap and intervals come
        // from the same list.
        spans.append(i.span);
    }
    // The bitmap comes from every interval written, however many there are.
    DbExec(s, t.sql("UPDATE {modes} SET fork=:fork WHERE id=:id"),
           {{QStringLiteral("fork"), ForkFromIntervals(spans)}, {QStringLiteral("id"), modeId}});
    // The queue entry and journal row belong to the same transaction as the mode, so neither can
    // remain without the change it reports.
    if (t.reachesControllers) {
        devices::QueueServerChangeOn(s, devices::UpdTimeMode, QString::number(modeCode(s, modeId, t)),
                                     devices::UpdAddedOrChanged, true);
        session::WriteJournalRow(s, QStringLiteral("Изменен временной режим ") + QuotedName(name) + QStringLiteral(" (старое имя ")
                                        + QuotedName(oldName) + QLatin1Char(')'), 0);
    }
    tr.commit();
}

void DeleteTimeMode(Session& s, qint64 modeId, const QString& name, const ScheduleTables& t)
{
    db::Transaction tr(s);
    // The mode's row first: locked from here on; a mode another workstation deleted is said to be
    // gone, with nothing queued or journalled.
    RefuseIfGone(DbExec(s, t.sql("UPDATE {modes} SET name=name WHERE id=:id"), {{QStringLiteral("id"), modeId}}),
                 QStringLiteral("Временной режим ") + QuotedName(name) + QStringLiteral(" уже удален на другом рабочем месте."));
    // The use check runs after the row is locked and inside the transaction; a refusal thrown here
    // leaves without a commit.
    const QStringList users = SchedulesUsingMode(s, modeId, t);
    if (!users.isEmpty())
        throw AccessRefusal(ModeInUseRefusal(users));
    // The code has to be read while the mode's row exists, since the queue entry below needs it.
    const int code = modeCode(s, modeId, t);
    DbExec(s, t.sql("DELETE FROM {intervals} WHERE parent=:id"), {{QStringLiteral("id"), modeId}});
    // A mode without a positive code gets no queue entry, but it is still deleted and journalled.
    if (t.reachesControllers && code > 0)
        devices::QueueServerChangeOn(s, devices::UpdTimeMode, QString::number(code), devices::UpdDeleted, true);
    DbExec(s, t.sql("DELETE FROM {modes} WHERE id=:id"), {{QStringLiteral("id"), modeId}});
    // The journal text carries name and id because the row can no longer be looked up afterwards.
    if (t.reachesControllers)
        session::WriteJournalRow(s, QStringLiteral("Удален временной режим ") + QuotedName(name) + QStringLiteral(" ID=")
                                        + QString::number(modeId), 0);
    tr.commit();
}

} // namespace vessar::access
