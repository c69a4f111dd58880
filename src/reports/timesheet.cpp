/*
 * Turns a month of entry and exit passes into a grid of day cells, one row per person.
 * BuildTimesheet loads the time modes, schedules, passes and documents for everybody first, then
 * works person by person: CleanDayPasses thins each day, TimesheetDayMaps turns the whole month
 * into minute maps, and TimesheetDayCell weighs one map against the schedule and a covering
 * document. The maps need all days together and in order, because a stay may begin on one day and
 * end on a later one. Schedule masks act on the minutes; the document correction comes last and
 * acts on the hours.
 */
#include "reports/timesheet.h"

#include "access/schedulerules.h"
#include "reports/passquery.h"
#include "reports/reportschedulerows.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace vessar::reports {

namespace {

// Sets the half-open range from..to, cut to 0..1439 because bitset::set throws on a position
// outside the map. A range whose end is not above its start sets nothing, so an entry and an exit
// within the same minute count zero.
void setMinutes(MinuteMap& map, int from, int to)
{
    for (int m = qMax(0, from); m < qMin(to, kDayMinutes); ++m)
        map.set(size_t(m));
}

// Gives -1 for an empty map; MaskOvertime tests for that before it uses the result as a position.
int firstSet(const MinuteMap& m)
{
    for (int i = 0; i < kDayMinutes; ++i)
        if (m.test(size_t(i)))
            return i;
    return -1;
}

int lastSet(const MinuteMap& m)
{
    for (int i = kDayMinutes - 1; i >= 0; --i)
        if (m.test(size_t(i)))
            return i;
    return -1;
}

// Minutes added to n worked minutes: per day the option as it is, per hour n / 60 x the option
// with halves to the even neighbour; nothing on a day without work.
int addedMinutes(int n, const TimesheetOptions& o)
{
    if (n < 1)
        return 0;
    if (o.addedPer == 0)
        return o.addedMinutes;
    // With 5 minutes per hour, 30 worked minutes give 2.5 and so 2, while 90 give 7.5 and so 8.
    return int(std::nearbyint(double(n) / 60.0 * o.addedMinutes));
}

// Rules 5 to 7 chain two masks, the inner result serving as the day of the outer one: 5 cuts
// morning and evening, 6 morning and breaks, 7 evening and breaks. Each mask clears minutes by the
// schedule alone, so the order within a pair does not change the result. Rule 0 leaves the day as
// it is.
MinuteMap applyOvertimeRule(const MinuteMap& schedule, const MinuteMap& day, int rule)
{
    switch (rule) {
    case 1: return MaskOvertime(schedule, day, 1);
    case 2: return MaskOvertime(schedule, day, 2);
    case 3: return MaskOvertime(schedule, day, 3);
    case 4: return MaskOvertime(schedule, day, 4);
    case 5: return MaskOvertime(schedule, MaskOvertime(schedule, day, 1), 2);
    case 6: return MaskOvertime(schedule, MaskOvertime(schedule, day, 1), 3);
    case 7: return MaskOvertime(schedule, MaskOvertime(schedule, day, 2), 3);
    default: return day;
    }
}

QString cell(const QString& code, double hours) { return QLatin1Char('(') + code + QLatin1Char(')') + TimesheetNumberText(hours); }

} // namespace

QVector<TimesheetPass> CleanDayPasses(const QVector<TimesheetPass>& day, bool firstEntryLastExit)
{
    QVector<TimesheetPass> out;
    if (firstEntryLastExit) {
        // The first entry (exits before it dropped, later entries dropped), then the last exit.
        qsizetype first = -1;
        for (qsizetype i = 0; i < day.size(); ++i)
            if (day[i].entry) {
                first = i;
                break;
            }
        if (first >= 0)
            out << day[first];
        // Without an entry, first is still -1, so the scan covers the whole day and keeps its last
        // exit. TimesheetDayMaps needs that exit to close a stay begun on an earlier day.
        for (qsizetype i = day.size() - 1; i > first; --i)
            if (!day[i].entry) {
                out << day[i];
                break;
            }
        return out;
    }
    // The result alternates between entries and exits: entries at 8:00 and 8:05 followed by exits
    // at 12:00 and 12:10 leave 8:05 and 12:00. This relies on the day being in time order.
    for (const TimesheetPass& p : day) {
        if (!out.isEmpty() && out.last().entry == p.entry) {
            if (p.entry)
                out.last() = p; // two entries in a row: the later stays
            continue;           // two exits in a row: the earlier stays
        }
        out << p;
    }
    return out;
}

QVector<MinuteMap> TimesheetDayMaps(const QVector<QVector<TimesheetPass>>& days, bool openPeriods)
{
    const int count = int(days.size());
    QVector<MinuteMap> maps(count);
    // The minute of the entry still waiting for its exit, and the day it was made on; kNone for
    // none (a value no minute of a day and no day index takes).
    constexpr int kNone = std::numeric_limits<int>::min();
    // With openPeriods the wait starts at minute 0 but with no day, so an exit that comes before
    // any entry is counted from the midnight of its own day.
    int pendingMinute = openPeriods ? 0 : kNone;
    int pendingDay = kNone;
    for (int d = 0; d < count; ++d) {
        const QVector<TimesheetPass>& lines = days[d];
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TimesheetPass& p = lines[i];
            const int minute = MinuteOfDay(p.dt.time());
            if (p.entry) {
                // An entry as the first line of a day means that an earlier open entry never got
                // its exit. Forgetting its day here drops that stay uncounted.
                if (i == 0)
                    pendingDay = kNone;
                pendingMinute = minute;
                continue;
            }
            if (pendingMinute == kNone)
                continue;
            // Only the first line of a day can close a stay from before that day; for a later line
            // the pending entry was made on the same day. An entry at 22:00 and an exit at 6:00
            // two days later give 120 minutes, then a full day of 1440, then 360.
            if (i == 0) {
                setMinutes(maps[d], 0, minute);
                if (pendingDay != kNone) {
                    setMinutes(maps[pendingDay], pendingMinute, kDayMinutes);
                    for (int between = pendingDay + 1; between < d; ++between)
                        maps[between].set();
                }
            } else {
                setMinutes(maps[d], pendingMinute, minute);
            }
            pendingMinute = kNone;
            pendingDay = kNone;
        }
        // Reached with a pending minute on a day with passes, this means the day's last line was
        // an entry. A day without passes leaves pendingDay alone, so the stay runs on across it.
        if (!lines.isEmpty() && pendingMinute != kNone)
            pendingDay = d;
    }
    // The test of pendingDay leaves out a person without a single pass: the wait set up at the
    // start is then still pending, but no day belongs to it and the month stays empty.
    if (openPeriods && pendingMinute != kNone && pendingDay != kNone) {
        setMinutes(maps[pendingDay], pendingMinute, kDayMinutes);
        for (int later = pendingDay + 1; later < count; ++later)
            maps[later].set();
    }
    return maps;
}

// Take a schedule of 9:00-13:00 and 14:00-18:00 and a presence of 8:00-19:00, 660 minutes. Modes
// 1, 2 and 3 each cut one hour and leave 600; mode 4 leaves the 480 scheduled ones. With an empty
// schedule modes 1, 2 and 4 leave nothing, while mode 3 returns the day unchanged, as there is no
// break to cut.
MinuteMap MaskOvertime(const MinuteMap& schedule, const MinuteMap& day, int mode)
{
    const int first = firstSet(schedule);
    const int last = lastSet(schedule);
    MinuteMap out;
    switch (mode) {
    case 1:
        if (first < 0)
            return out;
        for (int m = first; m < kDayMinutes; ++m)
            out[size_t(m)] = day[size_t(m)];
        return out;
    case 2:
        if (last < 0)
            return out;
        for (int m = 0; m <= last; ++m)
            out[size_t(m)] = day[size_t(m)];
        return out;
    case 3:
        if (first < 0)
            return day;
        out = day;
        // Only gaps strictly between the first and the last scheduled minute are breaks; presence
        // before or after the schedule stays counted.
        for (int m = first + 1; m < last; ++m)
            if (!schedule.test(size_t(m)))
                out.reset(size_t(m));
        return out;
    case 4:
        return day & schedule;
    default:
        return day;
    }
}

// Zero comes out as exactly "0", the text by which TimesheetLayout::showDay recognises a day
// without hours. 500 minutes, or 500 / 60 hours, become "8,33333333333333".
QString TimesheetNumberText(double value)
{
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString TimesheetDayCell(const MinuteMap& dayMap, bool hasSchedule, int dayCode, const ReportTimeModes& modes,
                         const TimesheetOptions& o, const TimesheetDocument* document)
{
    MinuteMap day = dayMap;
    QString code;
    double hours = 0;
    const bool noOvertime = o.overtimeRule != 0 || o.noOvertime;
    if (!hasSchedule || dayCode == 0) {
        code = hasSchedule ? QStringLiteral("V") : QStringLiteral("U");
        const int n = int(day.count());
        // Presence on a day off counts only when neither option restricts work to the schedule.
        // Without a schedule there is nothing to weigh against, so those options do not touch a U
        // day here.
        if (!(hasSchedule && (o.excludeOffSchedule || noOvertime)) && n >= 1)
            hours = double(n + addedMinutes(n, o)) / 60.0;
    } else {
        code = QStringLiteral("R");
        const MinuteMap& schedule = modes.minutes(dayCode);
        if (o.excludeOffSchedule)
            day &= schedule;
        const int n = int(day.count());
        if (n >= 1) {
            // The addition is worked out from n, before an overtime rule cuts anything. When
            // excludeOffSchedule has already reduced the day to scheduled minutes, the rules could
            // clear nothing more and are skipped.
            const int added = addedMinutes(n, o);
            const int counted = noOvertime && !o.excludeOffSchedule
                ? int(applyOvertimeRule(schedule, day, o.overtimeRule).count())
                : n;
            hours = double(counted + added) / 60.0;
        }
    }
    if (!document)
        return cell(code, hours);

    const double scheduled = hasSchedule ? modes.scheduledMinutes(dayCode) / 60.0 : 0.0;
    // An empty rule equals neither 1 nor -1, so such a document replaces the code and leaves the
    // hours alone. A document below 1 minute stands for the day's scheduled hours, and changes
    // nothing when the person has no schedule.
    if (document->rule == 1) {
        if (document->minutes < 1 && hasSchedule)
            hours += scheduled;
        else if (document->minutes >= 1)
            hours += document->minutes / 60.0;
        // With 6 hours worked, 8 scheduled and a document of 180 minutes, the sum of 9 is cut back
        // to 8.
        if ((o.excludeOffSchedule || noOvertime) && hasSchedule && hours > scheduled)
            hours = scheduled;
    } else if (document->rule == -1) {
        if (document->minutes < 1 && hasSchedule)
            hours -= scheduled;
        else if (document->minutes >= 1)
            hours -= document->minutes / 60.0;
        if (hours < 0)
            hours = 0;
    }
    return cell(document->st, hours);
}

ReportResult BuildTimesheet(ReportWork& work, const TimesheetOptions& options)
{
    // A copy, so widening the period to the month leaves the caller's selection as it was. Day
    // indexes below are offsets from first.
    ReportSelection sel = work.selection;
    ForceWholeMonth(sel);
    const QDate first = sel.start.date();
    const int dayCount = first.daysInMonth();
    const int month = first.month();
    vessar::db::Session& db = work.db;

    ReportTimeModes modes;
    db.queryEach(QStringLiteral("SELECT id2,fork FROM fb_trg_r ORDER by id2"), {}, [&](const vessar::db::Row& r) {
        modes.add(r.value(0).toInt(), r.value(1).toString());
        return true;
    });

    ReportResult out;
    QStringList header(2 + dayCount);
    for (int d = 0; d < dayCount; ++d)
        header[2 + d] = first.addDays(d).toString(QStringLiteral("dd.MM.yyyy"));
    out.matrix.addRow(header);

    // The people, their schedule texts (a row naming no schedule counts as none) and rows.
    QHash<qint64, int> personIndex;
    QVector<QString> prost(sel.people.size());
    QVector<bool> hasSchedule(sel.people.size(), false);
    {
        // The schedule rows and the schedules' day codes of everybody, one statement each; the
        // people without a row for the year have none.
        const ReportScheduleRows scheduleRows = ReportScheduleRows::load(db);
        QHash<QString, QString> prostOf;
        db.queryEach(QStringLiteral("SELECT id,prost FROM FB_GRA_R"), {}, [&](const vessar::db::Row& r) {
            prostOf.insert(r.value(0).toString(), r.value(1).isNull() ? QString() : r.value(1).toString());
            return true;
        });
        for (int i = 0; i < sel.people.size(); ++i) {
            const ReportPerson& p = sel.people[i];
            personIndex.insert(p.id(), i);
            const QString graph = scheduleRows.graphOf(p.id(), first.year()).value_or(QString());
            // A missing row for the year, an unknown schedule and an empty schedule text all end
            // as an empty string, which makes the person's days U.
            prost[i] = graph.isEmpty() ? QString() : prostOf.value(graph);
            hasSchedule[i] = !prost[i].isEmpty();
            out.matrix.addRow({p.fullName(), p.tabNumber()});
        }
    }

    // The passes of everybody for the month, from the current journal only.
    QVector<QVector<QVector<TimesheetPass>>> passes(sel.people.size(), QVector<QVector<TimesheetPass>>(dayCount));
    PassQuery q;
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.dvs,c.name,c.vor");
    q.wholeDays = true;
    q.person = PersonScope::All;
    // Sorting by user, time and event delivers each person's passes in the time order that
    // CleanDayPasses relies on.
    q.orderBy = QStringLiteral("1, 2, 3");
    const PassStatement st = BuildPassStatement(q, sel, {});
    ReadJournalRows(db, st, [&](const vessar::db::Row& r) {
        // The statement is not narrowed to the ticked people, so rows of others are dropped here;
        // the range check on d below keeps the day index inside the month.
        const auto it = personIndex.constFind(r.value(0).toLongLong());
        if (it == personIndex.constEnd())
            return true;
        const QDateTime dt = r.value(1).toDateTime();
        const int d = first.daysTo(dt.date());
        if (d < 0 || d >= dayCount)
            return true;
        const int vor = r.value(6).isNull() ? 0 : r.value(6).toInt();
        passes[*it][d].push_back({dt, PassIsEntry(r.value(2).toInt(), vor)});
        return true;
    });

    // The active documents touching the month, read once: for each person the newest first.
    QHash<qint64, QVector<TimesheetDocument>> documents;
    db.queryEach(QStringLiteral("SELECT a.dusr,a.dd1,a.dd2,b.st,a.flag1,b.flag1 as flagplus FROM fb_do a left join fb_dot b "
                                "on (b.id=a.dtype) WHERE a.dact=1 AND a.dd1<=:et AND a.dd2>=:st "
                                "ORDER BY a.dusr, a.dcdate DESC, a.id"),
                 {{QStringLiteral("st"), first}, {QStringLiteral("et"), first.addDays(dayCount - 1)}},
                 [&](const vessar::db::Row& r) {
                     TimesheetDocument doc;
                     doc.from = r.value(1).toDate();
                     doc.to = r.value(2).toDate();
                     doc.st = r.value(3).toString();
                     doc.minutes = r.value(4).toInt();
                     // A null here leaves rule empty rather than 0, the mark of a document whose
                     // type is gone.
                     if (!r.value(5).isNull())
                         doc.rule = r.value(5).toInt();
                     documents[r.value(0).toLongLong()].push_back(doc);
                     return true;
                 });

    int done = 0;
    for (int i = 0; i < sel.people.size(); ++i) {
        QVector<QVector<TimesheetPass>> days = passes[i];
        for (QVector<TimesheetPass>& day : days)
            day = CleanDayPasses(day, options.firstEntryLastExit);
        const QVector<MinuteMap> maps = TimesheetDayMaps(days, sel.options.openPeriods);
        const QVector<TimesheetDocument> docs = documents.value(sel.people[i].id());
        for (int d = 0; d < dayCount; ++d) {
            const QDate date = first.addDays(d);
            const TimesheetDocument* document = nullptr;
            // The documents are sorted newest first, so the first one covering the date wins and
            // older ones are ignored. The pointer refers into docs, which outlives the cell built
            // from it.
            for (const TimesheetDocument& doc : docs)
                if (date >= doc.from && date <= doc.to) {
                    document = &doc;
                    break;
                }
            const int code = hasSchedule[i] ? access::ProstDayCode(prost[i], month, date.day()) : 0;
            out.matrix.setCell(2 + d, i + 1, TimesheetDayCell(maps[d], hasSchedule[i], code, modes, options, document));
        }
        // Progress is counted in person-days and reported once per person.
        done += dayCount;
        if (work.progress)
            work.progress(done);
    }
    return out;
}

} // namespace vessar::reports
