/*
 * Turns the passes of each selected person into rows of the detailed report grid: presence
 * intervals with their time inside and outside the working time, then day and person totals.
 * BuildDetailed reads the passes of the whole period at once, walks them day by day and pairs an
 * entry with the next exit. A row is added as soon as its entry or heading is known and taken off
 * again when nothing completes it, so the code relies on which row is last. In mode 1 the schedule
 * tables are loaded first, and what a day code yields is kept for the run.
 */
#include "reports/detailedreport.h"

#include "platform/text/numbers.h"
#include "reports/passquery.h"
#include "reports/schedulemath.h"

#include <optional>
#include <ranges>

namespace vessar::reports {

namespace {

// Cuts off the milliseconds, so lengths and the late and early tests work in whole seconds:
// 09:00:00.900 gives 32400.
qint64 drSecondOfDay(const QDateTime& t)
{
    return t.time().msecsSinceStartOfDay() / 1000;
}

QString drNum(qint64 v)
{
    return QString::number(v);
}

QString drControllerText(const PassRow& p)
{
    return p.controllerName.isEmpty() ? p.dvs : p.controllerName;
}

// "H:mm:ss" of a time, written by hand: a format parse for every pass was a good part of the build.
QString drTimeText(const QTime& t)
{
    const int h = t.hour(), m = t.minute(), s = t.second();
    QString out;
    out.reserve(8);
    if (h >= 10)
        out += QLatin1Char(char('0' + h / 10));
    out += QLatin1Char(char('0' + h % 10));
    for (int v : {m, s}) {
        out += QLatin1Char(':');
        out += QLatin1Char(char('0' + v / 10));
        out += QLatin1Char(char('0' + v % 10));
    }
    return out;
}

// "dd.MM.yyyy" of a date of years 1000-9999, written by hand as the times are.
QString drDateText(const QDate& d)
{
    const int day = d.day(), month = d.month(), year = d.year();
    // The digit arithmetic below needs a four-digit year; an invalid date, whose year is 0, also
    // goes to Qt and gives an empty text.
    if (year < 1000 || year > 9999)
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    const char16_t text[10] = {char16_t(u'0' + day / 10), char16_t(u'0' + day % 10), u'.', char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10), u'.', char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// What a day code gives a schedule person's day: the time mode, its scheduled minutes and its
// first and last scheduled minute. Worked out once per code of a run.
struct drDayMode {
    QString fork;
    MinuteMap scheduled;
    std::optional<int> firstMinute, lastMinute;
};

// Seconds summed for a day or a person. An interval's inside and outside parts add up to its
// length, an empty part counting as 0, so length stays equal to inside + outside.
struct drSums {
    qint64 length = 0, inside = 0, outside = 0;
    void add(qint64 len, qint64 in, qint64 out)
    {
        length += len;
        inside += in;
        outside += out;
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
    QHash<QString, drDayMode> dayModes; // by day code
    const drDayMode noMode;
    for (const ReportPerson& person : sel.people) {
        // The passes come in time order, so each day's passes lie next to each other.
        const auto found = all.constFind(person.id());
        // Stands in for a person without passes, who then runs through the same code and loses the
        // user row at the end.
        const QVector<PassRow> none;
        const QVector<PassRow>& passes = found == all.constEnd() ? none : *found;
        const int userRow = g.addRow({QStringLiteral("user"), person.cells.value(PeopleSurname),
                                      person.cells.value(PeopleFirstName), person.cells.value(PeoplePatronymic)});
        drSums personSums;
        int graphYear = 0; // the year `graph` was read for (0: none yet)
        QString graph;
        // The loop has no step of its own: the body moves dayStart to dayEnd before its continue
        // can be reached.
        for (auto dayStart = passes.cbegin(); dayStart != passes.cend();) {
            const QDate date = dayStart->dt.date();
            auto dayEnd = dayStart;
            while (dayEnd != passes.cend() && dayEnd->dt.date() == date)
                ++dayEnd;
            const auto dayPasses = std::ranges::subrange(dayStart, dayEnd);
            dayStart = dayEnd;
            // Passes come in date order, so the schedule is looked up once per year met; a period
            // over New Year looks it up again. Outside mode 1 graph stays empty and the range
            // applies to everyone.
            if (o.mode == 1 && date.year() != graphYear) {
                graphYear = date.year();
                graph = schedules.scheduleFor(person.id(), graphYear).value_or(QString());
            }
            const bool schedulePerson = !graph.isEmpty();
            const QString code = schedulePerson ? DayCodeOf(tables, graph, date) : QString();
            const drDayMode* mode = &noMode;
            if (schedulePerson) {
                auto known = dayModes.constFind(code);
                if (known == dayModes.constEnd()) {
                    drDayMode m;
                    m.fork = DayForkOf(tables, code);
                    if (!m.fork.isEmpty())
                        m.scheduled = ForkMinuteMap(m.fork);
                    m.firstMinute = FirstScheduledMinute(m.fork);
                    m.lastMinute = LastScheduledMinute(m.fork);
                    known = dayModes.insert(code, m);
                }
                // Taken after the insert and used for this day only, since a later insert may
                // rehash dayModes and move its entries.
                mode = &*known;
            }
            const QString& fork = mode->fork;
            const MinuteMap& scheduled = mode->scheduled;
            const std::optional<int>& firstMinute = mode->firstMinute;
            const std::optional<int>& lastMinute = mode->lastMinute;
            const QString dateText = drDateText(date);
            const int dataRow = g.addRow({QStringLiteral("data"), schedulePerson ? dateText + QStringLiteral(" *") : dateText, code});
            drSums daySums;
            int openRow = -1; // an interval row still without its exit
            QTime openEntry;
            int lastClosed = -1;
            QTime lastExit;
            for (const PassRow& p : dayPasses) {
                if (p.entry()) {
                    if (openRow >= 0) { // an entry not followed by an exit is dropped
                        // The open row is still the last one, because no row is added between an
                        // entry and its exit.
                        g.removeLastRow();
                        openRow = -1;
                    }
                    QStringList row(10, QString());
                    row[0] = QStringLiteral("interval");
                    row[1] = drTimeText(p.dt.time());
                    row[4] = drControllerText(p);
                    // Only the row right under the day's heading can be late. When a first entry
                    // is dropped, its successor takes that place and is tested by its own time.
                    if (g.rowCount() - 1 == dataRow) {
                        const qint64 s = drSecondOfDay(p.dt);
                        bool late = false;
                        // Arriving exactly at the range start is not late. With a schedule the
                        // whole first minute is allowed: for minute 540 the limit is 32460, so
                        // 9:01:00 passes and 9:01:01 is marked. A day without scheduled minutes
                        // gets no mark.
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
                // The parts in and out of work time; an empty cell is a part that is not there.
                std::optional<qint64> inside, outside;
                if (schedulePerson) {
                    // An empty fork gives the day no working time, so the whole interval counts as
                    // outside.
                    if (!fork.isEmpty()) {
                        // Both passes lie on the same day: the time of day is enough.
                        const qint64 in = ScheduledSeconds(scheduled, openEntry, p.dt.time());
                        if (in != 0)
                            inside = in;
                        if (length - in != 0)
                            outside = length - in;
                    } else {
                        outside = length;
                    }
                } else if (X < Q || E > A) {
                    outside = length;
                } else if (E >= Q && X <= A) {
                    inside = length;
                } else if (E < Q && X > A) {
                    // With the range 9:00 to 18:00 (32400 to 64800), a stay from 8:30 to 18:30
                    // (30600 to 66600) has 32400 inside and 1800 + 1800 outside, together its
                    // length of 36000.
                    inside = A - Q;
                    outside = (Q - E) + (X - A);
                } else if (E < Q) {
                    // An exit exactly at the range start comes here and shows 0 inside, where the
                    // schedule branch would leave the cell empty.
                    inside = X - Q;
                    outside = Q - E;
                } else {
                    inside = A - E;
                    outside = X - A;
                }
                g.setCell(2, openRow, drTimeText(p.dt.time()));
                g.setCell(3, openRow, drNum(length));
                g.setCell(5, openRow, drControllerText(p));
                g.setCell(6, openRow, inside ? drNum(*inside) : QString());
                g.setCell(7, openRow, outside ? drNum(*outside) : QString());
                daySums.add(length, inside.value_or(0), outside.value_or(0));
                personSums.add(length, inside.value_or(0), outside.value_or(0));
                lastClosed = openRow;
                lastExit = p.dt.time();
                openRow = -1;
            }
            // An entry left open at the end of the day goes first, because the data row can be
            // removed below only once it is the last row.
            if (openRow >= 0)
                g.removeLastRow();
            if (lastClosed < 0) {
                g.removeLastRow(); // the day's "data" row
                continue;
            }
            // Leaving exactly at the limit is not early: for a last scheduled minute of 1079 the
            // limit is 1080 * 60 = 64800, or 18:00:00.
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
        // No day left a row, so the user row is still the last one and goes too.
        if (g.rowCount() - 1 == userRow)
            g.removeLastRow();
        else
            g.addRow({QStringLiteral("u_sum"), drNum(personSums.length), drNum(personSums.inside), drNum(personSums.outside)});
        // The person is listed here whether or not any grid row remained.
        out.people << person.idText();
        if (work.progress)
            work.progress(person.row * dayCount);
    }
    if (work.progress)
        work.progress(sel.peopleRows * dayCount);
    return out;
}

} // namespace vessar::reports
