#include "access/timemodestore.h"

#include "access/accessrefusal.h"
#include "access/newrecord.h"
#include "devices/changequeue.h"
#include "platform/text/numbers.h"
#include "platform/text/timeidsource.h"
#include "session/dbconnections.h"
#include "session/journal.h"

#include <QTime>

namespace vessar::access {

using db::Params;
using db::Result;
using db::Session;
using session::DbExec;
using session::DbQuery;
using session::DbScalar;

namespace {

QString usedByList(const QStringList& schedules)
{
    QString t = QStringLiteral("Данный временной режим используется в следующих графиках:\n\n");
    for (const QString& s : schedules)
        t += QLatin1Char(' ') + QuotedName(s) + QStringLiteral(" \n");
    return t;
}

int modeCode(Session& s, qint64 id)
{
    return DbScalar(s, QStringLiteral("SELECT id2 FROM fb_trg WHERE id=:id"), {{QStringLiteral("id"), id}}, 0).toInt();
}

QTime timeOfMinute(int minute) { return QTime((minute % kMinutesPerDay) / 60, minute % 60, 0); }

} // namespace

QVector<TimeModeRow> LoadTimeModes(Session& s)
{
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT a.id,a.name,a.color,a.fork, (select count(id) from fb_tin where parent=a.id), a.id2 FROM fb_trg a ORDER BY a.name"));
    QVector<TimeModeRow> rows;
    rows.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        rows.append(TimeModeRow{r.value(i, 0).toLongLong(), r.value(i, 5).toInt(), r.value(i, 1).toString(),
                     r.value(i, 2).toString(), r.value(i, 3).toString(), r.value(i, 4).toInt()});
    return rows;
}

QVector<StoredInterval> LoadIntervals(Session& s, qint64 modeId)
{
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT id,extract(HOUR from start1),extract(MINUTE from start1),extract(HOUR from finish),extract(MINUTE from finish) "
        "FROM fb_tin WHERE parent=:pid ORDER by start1"), {{QStringLiteral("pid"), modeId}});
    QVector<StoredInterval> list;
    for (int i = 0; i < r.size(); ++i) {
        const int start = r.value(i, 1).toInt() * 60 + r.value(i, 2).toInt();
        int end = r.value(i, 3).toInt() * 60 + r.value(i, 4).toInt();
        if (end == 0)
            end = kMinutesPerDay;
        list.append(StoredInterval{r.value(i, 0).toLongLong(), MinuteInterval{start, end}});
    }
    return list;
}

QString LoadModeColor(Session& s, qint64 modeId)
{
    return DbScalar(s, QStringLiteral("SELECT color FROM fb_trg WHERE id=:pid"), {{QStringLiteral("pid"), modeId}}).toString();
}

QStringList SchedulesUsingMode(Session& s, qint64 modeId)
{
    const Result r = DbQuery(s, QStringLiteral(
        "SELECT DISTINCT b.name FROM fb_gra2 a LEFT JOIN fb_gra b on (a.graf=b.id) WHERE a.tr=:tr"),
        {{QStringLiteral("tr"), modeId}});
    QStringList names;
    for (int i = 0; i < r.size(); ++i)
        names.append(r.value(i, 0).toString());
    return names;
}

QString ModeInUseQuestion(const QStringList& schedules)
{
    return usedByList(schedules)
        + QStringLiteral("\nИзменения могут повлиять на режим прохода пользователей использующих указанные графики.\nСохранить изменения?");
}

QString ModeInUseRefusal(const QStringList& schedules)
{
    return usedByList(schedules) + QStringLiteral("\nУдаление невозможно.");
}

qint64 AddTimeMode(Session& s, const QString& name)
{
    RefuseBlankName(name, QStringLiteral("Укажите, пожалуйста, название режима."));
    db::Transaction tr(s);
    const int code = AllocateCode(s, QStringLiteral("SELECT id2 FROM fb_trg order by id2"), kMaxTimeModes, kMaxTimeModeCode,
                                  QStringLiteral("Максимальное количество временных режимов - 200."));
    const qint64 id = NewRecordId();
    DbExec(s, QStringLiteral("INSERT INTO fb_trg (id,name,color,fork,id2) VALUES (:id,:name,:color,:fork,:id2)"),
           {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("color"), QStringLiteral("clSkyBlue")},
            {QStringLiteral("fork"), EmptyFork()}, {QStringLiteral("id2"), code}});
    tr.commit();
    return id;
}

void SaveTimeMode(Session& s, qint64 modeId, const QString& name, const QString& colorText,
                  const QVector<StoredInterval>& intervals, const QString& oldName)
{
    RefuseBlankName(name, QStringLiteral("Укажите, пожалуйста, название режима."));
    db::Transaction tr(s);
    DbExec(s, QStringLiteral("UPDATE fb_trg SET name=:name,color=:color WHERE id=:id"),
           {{QStringLiteral("name"), name}, {QStringLiteral("color"), colorText}, {QStringLiteral("id"), modeId}});
    DbExec(s, QStringLiteral("DELETE FROM fb_tin WHERE parent=:id"), {{QStringLiteral("id"), modeId}});
    QVector<MinuteInterval> spans;
    spans.reserve(intervals.size());
    for (const StoredInterval& i : intervals) {
        DbExec(s, QStringLiteral("INSERT INTO fb_tin (id,start1,finish,parent) VALUES (:id,:start,:finish,:parent)"),
               {{QStringLiteral("id"), i.id}, {QStringLiteral("start"), timeOfMinute(i.span.start)},
                {QStringLiteral("finish"), timeOfMinute(i.span.end)}, {QStringLiteral("parent"), modeId}});
        spans.append(i.span);
    }
    // The bitmap comes from every interval written, however many there are.
    DbExec(s, QStringLiteral("UPDATE fb_trg SET fork=:fork WHERE id=:id"),
           {{QStringLiteral("fork"), ForkFromIntervals(spans)}, {QStringLiteral("id"), modeId}});
    devices::QueueServerChangeOn(s, devices::UpdTimeMode, QString::number(modeCode(s, modeId)), devices::UpdAddedOrChanged, true);
    session::WriteJournalRow(s, QStringLiteral("Изменен временной режим ") + QuotedName(name) + QStringLiteral(" (старое имя ")
                                    + QuotedName(oldName) + QLatin1Char(')'), 0);
    tr.commit();
}

void DeleteTimeMode(Session& s, qint64 modeId, const QString& name)
{
    db::Transaction tr(s);
    const QStringList users = SchedulesUsingMode(s, modeId);
    if (!users.isEmpty())
        throw AccessRefusal(ModeInUseRefusal(users));
    DbExec(s, QStringLiteral("DELETE FROM fb_tin WHERE parent=:id"), {{QStringLiteral("id"), modeId}});
    devices::QueueServerChangeOn(s, devices::UpdTimeMode, QString::number(modeCode(s, modeId)), devices::UpdDeleted, true);
    DbExec(s, QStringLiteral("DELETE FROM fb_trg WHERE id=:id"), {{QStringLiteral("id"), modeId}});
    session::WriteJournalRow(s, QStringLiteral("Удален временной режим ") + QuotedName(name) + QStringLiteral(" ID=")
                                    + QString::number(modeId), 0);
    tr.commit();
}

} // namespace vessar::access
