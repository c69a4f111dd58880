// The event journal's search against the raw SQL of the same statements: events over 200 days
// from 200 controllers and 10 000 people (5 % without a person, their keys with issue history),
// and terminal events. Cases: one day; one day by surname; one day with 3 of 200 controllers;
// 30 days (beyond the 30 000-row cap). Reports the time to the last row of our search (count,
// rows, decoding, key history) beside the raw statements fetched to the end, and the plans.
//
//   bench_journal [events]        (default 2000000; needs the local Firebird server)
#include "monitoring/journalsearch.h"
#include "platform/db/db.h"
#include "support/fbfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace vessar::monitoring;

namespace {

QString dataSql(int events)
{
    return QStringLiteral(
               "SET TERM ^ ;\n"
               "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
               "  WHILE (n < 200) DO BEGIN\n"
               "    INSERT INTO fb_dvs (id, name, vor) VALUES ('00003A' || LPAD(:n, 6, '0'), 'Точка ' || :n, 1);\n"
               "    n = n + 1; END\n"
               "  n = 0;\n"
               "  WHILE (n < 10000) DO BEGIN\n"
               "    INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, guest)\n"
               "      VALUES (1900000000000 + :n, 'B' || :n, 'Иван', 'Тестов' || :n, 'Петрович', 1, 1, 0);\n"
               "    n = n + 1; END\n"
               "  INSERT INTO fb_dol (id, name) VALUES (1, 'Инженер');\n"
               "  INSERT INTO fb_pod (id, parent, name) VALUES (1, 1001, 'Отдел');\n"
               "  n = 0;\n"
               "  WHILE (n < 500) DO BEGIN\n"
               "    INSERT INTO fb_key_h (id, att, usr, usr_fn) VALUES (5000000 + :n, '2023-12-01', 0, 'Прежний ' || :n);\n"
               "    n = n + 1; END\n"
               "  n = 0;\n"
               "  WHILE (n < %1) DO BEGIN\n"
               "    IF (MOD(n, 20) = 0) THEN\n"
               "      INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) VALUES (:n + 1,\n"
               "        DATEADD(:n * 8640 MILLISECOND TO TIMESTAMP '2024-01-01 00:00:00'),\n"
               "        '00003A' || LPAD(MOD(:n, 200), 6, '0'), 2, 2, 0, 5000000 + MOD(:n, 500), '0');\n"
               "    ELSE\n"
               "      INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) VALUES (:n + 1,\n"
               "        DATEADD(:n * 8640 MILLISECOND TO TIMESTAMP '2024-01-01 00:00:00'),\n"
               "        '00003A' || LPAD(MOD(:n, 200), 6, '0'), 3, 0, 1900000000000 + MOD(:n, 10000), 3000000 + :n, '0');\n"
               "    n = n + 1; END\n"
               "  n = 0;\n"
               "  WHILE (n < 20000) DO BEGIN\n"
               "    INSERT INTO dahua_events (eid, dtime, entry, mode, card, dvs_sn, userid, mask, temp) VALUES (:n + 1,\n"
               "      DATEADD(:n * 864 SECOND TO TIMESTAMP '2024-01-01 00:00:00'), 0, 0, '1', 'SN1', 1900000000000 + MOD(:n, 10000), 2, 36.6);\n"
               "    n = n + 1; END\n"
               "  INSERT INTO dahua_bio_dvs (sn, name, dir) VALUES ('SN1', 'Терминал', 0);\n"
               "END^\n"
               "SET TERM ; ^\n")
        .arg(events);
}

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 2000000;
    std::printf("preparing %d events over %d days ...\n", events, 200);
    std::fflush(stdout);
    QElapsedTimer prep;
    prep.start();
    testsupport::TestDatabases dbs(false, testsupport::readSchemaFile(QStringLiteral("cbase_optional.sql")) + dataSql(events));
    std::printf("prepared in %.0f s\n", ms(prep) / 1000);

    vessar::db::Session db;
    db.open(dbs.mainParams());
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
        // Warm the cache, then measure.
        RunJournalSearch(db, req, {});
        QElapsedTimer t;
        t.start();
        int rows = 0;
        JournalSearchCallbacks cb;
        cb.rows = [&](const QList<QStringList>& batch) { rows += batch.size(); };
        const JournalSearchOutcome out = RunJournalSearch(db, req, cb);
        const double ours = ms(t);

        JournalSources sources;
        sources.terminal = true;
        const JournalFilter* f = c.filter ? &*c.filter : nullptr;
        const JournalStatement count = JournalCountStatement(f, sources, c.bounds);
        const JournalStatement stmt = JournalRowsStatement(f, sources, c.bounds);
        t.restart();
        db.scalar(count.sql, count.params);
        int raw = 0;
        db.queryEach(stmt.sql, stmt.params, [&](const vessar::db::Row&) { ++raw; return true; });
        const double rawMs = ms(t);
        std::printf("%-32s %6d rows shown (%d read raw), key histories read %d: %.1f ms\n", c.name, rows, raw,
                    out.historyReads, ours);
        std::printf("%-32s / raw SQL: %.2fx\n", c.name, ours / rawMs);
    }
    return 0;
}
