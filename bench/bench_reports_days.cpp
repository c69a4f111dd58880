// The reports by days against the best raw SQL for their passes, on a month of 2 000 people at
// 50 controllers (reportsgenerator.h): presence by days as the report (the work, the cross-tab
// laid out), as the text file and as the XML (the work and the file's bytes), and arrival and
// departure by days (the work and its cross-tab), each beside one statement reading every ticked
// person's passes, fetched to the end (three turns, the first side alternating, medians). First
// the text file, the XML and the grid of presence by days from that one statement are compared
// byte for byte with those from one statement per ticked person: the bench fails if they differ.
// `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "reports/arrivaldeparture.h"
#include "reports/daycrosstablayouts.h"
#include "reports/passquery.h"
#include "reports/presencebydays.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace vessar::reports;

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
    // The raw SQL: the passes of every ticked person by one statement, fetched to the end.
    std::printf("raw SQL: %ld passes\n", reportsbench::FetchPassesOfPeople(db, s));
    const auto raw = [&] { reportsbench::FetchPassesOfPeople(db, s); };

    // The files and the grid of presence by days from the one statement against the reading of one
    // statement per ticked person, byte for byte; the bench fails when they differ.
    {
        PassesByPerson perPerson;
        PassStatement st = BuildPassStatement(PassQuery{}, s, {});
        for (const ReportPerson& person : s.people) {
            st.setPerson(person.id());
            QVector<PassRow> passes = ReadPasses(db, st);
            if (!passes.isEmpty())
                perPerson.insert(person.id(), std::move(passes));
        }
        ReportWork one{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        ReportWork each{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        const ReportResult byOne = BuildPresenceByDays(one), byEach = BuildPresenceByDaysFrom(each, perPerson);
        auto grid = [](const ReportResult& r) {
            QStringList rows;
            for (int i = 0; i < r.matrix.rowCount(); ++i)
                rows << r.matrix.row(i).join(QLatin1Char('\t'));
            return rows.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.people.join(QLatin1Char(','));
        };
        const QByteArray text = PresenceByDaysText(byOne.matrix), xml = PresenceByDaysXml(byOne.matrix);
        const bool sameText = text == PresenceByDaysText(byEach.matrix);
        const bool sameXml = xml == PresenceByDaysXml(byEach.matrix);
        const bool sameGrid = grid(byOne) == grid(byEach);
        std::printf("presence by days from one statement and from one per person: text file %lld bytes %s, XML %lld bytes %s, "
                    "grid of %d rows %s\n",
                    static_cast<long long>(text.size()), sameText ? "the same" : "DIFFERENT", static_cast<long long>(xml.size()),
                    sameXml ? "the same" : "DIFFERENT", byOne.matrix.rowCount(), sameGrid ? "the same" : "DIFFERENT");
        if (!sameText || !sameXml || !sameGrid) {
            std::fprintf(stderr, "presence by days: the one statement gives other files or another grid than one per person\n");
            return 1;
        }
    }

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
        QString what;
        const bench::Pair t = bench::medianInTurns(3, [&] { what = c.run(); }, raw);
        std::printf("%s: %s, %.0f ms, raw SQL %.0f ms\n", c.name, qPrintable(what), t.ours, t.raw);
        std::printf("%-32s / raw SQL: %.2fx\n", c.name, t.ours / t.raw);
        bench::figure(c.name, t.ours, t.raw, 1.5);
    }
    vessar::session::CloseMainConnections();
    return 0;
}
