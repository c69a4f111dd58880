#include "reports/detailedlayout.h"
#include "reports/detailedreport.h"
#include "reports/latenessreports.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/latenessoptionsdialog.h"
#include "reports/ui/reportsregister.h"

#include <any>

namespace vessar::reports {

namespace {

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
    ReportBuilder brief;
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
        return s.peopleRows * int(s.start.date().daysTo(s.end.date()) + 1);
    };
    detailed.build = [](ReportWork& w) { return BuildDetailed(w, detailedOf(w.selection)); };
    detailed.layout = [](const ReportResult& r, const ReportSelection& s) {
        return DetailedLayout(r.matrix, s, detailedOf(s), SharedLatenessTables().modes, DetailedPeriodLine(s));
    };
    detailed.previewTitle = QStringLiteral("Отчет \"детализированный\"");
    RegisterReportBuilder(12, std::move(detailed));
}

} // namespace vessar::reports
