// Replacing a yearly schedule for 10 000 people (one key each, some blocked): the access rows
// rewritten and the key of every person whose rows were rewritten queued (ours finds them among
// the rows its transaction rewrote, beyond the listed people), in one transaction, beside the best
// plain SQL for the same rows. The people are listed as the window lists them (by personnel number, which is not
// the order of their ids), and both sides queue the keys in that order: the raw side by a queue
// DELETE and one INSERT ... SELECT with a semi-join on the access rows, sorted by personnel number,
// then one UPDATE. Both first run once from the same state and must leave the same access rows and
// the same queue entries in the same order; then in twelve turns with the first side alternating,
// each side from the same state with the previous turn's garbage collected, medians reported.
//
//   bench_bound_people [--small]          (needs the local Firebird server)
#include "bench.h"
#include "access/boundpeople.h"
#include "platform/db/db.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vessar;

namespace {

const int kPeople = bench::sized(10000, 300);
constexpr qint64 kOld = 1800000000001;
constexpr qint64 kNew = 1800000000002;
constexpr qint64 kFirstPerson = 1900000000000;

QString setupSql()
{
    return QStringLiteral(
        "INSERT INTO fb_gra (id, name, vyear, id2) VALUES (%2, 'Старый', 2025, 1);\n"
        "INSERT INTO fb_gra (id, name, vyear, id2) VALUES (%3, 'Новый', 2025, 2);\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
        "  WHILE (n < %1) DO BEGIN\n"
        "    INSERT INTO fb_usr (id, tabnum, lname, guest, dolz, podr) VALUES (%4 + :n, 'B' || :n, 'T' || :n, 0, 0, 0);\n"
        "    INSERT INTO fb_key (id, guid, flag3, fblock, gdate) VALUES (3000000 + :n, %4 + :n, 0, IIF(MOD(:n, 7) = 3, 1, 0), CURRENT_DATE);\n"
        "    INSERT INTO fb_tdg (userid, td, graph1, gyear1, graph2, gyear2, flag1) VALUES (%4 + :n, 1, %2, 2025, 0, 0, 1);\n"
        "    n = n + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ; ^\n")
        .arg(kPeople).arg(kOld).arg(kNew).arg(kFirstPerson);
}

// Both sides start each turn from the same state: the old schedules, an empty queue, and no
// garbage left by the previous turn. The reset's back versions of the access rows and the deleted
// queue entries are collected here, by reading every row once after the reset is committed: else
// whichever statement of the next side first meets them pays for their collection (the server's
// own collector may take them at any moment too), a cost that swings from turn to turn.
void reset(db::Session& s)
{
    s.exec(QStringLiteral("UPDATE fb_tdg SET graph1=:g, gyear1=2025"), {{QStringLiteral("g"), kOld}});
    s.exec(QStringLiteral("DELETE FROM fb_upd"));
    for (const char* table : {"fb_tdg", "fb_upd", "fb_key"})
        s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    session::state().setOperatorLogin(QStringLiteral("admin"));
    testsupport::TestDatabases dbs(false, setupSql());
    db::Session s;
    s.open(dbs.mainParams());
    // The people as the window lists them and hands them over: by personnel number ('B0', 'B1',
    // 'B10', 'B100', ...), not by id.
    QVector<qint64> listed;
    for (const access::BoundPerson& p : access::LoadBoundPeople(s, access::BoundMode::Schedule, kOld))
        listed.append(p.id);
    if (listed.size() != kPeople) {
        std::fprintf(stderr, "%lld of %d people listed\n", static_cast<long long>(listed.size()), kPeople);
        return 1;
    }

    // Each side from the old schedules and an empty queue. The raw side is the best plain SQL for
    // the same rows: the waiting entries of the people's keys deleted and their keys queued in the
    // list's order, each by one statement with a semi-join on the access rows still naming the old
    // schedule, then the rows rewritten by one UPDATE.
    int ticks = 0;
    const auto ours = [&] {
        access::ReplaceSchedule(s, kOld, kNew, access::kKeepSchedule, listed, 2025, [&] {
            ++ticks;
            QCoreApplication::processEvents();
        });
    };
    const auto plain = [&] {
        db::Transaction tr(s);
        const QString semiJoin = QStringLiteral(
            "k.guid>0 AND (k.flag3=0 OR k.flag3 IS NULL) AND EXISTS (SELECT 1 FROM fb_tdg t "
            "WHERE t.userid=k.guid AND (t.graph1=:g OR t.graph2=:g2))");
        const db::Params old{{QStringLiteral("g"), kOld}, {QStringLiteral("g2"), kOld}};
        s.exec(QStringLiteral("DELETE FROM fb_upd u WHERE u.type_upd=3 AND u.id_upd IN (SELECT CAST(k.id AS VARCHAR(64)) "
                              "FROM fb_key k WHERE ")
                   + semiJoin + QLatin1Char(')'),
               old);
        s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3,CAST(k.id AS VARCHAR(64)),"
                              "IIF(k.fblock=1,2,1),'now' FROM fb_key k JOIN fb_usr a ON a.id=k.guid WHERE ")
                   + semiJoin + QStringLiteral(" ORDER BY a.tabnum, k.id"),
               old);
        s.exec(QStringLiteral("UPDATE FB_TDG SET graph1=:n,gyear1=2025 WHERE (graph1=:g OR graph2=:g2)"),
               {{QStringLiteral("n"), kNew}, {QStringLiteral("g"), kOld}, {QStringLiteral("g2"), kOld}});
        tr.commit();
    };
    // What a side leaves: the access rows, then the queue entries in the order they were queued.
    const auto written = [&] {
        QStringList out;
        s.queryEach(QStringLiteral("SELECT userid,td,graph1,gyear1,graph2,gyear2,flag1 FROM fb_tdg ORDER BY userid,flag1,td"), {},
                    [&](const db::Row& r) {
                        QStringList cells;
                        for (const QVariant& v : r)
                            cells << v.toString();
                        out << QStringLiteral("access ") + cells.join(QLatin1Char('|'));
                        return true;
                    });
        s.queryEach(QStringLiteral("SELECT type_upd,id_upd,flag_upd FROM fb_upd ORDER BY id"), {}, [&](const db::Row& r) {
            out << QStringLiteral("queue %1|%2|%3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
            return true;
        });
        return out;
    };
    reset(s);
    ours();
    const int ticksOfOne = ticks;
    const QStringList oursRows = written();
    const int queued = s.scalar(QStringLiteral("select count(*) from fb_upd")).toInt();
    reset(s);
    plain();
    const QStringList rawRows = written();
    bench::requireSame("schedule replacement: access rows and queue entries in order", oursRows, rawRows);
    // In turns, the first side alternating.
    const bench::Pair ms = bench::medianInTurns(12, ours, plain, [&] { reset(s); });

    std::printf("schedule replacement for %d people: %.1f ms (%d keys queued, event loop served %d times a run)\n", kPeople,
                ms.ours, queued, ticksOfOne);
    std::printf("schedule replacement / raw SQL: %.2fx\n", ms.raw > 0 ? ms.ours / ms.raw : 0.0);
    bench::figure("schedule replacement", ms.ours, ms.raw);
    if (queued != kPeople) {
        std::fprintf(stderr, "%d of %d keys queued\n", queued, kPeople);
        return 1;
    }
    return 0;
}
