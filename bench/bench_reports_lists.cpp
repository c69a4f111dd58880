// The list reports against the raw SQL of the same statements, on a month of 2 000 people at 50
// controllers (reportsgenerator.h): each builder's work plus its layout prepared (or its file
// written), beside its statements fetched to the end:
//   - "События" and "События CSV";
//   - "Кто пришел", "Кто не пришел" (one statement of everybody's entries) and "Кто внутри" (one
//     statement of everybody's latest pass);
//   - "Статистика проходов" (the chart);
//   - "Первый приход-последний уход" and "Приход, уход, время присутствия (с разбивкой на дни)"
//     with its cross-tab laid out (2 000 rows x 31 days x 3 cells);
//   - "Количество проходов (с разбивкой на дни)".
// `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "reports/eventscsv.h"
#include "reports/eventslayout.h"
#include "reports/eventsreport.h"
#include "reports/passchart.h"
#include "reports/passcountlayouts.h"
#include "reports/passcounts.h"
#include "reports/presencelistlayouts.h"
#include "reports/presencelists.h"
#include "reports/wholedaypasses.h"
#include "reports/workingdaylayouts.h"
#include "reports/workingdays.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace vessar::reports;

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The statement fetched to the end (once per person when `perPerson` is set).
double rawMs(vessar::db::Session& db, PassStatement st, const QList<qint64>& perPerson, long* rows = nullptr)
{
    QElapsedTimer t;
    t.start();
    long n = 0;
    auto fetch = [&] { db.queryEach(st.sql, st.params, [&](const vessar::db::Row&) { return ++n, true; }); };
    if (perPerson.isEmpty())
        fetch();
    for (qint64 id : perPerson) {
        st.setPerson(id);
        fetch();
    }
    if (rows)
        *rows = n;
    return ms(t);
}

void report(const char* what, double ours, double raw, const QString& detail)
{
    std::printf("%s: %s, %.0f ms, raw SQL %.0f ms\n", what, qPrintable(detail), ours, raw);
    std::printf("%-36s / raw SQL: %.2fx\n", what, ours / raw);
    bench::figure(what, ours, raw, 2.0);
}

// Runs the builder and the layout, prepared, and reports them beside the raw time.
void measure(const char* what, const ReportSelection& s, double raw,
             const std::function<ReportResult(ReportWork&)>& build,
             const std::function<vessar::report::Report(const ReportResult&)>& layout)
{
    QElapsedTimer t;
    t.start();
    ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
    const ReportResult result = build(work);
    vessar::report::Report r = layout(result);
    const vessar::report::PreparedReport prepared = vessar::report::PrepareReport(r);
    report(what, ms(t), raw, QStringLiteral("%1 pages").arg(prepared.pageCount()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportsbench::ReportDataSpec spec;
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
    const ReportSelection s = reportsbench::SelectionOf(
        data,
        {{PeopleSurname, QStringLiteral("Сменов")},
         {PeopleFirstName, QStringLiteral("Семён")},
         {PeoplePosition, QStringLiteral("Оператор")},
         {PeopleDepartment, QStringLiteral("Цех")}},
        true);

    // Events and their file.
    {
        long rows = 0;
        const double raw = rawMs(db, EventsStatement(s, {}, false), {}, &rows);
        std::printf("events: %ld rows\n", rows);
        measure("events report", s, raw, [](ReportWork& w) { return BuildEvents(w, false); },
                [&](const ReportResult& r) { return EventsLayout::make(r.list, s, false); });
        const double rawCsv = rawMs(db, EventsStatement(s, {}, true), {});
        QTemporaryDir dir;
        QElapsedTimer t;
        t.start();
        ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        const QByteArray bytes = EventsCsvBytes(BuildEvents(work, true).list);
        WriteEventsCsv(dir.filePath("events.txt"), bytes);
        report("events CSV", ms(t), rawCsv, QStringLiteral("%1 bytes").arg(bytes.size()));
    }

    // The presence lists.
    {
        const double raw = rawMs(db, EntriesStatement(s, {}), {});
        measure("who came", s, raw, BuildWhoCame, [&](const ReportResult& r) { return PresenceListLayouts::whoCame(r.list, s); });
        measure("who did not come", s, raw, BuildWhoDidNotCome,
                [&](const ReportResult& r) { return PresenceListLayouts::whoDidNotCome(r.list, s); });
        // Each person's latest pass, numbered on the server: one statement for everybody.
        const double rawInside = rawMs(db, LatestPassStatement(s), {});
        measure("who is inside", s, rawInside, BuildWhoIsInside,
                [&](const ReportResult& r) { return PresenceListLayouts::whoIsInside(r.list, s); });
    }

    // The chart.
    measure("pass statistics chart", s, rawMs(db, PassStatisticsStatement(s, {}), {}), BuildPassStatistics,
            [&](const ReportResult& r) { return PassChartLayout::make(r.matrix, s); });

    // Working days and pass counts: one statement of everybody's passes.
    {
        long rows = 0;
        const double raw = rawMs(db, WholeDayPassStatement(s, {}), {}, &rows);
        std::printf("passes over whole days: %ld rows\n", rows);
        measure("first entry-last exit", s, raw, BuildFirstEntryLastExit,
                [&](const ReportResult& r) { return WorkingDayLayouts::firstEntryLastExit(r.matrix, s); });
        measure("presence by days (cross-tab)", s, raw, BuildWorkingDaysByDays,
                [&](const ReportResult& r) { return WorkingDayLayouts::presenceByDays(r.matrix, s); });
        measure("pass counts by days", s, raw, BuildPassCounts, [&](const ReportResult& r) {
            return PassCountLayouts::make(r.matrix, s, true, {"1", "2", "3", "4"});
        });
    }
    vessar::session::CloseMainConnections();
    return 0;
}
