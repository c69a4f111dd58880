// Keys in bulk on a directory of 12 000 keys: the pass-limit change of 10 000 ticked keys, the
// batch registration of 10 000 normal keys, and tick-all over 12 000 matches, each beside the
// best plain SQL for the same rows (set statements per block of 100, each block committed). Each
// case first checks that both sides leave the same keys, journal and queue, in order (or tick the
// same keys), then runs in four turns with the first side alternating, their medians reported.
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
                          // The journal has no column of its order: while the sides are compared a
                          // trigger numbers its rows as they are written (it is off while timed).
                          "CREATE TRIGGER bench_syl_order FOR fb_syl INACTIVE BEFORE INSERT AS BEGIN\n"
                          "  NEW.seq = NEXT VALUE FOR bench_syl_seq;\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(kKeys)
        .prepend(QStringLiteral("ALTER TABLE fb_syl ADD seq BIGINT;\nCREATE SEQUENCE bench_syl_seq;\n"));
}

void report(const char* what, qint64 ours, qint64 raw)
{
    std::printf("%s: %lld ms\n", what, static_cast<long long>(ours));
    std::printf("%s / raw SQL: %.2fx\n", what, raw > 0 ? double(ours) / double(raw) : 0.0);
    bench::figure(what, ours, raw);
}

// The limit change as the best plain SQL for the same rows, commit per 100: per block one UPDATE
// of the keys, one INSERT ... SELECT writing their journal rows and one INSERT ... SELECT writing
// the queue entries of the issued ones (a blocked key leaves the controllers). The keys with an
// entry waiting are read once (the queue has no index on the queued id) and their entries deleted
// in their block, as ours does.
void rawLimit(vessar::db::Session& s, int from, int count, int limit)
{
    QSet<QString> waiting;
    s.queryEach(QStringLiteral("SELECT id_upd FROM fb_upd WHERE type_upd=3"), {}, [&](const vessar::db::Row& r) {
        waiting.insert(r.value(0).toString());
        return true;
    });
    const QString login = vessar::session::state().operatorLogin();
    for (int block = 0; block < count; block += 100) {
        const int n = std::min(100, count - block);
        vessar::db::Params ids;
        QStringList names, waitingNames;
        vessar::db::Params queued;
        for (int i = 0; i < n; ++i) {
            const qint64 id = from + block + i;
            names << QStringLiteral(":k%1").arg(i);
            ids.set(QStringLiteral("k%1").arg(i), id);
            if (waiting.remove(QString::number(id))) {
                waitingNames << QStringLiteral(":q%1").arg(waitingNames.size());
                queued.set(waitingNames.last().mid(1), QString::number(id));
            }
        }
        const QString in = names.join(QLatin1Char(','));
        s.begin();
        vessar::db::Params update = ids;
        update.set(QStringLiteral("v4"), limit);
        s.exec(QStringLiteral("UPDATE fb_KEY SET flag1=:v4 WHERE id IN (%1)").arg(in), update);
        vessar::db::Params journal = ids;
        journal.set(QStringLiteral("login"), login);
        s.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) SELECT 'Изменен ключ \"' || id || '\" [LIMIT:%2]', 'now', "
                              "CAST(:login AS VARCHAR(100)), 1 FROM fb_key WHERE id IN (%1) ORDER BY id")
                   .arg(in)
                   .arg(limit),
               journal);
        if (!waitingNames.isEmpty())
            s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd IN (%1)").arg(waitingNames.join(QLatin1Char(','))),
                   queued);
        s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3, CAST(id AS VARCHAR(64)), "
                              "IIF(fblock=1,2,1), 'now' FROM fb_key WHERE id IN (%1) AND guid<>0 ORDER BY id")
                   .arg(in),
               ids);
        s.commit();
    }
}

// The batch registration as the best plain SQL for the same rows, commit per 100: per block one
// INSERT ... SELECT writing the keys from a table of their numbers and hexadecimal texts (both
// formatted here) in the list's order, and one writing their journal rows from the same table.
void rawRegister(vessar::db::Session& s, const QVector<qint64>& ids)
{
    const QString login = vessar::session::state().operatorLogin();
    char hex[32];
    for (qsizetype block = 0; block < ids.size(); block += 100) {
        QStringList selects;
        for (qsizetype i = block; i < std::min<qsizetype>(block + 100, ids.size()); ++i) {
            std::snprintf(hex, sizeof hex, "%012llX", static_cast<unsigned long long>(ids[i]));
            selects << (i == block ? QStringLiteral("SELECT %1 N,%2 C1,CAST('%3' AS VARCHAR(12)) T1 FROM rdb$database")
                                   : QStringLiteral("SELECT %1,%2,'%3' FROM rdb$database"))
                           .arg(i - block)
                           .arg(ids[i])
                           .arg(QLatin1String(hex));
        }
        const QString table = selects.join(QStringLiteral(" UNION ALL "));
        s.begin();
        s.exec(QStringLiteral("INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,odo,id) "
                              "SELECT '',DATE '1900-01-01',0,DATE '1900-01-01',1,0,'bench',T1,-1,0,0,0,0,C1 FROM (%1) ORDER BY N")
                   .arg(table));
        s.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) SELECT 'Добавлен новый ключ \"' || C1 || '\"','now',"
                              "CAST(:login AS VARCHAR(100)),0 FROM (%1) ORDER BY N")
                   .arg(table),
               {{QStringLiteral("login"), login}});
        s.commit();
    }
}

// The keys from..from+count-1 in a list order that is not theirs: the journal must follow the list.
QVector<qint64> batchKeys(long long from, int count)
{
    QVector<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids << from + (qint64(i) * 7919) % count;
    return ids;
}

// Numbers the journal's rows in the order they are written, or stops doing so.
void numberJournal(vessar::db::Session& s, bool on)
{
    s.exec(on ? QStringLiteral("ALTER TRIGGER bench_syl_order ACTIVE") : QStringLiteral("ALTER TRIGGER bench_syl_order INACTIVE"));
}

// What a run left behind, as texts to compare: the rows of the keys from..from+count-1 (their
// number counted from `from`), the journal and the queue in the order written (the journal
// numbered by numberJournal).
QStringList written(vessar::db::Session& s, long long from, int count)
{
    QStringList out;
    const auto rows = [&](const QString& prefix, const QString& sql, const vessar::db::Params& p) {
        s.queryEach(sql, p, [&](const vessar::db::Row& r) {
            QStringList cells;
            for (int c = 0; c < r.size(); ++c)
                cells << r.value(c).toString();
            if (prefix == QLatin1String("key "))
                cells[0] = QString::number(r.value(0).toLongLong() - from);
            out << prefix + cells.join(QLatin1Char('|'));
            return true;
        });
    };
    const vessar::db::Params range{{QStringLiteral("a"), qint64(from)}, {QStringLiteral("b"), qint64(from + count - 1)}};
    rows(QStringLiteral("key "),
         QStringLiteral("SELECT id,uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag1,flag2,flag3,flag4,odo FROM fb_key "
                        "WHERE id BETWEEN :a AND :b ORDER BY id"),
         range);
    rows(QStringLiteral("journal "), QStringLiteral("SELECT evnt,usr,sync FROM fb_syl ORDER BY seq"), {});
    rows(QStringLiteral("queue "), QStringLiteral("SELECT type_upd,id_upd,flag_upd FROM fb_upd ORDER BY id"), {});
    return out;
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

    // Tick-all over 12 000 matches beside the same statement fetched to the end, in turns, both
    // sides on a warm cache (the first read of the table pays for its pages alone).
    const QString tickSql =
        QStringLiteral("SELECT a.id, a.flag3, a.flag2, a.fblock, a.expd, a.flag1, a.guid, a.odo, a.flag4 FROM fb_key a");
    const auto rawTick = [&] {
        QVector<qint64> ids;
        raw.queryEach(tickSql, {}, [&](const vessar::db::Row& r) {
            ids << r.value(0).toLongLong();
            return true;
        });
        return ids;
    };
    const auto oursTick = [&] {
        SelectedKeys selection;
        for (const SelectedKey& k : ReadFilterSelection(db, BuildKeyCondition(KeyTableFilter{})))
            if (selection.add(k) == SelectedKeys::Added::Full)
                break;
        return selection;
    };
    {
        QVector<qint64> ours, plain = rawTick();
        const SelectedKeys picked = oursTick(); // kept: the loop walks its entries
        for (const SelectedKey& k : picked.entries())
            ours << k.key;
        // The selection holds the first 10 000 the statement gives (the same statement: the same order).
        plain.resize(std::min<qsizetype>(plain.size(), SelectedKeys::kMax));
        std::sort(ours.begin(), ours.end());
        std::sort(plain.begin(), plain.end());
        const auto texts = [](const QVector<qint64>& ids) {
            QStringList out;
            for (qint64 id : ids)
                out << QString::number(id);
            return out;
        };
        bench::requireSame("tick-all: the ticked keys", texts(ours), texts(plain));
    }
    const bench::Pair tickMs = bench::medianInTurns(4, [&] { oursTick(); }, [&] { rawTick(); });
    report("tick-all on 12000 matches", qint64(tickMs.ours), qint64(tickMs.raw));

    // The limit change on keys 1..10000 and the raw statements on the same keys. First both with
    // the same limit from the same state, their keys, journal and queue compared; then in turns,
    // each side starting from an empty queue (the queue's deletes read what is waiting).
    QVector<qint64> keys;
    for (int i = 1; i <= kRun; ++i)
        keys << i;
    bool ok = true;
    const auto oursLimit = [&](int value) {
        GroupValue limit;
        limit.unlimited = false;
        limit.limit = value;
        const GroupRunResult r = RunGroupAction(db, GroupAction::Limit, limit, keys);
        if (!r.ok()) {
            std::printf("limit change failed: %s\n", r.error.toLocal8Bit().constData());
            ok = false;
        }
    };
    const auto fresh = [&] {
        raw.exec(QStringLiteral("DELETE FROM fb_upd"));
        raw.exec(QStringLiteral("DELETE FROM fb_syl"));
        raw.exec(QStringLiteral("UPDATE fb_key SET flag1=255"));
    };
    numberJournal(raw, true);
    fresh();
    oursLimit(9);
    const QStringList oursLimitRows = written(raw, 1, kRun);
    fresh();
    rawLimit(raw, 1, kRun, 9);
    const QStringList rawLimitRows = written(raw, 1, kRun);
    numberJournal(raw, false);
    bench::requireSame("limit change: keys, journal and queue", oursLimitRows, rawLimitRows);
    if (!ok)
        return 1;
    int turn = 0;
    const bench::Pair limitMs = bench::medianInTurns(
        4, [&] { oursLimit(5 + (turn++ % 2)); }, [&] { rawLimit(raw, 1, kRun, 7 + (turn++ % 2)); },
        [&] { raw.exec(QStringLiteral("DELETE FROM fb_upd")); });
    report("limit change on 10000 keys", qint64(limitMs.ours), qint64(limitMs.raw));
    if (!ok)
        return 1;

    // Batch registration of 10 000 normal keys and the raw statements. First both on the same
    // numbers, their keys, journal and queue compared; then in turns, each on numbers of its own.
    const auto oursBatch = [&](long long from) {
        QVector<BatchKeyRow> rows;
        for (const qint64 id : batchKeys(from, kRun))
            rows.append({true, {}, QString::number(id), id});
        BatchRequest request;
        request.registeredAt = QDateTime::currentDateTime();
        request.comment = QStringLiteral("bench");
        const BatchResult b = RegisterBatch(db, rows, request);
        if (!b.ok()) {
            std::printf("batch failed: %s\n", (b.error + b.refusal).toLocal8Bit().constData());
            ok = false;
        }
    };
    const auto clearBatch = [&](long long from) {
        raw.exec(QStringLiteral("DELETE FROM fb_key WHERE id>=:a"), {{QStringLiteral("a"), qint64(from)}});
        fresh();
    };
    long long next = 100000;
    numberJournal(raw, true);
    clearBatch(next);
    oursBatch(next);
    const QStringList oursBatchRows = written(raw, next, kRun);
    clearBatch(next);
    rawRegister(raw, batchKeys(next, kRun));
    const QStringList rawBatchRows = written(raw, next, kRun);
    numberJournal(raw, false);
    bench::requireSame("batch registration: keys, journal and queue", oursBatchRows, rawBatchRows);
    clearBatch(next);
    if (!ok)
        return 1;
    const bench::Pair batchMs = bench::medianInTurns(
        4,
        [&] {
            oursBatch(next);
            next += kRun;
        },
        [&] {
            rawRegister(raw, batchKeys(next, kRun));
            next += kRun;
        });
    report("batch registration of 10000 normal keys", qint64(batchMs.ours), qint64(batchMs.raw));
    if (!ok)
        return 1;
    raw.close();
    vessar::session::CloseMainConnections();
    return 0;
}
