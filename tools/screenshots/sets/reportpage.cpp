// Pictures of the report page on the demo installation: the page with its lists filled and every
// person and controller ticked, the page of a report without a period, the wait panel TForm19 in
// the middle of a run, the three panels of TForm26 and the previews of "Время присутствия",
// "События", the presence lists, the pass chart, the working-day reports and the pass counts over
// the last month, and the two timesheets.
#include "demosession.h"
#include "reportpagewindow.h"
#include "mainwindow/ui/progresswaitpanel.h"
#include "platform/report/ui/previewwindow.h"
#include "reports/eventsreport.h"
#include "reports/passchart.h"
#include "reports/passcounts.h"
#include "reports/presencelists.h"
#include "reports/presencetimereport.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/reportrun.h"
#include "reports/ui/timesheetsregister.h"
#include "reports/workingdays.h"
#include "shots.h"

#include <QComboBox>
#include <QDateEdit>

using namespace vessar::reports;

namespace {

// Runs the report at that position of the list and takes its preview's picture.
void shootPreview(int position, const ReportSelection& s, ReportPagePanel* page, const char* name, QSize size)
{
    vessar::report::PreviewWindow* preview = RunReport(*ReportBuilderAt(position), s, page);
    ASSERT_TRUE(preview) << name;
    preview->resize(size);
    shots::save(preview, QString::fromLatin1(name) + QStringLiteral(".png"));
}

} // namespace

TEST(ReportPage, PageWaitPanelOptionsAndPreviews)
{
    shots::DemoSession demo;
    RegisterPresenceTimeReport();
    RegisterEventsReport();
    RegisterPresenceLists();
    RegisterPassChart();
    RegisterWorkingDayReports();
    RegisterPassCountReports();
    RegisterTimesheetReports();

    shots::ReportPageWindow shown;
    QWidget& window = shown.window;
    ReportPagePanel* page = shown.page;
    page->startDate->setDate(QDate::currentDate().addDays(-30));
    page->reportList->setCurrentIndex(0);
    page->onReportChosen(0);
    page->onTickAllPeople();
    page->onTickAllControllers();
    shots::save(&window, QStringLiteral("report-page.png"));
    // "Кто внутри" takes no period: the period fields grey together with their labels.
    page->onReportChosen(13);
    shots::save(&window, QStringLiteral("report-page-no-period.png"));
    page->onReportChosen(0);

    // The wait panel in the middle of a run.
    auto* wait = ReportWaitPanel(page);
    wait->start(QStringLiteral("Подготовка данных для построения отчета"), 100);
    wait->setPosition(42);
    window.setEnabled(false);
    shots::save(wait, QStringLiteral("tform19-midrun.png"));
    shots::save(&window, QStringLiteral("report-page-during-run.png"));
    wait->finish();
    window.setEnabled(true);

    // The three panels of TForm26.
    ReportOptionsDialog* options = ReportOptionsDialog::instance(page);
    const std::pair<int, const char*> panels[] = {{1, "tform26-panel5"}, {11, "tform26-panel2"}, {12, "tform26-panel1"}};
    for (const auto& [position, name] : panels) {
        options->showPanelFor(position);
        shots::save(options, QString::fromLatin1(name) + QStringLiteral(".png"));
        options->hide();
    }

    // Presence time and the list reports over the last month.
    const SelectionCheck check = CheckReportSelection(page->input());
    ASSERT_TRUE(check.selection) << check.error.toStdString();
    const std::pair<int, const char*> lists[] = {
        {0, "mreport1-preview"},   {4, "mreport2-preview"},   {9, "mreport6-preview"},
        {10, "mreport9-preview"},  {13, "mreport10-preview"}, {14, "mreport11-preview"},
        {15, "mreport14-preview"}, {17, "mreport16-preview"}, {18, "mreport17-preview"},
        {19, "mreport18-preview"}};
    for (const auto& [position, name] : lists)
        shootPreview(position, *check.selection, page, name, QSize(1000, 900));

    // The two timesheets over the month of twenty days ago (T-13 with 15 minutes added per day).
    ReportSelection month = *check.selection;
    month.start = QDateTime(QDate::currentDate().addDays(-20), QTime(0, 0)); // the last month with passes
    ForceWholeMonth(month);
    TimesheetOptions added;
    added.addedMinutes = 15;
    month.builderOptions = added;
    shootPreview(kTimesheetPosition, month, page, "mreport7-preview", QSize(1400, 900));
    shootPreview(kDisciplinePosition, month, page, "mreport15-preview", QSize(1400, 900));
}
