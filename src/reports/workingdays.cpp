/*
 * Turns each ticked person's passes into working days and writes them to the result matrix for the
 * two layouts. The walk over the journal feeds one WorkingDayWalk per person, and only after it
 * ends are the rows built. Both reports share that path and differ in their person columns and
 * layout.
 */
#include "reports/workingdays.h"

#include "platform/text/timetext.h"
#include "reports/wholedaypasses.h"
#include "reports/workingdaylayouts.h"

namespace vessar::reports {

void WorkingDayWalk::closeDay(const QDateTime& exit)
{
    // The division drops leftover seconds: 08:00:00 to 17:00:59 is 32459 seconds, or 540 minutes.
    // An invalid exit gives 0.
    m_days.push_back({m_first, exit, exit.isValid() ? m_first.secsTo(exit) / 60 : 0});
    m_open = false;
    m_latestExit = QDateTime();
}

void WorkingDayWalk::pass(const QDateTime& t, bool entry)
{
    // The comparison is with the day's first entry, not with the previous pass.
    const bool sameDay = m_open && t.date() == m_first.date();
    if (entry) {
        if (m_open && sameDay)
            return;
        if (m_open)
            closeDay(m_latestExit);
        m_open = true;
        m_first = t;
        m_latestExit = QDateTime();
        return;
    }
    if (!m_open)
        return;
    if (sameDay) {
        // The day stays open, since a later exit may replace this one. With exits at 12:00 and
        // 17:00 the second counts, and the time spent outside between them is not taken off.
        m_latestExit = t;
        return;
    }
    if (m_latestExit.isValid())
        closeDay(m_latestExit);
    else
        closeDay(m_first.secsTo(t) < 24 * 3600 ? t : QDateTime());
}

void WorkingDayWalk::finish()
{
    if (m_open)
        closeDay(m_latestExit);
}

QString WorkingDayTimeText(const QDateTime& t)
{
    // "dd.MM.yyyy HH:mm:ss" without reading the format for every day of every person.
    return vessar::text::DayTimeText(t);
}

namespace {

// The walk of both builders; the person columns come from `personCells`.
ReportResult buildWorkingDays(ReportWork& work, const std::function<QStringList(const ReportPerson&)>& personCells)
{
    const QList<ReportPerson>& people = work.selection.people;
    // Walks are indexed like the people list, matching the person number given to the callbacks; a
    // person without passes keeps an empty walk and gets empty cells.
    QVector<WorkingDayWalk> walks(people.size());
    WalkWholeDayPasses(
        work, [&](int person, const QDateTime& t, bool entry) { walks[person].pass(t, entry); },
        [&](int person) { walks[person].finish(); });
    ReportResult out;
    // The layouts start reading at row 1, so person i stands in row i + 1.
    out.matrix.addRow();
    const QString crlf = QStringLiteral("\r\n");
    for (int i = 0; i < people.size(); ++i) {
        QString firsts, exits, minutes;
        for (const WorkingDay& d : walks[i].days()) {
            firsts += WorkingDayTimeText(d.first) + crlf;
            exits += (d.exit.isValid() ? WorkingDayTimeText(d.exit) : QStringLiteral("0")) + crlf;
            minutes += QString::number(d.exit.isValid() ? d.minutes : 0) + crlf;
        }
        QStringList cells = personCells(people[i]);
        // The inserts go in rising order after the first two cells, which pushes a third person
        // cell, the department, to index 5.
        cells.insert(2, firsts);
        cells.insert(3, exits);
        cells.insert(4, minutes);
        out.matrix.addRow(cells);
        out.people << people[i].idText();
    }
    return out;
}

} // namespace

ReportResult BuildFirstEntryLastExit(ReportWork& work)
{
    return buildWorkingDays(work, [](const ReportPerson& p) { return QStringList{p.tabNumber(), p.fullName()}; });
}

ReportResult BuildWorkingDaysByDays(ReportWork& work)
{
    return buildWorkingDays(work, [](const ReportPerson& p) {
        return QStringList{p.cells.value(PeoplePosition), p.fullName(), p.cells.value(PeopleDepartment)};
    });
}

void RegisterWorkingDayReports()
{
    // The maximum counts ticked people while the walk counts those with passes, so progress may
    // end below it.
    const auto people = [](const ReportSelection& s) { return int(s.people.size()); };
    ReportBuilder first;
    first.build = BuildFirstEntryLastExit;
    first.progressMaximum = people;
    first.layout = [](const ReportResult& r, const ReportSelection& s) { return WorkingDayLayouts::firstEntryLastExit(r.matrix, s); };
    first.previewTitle = QStringLiteral("Отчет \"первый приход-последний уход\"");
    RegisterReportBuilder(15, std::move(first));

    ReportBuilder days;
    days.build = BuildWorkingDaysByDays;
    days.progressMaximum = people;
    days.layout = [](const ReportResult& r, const ReportSelection& s) { return WorkingDayLayouts::presenceByDays(r.matrix, s); };
    days.previewTitle = QStringLiteral("Отчет \"приход, уход, время присутствия (с разбивкой на дни)\"");
    RegisterReportBuilder(17, std::move(days));
}

} // namespace vessar::reports
