/*
 * Registers four report builders, each a set of functions under a numeric key. Options chosen in a
 * dialog travel as a std::any in the selection; optionsOf and detailedOf take them out again, in
 * the build step and once more in the layout step, so that both work from the same choice. The
 * edition report has no options step and reads no options.
 */
#include "reports/daycrosstablayouts.h"
#include "reports/detailedlayout.h"
#include "reports/detailedreport.h"
#include "reports/latenessreports.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/latenessoptionsdialog.h"
#include "reports/ui/reportsregister.h"

#include <any>

namespace vessar::reports {

namespace {

// The pointer form of any_cast gives null, not an exception, when the any is empty or holds
// another type, and the defaults are used then.
LatenessOptions optionsOf(const ReportSelection& s)
{
    const LatenessOptions* o = std::any_cast<LatenessOptions>(&s.builderOptions);
    return o ? *o : LatenessOptions{};
}

DetailedOptions detailedOf(const ReportSelection& s)
{
    const DetailedOptions* o = std::any_cast<DetailedOptions>(&s.builderOptions);
    return o ? *o : DetailedOptions{};
}

} // namespace

// Positions 7 and 8 of the report list: the long-report question, TForm22, the report.
void RegisterLatenessReports()
{
    ReportBuilder byDays;
    byDays.askOptions = LatenessOptionsStep(5);
    byDays.progressMaximum = [](const ReportSelection& s) {
        // One step per person and day, with both end days counted: 3 people from 1 to 5 March give
        // 3 * (4 + 1) = 15.
        return int(s.people.size()) * int(s.start.date().daysTo(s.end.date()) + 1);
    };
    byDays.build = [](ReportWork& w) { return BuildLatenessByDays(w, optionsOf(w.selection)); };
    byDays.layout = [](const ReportResult& r, const ReportSelection& s) {
        const LatenessOptions o = optionsOf(s);
        return DayCrossTabLayouts::lateness({r.matrix, LatenessPeriodLine(s), s.options.skipEmpty, s.options.noPageBreaks},
                                            LatenessBasisLine(o.basis, o.left, o.right));
    };
    byDays.previewTitle = QStringLiteral("Отчет \"опоздания, ранние уходы (с разбивкой на дни)\"");
    // The builder is moved from here and must not be used after this line.
    RegisterReportBuilder(7, std::move(byDays));

    ReportBuilder brief;
    // No progressMaximum is set for this report, so that member keeps its default.
    brief.askOptions = LatenessOptionsStep(13);
    brief.build = [](ReportWork& w) { return BuildLatenessBrief(w, optionsOf(w.selection)); };
    brief.layout = [](const ReportResult& r, const ReportSelection& s) {
        const LatenessOptions o = optionsOf(s);
        return LatenessBriefLayout(r.matrix, s, LatenessBasisLine(o.basis, o.left, o.right));
    };
    brief.previewTitle = QStringLiteral("Отчет \"опоздания, ранние уходы (краткий)\"");
    RegisterReportBuilder(8, std::move(brief));

    // Position 12: TForm26 with its range panel, then the detailed report.
    ReportBuilder detailed;
    detailed.askOptions = ReportOptionsStep(12);
    detailed.progressMaximum = [](const ReportSelection& s) {
        // This maximum comes from peopleRows, not from the size of `people` as in the by-days
        // report.
        return s.peopleRows * int(s.start.date().daysTo(s.end.date()) + 1);
    };
    detailed.build = [](ReportWork& w) { return BuildDetailed(w, detailedOf(w.selection)); };
    detailed.layout = [](const ReportResult& r, const ReportSelection& s) {
        return DetailedLayout(r.matrix, s, detailedOf(s), SharedLatenessTables().modes, DetailedPeriodLine(s));
    };
    detailed.previewTitle = QStringLiteral("Отчет \"детализированный\"");
    RegisterReportBuilder(12, std::move(detailed));

    // The edition's "Построить спецотчет": the report schedules always, shown in the modal preview.
    ReportBuilder edition;
    edition.progressMaximum = [](const ReportSelection& s) {
        return int(s.people.size()) * int(s.start.date().daysTo(s.end.date()) + 1);
    };
    edition.build = BuildEditionLateness;
    edition.layout = [](const ReportResult& r, const ReportSelection& s) {
        // Unlike the by-days layout, this one also takes r.list and is given no basis line.
        return DayCrossTabLayouts::latenessByDepartment({r.matrix, LatenessPeriodLine(s), s.options.skipEmpty, s.options.noPageBreaks},
                                                        r.list);
    };
    edition.previewTitle = QStringLiteral("Отчет \"опоздания (с разбивкой на дни)\"");
    edition.modalPreview = true;
    RegisterReportBuilder(kSpecialReportKey, std::move(edition));
}

} // namespace vessar::reports
