// The list reports against the raw SQL of the same statements, on a month of 2 000 people at 50
// controllers (reportsgenerator.h): each builder's work plus its layout prepared (or its file
// written), beside its statements fetched to the end, in four turns with the side that goes first
// alternating, medians reported:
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
#include <QTemporaryDir>

#include <cstdio>

using namespace vessar::reports;

namespace {

// Turns of each case: ours and the raw statement alternate which goes first, medians reported.
const int kTurns = bench::sized(4, 2);

// The statement fetched to the end; its row count into `rows` when given.
void fetchAll(vessar::db::Session& db, const PassStatement& st, long* rows = nullptr)
{
    long n = 0;
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row&) { return ++n, true; });
    if (rows)
        *rows = n;
}

void report(const char* what, double ours, double raw, const QString& detail)
{
    std::printf("%s: %s, %.0f ms, raw SQL %.0f ms\n", what, qPrintable(detail), ours, raw);
    std::printf("%-36s / raw SQL: %.2fx\n", what, ours / raw);
    bench::figure(what, ours, raw, 1.5);
}

// Our work (returning what it made, for the line) in turns with the raw statement.
void measureWork(const char* what, const std::function<QString()>& ours, const std::function<void()>& raw)
{
    QString detail;
    const bench::Pair m = bench::medianInTurns(kTurns, [&] { detail = ours(); }, raw);
    report(what, m.ours, m.raw, detail);
}

// The page count of the report prepared last by measure.
int lastPages = 0;

// The builder and its layout, prepared, in turns with the raw statement.
void measure(const char* what, const ReportSelection& s, const std::function<void()>& raw,
             const std::function<ReportResult(ReportWork&)>& build,
             const std::function<vessar::report::Report(const ReportResult&)>& layout)
{
    measureWork(
        what,
        [&] {
            ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
            const ReportResult result = build(work);
            vessar::report::Report r = layout(result);
            const vessar::report::PreparedReport prepared = vessar::report::PrepareReport(r);
            lastPages = prepared.pageCount();
            return QStringLiteral("%1 pages").arg(prepared.pageCount());
        },
        raw);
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
        fetchAll(db, EventsStatement(s, {}, false), &rows);
        std::printf("events: %ld rows\n", rows);
        // With the memory it takes: its peak over the turns per laid-out page.
        bench::resetPeakMemory();
        const double before = bench::memoryMb("VmRSS");
        measure("events report", s, [&] { fetchAll(db, EventsStatement(s, {}, false)); },
                [](ReportWork& w) { return BuildEvents(w, false); },
                [&](const ReportResult& r) { return EventsLayout::make(r.list, s, false); });
        bench::memoryLine("events report", lastPages, before, bench::memoryMb("VmHWM"));
        QTemporaryDir dir;
        measureWork(
            "events CSV",
            [&] {
                ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
                const QByteArray bytes = EventsCsvBytes(BuildEvents(work, true).list);
                WriteEventsCsv(dir.filePath("events.txt"), bytes);
                return QStringLiteral("%1 bytes").arg(bytes.size());
            },
            [&] { fetchAll(db, EventsStatement(s, {}, true)); });
    }

    // The presence lists.
    {
        const auto raw = [&] { fetchAll(db, EntriesStatement(s, {})); };
        measure("who came", s, raw, BuildWhoCame, [&](const ReportResult& r) { return PresenceListLayouts::whoCame(r.list, s); });
        measure("who did not come", s, raw, BuildWhoDidNotCome,
                [&](const ReportResult& r) { return PresenceListLayouts::whoDidNotCome(r.list, s); });
        // Each person's latest pass, numbered on the server: one statement for everybody.
        measure("who is inside", s, [&] { fetchAll(db, LatestPassStatement(s)); }, BuildWhoIsInside,
                [&](const ReportResult& r) { return PresenceListLayouts::whoIsInside(r.list, s); });
    }

    // The chart.
    measure("pass statistics chart", s, [&] { fetchAll(db, PassStatisticsStatement(s, {})); }, BuildPassStatistics,
            [&](const ReportResult& r) { return PassChartLayout::make(r.matrix, s); });

    // Working days and pass counts: one statement of everybody's passes.
    {
        long rows = 0;
        fetchAll(db, WholeDayPassStatement(s, {}), &rows);
        std::printf("passes over whole days: %ld rows\n", rows);
        const auto raw = [&] { fetchAll(db, WholeDayPassStatement(s, {})); };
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
