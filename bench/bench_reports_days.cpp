// The reports by days against the raw SQL of the same statements, on a month of 2 000 people at
// 50 controllers (reportsgenerator.h): presence by days as the report (the work, the cross-tab
// laid out), as the text file and as the XML (the work and the file's bytes), and arrival and
// departure by days (the work and its cross-tab), each beside the same per-person statements
// fetched to the end. `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "reports/arrivaldeparture.h"
#include "reports/daycrosstablayouts.h"
#include "reports/presencebydays.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace vessar::reports;

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportsbench::ReportDataSpec spec;
    spec.archive = false;
    if (bench::small()) {
        spec.people = 20;
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
    }
    std::printf("preparing %d people over %lld days ...\n", spec.people,
                static_cast<long long>(spec.first.daysTo(spec.last) + 1));
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld\n", static_cast<long long>(data.events));
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());

    const ReportSelection s = reportsbench::SelectionOf(data, {{PeopleSurname, QStringLiteral("Сменов")}, {PeopleFirstName, QStringLiteral("Иван")}});
    // The raw SQL: the builders' per-person statement fetched to the end.
    auto rawRun = [&]() {
        PassStatement st = BuildPassStatement(PassQuery{}, s, {});
        QElapsedTimer raw;
        raw.start();
        long rows = 0;
        for (qint64 id : data.personIds) {
            st.setPerson(id);
            db.queryEach(st.sql, st.params, [&](const vessar::db::Row&) { return ++rows, true; });
        }
        std::printf("raw SQL: %ld passes\n", rows);
        return ms(raw);
    };
    rawRun(); // warm the cache for both sides
    const double rawMs = rawRun();

    struct Case {
        const char* name;
        std::function<QString()> run;
    };
    auto work = [&](auto build) {
        ReportWork w{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        return build(w);
    };
    const Case cases[] = {
        {"presence by days, report",
         [&] {
             const ReportResult r = work(BuildPresenceByDays);
             vessar::report::Report layout = DayCrossTabLayouts::presence({r.matrix, s.periodLine()}, kClockHours);
             return QStringLiteral("%1 pages").arg(vessar::report::PrepareReport(layout).pageCount());
         }},
        {"presence by days, text file",
         [&] { return QStringLiteral("%1 bytes").arg(PresenceByDaysText(work(BuildPresenceByDays).matrix).size()); }},
        {"presence by days, XML",
         [&] { return QStringLiteral("%1 bytes").arg(PresenceByDaysXml(work(BuildPresenceByDays).matrix).size()); }},
        {"arrival and departure by days",
         [&] {
             const ReportResult r = work(BuildArrivalDeparture);
             vessar::report::Report layout = DayCrossTabLayouts::arrivalDeparture({r.matrix, ArrivalDeparturePeriodLine(s)});
             return QStringLiteral("%1 pages").arg(vessar::report::PrepareReport(layout).pageCount());
         }},
    };
    for (const Case& c : cases) {
        QElapsedTimer ours;
        ours.start();
        const QString what = c.run();
        const double oursMs = ms(ours);
        std::printf("%s: %s, %.0f ms, raw SQL %.0f ms\n", c.name, qPrintable(what), oursMs, rawMs);
        std::printf("%-32s / raw SQL: %.2fx\n", c.name, oursMs / rawMs);
        bench::figure(c.name, oursMs, rawMs, 2.0);
    }
    vessar::session::CloseMainConnections();
    return 0;
}
