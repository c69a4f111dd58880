#include "reports/detailedreport.h"

#include "platform/text/numbers.h"
#include "reports/passquery.h"
#include "reports/schedulemath.h"

#include <QMap>

namespace vessar::reports {

namespace {

qint64 drSecondOfDay(const QDateTime& t)
{
    return t.time().msecsSinceStartOfDay() / 1000;
}

QString drNum(qint64 v)
{
    return QString::number(v);
}

QString drOrEmpty(qint64 v)
{
    return v == 0 ? QString() : QString::number(v);
}

QString drControllerText(const PassRow& p)
{
    return p.controllerName.isEmpty() ? p.dvs : p.controllerName;
}

struct drSums {
    qint64 length = 0, inside = 0, outside = 0;
    void add(const QString& len, const QString& in, const QString& out)
    {
        length += len.toLongLong();
        if (!in.isEmpty())
            inside += in.toLongLong();
        if (!out.isEmpty())
            outside += out.toLongLong();
    }
};

} // namespace

ReportResult BuildDetailed(ReportWork& work, const DetailedOptions& o)
{
    const ReportSelection& sel = work.selection;
    const qint64 Q = qint64(o.left) * 300;
    const qint64 A = qint64(o.right) * 300;
    LatenessTables tables;
    PersonSchedules schedules;
    if (o.mode == 1) {
        tables = LoadLatenessTables(work.db, BasisReportSchedules);
        schedules = PersonSchedules::load(work.db, BasisReportSchedules);
        StoreSharedLatenessTables(tables);
    }
    ReportResult out;
    ResultGrid& g = out.matrix;
    g.addRow(QStringList(10, QString()));
    const PassesByPerson all = ReadPassesByPerson(work.db, sel, work.archiveTables);
    const int dayCount = int(sel.start.date().daysTo(sel.end.date())) + 1;
    for (const ReportPerson& person : sel.people) {
        QMap<QDate, QVector<PassRow>> byDay;
        for (const PassRow& p : all.value(person.id()))
            byDay[p.dt.date()].push_back(p);
        const int userRow = g.addRow({QStringLiteral("user"), person.cells.value(PeopleSurname),
                                      person.cells.value(PeopleFirstName), person.cells.value(PeoplePatronymic)});
        drSums personSums;
        for (auto day = byDay.constBegin(); day != byDay.constEnd(); ++day) {
            const QDate date = day.key();
            QString graph;
            if (o.mode == 1)
                graph = schedules.scheduleFor(person.id(), date.year()).value_or(QString());
            const bool schedulePerson = !graph.isEmpty();
            const QString code = schedulePerson ? DayCodeOf(tables, graph, date) : QString();
            const QString fork = schedulePerson ? DayForkOf(tables, code) : QString();
            const std::optional<int> firstMinute = FirstScheduledMinute(fork);
            const std::optional<int> lastMinute = LastScheduledMinute(fork);
            const QString dateText = date.toString(QStringLiteral("dd.MM.yyyy"));
            const int dataRow = g.addRow({QStringLiteral("data"), schedulePerson ? dateText + QStringLiteral(" *") : dateText, code});
            drSums daySums;
            int openRow = -1; // an interval row still without its exit
            QTime openEntry;
            int lastClosed = -1;
            QTime lastExit;
            for (const PassRow& p : *day) {
                if (p.entry()) {
                    if (openRow >= 0) { // an entry not followed by an exit is dropped
                        g.removeLastRow();
                        openRow = -1;
                    }
                    QStringList row(10, QString());
                    row[0] = QStringLiteral("interval");
                    row[1] = p.dt.toString(QStringLiteral("H:mm:ss"));
                    row[4] = drControllerText(p);
                    if (g.rowCount() - 1 == dataRow) {
                        const qint64 s = drSecondOfDay(p.dt);
                        bool late = false;
                        if (!schedulePerson)
                            late = s > Q;
                        else if (firstMinute)
                            late = s > qint64(*firstMinute + 1) * 60;
                        if (late)
                            row[8] = QStringLiteral("o");
                    }
                    openRow = g.addRow(row);
                    openEntry = p.dt.time();
                    continue;
                }
                if (openRow < 0)
                    continue; // an exit without an open entry
                const qint64 E = openEntry.msecsSinceStartOfDay() / 1000;
                const qint64 X = drSecondOfDay(p.dt);
                const qint64 length = X - E;
                QString inside, outside;
                if (schedulePerson) {
                    if (!fork.isEmpty()) {
                        const qint64 in = ScheduledSeconds(fork, QDateTime(date, openEntry), p.dt);
                        inside = drOrEmpty(in);
                        outside = drOrEmpty(length - in);
                    } else {
                        outside = drNum(length);
                    }
                } else if (X < Q || E > A) {
                    outside = drNum(length);
                } else if (E >= Q && X <= A) {
                    inside = drNum(length);
                } else if (E < Q && X > A) {
                    inside = drNum(A - Q);
                    outside = drNum((Q - E) + (X - A));
                } else if (E < Q) {
                    inside = drNum(X - Q);
                    outside = drNum(Q - E);
                } else {
                    inside = drNum(A - E);
                    outside = drNum(X - A);
                }
                g.setCell(2, openRow, p.dt.toString(QStringLiteral("H:mm:ss")));
                g.setCell(3, openRow, drNum(length));
                g.setCell(5, openRow, drControllerText(p));
                g.setCell(6, openRow, inside);
                g.setCell(7, openRow, outside);
                daySums.add(drNum(length), inside, outside);
                personSums.add(drNum(length), inside, outside);
                lastClosed = openRow;
                lastExit = p.dt.time();
                openRow = -1;
            }
            if (openRow >= 0)
                g.removeLastRow();
            if (lastClosed < 0) {
                g.removeLastRow(); // the day's "data" row
                continue;
            }
            const qint64 exitSecond = lastExit.msecsSinceStartOfDay() / 1000;
            bool early = false;
            if (!schedulePerson)
                early = exitSecond < A;
            else if (lastMinute)
                early = exitSecond < qint64(*lastMinute + 1) * 60; // the end of the last scheduled minute
            if (early)
                g.setCell(9, lastClosed, QStringLiteral("r"));
            g.addRow({QStringLiteral("d_sum"), drNum(daySums.length), drNum(daySums.inside), drNum(daySums.outside)});
        }
        if (g.rowCount() - 1 == userRow)
            g.removeLastRow();
        else
            g.addRow({QStringLiteral("u_sum"), drNum(personSums.length), drNum(personSums.inside), drNum(personSums.outside)});
        out.people << person.idText();
        if (work.progress)
            work.progress(person.row * dayCount);
    }
    if (work.progress)
        work.progress(sel.peopleRows * dayCount);
    return out;
}

} // namespace vessar::reports
