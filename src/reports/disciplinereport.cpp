/*
 * Turns journal passes into the month matrix of the discipline report. BuildDiscipline makes the
 * rows of the ticked people, loads schedules and time modes, then reads the passes sorted by
 * person and time. It pairs one person's passes into stays, marks them in a minute map per day and
 * hands that map with the day's fork to DisciplineCell for the eight figures. DisciplineRowShown
 * reads the finished matrix, so it depends on the marks in column 4 and on how a day cell begins.
 */
#include "reports/disciplinereport.h"

#include "access/schedulerules.h"
#include "access/timemoderules.h"
#include "platform/text/digits.h"
#include "reports/passquery.h"
#include "reports/reportschedulerows.h"

#include <QHash>

#include <stdexcept>

namespace vessar::reports {

namespace {

QString hm(int minutes) { return access::MinutesToHm(minutes); }

} // namespace

QString DisciplineCell(const MinuteMap& presence, const QString& fork)
{
    // An empty fork passes this test and the digit loop below: the day then has no scheduled
    // minutes, and lateness and early departure stay "-".
    if (!fork.isEmpty() && fork.size() < access::kForkLength)
        return QString::fromLatin1(kBadForkCell);
    for (QChar c : fork.left(access::kForkLength))
        if (vessar::text::HexDigitValue(c) < 0)
            throw std::runtime_error(QStringLiteral("Режим для отчетов содержит недопустимый символ: «%1»")
                                         .arg(fork)
                                         .toStdString());
    QStringList f(8, QStringLiteral("-"));
    const int n = int(presence.count());
    if (n > 0) {
        // -1 stands for "none", because 0 is a valid minute (midnight).
        int a = -1, b = -1; // first and last present minute
        for (int m = 0; m < kDayMinutes; ++m)
            if (presence.test(size_t(m))) {
                if (a < 0)
                    a = m;
                b = m;
            }
        const MinuteMap schedule = ForkMinuteMap(fork);
        int k = -1, l = -1; // first and last scheduled minute
        for (int m = 0; m < kDayMinutes; ++m)
            if (schedule.test(size_t(m))) {
                if (k < 0)
                    k = m;
                l = m;
            }
        // Example: scheduled 9:00 to 18:00 without a break (k = 540, l = 1079), present 9:10 to
        // 17:30 (a = 550, b = 1049). Lateness is 10, early departure 1079 - 1049 = 30, n = 500, s
        // = 540, p = 500 and q = 40.
        int s = 0, p = 0;
        if (k >= 0)
            for (int m = k; m <= l; ++m)
                if (schedule.test(size_t(m))) {
                    // Unscheduled minutes between k and l, such as a break, add to neither s nor
                    // p; presence in them still counts in n.
                    ++s;
                    if (presence.test(size_t(m)))
                        ++p;
                }
        const int q = s - p;
        f[0] = hm(a);
        if (k >= 0 && k < a)
            f[1] = hm(a - k);
        // b is the last present minute, so the departure is the minute after it.
        f[2] = hm(b + 1);
        if (k >= 0 && b < l)
            f[3] = hm(l - b);
        f[4] = hm(n);
        // Written even when s is 0, unlike the two fields after it, which keep "-" for zero.
        f[5] = hm(s);
        if (p > 0)
            f[6] = hm(p);
        if (q > 0)
            f[7] = hm(q);
    }
    QString out;
    for (const QString& x : f)
        out += x + QLatin1Char(',');
    return out;
}

ReportResult BuildDiscipline(ReportWork& work)
{
    // A copy, so that widening the period to the whole month leaves the caller's selection as it
    // was.
    ReportSelection sel = work.selection;
    ForceWholeMonth(sel);
    const QDate first = sel.start.date();
    const int month = first.month();
    const int year = first.year();
    vessar::db::Session& db = work.db;

    ReportResult out;
    // Fills the unused row 0, so the first person lands in row 1.
    out.matrix.addRow(QStringList(36));
    QHash<qint64, int> rowOf;
    for (const ReportPerson& p : sel.people) {
        QStringList cells(36);
        cells[0] = p.tabNumber();
        cells[1] = p.fullName();
        cells[2] = p.cells.value(PeopleDepartment);
        cells[3] = p.cells.value(PeoplePosition);
        rowOf.insert(p.id(), out.matrix.addRow(cells));
        out.people << p.idText();
    }

    QHash<qint64, QString> schedules;
    db.queryEach(QStringLiteral("SELECT id,prost FROM fb_gra_r WHERE vyear=:y1 ORDER by id"), {{QStringLiteral("y1"), year}},
                 [&](const vessar::db::Row& r) {
                     schedules.insert(r.value(0).toLongLong(), r.value(1).toString());
                     return true;
                 });
    ReportTimeModes modes;
    db.queryEach(QStringLiteral("SELECT id2,fork FROM fb_trg_r ORDER by id2"), {}, [&](const vessar::db::Row& r) {
        modes.add(r.value(0).toInt(), r.value(1).toString());
        return true;
    });

    // The schedule rows, read once (fb_tdg_r has no index on its person: joined to every pass of
    // the month it would be searched once per pass).
    const ReportScheduleRows scheduleRows = ReportScheduleRows::load(db);

    // One statement for the passes of everybody; the rows of one person are gathered and worked
    // through when the next person begins.
    PassQuery q;
    // The callback below reads these columns by position (0 person, 1 time, 2 evn, 7 vor), and
    // orderBy names the first two by number; a change of order here must be carried into both.
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor");
    q.wholeDays = true;
    q.person = PersonScope::All;
    q.orderBy = QStringLiteral("1, 2");
    const PassStatement st = BuildPassStatement(q, sel, work.archiveTables);

    struct Pass {
        QDateTime dt;
        bool entry;
    };
    qint64 current = 0;
    QVector<Pass> passes;
    // Works through the gathered passes of `current`. It returns at once before the first person
    // (current is 0) and for people without a matrix row, and leaves column 4 empty when there are
    // no passes.
    auto finishPerson = [&] {
        const auto it = rowOf.constFind(current);
        if (current == 0 || it == rowOf.constEnd() || passes.isEmpty())
            return;
        const int row = *it;
        // A row naming no schedule, or a schedule not of the year, is no schedule.
        const QString graph = scheduleRows.graphOf(current, year).value_or(QString());
        const auto sched = graph.isEmpty() ? schedules.constEnd() : schedules.constFind(graph.toLongLong());
        if (sched == schedules.constEnd()) {
            out.matrix.setCell(4, row, QString::fromLatin1(kNoScheduleMark));
            return;
        }
        const QString& prost = *sched;
        // Every month takes 62 characters of prost whatever its length: March starts at 3 * 62 -
        // 62 = 124.
        out.matrix.setCell(4, row, prost.mid(month * 62 - 62, 62));
        QDate day;
        MinuteMap map;
        std::optional<int> open;
        // Writes the cell of the day just gathered. The invalid initial `day` makes the call
        // before the first pass do nothing, and a day whose map is empty keeps an empty cell.
        auto finishDay = [&] {
            if (!day.isValid() || map.none())
                return;
            const QString fork = modes.fork(access::ProstDayCode(prost, month, day.day()));
            // Day 1 goes to column 5 and day 31 to column 35.
            out.matrix.setCell(day.day() + 4, row, DisciplineCell(map, fork));
        };
        for (const Pass& p : passes) {
            // Relies on the passes being in time order: a date that came back later would
            // overwrite its own cell.
            if (p.dt.date() != day) {
                finishDay();
                open.reset(); // a stay never runs over midnight
                map.reset();
                day = p.dt.date();
            }
            const int minute = MinuteOfDay(p.dt.time());
            if (p.entry) {
                if (!open)
                    open = minute; // the first entry counts
            } else if (open) {
                // The exit minute itself is not set: in at 8:00 and out at 17:00 marks 480 to
                // 1019, which is 540 minutes. An exit without an open entry is ignored, and an
                // entry without a later exit that day marks nothing.
                for (int m = *open; m < minute; ++m)
                    map.set(size_t(m));
                open.reset();
            }
        }
        // No later date follows to close the last day, so it is closed here.
        finishDay();
    };
    ReadJournalRows(db, st, [&](const vessar::db::Row& r) {
        const qint64 usr = r.value(0).toLongLong();
        if (usr != current) {
            // Must run before current and passes change, as it reads both.
            finishPerson();
            current = usr;
            passes.clear();
        }
        // The statement is not limited to the ticked people; rows of the others are skipped here.
        if (!rowOf.contains(usr))
            return true;
        const QDateTime dt = r.value(1).toDateTime();
        const int vor = r.value(7).isNull() ? 0 : r.value(7).toInt();
        passes.push_back({dt, PassIsEntry(r.value(2).toInt(), vor)});
        return true;
    });
    // The last person has no following row to trigger the work.
    finishPerson();
    return out;
}

bool DisciplineRowShown(const ResultGrid& matrix, int row, bool skipEmpty)
{
    const QString codes = matrix.cell(4, row);
    // Column 4 is still empty for a person without passes, so such a person is hidden whatever
    // skipEmpty says.
    if (codes.isEmpty() || codes == QLatin1String(kNoScheduleMark))
        return false;
    if (!skipEmpty)
        return true;
    for (int c = 5; c <= 35; ++c) {
        const QString cell = matrix.cell(c, row);
        // A cell with presence begins with the arrival time; a leading "-" means no arrival.
        // "error" cells do not count as presence either, so a row holding only those is hidden
        // with skipEmpty.
        if (!cell.isEmpty() && cell != QLatin1String(kBadForkCell) && !cell.startsWith(QLatin1Char('-')))
            return true;
    }
    return false;
}

} // namespace vessar::reports
