// The lateness reports and the detailed report against the best raw SQL for their reads, for a month
// of 2 000 people at 50 controllers, every person with an access schedule (on a scheme holding
// every controller) and a report schedule:
//   - lateness by days on each basis, the brief, the edition's report: the one pass statement
//     over the period, the schedule tables and the people's schedule rows, computed and laid out,
//     beside the same statements fetched to the end;
//   - the detailed report in both modes, beside its tables and one statement reading every
//     ticked person's passes.
// Each in four turns, the first side alternating, medians reported.
// Data from reportsgenerator.h. `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "reports/daycrosstablayouts.h"
#include "reports/detailedlayout.h"
#include "reports/detailedreport.h"
#include "reports/latenessreports.h"
#include "reports/passquery.h"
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

// A weekday mode 09:00-18:00 with a break 13:00-14:00, in both schedule sets; every person holds
// both, the access row on a scheme of every controller.
void fillSchedules(vessar::db::Session& db, const reportsbench::ReportData& d)
{
    QString fork;
    for (int h = 0; h < 24; ++h)
        fork += (h >= 9 && h < 18 && h != 13) ? QStringLiteral("FFFFFFFFFFFFFFF0") : QStringLiteral("0000000000000000");
    QString prost;
    for (int m = 1; m <= 12; ++m)
        for (int day = 1; day <= 31; ++day) {
            const QDate date(2024, m, day);
            prost += date.isValid() && date.dayOfWeek() <= 5 ? QStringLiteral("01") : QStringLiteral("00");
        }
    db.exec(QStringLiteral("INSERT INTO fb_trg_r (id, id2, name, color, fork) VALUES (1950000000011, 1, 'День', '', :f)"), {{"f", fork}});
    db.exec(QStringLiteral("INSERT INTO fb_gra_r (id, name, vyear, prost, flag1) VALUES (1950000000012, 'Пятидневка', 2024, :p, 0)"),
            {{"p", prost}});
    db.exec(QStringLiteral("INSERT INTO fb_trg (id, id2, name, color, fork) VALUES (1950000000013, 1, 'День', '', :f)"), {{"f", fork}});
    db.exec(QStringLiteral("INSERT INTO fb_gra (id, id2, name, vyear, prost, flag1, flag2) VALUES (1950000000014, 1, 'Пятидневка', 2024, :p, 0, 0)"),
            {{"p", prost}});
    db.exec(QStringLiteral("INSERT INTO fb_odo (id, name) VALUES (1950000000015, 'Все')"));
    for (const QString& c : d.controllerIds)
        db.exec(QStringLiteral("INSERT INTO fb_odo2 (ob, kont) VALUES (1950000000015, :k)"), {{"k", c}});
    const QString people = QStringLiteral(" FROM fb_usr WHERE id BETWEEN %1 AND %2")
                               .arg(d.personIds.first()).arg(d.personIds.last());
    db.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid, gyear1, graph1) SELECT id, 2024, 1950000000012") + people);
    db.exec(QStringLiteral("INSERT INTO fb_tdg (userid, td, gyear1, graph1, gyear2, graph2, flag1) SELECT id, 1950000000015, 2024, "
                           "1950000000014, 2025, 8888, 1") + people);
}

long fetch(vessar::db::Session& db, const QString& sql, const vessar::db::Params& params = {})
{
    long rows = 0;
    db.queryEach(sql, params, [&](const vessar::db::Row&) { return ++rows, true; });
    return rows;
}

// The reads of one lateness run: the pass statement, the tables and the schedule rows of a basis.
double rawLateness(vessar::db::Session& db, const ReportSelection& s, int basis, bool employees)
{
    QElapsedTimer t;
    t.start();
    ReportSelection whole = s;
    whole.end = QDateTime(s.end.date(), QTime(23, 59, 59, 999));
    PassQuery q;
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor");
    q.person = PersonScope::Any;
    const PassStatement st = BuildPassStatement(q, whole, {});
    fetch(db, st.sql, st.params);
    if (basis == 1) {
        fetch(db, QStringLiteral("SELECT id,prost FROM fb_gra ORDER by id"));
        fetch(db, QStringLiteral("SELECT id2,fork FROM fb_trg ORDER by id2"));
        fetch(db, QStringLiteral("SELECT userid,td,gyear1,graph1,gyear2,graph2 FROM fb_tdg"));
        fetch(db, QStringLiteral("SELECT ob,kont FROM fb_odo2"));
    } else if (basis == 3) {
        fetch(db, QStringLiteral("SELECT id,prost FROM fb_gra_r ORDER by id"));
        fetch(db, QStringLiteral("SELECT id2,fork FROM fb_trg_r ORDER by id2"));
        fetch(db, QStringLiteral("SELECT userid,gyear1,graph1 FROM fb_tdg_r"));
    }
    if (employees)
        fetch(db, QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id FROM fb_usr a "
                                 "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) "
                                 "WHERE a.guest=0 ORDER BY c.name,a.tabnum,a.lname"));
    return ms(t);
}

double rawDetailed(vessar::db::Session& db, const ReportSelection& s, int mode)
{
    QElapsedTimer t;
    t.start();
    if (mode == 1) {
        fetch(db, QStringLiteral("SELECT id,prost FROM fb_gra_r ORDER by id"));
        fetch(db, QStringLiteral("SELECT id2,fork FROM fb_trg_r ORDER by id2"));
        fetch(db, QStringLiteral("SELECT userid,gyear1,graph1 FROM fb_tdg_r"));
    }
    reportsbench::FetchPassesOfPeople(db, s);
    return ms(t);
}

void report(const char* what, double oursMs, double rawMs, int pages)
{
    std::printf("%s: %d pages, %.0f ms, raw SQL %.0f ms\n", what, pages, oursMs, rawMs);
    std::printf("%-32s / raw SQL: %.2fx\n", what, oursMs / rawMs);
    bench::figure(what, oursMs, rawMs, 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportsbench::ReportDataSpec spec;
    spec.archive = false;
    if (reportsbench::SmallRun(argc, argv)) {
        spec.people = 20;
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
    }
    std::printf("preparing %d people over %lld days ...\n", spec.people, static_cast<long long>(spec.first.daysTo(spec.last) + 1));
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    fillSchedules(db, data);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld\n", static_cast<long long>(data.events));
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::db::Session& main = vessar::session::pFIBDatabase1();
    const ReportSelection s = reportsbench::SelectionOf(
        data,
        {{PeopleSurname, QStringLiteral("Сменов")}, {PeopleFirstName, QStringLiteral("Иван")}, {PeoplePatronymic, QStringLiteral("Петрович")}},
        true);
    auto work = [&](const ReportSelection& sel) { return ReportWork{main, sel, {}, QDateTime::currentDateTime(), {}}; };

    // Ours (returning its page count) and the raw reads in turns.
    auto measure = [&](const char* what, const std::function<int()>& ours, const std::function<void()>& raw) {
        int pages = 0;
        const bench::Pair t = bench::medianInTurns(4, [&] { pages = ours(); }, raw);
        report(what, t.ours, t.raw, pages);
    };
    // Lateness by days on each basis.
    for (int basis : {1, 2, 3}) {
        const std::string what = "lateness by days, basis " + std::to_string(basis);
        measure(
            what.c_str(),
            [&] {
                ReportWork w = work(s);
                const ReportResult r = BuildLatenessByDays(w, {basis, 108, 216});
                vessar::report::Report layout = DayCrossTabLayouts::lateness({r.matrix, LatenessPeriodLine(s), false, false},
                                                                             LatenessBasisLine(basis, 108, 216));
                return vessar::report::PrepareReport(layout).pageCount();
            },
            [&] { rawLateness(db, s, basis, false); });
    }
    // The brief.
    measure(
        "lateness brief",
        [&] {
            ReportWork w = work(s);
            const ReportResult r = BuildLatenessBrief(w, {3, 108, 216});
            vessar::report::Report layout = LatenessBriefLayout(r.matrix, s, LatenessBasisLine(3, 0, 0));
            return vessar::report::PrepareReport(layout).pageCount();
        },
        [&] { rawLateness(db, s, 3, false); });
    // The edition's report.
    measure(
        "edition lateness",
        [&] {
            ReportWork w = work(s);
            const ReportResult r = BuildEditionLateness(w);
            vessar::report::Report layout =
                DayCrossTabLayouts::latenessByDepartment({r.matrix, LatenessPeriodLine(s), false, false}, r.list);
            return vessar::report::PrepareReport(layout).pageCount();
        },
        [&] { rawLateness(db, s, 3, true); });
    // The detailed report in both modes.
    for (int mode : {1, 2}) {
        const DetailedOptions o{mode, 108, 216, false};
        measure(
            mode == 1 ? "detailed, schedules and range" : "detailed, range only",
            [&] {
                ReportWork w = work(s);
                const ReportResult r = BuildDetailed(w, o);
                vessar::report::Report layout = DetailedLayout(r.matrix, s, o, SharedLatenessTables().modes, DetailedPeriodLine(s));
                return vessar::report::PrepareReport(layout).pageCount();
            },
            [&] { rawDetailed(db, s, mode); });
    }
    vessar::session::CloseMainConnections();
    return 0;
}
