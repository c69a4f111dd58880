// Pictures of the lateness reports and the detailed report for a look at their layout, on a fresh
// pair of test databases holding the demo data (its month of report passes and its report
// schedules): TForm22 with the range enabled, the previews of lateness by days (mReport5), the
// brief (mReport13), the edition's report (mReportTarvel, in its modal preview) and the detailed
// report (mReport8) in full and totals only.
//
//   latenessscreenshot <output folder>
//
// Needs the local Firebird server of the tests. Run with QT_QPA_PLATFORM=offscreen where there is
// no display.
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
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vessar::reports;

namespace {

void save(const QPixmap& picture, const QDir& dir, const QString& name)
{
    picture.save(dir.filePath(name + QStringLiteral(".png")));
    QTextStream(stdout) << dir.filePath(name + QStringLiteral(".png")) << '\n';
}

void grabPreview(vessar::report::PreviewWindow* p, const QDir& dir, const QString& name)
{
    if (!p)
        return;
    p->resize(1300, 900);
    QCoreApplication::processEvents();
    save(p->grab(), dir, name);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: latenessscreenshot <output folder>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(QStringLiteral("."));
    QString demo;
    for (const char* file : {"demo.d/20-report-schedules.sql", "demo.d/30-report-passes.sql"})
        demo += QLatin1Char('\n') + testsupport::readSchemaFile(QString::fromLatin1(file));
    testsupport::TestDatabases dbs(true, demo);
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    RegisterLatenessReports();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Отчеты"));
    window.resize(1280, 800);
    auto* page = new ReportPagePanel(&window);
    page->setGeometry(window.rect());
    window.show();
    page->OpenSection();
    page->startDate->setDate(QDate::currentDate().addDays(-20));
    page->endDate->setDate(QDate::currentDate().addDays(-11));
    page->onTickAllPeople();
    page->onTickAllControllers();
    QCoreApplication::processEvents();

    // TForm22 with "Указанный диапазон" chosen and the thumbs moved.
    LatenessOptionsDialog* options = LatenessOptionsDialog::instance(page);
    options->givenRange->setChecked(true);
    options->range->setValues(105, 210);
    options->show();
    QCoreApplication::processEvents();
    save(options->grab(), dir, QStringLiteral("tform22-range"));
    options->hide();

    SelectionCheck check = CheckReportSelection(page->input());
    if (!check.selection) {
        QTextStream(stderr) << check.error << '\n';
        return 1;
    }
    ReportSelection s = *check.selection;
    s.builderOptions = LatenessOptions{BasisReportSchedules, 0, 0};
    grabPreview(RunReport(*ReportBuilderAt(7), s, page), dir, QStringLiteral("mreport5-preview"));
    s.builderOptions = LatenessOptions{BasisRange, 105, 210};
    grabPreview(RunReport(*ReportBuilderAt(8), s, page), dir, QStringLiteral("mreport13-preview"));
    for (bool totals : {false, true}) {
        s.builderOptions = DetailedOptions{1, 108, 216, totals};
        grabPreview(RunReport(*ReportBuilderAt(12), s, page), dir,
                    totals ? QStringLiteral("mreport8-totals-preview") : QStringLiteral("mreport8-preview"));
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
    preview.show();
    QCoreApplication::processEvents();
    save(preview.grab(), dir, QStringLiteral("mreporttarvel-preview"));
    preview.hide();
    vessar::session::CloseMainConnections();
    return 0;
}
