// The two timesheets against the raw SQL of the same statements, for a month of 2 000 people at
// 50 controllers with report schedules for everybody and documents for a tenth:
//   - "Табель Т-13" with every option off and with the evening and break bans, 15 minutes added
//     per hour and first entry - last exit only: the work (the month's passes in one statement,
//     the schedules, the modes and the documents each read once, the day maps) and mReport7
//     prepared, beside the same statements fetched to the end;
//   - "Табель трудовой дисциплины": the work (one statement for the passes, the schedule rows,
//     schedules and modes read once) and
//     mReport15 prepared, beside the same statements fetched to the end.
// Each in four turns with the first side alternating, the medians.
// Data from reportsgenerator.h. `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "reports/disciplinelayout.h"
#include "reports/disciplinereport.h"
#include "reports/passquery.h"
#include "reports/timesheet.h"
#include "reports/timesheetlayout.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vessar::reports;

namespace {

// The whole month of the data, as the timesheets take it.
ReportSelection selectionOf(const reportsbench::ReportData& d)
{
    ReportSelection s = reportsbench::SelectionOf(d, {{PeopleSurname, QStringLiteral("Сменов")}, {PeopleDepartment, QStringLiteral("Цех отчетов")}});
    ForceWholeMonth(s);
    return s;
}

// The statements fetched to the end, as a client without any work would.
long fetchAll(vessar::db::Session& db, const QList<std::pair<QString, vessar::db::Params>>& statements)
{
    long rows = 0;
    for (const auto& [sql, params] : statements)
        db.queryEach(sql, params, [&](const vessar::db::Row&) { return ++rows, true; });
    return rows;
}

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
    }
    std::printf("preparing %d people over %lld days ...\n", spec.people,
                static_cast<long long>(spec.first.daysTo(spec.last) + 1));
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    reportsbench::FillReportSchedules(db, data);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld\n", static_cast<long long>(data.events));
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    const ReportSelection s = selectionOf(data);
    const QDate today = QDate::currentDate();
    const std::pair<QString, vessar::db::Params> modes{QStringLiteral("SELECT id2,fork FROM fb_trg_r ORDER by id2"), {}};

    // 1. T-13 with two option sets.
    {
        PassQuery q;
        q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.dvs,c.name,c.vor");
        q.person = PersonScope::All;
        q.orderBy = QStringLiteral("1, 2, 3");
        const PassStatement st = BuildPassStatement(q, s, {});
        const QList<std::pair<QString, vessar::db::Params>> statements = {
            modes,
            {QStringLiteral("SELECT a.userid,b.prost FROM fb_tdg_r a LEFT JOIN FB_GRA_R b on (b.id=a.graph1) WHERE a.gyear1=:et"),
             {{QStringLiteral("et"), data.first.year()}}},
            {st.sql, st.params},
            {QStringLiteral("SELECT a.dusr,a.dd1,a.dd2,b.st,a.flag1,b.flag1 as flagplus FROM fb_do a left join fb_dot b "
                            "on (b.id=a.dtype) WHERE a.dact=1 AND a.dd1<=:et AND a.dd2>=:st "
                            "ORDER BY a.dusr, a.dcdate DESC, a.id"),
             {{QStringLiteral("st"), data.first}, {QStringLiteral("et"), data.last}}},
        };
        struct Set {
            const char* name;
            TimesheetOptions options;
        } sets[] = {{"T-13, options off", {}},
                    {"T-13, bans, per hour, first-last", {false, true, 15, 1, true, 7}}};
        for (const Set& set : sets) {
            long rows = 0;
            int people = 0, pages = 0;
            const bench::Pair t = bench::medianInTurns(
                4,
                [&] {
                    ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
                    const ReportResult result = BuildTimesheet(work, set.options);
                    vessar::report::Report layout = TimesheetLayout::make(result.matrix, s, set.options, today);
                    pages = vessar::report::PrepareReport(layout).pageCount();
                    people = result.matrix.rowCount() - 1;
                },
                [&] { rows = fetchAll(db, statements); });
            const double oursMs = t.ours, raw = t.raw;
            std::printf("%s: %ld rows, %d people, %d pages: %.0f ms, raw SQL %.0f ms\n", set.name, rows, people, pages, oursMs, raw);
            std::printf("%-34s / raw SQL: %.2fx\n", set.name, oursMs / raw);
            bench::figure(set.name, oursMs, raw, 1.5);
        }
    }

    // 2. Labour discipline.
    {
        PassQuery q;
        q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor");
        q.person = PersonScope::All;
        q.orderBy = QStringLiteral("1, 2");
        const PassStatement st = BuildPassStatement(q, s, {});
        const QList<std::pair<QString, vessar::db::Params>> statements = {
            {QStringLiteral("SELECT id,prost FROM fb_gra_r WHERE vyear=:y1 ORDER by id"), {{QStringLiteral("y1"), data.first.year()}}},
            modes,
            {QStringLiteral("SELECT userid,graph1 FROM fb_tdg_r WHERE gyear1=:y1"), {{QStringLiteral("y1"), data.first.year()}}},
            {st.sql, st.params},
        };
        long rows = 0;
        int pages = 0;
        const bench::Pair t = bench::medianInTurns(
            4,
            [&] {
                ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
                const ReportResult result = BuildDiscipline(work);
                vessar::report::Report layout = DisciplineLayout::make(result.matrix, s, data.first, today);
                pages = vessar::report::PrepareReport(layout).pageCount();
            },
            [&] { rows = fetchAll(db, statements); });
        const double oursMs = t.ours, raw = t.raw;
        std::printf("labour discipline: %ld rows, %d pages: %.0f ms, raw SQL %.0f ms\n", rows, pages, oursMs, raw);
        std::printf("%-34s / raw SQL: %.2fx\n", "labour discipline", oursMs / raw);
        bench::figure("labour discipline", oursMs, raw, 1.5);
    }
    vessar::session::CloseMainConnections();
    return 0;
}
