// Lists and bulk writes of the people register on a large installation: the picker's lists (hst,
// gkey), the picker's own filter over its 100 000 loaded rows and the wizard's list with keys over
// 100 000 people, 100 000 keys and 200 000 access rows; a property change, a schedule extension, an
// access copy (sd3) and batch keys (gkey) for 1 000 ticked people; the archive list of 100 000
// deleted people, the vehicle table of 20 000 vehicles, the tree of 5 000 departments and the
// group deletion of 200 people into the archive. Each beside the best raw SQL for the same rows
// (set statements naming a batch's people where ours commits per batch, the ids formatted into the
// text; medians of four turns, sixteen for the picker's room-owner list and the wizard's list, the
// first side alternating, each side after its untimed reset); the writes first run once on each side from
// the same state and must leave the same rows, the queue in the order written. The wizard's list
// beside a plain loop keeping the same texts (they must be equal), the in-list filter beside a
// plain loop over the same surnames. Every writer locks the people it writes for on both sides and
// reads the waiting queue entries once a run; the batch keys' raw figure without that lock is shown
// beside, without a target.
//
//   bench_people_groups [name part] [--small]   (needs the local Firebird server; runs offscreen)
#include "bench.h"
#include "people/archivefilter.h"
#include "people/departmentdirectory.h"
#include "people/groupactions.h"
#include "people/peoplepicker.h"
#include "people/persondelete.h"
#include "people/ui/peoplepickerdialog.h"
#include "people/vehicles.h"
#include "platform/db/idlist.h"
#include "platform/text/russiancompare.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/ui/grid.h"
#include "support/fbfixture.h"

#include <soci/soci.h>

#include <QApplication>
#include <QLineEdit>
#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vessar;
using namespace vessar::people;

namespace {

const int kPeople = bench::sized(100000, 300);
const int kTicked = bench::sized(1000, 30);
// Every kTickStep-th person is ticked; the deletions take kDeleted fresh people per run from
// kFirstDeleted on, none of them ticked.
const int kTickStep = bench::sized(97, 4);
const int kDeleted = bench::sized(200, 10);
// Ten runs: the check's two and four turns a side, all within the people.
const int kFirstDeleted = bench::sized(98000, 195);
constexpr qint64 kFirst = 1900000000000;
constexpr int kYear = 2030;

QString setupSql()
{
    return QStringLiteral(
               // The journal and the key history have no column of their order: while the sides are
               // compared two triggers number their rows as they are written (off while timed).
               "ALTER TABLE fb_syl ADD seq BIGINT;\n"
               "ALTER TABLE fb_key_h ADD seq BIGINT;\n"
               "CREATE SEQUENCE bench_order;\n"
               "INSERT INTO fb_gra (id, id2, name, vyear) VALUES (71, 1, 'Смены', %2);\n"
               "INSERT INTO fb_gra (id, id2, name, vyear) VALUES (81, 2, 'Смены след.', %3);\n"
               "SET TERM ^ ;\n"
               "CREATE TRIGGER bench_syl_order FOR fb_syl INACTIVE BEFORE INSERT AS BEGIN NEW.seq = NEXT VALUE FOR bench_order; END^\n"
               "CREATE TRIGGER bench_key_h_order FOR fb_key_h INACTIVE BEFORE INSERT AS BEGIN NEW.seq = NEXT VALUE FOR bench_order; END^\n"
               "EXECUTE BLOCK AS DECLARE n INTEGER = 0; BEGIN\n"
               "  WHILE (n < 5000) DO BEGIN\n"
               "    INSERT INTO fb_pod (id, parent, name, sname, color) VALUES (1800000000000 + :n,\n"
               "      IIF(:n < 50, 1001, 1800000000000 + MOD(:n, 50)), 'Отдел ' || :n, 'О' || :n, '');\n"
               "    n = n + 1;\n"
               "  END\n"
               "  n = 0;\n"
               "  WHILE (n < %1) DO BEGIN\n"
               "    INSERT INTO fb_usr (id, tabnum, lname, fname, guest, dolz, podr, balance)\n"
               "      VALUES (%4 + :n, 'T' || :n, 'Фамилия' || :n, 'Имя', 0, 0, 1800000000000 + MOD(:n, 5000), 1);\n"
               "    IF (MOD(:n, 10) <> 0) THEN\n"
               // Among the people the deletions take, every fifth holds a guest key.
               "      INSERT INTO fb_key (id, guid, dn, flag3, fblock, gdate) VALUES (3000000 + :n, %4 + :n, 1,\n"
               "        IIF(:n >= %5 AND MOD(:n, 5) = 1, 1, 0), 0, CURRENT_DATE);\n"
               "    INSERT INTO fb_tdg (userid, td, gyear1, graph1, gyear2, graph2, flag1) VALUES (%4 + :n, 1, %2, 71, NULL, NULL, 1);\n"
               "    INSERT INTO fb_tdg (userid, td, gyear1, graph1, gyear2, graph2, flag1) VALUES (%4 + :n, 2, %2, 72, NULL, NULL, 2);\n"
               "    INSERT INTO fb_usr_del (id, tabnum, lname, fname, dolztxt, podrtxt, deldate, delauthor, dolz, podr)\n"
               "      VALUES (2900000000000 + :n, 'D' || :n, 'Удалённый' || :n, 'Имя', 'Должность', 'Отдел',\n"
               "              CURRENT_TIMESTAMP, 'admin', 0, 0);\n"
               "    IF (n < 20000) THEN\n"
               "      INSERT INTO fb_cars (id, rnt, rn, cnr, make, model, color, ttc, myr, pht)\n"
               "        VALUES (2800000000000 + :n, '1', 'А' || :n, 'RUS', 0, 0, 'БЕЛЫЙ', 'Легковой', 2020, 0);\n"
               "    n = n + 1;\n"
               "  END\n"
               "END^\n"
               "SET TERM ; ^\n")
        .arg(kPeople)
        .arg(kYear)
        .arg(kYear + 1)
        .arg(kFirst)
        .arg(kFirstDeleted);
}

// Numbers the rows of the journal and of the key history as they are written, or stops doing so.
void numberRows(db::Session& s, bool on)
{
    for (const char* trigger : {"bench_syl_order", "bench_key_h_order"})
        s.exec(QStringLiteral("ALTER TRIGGER %1 %2").arg(QLatin1String(trigger), on ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

struct Action {
    const char* name;
    std::function<void()> setup;
    std::function<void()> ours;
    std::function<void()> raw;
    double limitMs = 0; // when set, ours must take at most this long (the raw side is shown beside)
    // When set, run once before the turns: fails the bench when both sides do not leave the same rows.
    std::function<void(const Action&)> check = {};
    double targetRatio = 1.3; // 0: shown without a target
    int turns = 4;            // a side's turns; more where a turn's time swings under load
};

// Ours, then the raw side, each from the same state (`undo`, then `setup`, ahead of each); fails
// the bench when what they leave (`result`) differs.
void sameRows(const char* what, const std::function<void()>& undo, const std::function<void()>& setup, const Action& a,
              const std::function<QStringList()>& result)
{
    QStringList ours;
    for (int side = 0; side < 2; ++side) {
        if (undo)
            undo();
        if (setup)
            setup();
        (side == 0 ? a.ours : a.raw)();
        if (side == 0)
            ours = result();
        else
            bench::requireSame(what, ours, result());
    }
}

// What a statement gives, as texts (one a row, its cells joined), prefixed with `what`.
// With a `base`, the first column (a number) is counted from it.
QStringList rowsOf(db::Session& s, const QString& what, const QString& sql, const db::Params& p = {}, qint64 base = 0)
{
    QStringList out;
    s.queryEach(sql, p, [&](const db::Row& r) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << v.toString();
        if (base)
            cells[0] = QString::number(r.value(0).toLongLong() - base);
        out << what + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
        return true;
    });
    return out;
}

// ":k0,:k1,..." for the ids, each bound as a number.
QString idList(const QStringList& ids, db::Params& p, const QString& prefix = QStringLiteral("k"))
{
    QStringList names;
    for (int i = 0; i < ids.size(); ++i) {
        names << QLatin1Char(':') + prefix + QString::number(i);
        p.set(prefix + QString::number(i), ids[i].toLongLong());
    }
    return names.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    session::state().setOperatorLogin(QStringLiteral("admin"));
    std::printf("preparing %d people, keys, access rows, archive; 20000 vehicles; 5000 departments...\n", kPeople);
    std::fflush(stdout);
    testsupport::TestDatabases dbs(false, setupSql());
    db::Session s;
    s.open(dbs.mainParams());

    QStringList ticked;
    QSet<QString> tickedSet;
    for (int n = 0; n < kTicked; ++n) {
        ticked << QString::number(kFirst + n * kTickStep);
        tickedSet.insert(ticked.back());
    }
    const auto fetchAll = [&](const QString& sql, const db::Params& p = {}) {
        int rows = 0;
        s.queryEach(sql, p, [&](const db::Row&) {
            ++rows;
            return true;
        });
        return rows;
    };
    // Every table read once after a reset is committed collects the back versions the reset left:
    // else whichever statement of the next side first meets them pays for their collection.
    const auto sweep = [&](std::initializer_list<const char*> tables) {
        for (const char* table : tables)
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    };
    // The slots the extension wrote back to none (only those rows rewritten), an empty queue.
    const auto resetSchedules = [&] {
        s.exec(QStringLiteral("UPDATE fb_tdg SET gyear2=NULL, graph2=NULL WHERE graph2 IS NOT NULL OR gyear2 IS NOT NULL"));
        s.exec(QStringLiteral("DELETE FROM fb_upd"));
        sweep({"fb_tdg", "fb_upd"});
    };
    // The waiting queue entries of a type, read once a run (the queue has no index on the id).
    const auto waitingOf = [&](int type) {
        QSet<QString> waiting;
        s.queryEach(QStringLiteral("SELECT id_upd FROM fb_upd WHERE type_upd=%1").arg(type), {}, [&](const db::Row& r) {
            waiting.insert(r.value(0).toString());
            return true;
        });
        return waiting;
    };
    // The people of a batch locked as ours locks them (by the primary key, ids formatted here): who
    // still stands.
    const auto lockPeople = [&](const QVector<qint64>& ids) {
        QSet<qint64> standing;
        QStringList list;
        for (qint64 id : ids)
            list << QString::number(id);
        s.queryEach(QStringLiteral("SELECT id FROM fb_usr WHERE id IN (%1) WITH LOCK").arg(list.join(QLatin1Char(','))), {},
                    [&](const db::Row& r) {
                        standing.insert(r.value(0).toLongLong());
                        return true;
                    });
        return standing;
    };
    // The keys' queue entries (flag 1) in the given order from a table of literal rows, the waiting
    // ones among them deleted first.
    const auto queueKeys = [&](const QStringList& keys, QSet<QString>& waiting) {
        if (keys.isEmpty())
            return;
        QStringList gone, rows;
        for (int i = 0; i < keys.size(); ++i) {
            if (waiting.contains(keys[i]))
                gone << QLatin1Char('\'') + keys[i] + QLatin1Char('\'');
            rows << QStringLiteral("SELECT %1%2,CAST('%3' AS VARCHAR(64))%4 FROM rdb$database")
                        .arg(i)
                        .arg(QLatin1String(i == 0 ? " N" : ""))
                        .arg(keys[i])
                        .arg(QLatin1String(i == 0 ? " K" : ""));
            waiting.insert(keys[i]);
        }
        if (!gone.isEmpty())
            s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd IN (%1)").arg(gone.join(QLatin1Char(','))));
        s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3,K,1,'now' FROM (")
               + rows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ORDER BY N"));
    };

    const QVector<AccessTarget> targets = CollectAccessTargets(s, AccessCopyChoice::OnlyAccess, 1, ticked);
    const QVector<AccessTemplate> templates{{1, 71, 81}};
    QStringList keyTexts;
    QVector<BatchKeyPerson> keyPeople;
    for (int i = 0; i < kTicked; ++i) {
        // The keys in an order that is not theirs: the rows must follow the list.
        keyTexts << QString::number(5000000 + (qint64(i) * 7919) % kTicked);
        keyPeople.push_back({kFirst + 10 * i, QStringLiteral("Фамилия Имя")});
    }
    // The time of the batch, written into each key's description by both sides.
    const QDateTime keyTime = QDateTime::currentDateTime();
    const QString keyDescription = QStringLiteral("Пакетное добавление [") + keyTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + u']';
    const auto resetKeys = [&] {
        s.exec(QStringLiteral("DELETE FROM fb_key WHERE id>=5000000"));
        s.exec(QStringLiteral("DELETE FROM fb_key_h"));
        s.exec(QStringLiteral("DELETE FROM fb_syl"));
        s.exec(QStringLiteral("DELETE FROM fb_upd"));
    };

    // The batch keys as the best plain SQL, per block of 100 (ours commits as often). First the
    // block's people are read with a lock by one statement (their ids formatted here): a person
    // deleted on another workstation since the list was made is not read and gets nothing, and one
    // being deleted waits for the block, as on our side. Then each kind of row by one statement in
    // the list's order: the key rows and their history rows from a table of the block's keys,
    // people, hexadecimal texts (numbers formatted here) and names (bound); the queue entries for
    // the keys of people with access rows; the journal rows. The keys' waiting queue entries are
    // read once a run (the queue has no index on the id) and deleted where there are any.
    const auto rawBatchKeys = [&](bool lock) {
        QSet<QString> waitingKeys;
        s.queryEach(QStringLiteral("SELECT id_upd FROM fb_upd WHERE type_upd=3"), {}, [&](const db::Row& r) {
            waitingKeys.insert(r.value(0).toString());
            return true;
        });
        char hex[32];
        for (int from = 0; from < keyPeople.size(); from += 100) {
            const int to = std::min<int>(from + 100, keyPeople.size());
            s.begin();
            QSet<qint64> standing;
            if (lock) {
                QStringList ids;
                for (int i = from; i < to; ++i)
                    ids << QString::number(keyPeople[i].id);
                s.queryEach(QStringLiteral("SELECT id FROM fb_usr WHERE id IN (%1) WITH LOCK").arg(ids.join(QLatin1Char(','))), {},
                            [&](const db::Row& r) {
                                standing.insert(r.value(0).toLongLong());
                                return true;
                            });
            }
            qsizetype width = 1;
            for (int i = from; i < to; ++i)
                width = std::max(width, keyPeople[i].name.size());
            db::Params names;
            QStringList keyRows, nameRows, waiting;
            int n = 0;
            for (int i = from; i < to; ++i) {
                if (lock && !standing.contains(keyPeople[i].id))
                    continue;
                const qint64 key = keyTexts[i].toLongLong();
                std::snprintf(hex, sizeof hex, "%012llX", static_cast<unsigned long long>(key));
                const bool first = n == 0;
                const QString row = QStringLiteral("SELECT %1%2,%3%4,%5%6").arg(n).arg(QLatin1String(first ? " N" : "")).arg(key)
                                        .arg(QLatin1String(first ? " K" : "")).arg(keyPeople[i].id).arg(QLatin1String(first ? " P" : ""));
                keyRows << row + QStringLiteral(",'%1'%2 FROM rdb$database").arg(QLatin1String(hex), QLatin1String(first ? " H" : ""));
                nameRows << row + QStringLiteral(",CAST(:n%1 AS VARCHAR(%2))%3 FROM rdb$database").arg(n).arg(width).arg(QLatin1String(first ? " NM" : ""));
                names.set(QStringLiteral("n%1").arg(n), keyPeople[i].name);
                if (waitingKeys.remove(QString::number(key)))
                    waiting << QStringLiteral("'%1'").arg(key);
                ++n;
            }
            if (n > 0) {
                const QString keys = QStringLiteral(" FROM (") + keyRows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") t");
                s.exec(QStringLiteral("INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,odo,id,"
                                      "flag1,dn,cid,extcode) SELECT '',DATE '1900-01-01',0,DATE '1900-01-01',1,P,"
                                      "CAST(:descr AS VARCHAR(%1)),H,-1,0,0,0,0,K,255,1,0,0").arg(keyDescription.size())
                           + keys + QStringLiteral(" ORDER BY N"),
                       {{QStringLiteral("descr"), keyDescription}});
                s.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) SELECT K,'now',P,NM FROM (")
                           + nameRows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ORDER BY N"),
                       names);
                if (!waiting.isEmpty())
                    s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd IN (%1)").arg(waiting.join(QLatin1Char(','))));
                s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3,CAST(K AS VARCHAR(64)),1,'now'")
                           + keys + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM fb_tdg a WHERE a.userid=t.P) ORDER BY N"));
                s.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) SELECT 'Добавлен новый ключ \"' || K || '\"','now',"
                                      "CAST(:login AS VARCHAR(100)),0")
                           + keys + QStringLiteral(" ORDER BY N"),
                       {{QStringLiteral("login"), QStringLiteral("admin")}});
            }
            s.commit();
        }
    };

    // The people the deletion takes: 200 fresh ones per run, none of them ticked above.
    db::Session image;
    image.open(dbs.imageParams());
    int deletionRun = 0;
    const auto nextDeletion = [&] {
        QStringList ids;
        for (int i = 0; i < kDeleted; ++i)
            ids << QString::number(kFirst + kFirstDeleted + kDeleted * deletionRun + i);
        ++deletionRun;
        return ids;
    };
    const auto exists = [](db::Session& db, const char* table) {
        return db.scalar(QStringLiteral("select 1 from RDB$RELATIONS r WHERE r.RDB$RELATION_NAME=:name"),
                         {{QStringLiteral("name"), QString::fromLatin1(table)}})
                   .toInt()
               == 1;
    };
    // The deletion of the people as the best plain SQL for the same rows: the catalog read once,
    // then set statements naming all the people (one transaction on each database). The keys'
    // history and queue rows are written by INSERT ... SELECT from the keys before they are let go,
    // the archive and journal rows from the people before they are deleted.
    const auto rawDeleteAll = [&](const QStringList& ids, const QString& name) {
        const bool smilart = exists(s, "SMILART_USRS");
        QStringList faceTables;
        for (const char* table : {"HIKVISION_FACES", "HIKVISION_FINGERS", "DAHUA_FACES", "DAHUA_FINGERS", "UFACE_FACES", "UFACE_FINGERS"})
            if (exists(image, table))
                faceTables << QString::fromLatin1(table);
        s.begin();
        // The people locked as ours locks them; those who still stand are deleted.
        QVector<qint64> numbers;
        for (const QString& id : ids)
            numbers << id.toLongLong();
        const QSet<qint64> standing = lockPeople(numbers);
        QStringList kept;
        for (const QString& id : ids)
            if (standing.contains(id.toLongLong()))
                kept << id;
        // The ids formatted into the text (numbers made here), the form the server runs fastest.
        const db::Params p;
        const QString in = kept.join(QLatin1Char(','));
        // The waiting queue entries these rows replace: named, as the queue has no index on the id.
        const auto replaceWaiting = [&](int type, const QString& idsSql) {
            db::Params w{{QStringLiteral("t"), type}};
            QStringList names;
            s.queryEach(idsSql, p, [&](const db::Row& r) {
                names << QStringLiteral(":w%1").arg(names.size());
                w.set(names.last().mid(1), r.value(0).toString());
                return true;
            });
            if (!names.isEmpty())
                s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=:t AND id_upd IN (%1)").arg(names.join(QLatin1Char(','))), w);
        };
        if (smilart)
            s.exec(QStringLiteral("UPDATE smilart_usrs SET status=3 WHERE uid IN (%1)").arg(in), p);
        replaceWaiting(6, QStringLiteral("SELECT DISTINCT dvs FROM fb_hst WHERE usr IN (%1)").arg(in));
        s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 6,dvs,1,'now' FROM fb_hst "
                              "WHERE usr IN (%1) GROUP BY dvs").arg(in),
               p);
        s.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) SELECT id,'now',0,'' FROM fb_key WHERE guid IN (%1) "
                              "ORDER BY guid,id").arg(in),
               p);
        replaceWaiting(3, QStringLiteral("SELECT id FROM fb_key WHERE guid IN (%1) AND COALESCE(flag3,0)<>1").arg(in));
        s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3,CAST(id AS VARCHAR(64)),2,'now' "
                              "FROM fb_key WHERE guid IN (%1) AND COALESCE(flag3,0)<>1 ORDER BY guid,id").arg(in),
               p);
        db::Params free = p;
        free.set(QStringLiteral("none"), QDate(1900, 1, 1));
        s.exec(QStringLiteral("UPDATE fb_key SET guid=0,gdate=:none,cid=0 WHERE guid IN (%1)").arg(in), free);
        s.exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid IN (%1)").arg(in), p);
        s.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE userid IN (%1)").arg(in), p);
        s.exec(QStringLiteral("DELETE FROM fb_do WHERE dusr IN (%1)").arg(in), p);
        s.exec(QStringLiteral("DELETE FROM fb_cars_usr WHERE usr IN (%1)").arg(in), p);
        db::Params archive = p;
        archive.set(QStringLiteral("login"), QStringLiteral("admin"));
        s.exec(QStringLiteral("INSERT INTO fb_usr_del SELECT a.ID,a.TABNUM,a.FNAME,a.LNAME,a.SNAME,a.DOLZ,a.PODR,a.DOP1,a.DOP2,"
                              "a.DOP3,a.DOP4,a.DIS,a.FL,a.GUEST,a.FLAG1,a.FLAG2,a.WEB_LOGIN,a.WEB_PASS,a.PHT,a.DIST_ACT,"
                              "a.DIST_DES,a.DIST_DAT,a.BALANCE,a.PHONE,a.EMAIL,COALESCE(b.name,''),COALESCE(c.name,''),"
                              "CURRENT_TIMESTAMP,CAST(:login AS VARCHAR(100)),a.CREATE_DATE FROM fb_usr a LEFT JOIN fb_dol b "
                              "ON (b.id=a.dolz) LEFT JOIN fb_pod c ON (c.id=a.podr) WHERE a.id IN (%1) ORDER BY a.id")
                   .arg(in),
               archive);
        archive.set(QStringLiteral("text"), QStringLiteral("Удален пользователь \"%1\"").arg(name));
        s.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) SELECT CAST(:text AS VARCHAR(4096)),'now',"
                              "CAST(:login AS VARCHAR(100)),1 FROM fb_usr WHERE id IN (%1) ORDER BY id")
                   .arg(in),
               archive);
        s.exec(QStringLiteral("DELETE FROM fb_usr WHERE id IN (%1)").arg(in), p);
        s.exec(QStringLiteral("DELETE FROM fb_hst WHERE usr IN (%1)").arg(in), p);
        s.commit();
        image.begin();
        image.exec(QStringLiteral("INSERT INTO UDC_DEL SELECT * FROM UDC WHERE userid IN (%1)").arg(in), p);
        image.exec(QStringLiteral("INSERT INTO UPH_DEL SELECT * FROM UPH WHERE userid IN (%1)").arg(in), p);
        image.exec(QStringLiteral("DELETE FROM uph WHERE userid IN (%1)").arg(in), p);
        image.exec(QStringLiteral("DELETE FROM udc WHERE userid IN (%1)").arg(in), p);
        for (const QString& table : faceTables)
            image.exec(QStringLiteral("DELETE FROM %1 WHERE userid IN (%2)").arg(table, in), p);
        image.commit();
    };

    // The raw deletion per batch (ours commits as often).
    const auto rawDeletion = [&](const QStringList& ids) {
        for (qsizetype from = 0; from < ids.size(); from += kDeleteBatch)
            rawDeleteAll(ids.mid(from, kDeleteBatch), QStringLiteral("Фамилия Имя"));
    };

    // As the wizard's deletion runs it: the ticked rows in the list's order, the archive chosen.
    const auto wizardDelete = [&](const QStringList& ids, const QString& name) {
        QVector<DeleteRequest> requests;
        for (const QString& id : ids)
            requests.push_back({id, true, name});
        DeletePeople(s, image, requests, CurrentDeleteEnvironment(), [&](int index, const DeleteOutcome& out) {
            if (!out.deleted)
                std::printf("deletion failed: %s\n", qPrintable(ids[index]));
            return true;
        });
    };

    // What a deletion of a run of people (ids in a row) left, their numbers and their keys' counted
    // from the run's first: a person n holds the key 3000000 + n (none when n is a multiple of 10,
    // a guest key when n is 1 more than a multiple of 5), so the two sides' runs must leave the same rows.
    const auto deletedState = [&](const QStringList& ids) {
        const qint64 first = ids.front().toLongLong(), last = ids.back().toLongLong();
        const qint64 firstKey = 3000000 + (first - kFirst), lastKey = 3000000 + (last - kFirst);
        const db::Params people{{QStringLiteral("a1"), first}, {QStringLiteral("a2"), last}};
        const db::Params keys{{QStringLiteral("c1"), firstKey}, {QStringLiteral("c2"), lastKey}};
        // A person's texts carry the person's number n and the department's the number n mod 5000:
        // they read "#" in the archive rows.
        QStringList archive;
        s.queryEach(QStringLiteral("SELECT id,tabnum,fname,lname,sname,dolz,podr,guest,balance,dolztxt,podrtxt,delauthor "
                                   "FROM fb_usr_del WHERE id BETWEEN :a1 AND :a2 ORDER BY id"),
                    people, [&](const db::Row& r) {
                        const qint64 id = r.value(0).toLongLong();
                        const QString number = QString::number(id - kFirst), department = QString::number((id - kFirst) % 5000);
                        QStringList cells{QString::number(id - first)};
                        for (int c = 1; c < r.size(); ++c)
                            cells << r.value(c).toString().replace(c == 6 || c == 10 ? department : number, QStringLiteral("#"));
                        archive << QStringLiteral("archive ") + cells.join(QLatin1Char('|'));
                        return true;
                    });
        QStringList queue;
        s.queryEach(QStringLiteral("SELECT id_upd,type_upd,flag_upd FROM fb_upd WHERE type_upd=3 ORDER BY id"), {}, [&](const db::Row& r) {
            const qint64 key = r.value(0).toLongLong();
            if (key >= firstKey && key <= lastKey)
                queue << QStringLiteral("queue %1|%2|%3").arg(key - firstKey).arg(r.value(1).toInt()).arg(r.value(2).toInt());
            return true;
        });
        return rowsOf(s, QStringLiteral("people left"), QStringLiteral("SELECT COUNT(*) FROM fb_usr WHERE id BETWEEN :a1 AND :a2"), people)
               + rowsOf(s, QStringLiteral("access left"), QStringLiteral("SELECT COUNT(*) FROM fb_tdg WHERE userid BETWEEN :a1 AND :a2"),
                        people)
               + archive
               + rowsOf(s, QStringLiteral("key"),
                        QStringLiteral("SELECT id,guid,gdate,cid,flag3 FROM fb_key WHERE id BETWEEN :c1 AND :c2 ORDER BY id"), keys,
                        firstKey)
               + rowsOf(s, QStringLiteral("history"),
                        QStringLiteral("SELECT id,usr,usr_fn FROM fb_key_h WHERE id BETWEEN :c1 AND :c2 ORDER BY seq"), keys, firstKey)
               + queue
               + rowsOf(s, QStringLiteral("journal"),
                        QStringLiteral("SELECT evnt,usr,sync,COUNT(*) FROM fb_syl WHERE evnt=:t GROUP BY evnt,usr,sync"),
                        {{QStringLiteral("t"), QStringLiteral("Удален пользователь \"Фамилия Имя\"")}});
    };

    // The picker holding every person (the room-owner list), its filter panel as the operator uses it.
    std::unique_ptr<PeoplePickerDialog> picker;
    const QString surname = QStringLiteral("Фамилия%1").arg(bench::sized(1234, 123));
    QStringList surnames; // the picker's surname column, for the plain loop

    GroupFilter withKeys;
    withKeys.extra = GroupExtraCondition::WithKeys;
    const GroupQuery keyed = BuildGroupQuery(withKeys, {});
    // The wizard keeps its list as texts; the plain loop makes the same texts from the same
    // statement and keeps them too. Both lists are let go untimed, before each side.
    QVector<QStringList> wizardRows, pickerRows;
    const auto plainWizardRows = [&] {
        QVector<QStringList> rows;
        s.queryEach(keyed.sql, keyed.params, [&](const db::Row& r) {
            QStringList cells;
            for (int c = 0; c < kGroupColumns - 1; ++c)
                cells << (c == 15 ? QString::number(r.value(c).toDouble()) : r.value(c).toString());
            rows << cells;
            return true;
        });
        return rows;
    };
    if (LoadGroupRows(s, keyed) != plainWizardRows()) {
        std::fprintf(stderr, "the wizard's list and the plain loop's differ\n");
        return 1;
    }

    const QString vehiclesSql = QStringLiteral(
        "SELECT a.ID,b.name as J_MAKE,c.name as J_MODEL,a.RNT,a.RN,a.CNR,a.MMT,a.MAKE,a.MODEL,a.COLOR,"
        "a.TTC,a.CAT,a.MYR,a.VIN,a.PTC,a.STC,a.ITC,a.IDT,a.DESCR,a.PHT from fb_cars a "
        "LEFT JOIN fb_cars_make b ON (b.id=a.make) "
        "LEFT JOIN fb_cars_models c ON (c.id=a.model and c.make=a.make) "
        "ORDER BY CAST(a.RN AS VARCHAR(32) CHARACTER SET UTF8) COLLATE UNICODE_CI");
    // The departments read and put in the Russian order of their names in memory: the server's sort
    // under the Unicode collation costs more than the read itself.
    struct RawDepartment {
        qint64 id, parent;
        QString name, sname, color;
    };
    const auto rawDepartments = [&] {
        std::vector<RawDepartment> out;
        s.queryEach(QStringLiteral("SELECT a.id,a.parent,a.name,a.sname,a.color from fb_pod a"), {}, [&](const db::Row& r) {
            out.push_back({r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toString(), r.value(3).toString(),
                           r.value(4).toString()});
            return true;
        });
        text::SortInRussianOrder(out, [](const RawDepartment& d) -> const QString& { return d.name; });
        return out;
    };
    const std::vector<Action> actions = {
        // Sixteen turns a side: with four, two whole runs on a busy machine gave figures a third
        // apart. The picker keeps its rows: they are let go untimed, before each side.
        {"picker hst list (100 000)", [&] { pickerRows.clear(); },
         [&] { pickerRows = LoadPickerRows(s, pickermode::kRoomOwners, 0, {}); },
         [&] {
             const PickerStatements st = PickerStatementsFor(pickermode::kRoomOwners, 0, {});
             s.scalar(st.count, st.params);
             fetchAll(st.list, st.params);
         },
         0, {}, 1.3, 16},
        {"picker gkey list (keyless people)", {}, [&] { LoadPickerRows(s, pickermode::kBatchKeys, 0, {}); },
         [&] {
             const PickerStatements st = PickerStatementsFor(pickermode::kBatchKeys, 0, {});
             s.scalar(st.count, st.params);
             fetchAll(st.list, st.params);
         }},
        // Sixteen turns as well: with four, one run gave 1.48x where the others gave 0.87x to 1.13x.
        {"wizard list with keys", [&] { wizardRows.clear(); }, [&] { wizardRows = LoadGroupRows(s, keyed); },
         [&] { wizardRows = plainWizardRows(); }, 0, {}, 1.3, 16},
        {"picker in-list filter (100 000 loaded)", [&] { picker->onClearFilter(); picker->onApplyFilter(); },
         [&] {
             picker->filterFields[1]->setText(surname);
             picker->onApplyFilter();
             if (picker->shownCount() != 1)
                 std::printf("unexpected filtered rows: %d\n", picker->shownCount());
         },
         [&] {
             // The same filter as a plain loop over the same strings.
             int shown = 0;
             for (const QString& name : surnames)
                 shown += QString::compare(name, surname, Qt::CaseInsensitive) == 0 ? 1 : 0;
             if (shown != 1)
                 std::printf("unexpected plain matches: %d\n", shown);
         },
         100},
        {"property change, 1 000 people", {}, [&] { ChangeProperty(s, GroupProperty::Balance, 5.0, ticked); },
         [&] {
             // Per batch of 10 (ours commits as often) one UPDATE naming the batch's people.
             for (int from = 0; from < ticked.size(); from += kGroupCommitBatch) {
                 db::Params p{{QStringLiteral("v1"), 5.0}};
                 const QString in = idList(ticked.mid(from, kGroupCommitBatch), p);
                 s.begin();
                 s.exec(QStringLiteral("UPDATE fb_usr SET balance=:v1 WHERE id IN (%1)").arg(in), p);
                 s.commit();
             }
         },
         0,
         [&](const Action& a) {
             const auto undo = [&] { s.exec(QStringLiteral("UPDATE fb_usr SET balance=1 WHERE balance<>1")); };
             const auto changed = [&] {
                 return rowsOf(s, QStringLiteral("person"), QStringLiteral("SELECT id,balance FROM fb_usr WHERE balance<>1 ORDER BY id"));
             };
             sameRows("property change", undo, {}, a, changed);
         }},
        {"schedule extension, 1 000 people", resetSchedules,
         [&] { ExtendSchedules(s, tickedSet, 71, 81, kYear); },
         [&] {
             // The same rows by the best plain SQL: the ticked people's rows with the schedule,
             // read by their ids (a thousand to a statement, looked up in the index); per batch of
             // 10 rows the batch's people locked, the two slot updates and the keys' queue entries
             // in the rows' order, each one statement for the batch; the waiting entries read once.
             QSet<QString> waiting = waitingOf(3);
             QVector<qint64> people;
             for (const QString& id : tickedSet)
                 people << id.toLongLong();
             std::sort(people.begin(), people.end());
             QVector<db::Row> read;
             for (const QString& list : db::PlainIdLists(people))
                 read += s.query(QStringLiteral("SELECT a.userid,a.flag1,a.gyear1,b.id,b.flag3 FROM fb_tdg a LEFT JOIN fb_key b on "
                                                "(b.guid=a.userid and b.dn=a.flag1) WHERE (((a.gyear1=:gy) and (a.graph1=:gr)) OR "
                                                "((a.gyear2=:gyb) and (a.graph2=:grb))) AND a.userid IN (")
                                     + list + QStringLiteral(") order by a.userid,a.flag1,b.id"),
                                 {{QStringLiteral("gy"), kYear}, {QStringLiteral("gr"), 71}, {QStringLiteral("gyb"), kYear},
                                  {QStringLiteral("grb"), 71}})
                             .rows;
             const auto write = [&](int from, int to) {
                 QVector<qint64> batchPeople;
                 for (int i = from; i < to; ++i)
                     batchPeople << read[i].value(0).toLongLong();
                 s.begin();
                 const QSet<qint64> standing = lockPeople(batchPeople);
                 QStringList slotRows, moving, keys;
                 db::Params p{{QStringLiteral("gy"), kYear}, {QStringLiteral("gr"), 71}};
                 for (int i = from; i < to; ++i) {
                     const db::Row& r = read[i];
                     if (!standing.contains(r.value(0).toLongLong()))
                         continue;
                     const QString n = QString::number(slotRows.size());
                     const QString slot = QStringLiteral("(userid=:u%1 AND flag1=:f%1)").arg(n);
                     slotRows << slot;
                     if (r.value(2).isNull() || r.value(2).toInt() != kYear)
                         moving << slot;
                     p.set(QStringLiteral("u") + n, r.value(0)).set(QStringLiteral("f") + n, r.value(1));
                     if (!r.value(3).isNull() && r.value(4).toInt() != 1)
                         keys << QString::number(r.value(3).toLongLong());
                 }
                 if (!slotRows.isEmpty()) {
                     if (!moving.isEmpty())
                         s.exec(QStringLiteral("UPDATE fb_tdg SET gyear1=gyear2,graph1=graph2 WHERE gyear2=:gy AND graph2=:gr AND (")
                                    + moving.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                                p);
                     db::Params next = p;
                     next.set(QStringLiteral("gy2"), kYear + 1).set(QStringLiteral("gr2"), 81);
                     s.exec(QStringLiteral("UPDATE fb_tdg SET gyear2=:gy2,graph2=:gr2 WHERE gyear1=:gy AND graph1=:gr AND (")
                                + slotRows.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                            next);
                     queueKeys(keys, waiting);
                 }
                 s.commit();
             };
             for (int from = 0; from < read.size(); from += kGroupCommitBatch)
                 write(from, std::min<int>(from + kGroupCommitBatch, read.size()));
         },
         0,
         [&](const Action& a) {
             // Both sides from the same state (no slot extended, an empty queue): the access rows'
             // slots and the keys queued, in the order they were written.
             const auto extended = [&] {
                 return rowsOf(s, QStringLiteral("slot"),
                               QStringLiteral("SELECT userid,flag1,gyear1,graph1,gyear2,graph2 FROM fb_tdg WHERE graph2 IS NOT NULL "
                                              "ORDER BY userid,flag1"))
                     + rowsOf(s, QStringLiteral("queue"), QStringLiteral("SELECT type_upd,id_upd,flag_upd FROM fb_upd ORDER BY id"));
             };
             sameRows("schedule extension", {}, resetSchedules, a, extended);
         }},
        // The access rows and queue entries each turn replaces are swept up before each side.
        {"sd3 to access 1, 1 000 people", [&] { sweep({"fb_tdg", "fb_upd"}); },
         [&] { WriteAccessTemplates(s, AccessCopyChoice::OnlyAccess, targets, templates, kYear); },
         [&] {
             // Per batch of 10 (ours commits as often): the batch's people locked, one DELETE of
             // their access rows (the people named by ids formatted into the text, each looked up
             // in the index) and one INSERT ... SELECT of their new rows from a table of their ids,
             // and the keys' queue entries in order; the waiting entries read once a run and
             // deleted where there are any.
             QSet<QString> waiting = waitingOf(3);
             for (int done = 0; done < targets.size(); done += kAccessCopyBatch) {
                 QVector<qint64> batch;
                 for (int i = done; i < std::min<int>(done + kAccessCopyBatch, targets.size()); ++i)
                     batch << targets[i].person;
                 s.begin();
                 const QSet<qint64> standing = lockPeople(batch);
                 QStringList people, keys;
                 for (int i = done; i < std::min<int>(done + kAccessCopyBatch, targets.size()); ++i)
                     if (standing.contains(targets[i].person)) {
                         people << QString::number(targets[i].person);
                         keys << targets[i].keys;
                     }
                 if (!people.isEmpty()) {
                     const QString in = people.join(QLatin1Char(','));
                     s.exec(QStringLiteral("DELETE FROM fb_tdg WHERE flag1=1 AND userid IN (%1)").arg(in));
                     // Scheme 1, the schedules 71 and 81 of this year and the next, access 1, from
                     // a table of the people's ids in their order.
                     QStringList rows;
                     for (int i = 0; i < people.size(); ++i)
                         rows << QStringLiteral("SELECT %1%2,%3%4 FROM rdb$database")
                                     .arg(i)
                                     .arg(QLatin1String(i == 0 ? " N" : ""))
                                     .arg(people[i])
                                     .arg(QLatin1String(i == 0 ? " P" : ""));
                     s.exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) SELECT P,1,%1,71,%2,81,1 "
                                           "FROM (")
                                .arg(kYear)
                                .arg(kYear + 1)
                            + rows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ORDER BY N"));
                     queueKeys(keys, waiting);
                 }
                 s.commit();
             }
         },
         0,
         [&](const Action& a) {
             const auto undo = [&] {
                 s.exec(QStringLiteral("UPDATE fb_tdg SET gyear2=NULL, graph2=NULL WHERE gyear2 IS NOT NULL"));
                 s.exec(QStringLiteral("DELETE FROM fb_upd"));
             };
             const auto written = [&] {
                 return rowsOf(s, QStringLiteral("access"),
                               QStringLiteral("SELECT userid,td,gyear1,graph1,gyear2,graph2,flag1 FROM fb_tdg WHERE gyear2 IS NOT NULL "
                                              "ORDER BY userid,flag1,td"))
                        + rowsOf(s, QStringLiteral("queue"), QStringLiteral("SELECT type_upd,id_upd,flag_upd FROM fb_upd ORDER BY id"));
             };
             sameRows("sd3", undo, {}, a, written);
         }},
        {"gkey, 1 000 keys to keyless people", resetKeys,
         [&] {
             QString error;
             AssignBatchKeys(s, keyTexts, keyPeople, keyTime, &error);
             if (!error.isEmpty())
                 std::printf("gkey failed: %s\n", qPrintable(error));
         },
         [&] { rawBatchKeys(true); }, 0,
         [&](const Action& a) {
             const auto written = [&] {
                 return rowsOf(s, QStringLiteral("key"),
                               QStringLiteral("SELECT id,uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag1,flag2,flag3,flag4,odo,dn,cid,"
                                              "extcode FROM fb_key WHERE id>=5000000 ORDER BY id"))
                        + rowsOf(s, QStringLiteral("history"), QStringLiteral("SELECT id,usr,usr_fn FROM fb_key_h ORDER BY seq"))
                        + rowsOf(s, QStringLiteral("queue"), QStringLiteral("SELECT type_upd,id_upd,flag_upd FROM fb_upd ORDER BY id"))
                        + rowsOf(s, QStringLiteral("journal"), QStringLiteral("SELECT evnt,usr,sync FROM fb_syl ORDER BY seq"));
             };
             numberRows(s, true);
             sameRows("gkey", {}, resetKeys, a, written);
             numberRows(s, false);
         }},
        // Shown only: the same raw side without its locking read, the price of the guarantee that a
        // person deleted on another workstation meanwhile gets no key.
        {"gkey, raw side without the locking read", resetKeys,
         [&] {
             QString error;
             AssignBatchKeys(s, keyTexts, keyPeople, keyTime, &error);
         },
         [&] { rawBatchKeys(false); }, 0, {}, 0},
        {"archive list (100 000)", {}, [&] { LoadArchive(s, {}, 0, false); },
         [&] {
             fetchAll(QStringLiteral("SELECT id,tabnum,fname,lname,sname,dolztxt,podrtxt,deldate,delauthor,dolz,podr "
                                     "FROM fb_usr_del ORDER BY deldate"));
         }},
        // The table shows the vehicles by plate in the Russian order: the raw side sorts the same way.
        {"vehicle table (20 000)", {}, [&] { LoadVehicles(s); }, [&] { fetchAll(vehiclesSql); }, 0,
         [&](const Action&) {
             QStringList ours;
             for (const Vehicle& v : LoadVehicles(s))
                 ours << QString::number(v.id);
             QStringList raw;
             s.queryEach(vehiclesSql, {}, [&](const db::Row& r) {
                 raw << r.value(0).toString();
                 return true;
             });
             bench::requireSame("vehicle table, ids in order", ours, raw);
         }},
        // The tree lists the departments by name in the Russian order: the raw side sorts the same way.
        {"department tree (5 000)", {}, [&] { PlaceDepartments(LoadDepartments(s)); }, [&] { rawDepartments(); }, 0,
         [&](const Action&) {
             QStringList ours, raw;
             for (const Department& d : LoadDepartments(s))
                 ours << QString::number(d.id);
             for (const RawDepartment& d : rawDepartments())
                 raw << QString::number(d.id);
             bench::requireSame("department tree, ids in the Russian order", ours, raw);
         }},
        {"group deletion, 200 people (archive)", {},
         [&] { wizardDelete(nextDeletion(), QStringLiteral("Фамилия Имя")); },
         [&] { rawDeletion(nextDeletion()); },
         0,
         [&](const Action&) {
             // The 200 people a turn takes: ours on one run of them, the raw side on the next.
             const QString journal = QStringLiteral("DELETE FROM fb_syl WHERE evnt=:t");
             const db::Params text{{QStringLiteral("t"), QStringLiteral("Удален пользователь \"Фамилия Имя\"")}};
             numberRows(s, true);
             s.exec(journal, text);
             const QStringList oursIds = nextDeletion();
             wizardDelete(oursIds, QStringLiteral("Фамилия Имя"));
             const QStringList ours = deletedState(oursIds);
             s.exec(journal, text);
             const QStringList rawIds = nextDeletion();
             rawDeletion(rawIds);
             const QStringList raw = deletedState(rawIds);
             numberRows(s, false);
             bench::requireSame("group deletion", ours, raw);
         }},
    };

    // The connection the register's loaders use.
    session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    picker = std::make_unique<PeoplePickerDialog>();
    PickerInput hst;
    hst.mode = pickermode::kRoomOwners;
    picker->prepare(hst);
    picker->cancelInfoBox();
    std::printf("picker rows loaded: %d\n", picker->grid->DataRowCount());
    for (int r = 1; r <= picker->grid->DataRowCount(); ++r)
        surnames << picker->grid->Cells(PickSurname, r);
    // An argument keeps only the figures whose name contains it.
    const std::vector<std::string> args = bench::args(argc, argv);
    const QString only = args.empty() ? QString() : QString::fromStdString(args[0]);
    for (const Action& a : actions) {
        if (!only.isEmpty() && !QString::fromUtf8(a.name).contains(only))
            continue;
        if (a.check)
            a.check(a);
        // In turns, the first side alternating, the setup (untimed) ahead of each side.
        const bench::Pair turns = bench::medianInTurns(a.turns, a.ours, a.raw, a.setup);
        const double o = turns.ours, r = turns.raw;
        std::printf("%-40s %8.1f ms   raw SQL %8.1f ms\n", a.name, o, r);
        std::printf("%-40s / raw SQL: %.2fx\n", a.name, r > 0 ? o / r : 0.0);
        if (a.limitMs > 0)
            bench::figureWithin(a.name, o, r, a.limitMs);
        else
            bench::figure(a.name, o, r, a.targetRatio);
        std::fflush(stdout);
    }
    picker.reset();
    session::CloseMainConnections();
    return 0;
}
