#include "reports/latenessreports.h"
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
}

} // namespace vessar::reports
