/*
 * Turns a person's access rows for one date into columns. For each row it picks the schedule
 * stored for that year, gets the day's code from it, loads the intervals kept under that code and
 * rounds them to slots. The same spans then go to every controller of the row's scheme.
 */
#include "access/dayaccess.h"

#include "access/schedulerules.h"
#include "session/dbconnections.h"
#include "platform/db/russianorder.h"

#include <QTime>

namespace vessar::access {

using db::Result;
using session::DbQuery;

namespace {

QString timeText(int minute)
{
    // QTime cannot hold 24:00 and would format as an empty text, so the end of the day is written
    // out.
    return minute >= 24 * 60 ? QStringLiteral("24:00:00") : QTime(minute / 60, minute % 60).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

DaySlotSpan SlotsOfInterval(int startMinute, int finishMinute)
{
    const int end = finishMinute == 0 ? 24 * 60 : finishMinute;
    // The start rounds down and the end rounds up, so a slot touched in part counts whole: 08:05
    // to 17:55 is minutes 485 to 1075 and gives slots 48 up to 108.
    return DaySlotSpan{startMinute / 10, (end + 9) / 10, timeText(startMinute) + QStringLiteral(" - ") + timeText(end)};
}

QVector<DayColumn> LoadDayAccess(db::Session& s, qint64 personId, const QDate& date)
{
    const int y = date.year();
    const Result rows = DbQuery(s, QStringLiteral(
        "SELECT td,gyear1,graph1,gyear2,graph2 FROM fb_tdg where userid=:uid AND (gyear1=:yr OR gyear2=:yr2)"),
        {{QStringLiteral("uid"), personId}, {QStringLiteral("yr"), y}, {QStringLiteral("yr2"), y}});
    QVector<DayColumn> columns;
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 scheme = rows.value(i, 0).toLongLong();
        // The query admits only rows with y in one of the two years, so the second slot matches
        // whenever the first does not.
        const qint64 graph = rows.value(i, 1).toInt() == y ? rows.value(i, 2).toLongLong() : rows.value(i, 4).toLongLong();
        QVector<DaySlotSpan> spans;
        if (graph == kAlwaysScheduleId) {
            spans.append(SlotsOfInterval(0, 0));
        } else {
            const Result prost = DbQuery(s, QStringLiteral("SELECT prost FROM fb_gra where id=:grid"), {{QStringLiteral("grid"), graph}});
            // A missing schedule or a code of 0 leaves the spans empty, but the controllers still
            // get columns.
            const int code = prost.size() > 0 ? ProstDayCode(prost.value(0, 0).toString(), date.month(), date.day()) : 0;
            if (code != 0) {
                const Result tin = DbQuery(s, QStringLiteral(
                    "SELECT extract(HOUR from a.start1),extract(MINUTE from a.start1),extract(HOUR from a.finish),extract(MINUTE from a.finish) "
                    "FROM fb_tin a LEFT JOIN fb_trg b  on (a.parent=b.id) where b.id2=:id2 ORDER BY a.start1"),
                    {{QStringLiteral("id2"), code}});
                for (int k = 0; k < tin.size(); ++k)
                    spans.append(SlotsOfInterval(tin.value(k, 0).toInt() * 60 + tin.value(k, 1).toInt(),
                                                 tin.value(k, 2).toInt() * 60 + tin.value(k, 3).toInt()));
            }
        }
        const Result controllers = DbQuery(s, QStringLiteral(
            "SELECT b.name FROM fb_dvs b LEFT JOIN fb_odo2 a  on (b.id=a.kont) where a.ob=:ob ORDER BY %1").arg(db::RussianOrder(QStringLiteral("b.name"))),
            {{QStringLiteral("ob"), scheme}});
        for (int k = 0; k < controllers.size(); ++k)
            columns.append(DayColumn{controllers.value(k, 0).toString(), spans});
    }
    return columns;
}

} // namespace vessar::access
