// The report page and the presence time report against the raw SQL of the same statements:
//   - the people list (FillReportUserList) of a 100 000-person register: our read and the grid
//     filled, beside the statement fetched to the end (four turns, the first side alternating,
//     medians);
//   - "Время присутствия" for a month of 2 000 people at 50 controllers (4 passes a workday,
//     night shifts, other events), without and with the archive table: the work (one statement
//     for every ticked person, the pairing) and the layout prepared, beside that statement
//     fetched to the end (four turns, the first side alternating, medians).
// Data from reportsgenerator.h. `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "platform/ui/grid.h"
#include "reports/presencetimelayout.h"
#include "reports/presencetimereport.h"
#include "reports/ui/reportpagepanel.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vessar::reports;

namespace {

ReportSelection selectionOf(const reportsbench::ReportData& d, bool archive)
{
    ReportSelection s = reportsbench::SelectionOf(d, {{PeopleSurname, QStringLiteral("Сменов")}});
    s.options.useArchive = archive;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool small = reportsbench::SmallRun(argc, argv);
    reportsbench::ReportDataSpec spec;
    int registerSize = 100000;
    if (small) {
        spec.people = 20;
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
        registerSize = 300;
    }
    std::printf("preparing %d people over %lld days, a register of %d ...\n", spec.people,
                static_cast<long long>(spec.first.daysTo(spec.last) + 1), registerSize);
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    reportsbench::FillLargeRegister(db, registerSize);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld\n", static_cast<long long>(data.events));
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());

    // 1. The people list.
    {
        const QString sql = QStringLiteral(
            "SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4 FROM fb_usr a "
            "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) ORDER BY a.tabnum,a.lname");
        long rows = 0;
        ReportPagePanel page;
        const bench::Pair t = bench::medianInTurns(
            4, [&] { page.FillReportUserList(); },
            [&] {
                rows = 0;
                db.queryEach(sql, {}, [&](const vessar::db::Row&) { return ++rows, true; });
            });
        const double oursMs = t.ours, rawMs = t.raw;
        if (rows != page.peopleGrid->DataRowCount()) {
            std::fprintf(stderr, "people list: the grid holds %d rows, the statement gives %ld\n", page.peopleGrid->DataRowCount(), rows);
            return 1;
        }
        std::printf("people list, %d rows: %.0f ms, raw SQL %.0f ms\n", page.peopleGrid->DataRowCount(), oursMs, rawMs);
        std::printf("%-32s / raw SQL: %.2fx\n", "FillReportUserList", oursMs / rawMs);
    }

    // 2. Presence time, without and with the archive, in turns with one statement reading every
    // ticked person's passes.
    for (bool archive : {false, true}) {
        const ReportSelection s = selectionOf(data, archive);
        const QStringList tables = archive ? QStringList{data.archiveTable} : QStringList();
        long rows = 0;
        int people = 0, pages = 0;
        const bench::Pair t = bench::medianInTurns(
            4,
            [&] {
                ReportWork work{vessar::session::pFIBDatabase1(), s, tables, QDateTime::currentDateTime(), {}};
                const ReportResult result = BuildPresenceTime(work);
                vessar::report::Report layout = PresenceTimeLayout::make(result.list, s);
                pages = vessar::report::PrepareReport(layout).pageCount();
                people = result.list.rowCount();
            },
            [&] { rows = reportsbench::FetchPassesOfPeople(db, s, tables); });
        std::printf("presence%s: %ld passes, %d people, %d pages: %.0f ms, raw SQL %.0f ms\n", archive ? " with the archive" : "",
                    rows, people, pages, t.ours, t.raw);
        std::printf("%-32s / raw SQL: %.2fx\n", archive ? "presence time, archive" : "presence time", t.ours / t.raw);
        bench::figure(archive ? "presence time, archive" : "presence time", t.ours, t.raw, 1.5);
    }
    vessar::session::CloseMainConnections();
    return 0;
}
