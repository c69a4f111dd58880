// Pictures of the lateness reports and the detailed report on the demo installation (its month of
// report passes and its report schedules): TForm22 with the range enabled, the previews of lateness
// by days (mReport5), the brief (mReport13), the edition's report (mReportTarvel, in its modal
// preview) and the detailed report (mReport8) in full and totals only.
#include "demosession.h"
#include "reportpagewindow.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewdialog.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/ui/rangeslider.h"
#include "reports/daycrosstablayouts.h"
#include "reports/latenessreports.h"
#include "reports/reportoptions.h"
#include "reports/ui/latenessoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/reportrun.h"
#include "reports/ui/reportsregister.h"
#include "shots.h"

#include <QDateEdit>
#include <QRadioButton>

using namespace vessar::reports;

namespace {

void shootPreview(int position, const ReportSelection& s, ReportPagePanel* page, const QString& name)
{
    vessar::report::PreviewWindow* preview = RunReport(*ReportBuilderAt(position), s, page);
    ASSERT_TRUE(preview) << name.toStdString();
    preview->resize(1300, 900);
    shots::save(preview, name + QStringLiteral(".png"));
}

} // namespace

TEST(LatenessReports, OptionsAndPreviews)
{
    shots::DemoSession demo;
    RegisterLatenessReports();

    shots::ReportPageWindow shown;
    QWidget& window = shown.window;
    ReportPagePanel* page = shown.page;
    page->startDate->setDate(QDate::currentDate().addDays(-20));
    page->endDate->setDate(QDate::currentDate().addDays(-11));
    page->onTickAllPeople();
    page->onTickAllControllers();

    // TForm22 with "Указанный диапазон" chosen and the thumbs moved.
    LatenessOptionsDialog* options = LatenessOptionsDialog::instance(page);
    options->givenRange->setChecked(true);
    options->range->setValues(105, 210);
    shots::save(options, QStringLiteral("tform22-range.png"));
    options->hide();

    const SelectionCheck check = CheckReportSelection(page->input());
    ASSERT_TRUE(check.selection) << check.error.toStdString();
    ReportSelection s = *check.selection;
    s.builderOptions = LatenessOptions{BasisReportSchedules, 0, 0};
    shootPreview(7, s, page, QStringLiteral("mreport5-preview"));
    s.builderOptions = LatenessOptions{BasisRange, 105, 210};
    shootPreview(8, s, page, QStringLiteral("mreport13-preview"));
    for (bool totals : {false, true}) {
        s.builderOptions = DetailedOptions{1, 108, 216, totals};
        shootPreview(12, s, page, totals ? QStringLiteral("mreport8-totals-preview") : QStringLiteral("mreport8-preview"));
    }

    // The edition's report in its modal preview (shown, not executed, for the picture).
    ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
    const ReportResult edition = BuildEditionLateness(work);
    vessar::report::Report layout =
        DayCrossTabLayouts::latenessByDepartment({edition.matrix, LatenessPeriodLine(s), false, false}, edition.list);
    vessar::report::PreviewDialog preview(&window);
    preview.setReport(std::make_shared<vessar::report::PreparedReport>(vessar::report::PrepareReport(layout)),
                      QStringLiteral("Отчет \"опоздания (с разбивкой на дни)\""));
    preview.resize(1300, 900);
    shots::save(&preview, QStringLiteral("mreporttarvel-preview.png"));
    preview.hide();
}
