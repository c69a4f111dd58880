// The event journal's search against the raw SQL of the same statements: events over 200 days
// from 200 controllers and 10 000 people (5 % without a person, their keys with issue history),
// and terminal events. Cases: one day; one day by surname; one day with 3 of 200 controllers;
// 30 days (beyond the 30 000-row cap). Reports the time to the last row of our search (count,
// rows, decoding, key history) beside the raw statements (the count, the rows fetched up to the
// same cap), medians of eight turns with the first side alternating, and the plans.
//
//   bench_journal [events] [--small]        (default 2000000; needs the local Firebird server)
#include "bench.h"
#include "monitoring/journalsearch.h"
#include "platform/db/db.h"
#include "support/fbfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vessar::monitoring;

namespace {

// The rows, written through our own connection in blocks (a long script would outlast isql's
// time limit).
// The rows, written with INSERT ... SELECT over a table of the numbers 0..999.
void fill(vessar::db::Session& db, int events)
{
    db.exec(QStringLiteral("CREATE TABLE bench_nums (n INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO bench_nums WITH RECURSIVE r(n) AS (SELECT 0 FROM rdb$database UNION ALL "
                           "SELECT n + 1 FROM r WHERE n < 999) SELECT n FROM r"));
    const QString numbers = QStringLiteral("(SELECT a.n * 1000000 + b.n * 1000 + c.n AS n FROM bench_nums a, bench_nums b, "
                                           "bench_nums c WHERE a.n < 10) x");
    db.exec(QStringLiteral("INSERT INTO fb_dvs (id, name, vor) SELECT '00003A' || LPAD(n, 6, '0'), 'Точка ' || n, 1 "
                           "FROM bench_nums WHERE n < 200"));
    db.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, guest) SELECT "
                           "1900000000000 + n, 'B' || n, 'Иван', 'Тестов' || n, 'Петрович', 1, 1, 0 FROM ") + numbers
            + QStringLiteral(" WHERE n < 10000"));
    db.exec(QStringLiteral("INSERT INTO fb_dol (id, name) VALUES (1, 'Инженер')"));
    db.exec(QStringLiteral("INSERT INTO fb_pod (id, parent, name) VALUES (1, 1001, 'Отдел')"));
    db.exec(QStringLiteral("INSERT INTO fb_key_h (id, att, usr, usr_fn) SELECT 5000000 + n, TIMESTAMP '2023-12-01 00:00:00', "
                           "0, 'Прежний ' || n FROM bench_nums WHERE n < 500"));
    db.exec(QStringLiteral("INSERT INTO dahua_events (eid, dtime, entry, mode, card, dvs_sn, userid, mask, temp) SELECT "
                           "n + 1, DATEADD(n * 864 SECOND TO TIMESTAMP '2024-01-01 00:00:00'), 0, 0, '1', 'SN1', "
                           "1900000000000 + MOD(n, 10000), 2, 36.6 FROM ") + numbers + QStringLiteral(" WHERE n < 20000"));
    db.exec(QStringLiteral("INSERT INTO dahua_bio_dvs (sn, name, dir) VALUES ('SN1', 'Терминал', 0)"));
    const int block = 200000;
    for (int from = 0; from < events; from += block) {
        db.exec(QStringLiteral(
            "INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) SELECT n + 1, "
            "DATEADD(n * 8640 MILLISECOND TO TIMESTAMP '2024-01-01 00:00:00'), '00003A' || LPAD(MOD(n, 200), 6, '0'), "
            "IIF(MOD(n, 20) = 0, 2, 3), IIF(MOD(n, 20) = 0, 2, 0), IIF(MOD(n, 20) = 0, 0, 1900000000000 + MOD(n, 10000)), "
            "IIF(MOD(n, 20) = 0, 5000000 + MOD(n, 500), 3000000 + n), '0' FROM ") + numbers
            + QStringLiteral(" WHERE n >= %1 AND n < %2").arg(from).arg(qMin(events, from + block)));
        std::printf("  %d events written\n", qMin(events, from + block));
        std::fflush(stdout);
    }
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The statement with its parameters written as literals, for the server's plan only.
QString withLiterals(QString sql, const vessar::db::Params& params)
{
    auto items = params.items();
    // Longer names first, so that "st1" is not taken for "st" followed by "1".
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, v] : items) {
        const QString lit = v.typeId() == QMetaType::QDateTime
            ? QStringLiteral("TIMESTAMP '") + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'')
            : (v.typeId() == QMetaType::QString ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'') : v.toString());
        sql.replace(QLatin1Char(':') + name, lit);
    }
    return sql;
}

QString plan(const testsupport::TestDatabases& dbs, const QString& sql)
{
    const QString out = testsupport::runIsql(QStringLiteral("SET NAMES UTF8;\nCONNECT '%1' USER 'SYSDBA' PASSWORD '%2';\n"
                                                            "SET PLANONLY ON;\n%3;\n")
                                                 .arg(dbs.mainParams().databasePath(), testsupport::fbPassword(), sql));
    QStringList plans;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QStringLiteral("PLAN")))
            plans << line.trimmed();
    return plans.join(QStringLiteral("\n    "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int events = bench::intArg(argc, argv, 0, bench::sized(2000000, 20000));
    std::printf("preparing %d events over %d days ...\n", events, 200);
    std::fflush(stdout);
    QElapsedTimer prep;
    prep.start();
    testsupport::TestDatabases dbs(false, testsupport::readSchemaFile(QStringLiteral("cbase_optional.sql")));
    vessar::db::Session db;
    db.open(dbs.mainParams());
    fill(db, events);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    std::printf("prepared in %.0f s\n", ms(prep) / 1000);
    const QDate day(2024, 3, 1);
    struct Case {
        const char* name;
        std::optional<JournalFilter> filter;
        JournalBounds bounds;
    };
    JournalFilter surname;
    surname.controllerCount = 200;
    for (int i = 0; i < 200; ++i)
        surname.tickedIds << QStringLiteral("00003A%1").arg(i, 6, 10, QLatin1Char('0'));
    surname.surname = QStringLiteral("Тестов12");
    JournalFilter three;
    three.controllerCount = 200;
    three.tickedIds = {"00003A000007", "00003A000070", "00003A000150"};
    const JournalBounds oneDay{QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))};
    const Case cases[] = {
        {"one day", std::nullopt, oneDay},
        {"one day by surname", surname, oneDay},
        {"one day, 3 of 200 controllers", three, oneDay},
        {"30 days (cap)", std::nullopt, {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(29), QTime(23, 59, 59))}},
    };
    for (const Case& c : cases) {
        JournalSearchRequest req;
        req.filter = c.filter;
        req.terminal = true;
        req.bounds = c.bounds;
        // Warm the cache, then measure: the search and the raw SQL in turns, the first side
        // alternating, medians. The raw side counts on the server and stops at the same row cap.
        // Eight turns: both sides' time is mostly the server's count and sort (seconds for the
        // 30 days), which other work on the server stretches now and then by a second or more;
        // with four turns one such turn moved a median by a quarter.
        RunJournalSearch(db, req, {});
        JournalSources sources;
        sources.terminal = true;
        const JournalFilter* f = c.filter ? &*c.filter : nullptr;
        const JournalStatement count = JournalCountStatement(f, sources, c.bounds);
        const JournalStatement stmt = JournalRowsStatement(f, sources, c.bounds);
        int rows = 0, raw = 0;
        JournalSearchOutcome out;
        const bench::Pair t = bench::medianInTurns(
            bench::small() ? 2 : 8,
            [&] {
                rows = 0;
                JournalSearchCallbacks cb;
                cb.rows = [&](const QList<QStringList>& batch) { rows += batch.size(); };
                out = RunJournalSearch(db, req, cb);
            },
            [&] {
                db.scalar(count.sql, count.params);
                raw = 0;
                db.queryEach(stmt.sql, stmt.params, [&](const vessar::db::Row&) { return ++raw < kJournalRowCap; });
            });
        const double ours = t.ours, rawMs = t.raw;
        std::printf("%-32s %6d rows shown (%d read raw), key histories read %d: %.1f ms\n", c.name, rows, raw,
                    out.historyReads, ours);
        std::printf("%-32s / raw SQL: %.2fx\n", c.name, ours / rawMs);
        bench::figure(c.name, ours, rawMs);
        std::printf("  plan (rows):\n    %s\n", qPrintable(plan(dbs, withLiterals(stmt.sql, stmt.params))));
    }
    return 0;
}
