/*
 * Counts each ticked person's entries and exits, in total and per day, and registers the two
 * reports that print them. BuildPassCounts feeds the passes into one Counts per person, at the
 * same index as in the selection, and then writes the matrix. Both reports share this builder, and
 * only their layouts and titles differ, so the day lines are collected even for the report that
 * does not print them.
 */
#include "reports/passcounts.h"

#include "reports/passcountlayouts.h"
#include "reports/wholedaypasses.h"
#include "session/sessionstate.h"

namespace vessar::reports {

namespace {

struct Counts {
    QDate day;
    int dayEntries = 0, dayExits = 0;
    int entries = 0, exits = 0;
    QString days;
    bool any = false;
    void closeDay()
    {
        // The day stays invalid until a first pass arrives, so a person without passes gets no day
        // line.
        if (day.isValid())
            days += QStringLiteral("\r\n%1|%2|%3").arg(day.toString(QStringLiteral("dd.MM.yyyy"))).arg(dayEntries).arg(dayExits);
    }
};

} // namespace

ReportResult BuildPassCounts(ReportWork& work)
{
    const QList<ReportPerson>& people = work.selection.people;
    QVector<Counts> counts(people.size());
    WalkWholeDayPasses(
        work,
        [&](int person, const QDateTime& t, bool entry) {
            Counts& c = counts[person];
            c.any = true;
            // A day is written out when the date changes, so a person's passes must arrive grouped
            // by date; a date that came back later would get a second line.
            if (c.day.isValid() && t.date() != c.day) {
                c.closeDay();
                c.dayEntries = c.dayExits = 0;
            }
            c.day = t.date();
            (entry ? c.dayEntries : c.dayExits) += 1;
            (entry ? c.entries : c.exits) += 1;
        },
        [&](int person) { counts[person].closeDay(); });
    ReportResult out;
    out.matrix.addRow();
    for (int i = 0; i < people.size(); ++i) {
        const ReportPerson& p = people[i];
        const Counts& c = counts[i];
        QStringList cells{p.tabNumber(), p.fullName(), p.cells.value(PeoplePosition), p.cells.value(PeopleDepartment)};
        for (int k = 0; k < 4; ++k)
            cells << p.cells.value(PeopleProperty1 + k);
        // Empty cells tell a person without passes apart from one with counts; the layout reads
        // them as 0.
        cells << (c.any ? QString::number(c.entries) : QString()) << (c.any ? QString::number(c.exits) : QString())
              << c.days;
        out.matrix.addRow(cells);
        out.people << p.idText();
    }
    return out;
}

void RegisterPassCountReports()
{
    for (const bool byDays : {false, true}) {
        ReportBuilder b;
        b.build = BuildPassCounts;
        b.progressMaximum = [](const ReportSelection& s) { return int(s.people.size()); };
        b.layout = [byDays](const ReportResult& r, const ReportSelection& s) {
            return PassCountLayouts::make(r.matrix, s, byDays, vessar::session::state().propCaptions());
        };
        b.previewTitle = byDays ? QStringLiteral("Отчет \"количество проходов (с разбивкой на дни)\"")
                                : QStringLiteral("Отчет \"количество проходов\"");
        RegisterReportBuilder(byDays ? 19 : 18, std::move(b));
    }
}

} // namespace vessar::reports
