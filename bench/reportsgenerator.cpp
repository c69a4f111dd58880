/*
 * Generates benchmark data with set-based SQL: a helper table of numbers is joined and filtered,
 * so one INSERT ... SELECT creates the rows for all people at once. FillReportData writes people,
 * controllers and passes and returns their ids in a ReportData. FillReportSchedules and
 * SelectionOf then work from that ReportData, so it has to be filled first. The ids are computed
 * from n both in SQL and in C++, and the two formulas must stay equal. The remaining functions
 * fetch the passes by one statement, write a file plainly and detect a small run.
 */
#include "reportsgenerator.h"

#include "access/schedulerules.h"
#include "access/timemoderules.h"
#include "reports/passquery.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace reportsbench {

namespace {

void numbers(vessar::db::Session& db)
{
    // Firebird stores unquoted names in upper case, so the table created as rg_nums is looked up
    // as RG_NUMS. Finding it lets every filler call this function again on the same database.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM rdb$relations WHERE rdb$relation_name='RG_NUMS'")).toInt() > 0)
        return;
    db.exec(QStringLiteral("CREATE TABLE rg_nums (n INTEGER)"));
    // Gives the 1000 rows 0 to 999. The recursion stays just under Firebird's depth limit of 1024,
    // which is why larger ranges come from joining the table with itself.
    db.exec(QStringLiteral("INSERT INTO rg_nums WITH RECURSIVE r(n) AS (SELECT 0 FROM rdb$database UNION ALL "
                           "SELECT n + 1 FROM r WHERE n < 999) SELECT n FROM r"));
}

// n from 0 to below `limit` (at most a million). The thousands are bounded on their own, so the join
// reads only the rows it keeps instead of the whole million for each statement.
QString upTo(int limit)
{
    // For limit 2000 the thousands run from 0 to 1 and n from 0 to 1999. For limit 0 the max keeps
    // the bound at 0 and n < 0 leaves no rows.
    return QStringLiteral("(SELECT a.n * 1000 + b.n AS n FROM rg_nums a, rg_nums b WHERE a.n <= %2 AND a.n * 1000 + b.n < %1) x")
        .arg(limit)
        .arg(std::max(limit - 1, 0) / 1000);
}

} // namespace

long FetchPassesOfPeople(vessar::db::Session& db, const vessar::reports::ReportSelection& s, const QStringList& archiveTables)
{
    vessar::reports::PassQuery q;
    q.columns += QStringLiteral(",a.usr");
    q.person = vessar::reports::PersonScope::Listed;
    // The order goes by column position, so adding or moving columns ahead of a.usr changes what
    // these numbers sort by.
    q.orderBy = QStringLiteral("8, 1, 2");
    const vessar::reports::PassStatement st = vessar::reports::BuildPassStatement(q, s, archiveTables);
    long rows = 0;
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row&) { return ++rows, true; });
    return rows;
}

bool SmallRun(int argc, char** argv)
{
    if (qgetenv("VESSAR_BENCH_SMALL") == "1")
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--small") == 0)
            return true;
    return false;
}

ReportData FillReportData(vessar::db::Session& db, const ReportDataSpec& spec)
{
    numbers(db);
    ReportData d;
    d.first = spec.first;
    d.last = spec.last;
    db.exec(QStringLiteral("INSERT INTO fb_pod (id, parent, name) VALUES (1950000000001, 1001, 'Цех отчетов')"));
    db.exec(QStringLiteral("INSERT INTO fb_dol (id, name) VALUES (1950000000002, 'Оператор')"));
    db.exec(QStringLiteral("INSERT INTO fb_dvs (id, name, vor) SELECT '00005B' || LPAD(n, 6, '0'), 'Проход ' || n, 1 FROM ")
            + upTo(spec.controllers));
    for (int c = 0; c < spec.controllers; ++c)
        d.controllerIds << QStringLiteral("00005B%1").arg(c, 6, 10, QLatin1Char('0'));
    // dolz and podr point at the position and department rows inserted above. Person ids share the
    // number range with those two ids but live in another table.
    db.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname, fname, sname, dolz, podr, guest) SELECT 1950000000000 + n, "
                           "'R' || LPAD(n, 6, '0'), 'Сменов' || n, 'Иван', 'Петрович', 1950000000002, 1950000000001, 0 FROM ")
            + upTo(spec.people));
    for (int n = 0; n < spec.people; ++n)
        d.personIds << 1950000000000 + n;

    // The journal: one statement per kind of row over a table of the period's days, all in one
    // transaction (a commit per statement would wait for the disk each time). Row kind j of day i
    // takes the ids of the i-th day's j-th block of `people` ids, weekdays holding seven kinds of
    // row and the weekend one, so the ids run through the days in order.
    const int days = int(spec.first.daysTo(spec.last)) + 1;
    // The table is created before the transaction opens, because Firebird does not let a
    // transaction use a table it has created until it commits.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM rdb$relations WHERE rdb$relation_name='RG_DAYS'")).toInt() == 0)
        db.exec(QStringLiteral("CREATE TABLE rg_days (d TIMESTAMP, workday SMALLINT, k INTEGER, other INTEGER)"));
    vessar::db::Transaction fill(db);
    db.exec(QStringLiteral("DELETE FROM rg_days"));
    // minutes is an SQL expression counted from midnight of the day, and who is an SQL condition
    // choosing the people; both are pasted into the statement as they stand.
    struct Row { const char* minutes; int evn; int evnh; const char* who; };
    // Person 47 enters at 540 + 17 minutes, 09:17, and leaves at 1080 + 13, 18:13. Person 40 works
    // nights: in at 1320, 22:00, and out at 1800, which is 06:00 of the next day, so the last exit
    // can fall after the period.
    const QList<Row> workdayRows{Row{"540 + MOD(p.n, 30)", 3, 0, "MOD(p.n, 10) <> 0"}, Row{"780", 5, 0, "MOD(p.n, 10) <> 0"},
                                 Row{"840", 3, 0, "MOD(p.n, 10) <> 0"}, Row{"1080 + MOD(p.n, 17)", 5, 0, "MOD(p.n, 10) <> 0"},
                                 Row{"1320", 3, 0, "MOD(p.n, 10) = 0"}, Row{"1800", 5, 0, "MOD(p.n, 10) = 0"}};
    const Row otherRow{"600 + MOD(p.n, 60)", 2, 2, "1 = 1"};
    int k = 0;
    for (int day = 0; day < days; ++day) {
        const QDate date = spec.first.addDays(day);
        const bool workday = date.dayOfWeek() <= 5;
        // From Friday 1 March 2024, k is 0 and other is 6; Saturday has k and other both 7, Sunday
        // both 8, and Monday starts at 9.
        const int other = workday ? k + int(workdayRows.size()) : k;
        db.exec(QStringLiteral("INSERT INTO rg_days (d, workday, k, other) VALUES (:d, :w, :k, :o)"),
                {{QStringLiteral("d"), QDateTime(date, QTime(0, 0))}, {QStringLiteral("w"), workday ? 1 : 0},
                 {QStringLiteral("k"), k}, {QStringLiteral("o"), other}});
        k = other + 1;
    }
    const QString ctrl = QStringLiteral("'00005B' || LPAD(MOD(p.n, %1), 6, '0')").arg(spec.controllers);
    // The subquery gets the alias p that the row expressions use; it must match the ") x" ending
    // of upTo.
    const QString people = upTo(spec.people).replace(QLatin1String(") x"), QLatin1String(") p"));
    // The parameter days is an SQL condition on rg_days and hides the day count above. Since n
    // stays below people, blocks never overlap: block 10, person 5 of 2000 gives id 3000020005.
    // People left out by who leave gaps in the ids.
    auto insert = [&](const Row& r, const QString& block, const QString& days) {
        d.events += db.exec(
            QStringLiteral("INSERT INTO fb_evn (id, dt, dvs, evn, evnh, uid, idh, usr, ekey, ekeyh) SELECT 3000000000 + "
                           "CAST(%1 AS BIGINT) * %2 + p.n, DATEADD((%3) MINUTE TO dd.d), %4, %5, %6, '000000000001', 0, "
                           "1950000000000 + p.n, 1, '' FROM rg_days dd, %7 WHERE %8 AND %9")
                .arg(block)
                .arg(spec.people)
                .arg(QLatin1String(r.minutes), ctrl)
                .arg(r.evn)
                .arg(r.evnh)
                .arg(people, days, QLatin1String(r.who)));
    };
    for (int j = 0; j < workdayRows.size(); ++j)
        insert(workdayRows[j], QStringLiteral("(dd.k + %1)").arg(j), QStringLiteral("dd.workday = 1"));
    insert(otherRow, QStringLiteral("dd.other"), QStringLiteral("1 = 1"));
    fill.commit();
    if (spec.archive) {
        d.archiveTable = QStringLiteral("ARCH_FB_EVN_20240401000000");
        db.exec(QStringLiteral("CREATE TABLE %1 (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, EVNH SMALLINT, "
                               "UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64))")
                    .arg(d.archiveTable));
        // SELECT * needs the archive's columns in the same order as those of fb_evn. The cut is
        // midnight after the seventh day, so the 06:00 exit of a night shift begun on that seventh
        // day is not copied. The id bound keeps out rows below the generated range.
        db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM fb_evn WHERE dt < :t AND id >= 3000000000")
                    .arg(d.archiveTable),
                {{QStringLiteral("t"), QDateTime(spec.first.addDays(7), QTime(0, 0))}});
        db.exec(QStringLiteral("CREATE INDEX %1_DT ON %2 (DT)").arg(QStringLiteral("RG_ARCH"), d.archiveTable));
        db.exec(QStringLiteral("CREATE INDEX %1_USR ON %2 (USR)").arg(QStringLiteral("RG_ARCHU"), d.archiveTable));
    }
    return d;
}

void FillReportSchedules(vessar::db::Session& db, const ReportData& data)
{
    numbers(db);
    const int year = data.first.year();
    db.exec(QStringLiteral("INSERT INTO fb_trg_r (id, id2, name, color, fork) VALUES (1950000000011, 1, 'Отчетный день', "
                           "'clSkyBlue', :fork)"),
            {{QStringLiteral("fork"), vessar::access::ForkFromIntervals({{540, 780}, {840, 1080}})}});
    // Code 1 is the id2 of the time mode inserted above. Weekends get no entry, and the loop
    // covers the whole year of the first day, not only the period.
    QMap<QDate, int> codes;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            codes.insert(d, 1);
    db.exec(QStringLiteral("INSERT INTO fb_gra_r (id, name, vyear, prost, flag1) VALUES (1950000000012, 'Пятидневка', :y, :p, 1)"),
            {{QStringLiteral("y"), year}, {QStringLiteral("p"), vessar::access::BuildProst(codes)}});
    const int people = int(data.personIds.size());
    // Only the number of people is taken from data; their ids are computed again from n, as in
    // FillReportData.
    db.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid, gyear1, graph1) SELECT 1950000000000 + n, %1, 1950000000012 FROM ")
                .arg(year)
            + upTo(people));
    db.exec(QStringLiteral("INSERT INTO fb_dot (id, name, st, flag1) VALUES (1950000000013, 'Командировка', 'К', 1)"));
    db.exec(QStringLiteral("INSERT INTO fb_dot (id, name, st, flag1) VALUES (1950000000014, 'Больничный', 'Б', -1)"));
    const QDate from = data.first.addDays(9);
    // Integer division makes the types alternate: n = 5 gives 0 and the first type, n = 15 gives 1
    // and the second, n = 25 the first again. The dates include both ends, hence from + 2 for
    // three days.
    db.exec(QStringLiteral("INSERT INTO fb_do (id, dnum, dcdate, dauthor, dtype, dusr, dusrs, dcom, ddop, dd1, dd2, ddays, "
                           "dact, flag1) SELECT 1950000100000 + n, 'D' || n, :made, 'bench', "
                           "1950000000013 + MOD(n / 10, 2), 1950000000000 + n, '', '', '', :d1, :d2, 3, 1, 0 FROM ")
                + upTo(people) + QStringLiteral(" WHERE MOD(n, 10) = 5"),
            {{QStringLiteral("made"), QDateTime(data.first, QTime(8, 0))}, {QStringLiteral("d1"), from},
             {QStringLiteral("d2"), from.addDays(2)}});
}

void FillLargeRegister(vessar::db::Session& db, int count)
{
    numbers(db);
    // The department and position ids are those FillReportData inserts. MOD(n, 7) / 6 is an
    // integer division, so guest is 1 only for n = 6, 13, 20 and so on.
    db.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, lname, fname, sname, dolz, podr, dop1, guest) SELECT 1960000000000 + n, "
                           "'L' || LPAD(n, 7, '0'), 'Списков' || n, 'Анна', 'Сергеевна', 1950000000002, 1950000000001, "
                           "'свойство', MOD(n, 7) / 6 FROM ")
            + upTo(count));
}

vessar::reports::ReportSelection SelectionOf(const ReportData& data, const QList<std::pair<int, QString>>& cells,
                                             bool numbered)
{
    using namespace vessar::reports;
    ReportSelection s;
    s.period = {data.first, "00", "00", data.last, "23", "59"};
    s.start = QDateTime(data.first, QTime(0, 0));
    s.end = QDateTime(data.last, QTime(23, 59, 59));
    int row = 0;
    for (qint64 id : data.personIds) {
        QStringList person(PeopleColumnCount);
        person[PeopleId] = QString::number(id);
        person[PeopleTabNumber] = QString::number(id);
        // The given cells are written after the id and tab number and may replace them, while the
        // tick comes last and always stands. Each column must be a valid index below
        // PeopleColumnCount.
        for (const auto& [column, text] : cells)
            person[column] = text;
        person[PeopleTick] = QStringLiteral("+");
        s.people << ReportPerson{person, numbered ? ++row : 0};
    }
    s.peopleRows = int(s.people.size());
    s.controllerIds = data.controllerIds;
    return s;
}

bool RawWrite(const QString& path, const QByteArray& bytes)
{
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f) == std::size_t(bytes.size());
    // fclose comes first in the condition so the file is closed even after a short write. Its
    // result counts too, because buffered bytes may fail to reach the disk only at the close. A
    // failure can leave a partial file, as "wb" has already cut the old one.
    return std::fclose(f) == 0 && ok;
}

} // namespace reportsbench
