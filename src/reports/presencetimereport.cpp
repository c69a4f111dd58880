/*
 * Adds up how long each ticked person was inside and puts the totals into the result grid.
 * BuildPresenceTime reads the passes of all people in one call, then PresenceSeconds pairs each
 * person's passes into stays without touching the database. The registered layout later prints the
 * grid.
 */
#include "reports/presencetimereport.h"

#include "platform/text/timetext.h"
#include "reports/presencetimelayout.h"

namespace vessar::reports {

qint64 PresenceSeconds(const QVector<PassRow>& passes, const QDateTime& periodStart, const QDateTime& periodEnd,
                       bool openPeriods, const QDateTime& now)
{
    qint64 total = 0;
    std::optional<QDateTime> open;
    for (qsizetype i = 0; i < passes.size(); ++i) {
        const PassRow& p = passes[i];
        if (p.entry()) {
            // Overwrites an open stay: entries at 9:00 and 10:00 and exits at 12:00 and 13:00 give
            // 7200 seconds, from 10:00 to 12:00.
            open = p.dt;
            continue;
        }
        if (i == 0) {
            if (openPeriods)
                total = std::abs(periodStart.secsTo(p.dt));
            continue;
        }
        if (open) {
            total += std::abs(open->secsTo(p.dt));
            open.reset();
        }
    }
    if (openPeriods && !passes.isEmpty() && passes.last().entry()) {
        // With a period end of 18:00 and a last entry at 14:00, a run at 15:00 adds one hour and a
        // run at 20:00 adds four.
        const QDateTime until = now >= periodEnd ? periodEnd : now;
        total += std::abs(passes.last().dt.secsTo(until));
    }
    return total;
}

ReportResult BuildPresenceTime(ReportWork& work)
{
    const ReportSelection& sel = work.selection;
    ReportResult out;
    const PassesByPerson all = ReadPassesByPerson(work.db, sel, work.archiveTables);
    for (const ReportPerson& person : sel.people) {
        // A person without passes gets an empty vector, hence a total of 0 and still a row;
        // leaving such rows out is the layout's choice.
        const QVector<PassRow> passes = all.value(person.id());
        const qint64 seconds = PresenceSeconds(passes, sel.start, sel.end, sel.options.openPeriods, work.now);
        out.list.addRow({person.tabNumber(), person.fullName(), vessar::text::secondstohm(seconds), QString()});
        // The unticked rows between advance the bar too.
        if (work.progress)
            work.progress(person.row);
    }
    if (work.progress)
        work.progress(sel.peopleRows);
    return out;
}

void RegisterPresenceTimeReport()
{
    ReportBuilder b;
    b.build = BuildPresenceTime;
    b.layout = [](const ReportResult& r, const ReportSelection& s) { return PresenceTimeLayout::make(r.list, s); };
    b.previewTitle = QStringLiteral("Отчет \"время присутствия\"");
    RegisterReportBuilder(0, std::move(b));
}

} // namespace vessar::reports
