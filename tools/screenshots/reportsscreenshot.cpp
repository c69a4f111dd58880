// Pictures of the report page for a look at its layout: the page with its lists filled and every
// person and controller ticked, the page of a report without a period, the wait panel TForm19 in
// the middle of a run, the three panels of TForm26 and the previews of "Время присутствия",
// "События", the presence lists, the pass chart, the working-day reports and the pass counts over
// the last month. Reads the databases given
// on the command line and writes nothing to them.
//
//   reportsscreenshot <host:folder> <output folder>
//
// <host:folder> is the server's folder holding CBASE.FDB and GBASE.FDB (e.g. the demo databases);
// the SYSDBA password is taken from VESSAR_FB_PASSWORD ("masterkey" without it). Run with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "mainwindow/ui/progresswaitpanel.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "reports/eventsreport.h"
#include "reports/passchart.h"
#include "reports/passcounts.h"
#include "reports/presencelists.h"
#include "reports/presencetimereport.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/reportrun.h"
#include "reports/workingdays.h"
#include "reports/ui/timesheetsregister.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QTextStream>

using namespace vessar::reports;

namespace {

void save(const QPixmap& picture, const QDir& dir, const QString& name)
{
    picture.save(dir.filePath(name + QStringLiteral(".png")));
    QTextStream(stdout) << dir.filePath(name + QStringLiteral(".png")) << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: reportsscreenshot <host:folder> <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[2]));
    dir.mkpath(QStringLiteral("."));
    vessar::db::ConnectionParams main;
    main.location = QString::fromLocal8Bit(argv[1]);
    main.file = QStringLiteral("CBASE.FDB");
    main.password = qEnvironmentVariable("VESSAR_FB_PASSWORD", QStringLiteral("masterkey"));
    vessar::db::ConnectionParams image = main;
    image.file = QStringLiteral("GBASE.FDB");
    try {
        vessar::session::OpenMainConnections(main, image);
    } catch (const std::exception& e) {
        QTextStream(stderr) << "no database: " << e.what() << '\n';
        return 1;
    }
    RegisterPresenceTimeReport();
    RegisterEventsReport();
    RegisterPresenceLists();
    RegisterPassChart();
    RegisterWorkingDayReports();
    RegisterPassCountReports();
    RegisterTimesheetReports();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Отчеты"));
    window.resize(1280, 800);
    auto* page = new ReportPagePanel(&window);
    page->setGeometry(window.rect());
    window.show();
    page->OpenSection();
    page->startDate->setDate(QDate::currentDate().addDays(-30));
    page->reportList->setCurrentIndex(0);
    page->onReportChosen(0);
    page->onTickAllPeople();
    page->onTickAllControllers();
    QCoreApplication::processEvents();
    save(window.grab(), dir, QStringLiteral("report-page"));
    // "Кто внутри" takes no period: the period fields grey together with their labels.
    page->onReportChosen(13);
    QCoreApplication::processEvents();
    save(window.grab(), dir, QStringLiteral("report-page-no-period"));
    page->onReportChosen(0);

    // The wait panel in the middle of a run.
    auto* wait = ReportWaitPanel(page);
    wait->start(QStringLiteral("Подготовка данных для построения отчета"), 100);
    wait->setPosition(42);
    window.setEnabled(false);
    QCoreApplication::processEvents();
    save(wait->grab(), dir, QStringLiteral("tform19-midrun"));
    save(window.grab(), dir, QStringLiteral("report-page-during-run"));
    wait->finish();
    window.setEnabled(true);

    // The three panels of TForm26.
    ReportOptionsDialog* options = ReportOptionsDialog::instance(page);
    const std::pair<int, const char*> panels[] = {{1, "tform26-panel5"}, {11, "tform26-panel2"}, {12, "tform26-panel1"}};
    for (const auto& [position, name] : panels) {
        options->showPanelFor(position);
        options->show();
        QCoreApplication::processEvents();
        save(options->grab(), dir, QString::fromLatin1(name));
        options->hide();
    }

    // The preview of the presence time report over the last month.
    const SelectionCheck check = CheckReportSelection(page->input());
    if (!check.selection) {
        QTextStream(stderr) << check.error << '\n';
        return 1;
    }
    vessar::report::PreviewWindow* preview = RunReport(*ReportBuilderAt(0), *check.selection, page);
    if (preview) {
        preview->resize(1000, 900);
        QCoreApplication::processEvents();
        save(preview->grab(), dir, QStringLiteral("mreport1-preview"));
    }
    // The list reports over the same selection.
    const std::pair<int, const char*> lists[] = {
        {4, "mreport2-preview"}, {9, "mreport6-preview"}, {10, "mreport9-preview"}, {13, "mreport10-preview"},
        {14, "mreport11-preview"}, {15, "mreport14-preview"}, {17, "mreport16-preview"}, {18, "mreport17-preview"},
        {19, "mreport18-preview"}};
    for (const auto& [position, name] : lists) {
        if (vessar::report::PreviewWindow* p = RunReport(*ReportBuilderAt(position), *check.selection, page)) {
            p->resize(1000, 900);
            QCoreApplication::processEvents();
            save(p->grab(), dir, QString::fromLatin1(name));
        }
    }
    // The two timesheets over the month of twenty days ago (T-13 with 15 minutes added per day).
    ReportSelection month = *check.selection;
    month.start = QDateTime(QDate::currentDate().addDays(-20), QTime(0, 0)); // the last month with passes
    ForceWholeMonth(month);
    const std::pair<int, const char*> timesheets[] = {
        {kTimesheetPosition, "mreport7-preview"}, {kDisciplinePosition, "mreport15-preview"}};
    for (const auto& [position, name] : timesheets) {
        TimesheetOptions added;
        added.addedMinutes = 15;
        month.builderOptions = added;
        if (vessar::report::PreviewWindow* p = RunReport(*ReportBuilderAt(position), month, page)) {
            p->resize(1400, 900);
            QCoreApplication::processEvents();
            save(p->grab(), dir, QString::fromLatin1(name));
        }
    }
    return 0;
}
