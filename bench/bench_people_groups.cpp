// Lists and bulk writes of the people register on a large installation: the picker's lists (hst,
// gkey), the picker's own filter over its 100 000 loaded rows and the wizard's list with keys over
// 100 000 people, 100 000 keys and 200 000 access rows; a property change, a schedule extension, an
// access copy (sd3) and batch keys (gkey) for 1 000 ticked people; the archive list of 100 000
// deleted people, the vehicle table of 20 000 vehicles, the tree of 5 000 departments and the
// group deletion of 200 people into the archive. Each beside the best raw SQL for the same rows
// (medians of four turns, the first side alternating, each side after its untimed reset); the
// wizard's list beside a plain loop keeping the same texts, the in-list filter beside a plain loop
// over the same surnames.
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
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/ui/grid.h"
#include "support/fbfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>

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
const int kDeleted = bench::sized(200, 20);
const int kFirstDeleted = bench::sized(98000, 150);
constexpr qint64 kFirst = 1900000000000;
constexpr int kYear = 2030;

QString setupSql()
{
    return QStringLiteral(
               "INSERT INTO fb_gra (id, id2, name, vyear) VALUES (71, 1, 'Смены', %2);\n"
               "INSERT INTO fb_gra (id, id2, name, vyear) VALUES (81, 2, 'Смены след.', %3);\n"
               "SET TERM ^ ;\n"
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
               "      INSERT INTO fb_key (id, guid, dn, flag3, fblock, gdate) VALUES (3000000 + :n, %4 + :n, 1, 0, 0, CURRENT_DATE);\n"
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
        .arg(kFirst);
}

struct Action {
    const char* name;
    std::function<void()> setup;
    std::function<void()> ours;
    std::function<void()> raw;
    double limitMs = 0; // when set, ours must take at most this long (the raw side is shown beside)
};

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
    const auto resetSchedules = [&] {
        s.exec(QStringLiteral("UPDATE fb_tdg SET gyear2=NULL, graph2=NULL"));
        s.exec(QStringLiteral("DELETE FROM fb_upd"));
    };

    const QVector<AccessTarget> targets = CollectAccessTargets(s, AccessCopyChoice::OnlyAccess, 1, ticked);
    const QVector<AccessTemplate> templates{{1, 71, 81}};
    QStringList keyTexts;
    QVector<BatchKeyPerson> keyPeople;
    for (int i = 0; i < kTicked; ++i) {
        keyTexts << QString::number(5000000 + i);
        keyPeople.push_back({kFirst + 10 * i, QStringLiteral("Фамилия Имя")});
    }
    const auto resetKeys = [&] {
        s.exec(QStringLiteral("DELETE FROM fb_key WHERE id>=5000000"));
        s.exec(QStringLiteral("DELETE FROM fb_key_h"));
        s.exec(QStringLiteral("DELETE FROM fb_syl"));
        s.exec(QStringLiteral("DELETE FROM fb_upd"));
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
    const auto queue = [&](int type, const QString& id, int flag) {
        s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=:v1 AND id_upd=:v2"),
               {{QStringLiteral("v1"), type}, {QStringLiteral("v2"), id}});
        s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (:v1,:v2,:v3,'now')"),
               {{QStringLiteral("v1"), type}, {QStringLiteral("v2"), id}, {QStringLiteral("v3"), flag}});
    };
    const auto rawDelete = [&](const QString& id) {
        const db::Params user{{QStringLiteral("user"), id}};
        s.begin();
        if (exists(s, "SMILART_USRS"))
            s.exec(QStringLiteral("UPDATE smilart_usrs SET status=3 WHERE uid=:uid"), {{QStringLiteral("uid"), id}});
        for (const auto& row : s.query(QStringLiteral("SELECT DISTINCT dvs FROM fb_hst WHERE usr=:v1"), {{QStringLiteral("v1"), id}}).rows)
            queue(6, row.value(0).toString(), 1);
        for (const auto& row : s.query(QStringLiteral("SELECT id,flag3 FROM fb_key WHERE guid=:v1"), {{QStringLiteral("v1"), id}}).rows) {
            s.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:v1,'now',0,:v2)"),
                   {{QStringLiteral("v1"), row.value(0)}, {QStringLiteral("v2"), QString()}});
            if (row.value(1).toInt() != 1)
                queue(3, row.value(0).toString(), 2);
        }
        s.exec(QStringLiteral("UPDATE fb_key SET guid=0,gdate=:v2,cid=:v4 WHERE guid=:v3"),
               {{QStringLiteral("v2"), QDate(1900, 1, 1)}, {QStringLiteral("v4"), 0}, {QStringLiteral("v3"), id}});
        s.exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid=:user"), user);
        s.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE userid=:user"), user);
        s.exec(QStringLiteral("DELETE FROM fb_do WHERE dusr=:user"), user);
        s.exec(QStringLiteral("DELETE FROM fb_cars_usr WHERE usr=:id"), {{QStringLiteral("id"), id}});
        s.exec(QStringLiteral("INSERT INTO fb_usr_del SELECT a.ID,a.TABNUM,a.FNAME,a.LNAME,a.SNAME,a.DOLZ,a.PODR,a.DOP1,a.DOP2,"
                              "a.DOP3,a.DOP4,a.DIS,a.FL,a.GUEST,a.FLAG1,a.FLAG2,a.WEB_LOGIN,a.WEB_PASS,a.PHT,a.DIST_ACT,"
                              "a.DIST_DES,a.DIST_DAT,a.BALANCE,a.PHONE,a.EMAIL,COALESCE(b.name,''),COALESCE(c.name,''),"
                              "CURRENT_TIMESTAMP,CAST(:login AS VARCHAR(100)),a.CREATE_DATE FROM fb_usr a LEFT JOIN fb_dol b "
                              "ON (b.id=a.dolz) LEFT JOIN fb_pod c ON (c.id=a.podr) WHERE a.id=:id"),
               {{QStringLiteral("id"), id}, {QStringLiteral("login"), QStringLiteral("admin")}});
        s.exec(QStringLiteral("DELETE FROM fb_usr WHERE id=:id"), {{QStringLiteral("id"), id}});
        s.exec(QStringLiteral("DELETE FROM fb_hst WHERE usr=:id"), {{QStringLiteral("id"), id}});
        s.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,1)"),
               {{QStringLiteral("v1"), QStringLiteral("Удален пользователь \"Фамилия Имя\"")}, {QStringLiteral("v2"), QStringLiteral("admin")}});
        s.commit();
        image.begin();
        image.exec(QStringLiteral("INSERT INTO UDC_DEL SELECT * FROM UDC WHERE userid=:user"), user);
        image.exec(QStringLiteral("INSERT INTO UPH_DEL SELECT * FROM UPH WHERE userid=:user"), user);
        image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), user);
        image.exec(QStringLiteral("DELETE FROM udc WHERE userid=:user"), user);
        for (const char* table : {"HIKVISION_FACES", "HIKVISION_FINGERS", "DAHUA_FACES", "DAHUA_FINGERS", "UFACE_FACES", "UFACE_FINGERS"})
            if (exists(image, table))
                image.exec(QStringLiteral("DELETE FROM %1 WHERE userid=:user").arg(QString::fromLatin1(table)), user);
        image.commit();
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
    QVector<QStringList> wizardRows;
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
    if (LoadGroupRows(s, keyed) != plainWizardRows())
        std::printf("the wizard's list and the plain loop's differ\n");

    const std::vector<Action> actions = {
        {"picker hst list (100 000)", {}, [&] { LoadPickerRows(s, pickermode::kRoomOwners, 0, {}); },
         [&] {
             const PickerStatements st = PickerStatementsFor(pickermode::kRoomOwners, 0, {});
             s.scalar(st.count, st.params);
             fetchAll(st.list, st.params);
         }},
        {"picker gkey list (keyless people)", {}, [&] { LoadPickerRows(s, pickermode::kBatchKeys, 0, {}); },
         [&] {
             const PickerStatements st = PickerStatementsFor(pickermode::kBatchKeys, 0, {});
             s.scalar(st.count, st.params);
             fetchAll(st.list, st.params);
         }},
        {"wizard list with keys", [&] { wizardRows.clear(); }, [&] { wizardRows = LoadGroupRows(s, keyed); },
         [&] { wizardRows = plainWizardRows(); }},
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
             s.begin();
             for (int i = 0; i < ticked.size(); ++i) {
                 s.exec(QStringLiteral("UPDATE fb_usr SET balance=:v1 WHERE id=:id"),
                        {{QStringLiteral("v1"), 6.0}, {QStringLiteral("id"), ticked[i].toLongLong()}});
                 if ((i + 1) % 10 == 0) {
                     s.commit();
                     s.begin();
                 }
             }
             s.commit();
         }},
        {"schedule extension, 1 000 people", resetSchedules,
         [&] { ExtendSchedules(s, tickedSet, 71, 81, kYear); },
         [&] {
             // The same rows by the best plain SQL: per batch of 10 rows the two slot updates and
             // the queue's delete and insert, each one statement for the batch.
             const db::Result r = s.query(
                 QStringLiteral("SELECT a.userid,a.flag1,a.gyear1,b.id,b.flag3 FROM fb_tdg a LEFT JOIN fb_key b on "
                                "(b.guid=a.userid and b.dn=a.flag1) WHERE ((a.gyear1=:gy) and (a.graph1=:gr)) OR "
                                "((a.gyear2=:gyb) and (a.graph2=:grb)) order by a.userid"),
                 {{QStringLiteral("gy"), kYear}, {QStringLiteral("gr"), 71}, {QStringLiteral("gyb"), kYear},
                  {QStringLiteral("grb"), 71}});
             QStringList slotRows, moving, keys;
             db::Params p{{QStringLiteral("gy"), kYear}, {QStringLiteral("gr"), 71}}, k;
             const auto write = [&] {
                 if (slotRows.isEmpty())
                     return;
                 s.begin();
                 if (!moving.isEmpty())
                     s.exec(QStringLiteral("UPDATE fb_tdg SET gyear1=gyear2,graph1=graph2 WHERE gyear2=:gy AND graph2=:gr AND (")
                                + moving.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                            p);
                 db::Params next = p;
                 next.set(QStringLiteral("gy2"), kYear + 1).set(QStringLiteral("gr2"), 81);
                 s.exec(QStringLiteral("UPDATE fb_tdg SET gyear2=:gy2,graph2=:gr2 WHERE gyear1=:gy AND graph1=:gr AND (")
                            + slotRows.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                        next);
                 if (!keys.isEmpty()) {
                     const QString in = keys.join(QLatin1Char(','));
                     s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd IN (%1)").arg(in), k);
                     s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3,CAST(id AS VARCHAR(64)),"
                                           "1,'now' FROM fb_key WHERE id IN (%1)")
                                .arg(in),
                            k);
                 }
                 s.commit();
                 slotRows.clear();
                 moving.clear();
                 keys.clear();
                 p = db::Params{{QStringLiteral("gy"), kYear}, {QStringLiteral("gr"), 71}};
                 k = {};
             };
             for (int i = 0; i < r.size(); ++i) {
                 if (!tickedSet.contains(r.value(i, 0).toString()))
                     continue;
                 const QString n = QString::number(slotRows.size());
                 const QString slot = QStringLiteral("(userid=:u%1 AND flag1=:f%1)").arg(n);
                 slotRows << slot;
                 if (r.value(i, 2).isNull() || r.value(i, 2).toInt() != kYear)
                     moving << slot;
                 p.set(QStringLiteral("u") + n, r.value(i, 0)).set(QStringLiteral("f") + n, r.value(i, 1));
                 if (!r.value(i, 3).isNull() && r.value(i, 4).toInt() != 1) {
                     keys << QStringLiteral(":k") + n;
                     k.set(QStringLiteral("k") + n, r.value(i, 3).toString());
                 }
                 if (slotRows.size() == 10)
                     write();
             }
             write();
         }},
        {"sd3 to access 1, 1 000 people", {}, [&] { WriteAccessTemplates(s, AccessCopyChoice::OnlyAccess, targets, templates, kYear); },
         [&] {
             int done = 0;
             while (done < targets.size()) {
                 s.begin();
                 const int end = std::min<int>(done + 10, targets.size());
                 for (int i = done; i < end; ++i) {
                     s.exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid=:usr_id and flag1=:fl"),
                            {{QStringLiteral("usr_id"), targets[i].person}, {QStringLiteral("fl"), 1}});
                     s.exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) VALUES "
                                           "(:u,:td,:gy1,:gr1,:gy2,:gr2,:fl)"),
                            {{QStringLiteral("u"), targets[i].person}, {QStringLiteral("td"), 1}, {QStringLiteral("gy1"), kYear},
                             {QStringLiteral("gr1"), 71}, {QStringLiteral("gy2"), kYear + 1}, {QStringLiteral("gr2"), 81},
                             {QStringLiteral("fl"), 1}});
                     for (const QString& key : targets[i].keys) {
                         s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd=:v2"), {{QStringLiteral("v2"), key}});
                         s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (3,:v2,1,'now')"),
                                {{QStringLiteral("v2"), key}});
                     }
                 }
                 s.commit();
                 done = end;
             }
         }},
        {"gkey, 1 000 keys to keyless people", resetKeys,
         [&] {
             QString error;
             AssignBatchKeys(s, keyTexts, keyPeople, QDateTime::currentDateTime(), &error);
         },
         [&] {
             fetchAll(QStringLiteral("select distinct(userid) from fb_tdg"));
             s.begin();
             for (int i = 0; i < keyPeople.size(); ++i) {
                 const qint64 key = keyTexts[i].toLongLong();
                 s.exec(QStringLiteral("INSERT INTO fb_KEY (uid,expd,fblock,gdate,tip,guid,descr,inhex,expt,flag2,flag3,flag4,"
                                       "odo,id,flag1,dn,cid,extcode) VALUES (:v1,:v2,0,:v5,1,:guid,:v6,:v7,:v9,:v10,:v11,"
                                       ":v12,:v13,:v14,255,1,0,0)"),
                        {{QStringLiteral("v1"), QString()}, {QStringLiteral("v2"), QDate(1900, 1, 1)},
                         {QStringLiteral("v5"), QDate(1900, 1, 1)}, {QStringLiteral("guid"), keyPeople[i].id},
                         {QStringLiteral("v6"), QStringLiteral("bench")}, {QStringLiteral("v7"), QStringLiteral("000000000000")},
                         {QStringLiteral("v9"), -1}, {QStringLiteral("v10"), 0}, {QStringLiteral("v11"), 0},
                         {QStringLiteral("v12"), 0}, {QStringLiteral("v13"), 0}, {QStringLiteral("v14"), key}});
                 s.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:v1,'now',:v3,:v4)"),
                        {{QStringLiteral("v1"), key}, {QStringLiteral("v3"), keyPeople[i].id}, {QStringLiteral("v4"), keyPeople[i].name}});
                 s.exec(QStringLiteral("DELETE FROM fb_upd WHERE type_upd=3 AND id_upd=:v2"), {{QStringLiteral("v2"), keyTexts[i]}});
                 s.exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (3,:v2,1,'now')"),
                        {{QStringLiteral("v2"), keyTexts[i]}});
                 s.exec(QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,0)"),
                        {{QStringLiteral("v1"), QStringLiteral("Добавлен новый ключ \"") + keyTexts[i] + u'"'},
                         {QStringLiteral("v2"), QStringLiteral("admin")}});
                 if ((i + 1) % 100 == 0) {
                     s.commit();
                     s.begin();
                 }
             }
             s.commit();
         }},
        {"archive list (100 000)", {}, [&] { LoadArchive(s, {}, 0, false); },
         [&] {
             fetchAll(QStringLiteral("SELECT id,tabnum,fname,lname,sname,dolztxt,podrtxt,deldate,delauthor,dolz,podr "
                                     "FROM fb_usr_del ORDER BY deldate"));
         }},
        {"vehicle table (20 000)", {}, [&] { LoadVehicles(s); },
         [&] {
             fetchAll(QStringLiteral(
                 "SELECT a.ID,b.name as J_MAKE,c.name as J_MODEL,a.RNT,a.RN,a.CNR,a.MMT,a.MAKE,a.MODEL,a.COLOR,"
                 "a.TTC,a.CAT,a.MYR,a.VIN,a.PTC,a.STC,a.ITC,a.IDT,a.DESCR,a.PHT from fb_cars a "
                 "LEFT JOIN fb_cars_make b ON (b.id=a.make) "
                 "LEFT JOIN fb_cars_models c ON (c.id=a.model and c.make=a.make) ORDER BY a.RN"));
         }},
        {"department tree (5 000)", {}, [&] { PlaceDepartments(LoadDepartments(s)); },
         [&] { fetchAll(QStringLiteral("SELECT a.id,a.parent,a.name,a.sname,a.color from fb_pod a ORDER BY a.name")); }},
        {"group deletion, 200 people (archive)", {},
         [&] {
             // As the wizard's deletion runs it: one deletion per ticked row, in the list's order.
             const DeleteEnvironment env = CurrentDeleteEnvironment();
             for (const QString& id : nextDeletion())
                 if (!DeletePerson(s, image, {id, true, QStringLiteral("Фамилия Имя")}, env).deleted)
                     std::printf("deletion failed: %s\n", qPrintable(id));
         },
         [&] { for (const QString& id : nextDeletion()) rawDelete(id); }},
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
        // In turns, the first side alternating, the setup (untimed) ahead of each side.
        const bench::Pair turns = bench::medianInTurns(4, a.ours, a.raw, a.setup);
        const qint64 o = qint64(turns.ours), r = qint64(turns.raw);
        std::printf("%-40s %6lld ms   raw SQL %6lld ms\n", a.name, static_cast<long long>(o), static_cast<long long>(r));
        std::printf("%-40s / raw SQL: %.2fx\n", a.name, r > 0 ? double(o) / double(r) : 0.0);
        if (a.limitMs > 0)
            bench::figureWithin(a.name, o, r, a.limitMs);
        else
            bench::figure(a.name, o, r);
        std::fflush(stdout);
    }
    picker.reset();
    session::CloseMainConnections();
    return 0;
}
