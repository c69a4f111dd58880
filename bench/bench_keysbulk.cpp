// Keys in bulk on a directory of 12 000 keys: the pass-limit change of 10 000 ticked keys, the
// batch registration of 10 000 normal keys, and tick-all over 12 000 matches, each beside the
// best plain SQL for the same rows (set statements where one statement can do, the rest prepared
// once, commit per 100), the two bulk changes in four turns with the first side alternating,
// their medians reported.
//
//   bench_keysbulk            [--small]  (needs the local Firebird server)
#include "bench.h"
#include "keys/keybatch.h"
#include "keys/keygroup.h"
#include "keys/keytablequery.h"
#include "platform/db/db.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <soci/soci.h>

#include <cstdio>
#include <string>

using namespace vessar::keys;

namespace {

const int kKeys = bench::sized(12000, 400);
const int kRun = bench::sized(10000, 300);

QString keysSql()
{
    return QStringLiteral("SET TERM ^ ;\n"
                          "EXECUTE BLOCK AS DECLARE n INTEGER = 1; BEGIN\n"
                          "  WHILE (n <= %1) DO BEGIN\n"
                          "    INSERT INTO fb_key (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,flag4,odo,"
                          "extcode,cid) VALUES (:n,'','1900-01-01','bench',0,'1900-01-01',1,1900000000000,'',255,-1,0,0,0,0,0,0);\n"
                          "    n = n + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(kKeys);
}

void report(const char* what, qint64 ours, qint64 raw)
{
    std::printf("%s: %lld ms\n", what, static_cast<long long>(ours));
    std::printf("%s / raw SQL: %.2fx\n", what, raw > 0 ? double(ours) / double(raw) : 0.0);
    bench::figure(what, ours, raw);
}

// The limit change as the best plain SQL for the same rows, commit per 100: per block the keys'
// rows read (which of them are issued decides their queue entries) and changed with one
// statement each, the journal rows by a statement prepared once, the waiting queue entries (read
// once) deleted with one statement and the new ones written by a statement prepared once.
qint64 rawLimit(vessar::db::Session& s, int from, int limit)
{
    soci::session& sql = s.raw();
    std::string text, login = "admin", idText;
    QElapsedTimer clock;
    clock.start();
    soci::statement jr = (sql.prepare << "INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,1)",
                          soci::use(text, "v1"), soci::use(login, "v2"));
    soci::statement qi = (sql.prepare << "INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (3,:v2,1,'now')",
                          soci::use(idText, "v2"));
    // The keys with an entry waiting, read once: a delete reads the whole queue, which has no
    // index on the queued id.
    QSet<QString> waiting;
    s.queryEach(QStringLiteral("SELECT id_upd FROM fb_upd WHERE type_upd=3"), {}, [&](const vessar::db::Row& r) {
        waiting.insert(r.value(0).toString());
        return true;
    });
    for (int block = 0; block < kRun; block += 100) {
        const int n = std::min(100, kRun - block);
        vessar::db::Params ids, texts;
        QStringList names, textNames;
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral(":k%1").arg(i);
            ids.set(QStringLiteral("k%1").arg(i), qint64(from + block + i));
        }
        const QString in = names.join(QLatin1Char(','));
        s.begin();
        QVector<qint64> issued;
        s.queryEach(QStringLiteral("SELECT id,guid FROM fb_key WHERE id IN (%1)").arg(in), ids, [&](const vessar::db::Row& r) {
            if (r.value(1).toLongLong() != 0)
                issued << r.value(0).toLongLong();
            return true;
        });
        vessar::db::Params update = ids;
        update.set(QStringLiteral("v4"), limit);
        s.exec(QStringLiteral("UPDATE fb_KEY SET flag1=:v4 WHERE id IN (%1)").arg(in), update);
        for (int i = 0; i < n; ++i) {
            text = "Изменен ключ \"" + std::to_string(from + block + i) + "\" [LIMIT:" + std::to_string(limit) + "]";
            jr.execute(true);
        }
        if (!issued.isEmpty()) {
            vessar::db::Params queued;
            QStringList queuedNames;
            for (qint64 id : issued)
                if (waiting.remove(QString::number(id))) {
                    queuedNames << QStringLiteral(":q%1").arg(queuedNames.size());
                    queued.set(queuedNames.last().mid(1), QString::number(id));
                }
            if (!queuedNames.isEmpty())
                s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd IN (%1)").arg(queuedNames.join(QLatin1Char(','))),
                       queued);
            for (qint64 id : issued) {
                idText = std::to_string(id);
                qi.execute(true);
            }
        }
        s.commit();
    }
    return clock.elapsed();
}

qint64 rawRegister(vessar::db::Session& s, long long from)
{
    soci::session& sql = s.raw();
    long long id = 0;
    std::string text, login = "admin", hex = "000000000000", comment = "bench";
    std::tm none{};
    none.tm_year = 0;
    none.tm_mon = 0;
    none.tm_mday = 1;
    QElapsedTimer clock;
    clock.start();
    soci::statement ins = (sql.prepare << "INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,"
                                          "flag4,odo,id) VALUES ('',:v2,0,:v5,1,0,:v6,:v7,-1,0,0,0,0,:v14)",
                           soci::use(none, "v2"), soci::use(none, "v5"), soci::use(comment, "v6"), soci::use(hex, "v7"),
                           soci::use(id, "v14"));
    soci::statement jr = (sql.prepare << "INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,0)",
                          soci::use(text, "v1"), soci::use(login, "v2"));
    sql.begin();
    for (int i = 0; i < kRun; ++i) {
        id = from + i;
        text = "Добавлен новый ключ \"" + std::to_string(id) + "\"";
        ins.execute(true);
        jr.execute(true);
        if ((i + 1) % 100 == 0) {
            sql.commit();
            sql.begin();
        }
    }
    sql.commit();
    return clock.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("preparing a directory of %d keys ...\n", kKeys);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(true, keysSql());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    vessar::db::Session raw;
    raw.open(dbs.mainParams());

    // Tick-all over 12 000 matches, both sides on a warm cache (the first read of the table
    // pays for its pages alone).
    raw.query(QStringLiteral("SELECT a.id, a.flag3, a.flag2, a.fblock, a.expd, a.flag1, a.guid, a.odo, a.flag4 FROM fb_key a"));
    QElapsedTimer clock;
    clock.start();
    SelectedKeys selection;
    for (const SelectedKey& k : ReadFilterSelection(db, BuildKeyCondition(KeyTableFilter{})))
        if (selection.add(k) == SelectedKeys::Added::Full)
            break;
    const qint64 tickMs = clock.elapsed();
    clock.restart();
    raw.query(QStringLiteral("SELECT a.id, a.flag3, a.flag2, a.fblock, a.expd, a.flag1, a.guid, a.odo, a.flag4 FROM fb_key a"));
    report("tick-all on 12000 matches", tickMs, clock.elapsed());

    // The limit change on keys 1..10000 and the raw statements on the same keys, in turns, each
    // side starting from an empty queue (the queue's deletes read what is waiting).
    QVector<qint64> keys;
    for (int i = 1; i <= kRun; ++i)
        keys << i;
    int turn = 0;
    bool ok = true;
    const bench::Pair limitMs = bench::medianInTurns(
        4,
        [&] {
            GroupValue limit;
            limit.unlimited = false;
            limit.limit = 5 + (turn++ % 2);
            const GroupRunResult r = RunGroupAction(db, GroupAction::Limit, limit, keys);
            if (!r.ok()) {
                std::printf("limit change failed: %s\n", r.error.toLocal8Bit().constData());
                ok = false;
            }
        },
        [&] { rawLimit(raw, 1, 7 + (turn++ % 2)); }, [&] { raw.exec(QStringLiteral("DELETE FROM fb_upd")); });
    report("limit change on 10000 keys", qint64(limitMs.ours), qint64(limitMs.raw));
    if (!ok)
        return 1;

    // Batch registration of 10 000 normal keys and the raw statements, in turns, each on numbers
    // of its own.
    long long next = 100000;
    const bench::Pair batchMs = bench::medianInTurns(
        4,
        [&] {
            QVector<BatchKeyRow> rows;
            for (int i = 0; i < kRun; ++i)
                rows.append({true, {}, QString::number(next + i), next + i});
            next += kRun;
            BatchRequest request;
            request.registeredAt = QDateTime::currentDateTime();
            request.comment = QStringLiteral("bench");
            const BatchResult b = RegisterBatch(db, rows, request);
            if (!b.ok()) {
                std::printf("batch failed: %s\n", (b.error + b.refusal).toLocal8Bit().constData());
                ok = false;
            }
        },
        [&] {
            rawRegister(raw, next);
            next += kRun;
        });
    report("batch registration of 10000 normal keys", qint64(batchMs.ours), qint64(batchMs.raw));
    if (!ok)
        return 1;
    raw.close();
    vessar::session::CloseMainConnections();
    return 0;
}
