// The devices section on a large installation: 2 000 controllers (a tenth CAN devices, a fifth
// two-point controllers) in 300 sections five deep, 10 000 people with keys in access schemes.
// Each figure stands beside the raw SQL of the same work read into memory.
//
//   bench_devices [runs] [--small]   (default 5 turns a side, rounded up to even, the medians count;
//                                     needs the local Firebird server)
#include "bench.h"
#include "devices/devicetable.h"
#include "devices/devicetree.h"
#include "devices/groupoperations.h"
#include "devices/controllers.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/ui/controllersettingspage.h"
#include "devices/ui/devicepropertypager.h"
#include "access/ui/accessregister.h"
#include "devices/ui/devicetreemodel.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/db/db.h"
#include "platform/text/network.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vessar::devices;
using vessar::db::Session;

namespace {

constexpr qint64 kBigSection = 1800000000000;
const int kControllers = bench::sized(2000, 300);
const int kInBigSection = bench::sized(500, 100);
const int kPeople = bench::sized(10000, 300);

QString dataSql()
{
    return QStringLiteral(
        "CREATE TABLE FB_DVS_TREE (NAME VARCHAR(100),HINT VARCHAR(100), ID BIGINT, PARENT BIGINT, DTYPE SMALLINT, "
        "HASDVS SMALLINT, HASDIR SMALLINT, FLAG SMALLINT);\n"
        "CREATE INDEX FB_DVS_TREE_IDX1 ON FB_DVS_TREE (PARENT);\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE c INTEGER = 0; DECLARE l INTEGER; DECLARE n INTEGER = 0; DECLARE k INTEGER = 0;\n"
        "DECLARE id VARCHAR(12); DECLARE g BIGINT; BEGIN\n"
        // 60 chains of five nested sections: 300 sections, five deep.
        "  WHILE (c < 60) DO BEGIN l = 0;\n"
        "    WHILE (l < 5) DO BEGIN\n"
        "      INSERT INTO FB_DVS_TREE (NAME, ID, PARENT, HASDVS, HASDIR) VALUES (_UTF8 'Раздел ' || :c || '.' || :l,\n"
        "        1800000000000 + :c * 10 + :l, IIF(:l = 0, 0, 1800000000000 + :c * 10 + :l - 1), 1, IIF(:l < 4, 1, 0));\n"
        "      l = l + 1; END\n"
        "    c = c + 1; END\n"
        // 2 000 controllers: every tenth a CAN device, a fifth two-point; 500 in the first section.
        "  WHILE (n < %1) DO BEGIN\n"
        "    id = IIF(MOD(n, 10) = 0, '00CA3A', IIF(MOD(n, 5) = 1, '00003B', '00003A')) || LPAD(n, 6, '0');\n"
        "    g = IIF(n < %2, 1800000000000, 1800000000000 + (MOD(n, 59) + 1) * 10 + MOD(n, 5));\n"
        "    INSERT INTO fb_dvs (id, name, stat, ctr, vtype, tpn, kcap, rel, group_id)\n"
        "      VALUES (:id, _UTF8 'Контроллер ' || :n, MOD(:n, 4), 137, 1, IIF(MOD(:n, 5) = 1, 1, 0), 0, 0, :g);\n"
        "    INSERT INTO fb_odo2 (ob, kont) VALUES (500 + MOD(:n, 20), :id);\n"
        "    n = n + 1; END\n"
        // 10 000 people with a key each, the key's access number on one of 20 schemes.
        "  WHILE (k < %3) DO BEGIN\n"
        "    INSERT INTO fb_key (id, guid, gdate, flag3, dn) VALUES (4000000 + :k, 1900000000000 + :k, CURRENT_DATE, 0, 1);\n"
        "    INSERT INTO fb_tdg (userid, td, flag1) VALUES (1900000000000 + :k, 500 + MOD(:k, 20), 1);\n"
        "    k = k + 1; END\n"
        "END^\n"
        "SET TERM ; ^\n")
        .arg(kControllers)
        .arg(kInBigSection)
        .arg(kPeople);
}

void report(const char* what, const bench::Pair& p, double target = 1.3)
{
    std::printf("%-44s %9.2f ms\n", what, p.ours);
    std::printf("%-44s %9.2f ms\n", "  raw SQL of the same work", p.raw);
    std::printf("%s / raw SQL: %.2fx\n", what, p.raw > 0 ? p.ours / p.raw : 0.0);
    bench::figure(what, p.ours, p.raw, target);
}

// Reads every row and column into memory, as the raw side of each figure.
int rawRows(Session& s, const QString& sql, const vessar::db::Params& p = {}) { return s.query(sql, p).size(); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = std::max(1, bench::intArg(argc, argv, 0, bench::sized(5, 2)));
    // The cases of a few milliseconds take more turns: one run's pause of the machine is as long
    // as the work itself. Every case runs in turns with the first side alternating, the medians.
    const int quick = runs * 4;
    vessar::ui::MessageScript quiet; // no box may wait for an answer
    std::printf("preparing %d controllers in 300 sections and %d people with keys ...\n", kControllers, kPeople);
    testsupport::TestDatabases dbs(false, dataSql());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    Session& db = vessar::session::pFIBDatabase1();
    Session raw;
    raw.open(dbs.mainParams());
    vessar::session::state().setOperatorType(1);

    DevicesSectionPanel panel;
    panel.resize(1200, 800);
    panel.show();
    QCoreApplication::processEvents();

    // The table.
    const bench::Pair table = bench::medianInTurns(
        runs, [&] { panel.FillDeviceTable(QString(), false); },
        [&] { rawRows(raw, QStringLiteral("SELECT * FROM fb_dvs ORDER by name")); });
    std::printf("table rows: %d\n", panel.grid->DataRowCount());
    report("FillDeviceTable", table);

    // A poll tick of the rows in view.
    QStringList inView;
    for (int r = 1; r <= 30; ++r)
        inView << vessar::text::RemoveColons(panel.grid->Cells(ColMac, r));
    QStringList quoted;
    for (const QString& id : inView)
        quoted << QLatin1Char('\'') + id + QLatin1Char('\'');
    const bench::Pair tick = bench::medianInTurns(quick, [&] { panel.wathdogTimer(); }, [&] {
        rawRows(raw, QStringLiteral("SELECT id,stat,ctr FROM fb_dvs WHERE id IN (") + quoted.join(QLatin1Char(','))
                         + QStringLiteral(") ORDER by name"));
    });
    report("poll tick (rows in view)", tick);

    // Search "3B".
    const bench::Pair search = bench::medianInTurns(quick, [&] { SearchControllers(db, QStringLiteral("3B")); }, [&] {
        rawRows(raw, QStringLiteral("SELECT id FROM fb_dvs WHERE name CONTAINING '3B' OR id CONTAINING '3B' ORDER BY name"));
    });
    std::printf("search hits: %lld\n", static_cast<long long>(SearchControllers(db, QStringLiteral("3B")).size()));
    report("search \"3B\"", search);

    // The tree, and the opening of the section of 500 controllers.
    panel.viewSwitchButton->setChecked(true);
    const bench::Pair tree = bench::medianInTurns(quick, [&] { panel.FillDeviceTree(QString()); }, [&] {
        rawRows(raw, QStringLiteral("select name,hint,id,hasdvs,hasdir from FB_DVS_TREE where parent=0 ORDER BY name"));
        rawRows(raw, QStringLiteral("select id,name,vtype from FB_DVS where GROUP_ID=0 or GROUP_ID is NULL"));
    });
    report("FillDeviceTree", tree, 1.3);
    // Each side after the tree is filled again (untimed), the big section closed.
    QModelIndex big;
    const bench::Pair open = bench::medianInTurns(
        quick, [&] { panel.tree->expand(big); },
        [&] {
            const vessar::db::Params p{{QStringLiteral("p"), kBigSection}};
            rawRows(raw, QStringLiteral("select name,hint,id,hasdvs,hasdir from FB_DVS_TREE where parent=:p ORDER BY name"), p);
            rawRows(raw, QStringLiteral("select id,name,vtype from FB_DVS where GROUP_ID=:p"), p);
        },
        [&] {
            panel.FillDeviceTree(QString());
            big = panel.treeModel()->find([](const TVSTDvsRecord& r) { return r.sectionId == kBigSection; });
        });
    std::printf("children of the big section: %d\n",
                panel.treeModel()->rowCount(panel.treeModel()->find([](const TVSTDvsRecord& r) { return r.sectionId == kBigSection; })));
    report("opening the section of 500 controllers", open, 1.3);

    // The capacity pass of the group load: the work list, every key count, every capacity.
    int fits = 0;
    const bench::Pair capacity = bench::medianInTurns(
        runs,
        [&] {
            const QVector<dvsforload> list = LoadGroupWorkList(db, 0);
            const QHash<QString, qint64> counts = ControllerKeyCounts(db);
            fits = 0;
            for (const dvsforload& d : list)
                fits += ControllerKeyCapacity(d.id, d.kcap, d.tpn, false) >= counts.value(d.id, 0) ? 1 : 0;
        },
        [&] {
            // The best plain SQL for the same figures: the work list, the keys counted once per
            // scheme and added up per controller, the guest keys per controller.
            rawRows(raw, QStringLiteral("SELECT id,name,rel,kcap,tpn FROM fb_dvs where stat<3 order by id"));
            rawRows(raw, QStringLiteral(
                "select c.kont, sum(k.n) from (select distinct ob, kont from fb_odo2) c "
                "join (select b.td, count(a.id) n from fb_tdg b join fb_key a on (a.guid=b.userid) "
                "where a.flag3=0 and b.flag1=a.dn group by b.td) k on (k.td=c.ob) group by c.kont"));
            rawRows(raw, QStringLiteral("select c.kont, count(g.keyid) from (select distinct ob, kont from fb_odo2) c "
                                        "join fb_gkey_odo g on (g.odo=c.ob) group by c.kont"));
        });
    std::printf("controllers whose keys fit: %d\n", fits);
    report("capacity pass of the group load", capacity);

    // The property pages of a two-point 3B controller: its row and partner, the fire-alarm links
    // among 2 000 controllers, and the page " Cхемы доступа " with 500 schemes.
    for (int i = 0; i < 500; ++i)
        raw.exec(QStringLiteral("INSERT INTO fb_odo (id, name) VALUES (:i, :n)"),
                 {{QStringLiteral("i"), 600 + i}, {QStringLiteral("n"), QStringLiteral("Схема %1").arg(i)}});
    vessar::access::RegisterAccessSchemeSections();
    DevicesSectionPanel pagesPanel;
    pagesPanel.resize(1200, 800);
    pagesPanel.show();
    QCoreApplication::processEvents();
    ControllerSettingsPage* settings = ControllerSettingsPage::of(pagesPanel.pager);
    const QString edited = QStringLiteral("00003B000001");
    const bench::Pair pages = bench::medianInTurns(
        quick,
        [&] {
            pagesPanel.pager->loaddvsprop(edited, QString(), 0);
            settings->AdvOfficePager1Change(static_cast<int>(DevicePage::Schemes));
        },
        [&] {
        const vessar::db::Params p{{QStringLiteral("v0"), edited}};
        rawRows(raw, QStringLiteral("SELECT * FROM fb_dvs WHERE id=:v0"), p);
        rawRows(raw, QStringLiteral("SELECT name, vtype, rfid FROM fb_dvs WHERE id='00003B000002'"));
        rawRows(raw, QStringLiteral("select name,id,vtype from fb_dvs where id<>:v0 and tpn<>2 ORDER BY name"), p);
        rawRows(raw, QStringLiteral("select cdvs from fb_fal where mdvs=:v0"), p);
        rawRows(raw, QStringLiteral("SELECT id,name FROM fb_odo ORDER BY name"));
        rawRows(raw, QStringLiteral("SELECT ob FROM fb_odo2 WHERE kont=:v0"), p);
        });
    std::printf("fire-alarm candidates: %d\n", settings->fireLinksList->count());
    report("property pages of a controller", pages, 1.3);
    pagesPanel.hide();

    panel.hide();
    raw.close();
    vessar::session::CloseMainConnections();
    return 0;
}
