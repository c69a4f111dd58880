// Replacing a controller: the checks of the pair, the settings sent to the new controller as the
// server received them, every reference moved to the new id in one transaction, the full load of
// the new controller and the removal of the old one, and runs that fail at each step.
#include "controllerfixture.h"

#include "devices/changequeue.h"
#include "devices/controllerreplace.h"
#include "devices/devicetree.h"
#include "devices/planservice.h"
#include "platform/text/network.h"
#include "devices/ui/controllerreplacepanel.h"

#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>

using namespace vessar::devices;
using devicetest::ControllersOnServer;
namespace ui = vessar::ui;

namespace {

// Fixture for replacement runs against the server simulator and the test database. SetUp swaps the
// settings encoder for a short readable one and makes setdvs succeed. storedSource and
// addReferences then prepare the old controller, context supplies ReplaceController with its task
// runner, log and clock, and references counts the rows that name an id before and after a run.
class ControllerReplace : public ControllersOnServer {
protected:
    void SetUp() override
    {
        ControllersOnServer::SetUp();
        d().exec(QStringLiteral("delete from fb_ipd2"));
        // What the settings save lays out from stored values; it shows here what copysetup gave it.
        copySetupEncoder() = [](const DvsRow& stored, const QString& target, const CopySetupCodes& codes) {
            // Each entry shows what it was built from: the target id, the stored vtype, then the
            // filter digits followed by the fire code. P4 to P7 are markers only; the run test
            // expects other values in those four places, so it proves that the copy overwrites
            // them with blocks of its own.
            return QStringList{target, QStringLiteral("MAIN%1").arg(stored.vtype), QStringLiteral("OPT") + codes.keyFilterDigits + codes.fireCode,
                               QStringLiteral("P4"), QStringLiteral("P5"), QStringLiteral("P6"), QStringLiteral("P7")};
        };
        sim->setTaskScript(QStringLiteral("setdvs"), serversim::TaskScript::success({QStringLiteral("process")}));
    }
    void TearDown() override
    {
        // The encoder is a process-wide setting, so without this line every later test in the same
        // process would still get the readable one from SetUp.
        copySetupEncoder() = DefaultCopySetupParams;
        ControllersOnServer::TearDown();
    }
    ReplaceContext context()
    {
        ReplaceContext ctx;
        // Turns the asynchronous TaskRunner into the blocking call that the replacement expects:
        // the nested loop runs until finished delivers the outcome. The connection is made before
        // start so that the signal cannot be missed, and finished has to arrive after start has
        // returned, because a quit before exec has no effect.
        ctx.runTask = [](const QString& json, int timeout) {
            vessar::session::TaskRunner runner;
            QEventLoop loop;
            vessar::session::TaskOutcome out;
            QObject::connect(&runner, &vessar::session::TaskRunner::finished, &loop, [&](const vessar::session::TaskOutcome& o) {
                out = o;
                loop.quit();
            });
            runner.start(json, timeout);
            loop.exec();
            return out;
        };
        // The callback writes into the fixture's own list, so the context must not outlive the
        // test that made it.
        ctx.log = [this](const QString& line) { log << line; };
        // A fixed time lets the tests compare whole log lines.
        ctx.timeText = [] { return QStringLiteral("12:00:00"); };
        return ctx;
    }
    // The values are chosen to be recognisable in what is sent later: flag7 72 is 0x48, the ports
    // 7714 and 7715 are 1E22 and 1E23 in hex, and the last byte of asec, 5A, is one that the copy
    // changes.
    static void storedSource(const QString& id)
    {
        d().exec(QStringLiteral("insert into fb_dvs (id,name,stat,vtype,vor,flag7,cfr_port,cfr_port2,asec,falarm,rfid,thr,mmacoff,tpn,nmode,port,"
                                "vti,gsms,flag4,temp_sens) values (:id,'Старый',0,1,2,72,-7714,7715,'0102035A',1,'00000000010000000008000000000099',"
                                "1,1,0,1,7715,30,1,3,'')"),
                 {{"id", id}});
    }
    // Puts exactly one row into each of ten tables, so a complete move shows as a count of 10. In
    // fb_fal the id stands in cdvs, while mdvs names a different controller, which the run test
    // later expects in the update queue.
    void addReferences(const QString& id)
    {
        d().exec(QStringLiteral("insert into fb_fal (mdvs,cdvs) values ('0011AA000001',:k)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (1,:k)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_gzn2 (ob,kont) values (1,:k)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values (:k,1,1,1)"), {{"k", id}});
        d().exec(QStringLiteral("insert into linia_cdv (dvs,rd1,rd2) values (:k,1,2)"), {{"k", id}});
        d().exec(QStringLiteral("insert into smartec_dvs (dvs,rd1,rd2) values (:k,1,2)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_hst (dvs,usr) values (:k,5)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_ntf (id,dvs,evn) values ('n1',:k,1)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_evn (id,dvs,evn) values (1,:k,1)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_ipd2 (dvs) values (:k)"), {{"k", id}});
    }
    // Adds up the same ten tables that addReferences fills. The sum alone does not say which table
    // is missing, so the tests check the old and the new id together: 0 and 10 after a move, 10
    // and 0 after a failed one.
    static int references(const QString& id)
    {
        int n = rows("fb_fal", "cdvs", id) + rows("fb_odo2", "kont", id) + rows("fb_gzn2", "kont", id) + rows("fb_pld", "id", id)
            + rows("linia_cdv", "dvs", id) + rows("smartec_dvs", "dvs", id) + rows("fb_hst", "dvs", id) + rows("fb_ntf", "dvs", id)
            + rows("fb_ipd2", "dvs", id);
        return n + rows("fb_evn", "dvs", id);
    }
    // ids and tpns run in parallel and must have the same length, as tpns is read at each index of
    // ids. The text built here is also what the confirmation question quotes.
    static QVector<ReplaceListItem> items(const QStringList& ids, const QList<int>& tpns)
    {
        QVector<ReplaceListItem> out;
        for (int i = 0; i < ids.size(); ++i)
            out << ReplaceListItem{QStringLiteral("[") + vessar::text::FormatMac(ids.at(i)) + QStringLiteral("] Дверь"), ids.at(i), tpns.at(i)};
        return out;
    }

    QStringList log;
};

} // namespace

TEST_F(ControllerReplace, PairsThatMayNotBeReplaced)
{
    // source and target are positions in ids, with -1 for no selection.
    struct Case {
        const char* what;
        QStringList ids;
        QList<int> tpns;
        int source, target;
        const char* message;
    } cases[] = {
        {"no source", {"00123B000010"}, {0}, -1, 0, "Необходимо выбрать исходный контроллер."},
        {"no target", {"00123B000010"}, {0}, 0, -1, "Необходимо выбрать целевой контроллер."},
        {"the same entry", {"00123B000010", "00123B000020"}, {0, 0}, 0, 0, "Целевой и исходный контроллеры не должны совпадать."},
        {"one physical controller", {"00123B000010", "00123B000011"}, {1, 2}, 0, 1,
         "Целевой и исходный контроллеры не должны быть точками доступа одного физического контроллера."},
        {"its other point, from the second", {"00123B000010", "00123B000011"}, {1, 2}, 1, 0,
         "Целевой и исходный контроллеры не должны быть точками доступа одного физического контроллера."},
        {"3BF0 single and 3BF0 point of two", {"00113BF00001", "00113BF00010"}, {0, 1}, 0, 1, "Несовместимые типы контроллеров."},
        {"3A for 3B", {"00113A000001", "00113B000001"}, {0, 0}, 0, 1, "Несовместимые типы контроллеров."},
        {"neighbours of which the source is single: asked", {"00123B000010", "00123B000011"}, {0, 0}, 0, 1,
         "По окончанию замены исходный контроллер [00:12:3B:00:00:10] Дверь будет полностью удален из системы. Продолжить?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.clear();
        // The No matters only for the last case, where the pair is accepted and the question is
        // put; declining it makes that call return false like the refused ones.
        script.answer(ui::Button::No);
        EXPECT_FALSE(ReplaceController(items(c.ids, c.tpns), c.source, c.target, context()));
        // Comparing the whole list proves that one message ends the call, so a pair that breaks a
        // rule is not also asked about.
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
    }
    // The tpn counts as well as the model: a 3BF0 with tpn 0 gives 10000 and with tpn 1 gives
    // 5000, which is why two controllers of that model were refused as incompatible above.
    EXPECT_EQ(ReplacementCapacityClass(QStringLiteral("00113BF00001"), 0), 10000);
    EXPECT_EQ(ReplacementCapacityClass(QStringLiteral("00113BF00001"), 1), 5000);
    EXPECT_EQ(ReplacementCapacityClass(QStringLiteral("00113A000001"), 2), 250);
    EXPECT_EQ(ReplacementCapacityClass(QStringLiteral("00113B000001"), 1), 1000);
    // Neither a refused nor a declined pair may have reached the server.
    EXPECT_TRUE(sim->requests().isEmpty());
}

TEST_F(ControllerReplace, RunMovesEverythingToTheNewController)
{
    // Both are 3A controllers with tpn 0, so the pair passes the compatibility check.
    const QString oldId = QStringLiteral("00113A000001");
    const QString newId = QStringLiteral("00113A000002");
    storedSource(oldId);
    d().exec(QStringLiteral("insert into fb_dvs (id,name,vtype,tpn,nmode,port,ip) values (:id,'Новый',2,0,1,7800,'0A000002')"), {{"id", newId}});
    addReferences(oldId);
    int rebuilt = 0;
    // Counts the plan rebuilds. The hook holds a reference to a local variable, so it is cleared
    // as soon as the run is over.
    planService().rebuild = [&rebuilt](QWidget*) { ++rebuilt; };
    script.answer(ui::Button::Yes);
    EXPECT_TRUE(ReplaceController(items({oldId, newId}, {0, 0}), 0, 1, context()));
    planService().rebuild = {};

    // The order is the point here: the controller takes the settings before the database changes,
    // and the old controller is removed last. The full load logs only its opening line, hence
    // seven lines and not eight.
    EXPECT_EQ(log, (QStringList{QStringLiteral("[12:00:00] Переносим настройки исходного контроллера в целевой контроллер."),
                                QStringLiteral("[12:00:00] ВЫПОЛНЕНО"),
                                QStringLiteral("[12:00:00] Заменяем информацию об исходном контроллере на информацию о целевом контроллере в базе данных."),
                                QStringLiteral("[12:00:00] ВЫПОЛНЕНО"),
                                QStringLiteral("[12:00:00] Выполняем полную загрузку в целевой контроллер."),
                                QStringLiteral("[12:00:00] Удаляем информацию об исходном контроллере из базы данных."),
                                QStringLiteral("[12:00:00] ВЫПОЛНЕНО")}));
    EXPECT_EQ(script.lastText(), QStringLiteral("Замена контроллера успешно выполнена."));

    // What the server received for the new controller.
    const QJsonObject setdvs = sim->requestsOf(QStringLiteral("setdvs")).value(0);
    QStringList params;
    for (int i = 1; i <= 7; ++i)
        params << setdvs.value(QStringLiteral("param%1").arg(i)).toString();
    // 7714 and 7715 appear as 1E22 and 1E23, the minus sign of the stored port being dropped. The
    // guard block ends in 3C (60) although 5A (90) is stored. The fourth parameter is sent empty
    // and the fifth is the stored rfid unchanged.
    EXPECT_EQ(params, (QStringList{newId, QStringLiteral("MAIN1"), QStringLiteral("OPT4851"), QString(),
                                   QStringLiteral("00000000010000000008000000000099"),
                                   QStringLiteral("DA0000001E221E2301") + QString(18, QLatin1Char('0')), QStringLiteral("0102033C")}));

    // The new row carries the stored settings and keeps its own point, mode and port.
    const vessar::db::Result r =
        d().query(QStringLiteral("select vtype,vor,flag7,cfr_port,asec,vti,gsms,flag4,tpn,nmode,port,name,ip,rel from fb_dvs where id=:id"), {{"id", newId}});
    // An assertion that stops the test, because the next line reads row 0.
    ASSERT_EQ(r.size(), 1);
    // The first eight columns are the copied ones. They keep the stored form, -7714 and 5A, even
    // though the controller was sent 7714 and 3C.
    EXPECT_EQ(r.rows.at(0).mid(0, 8), (vessar::db::Row{1, 2, 72, -7714, QStringLiteral("0102035A"), 30, 1, 3}));
    // The source row has port 7715, so 7800 can only be the new controller's own value.
    EXPECT_EQ(r.value(0, "PORT").toInt(), 7800);
    EXPECT_EQ(r.value(0, "NAME").toString(), QStringLiteral("Новый"));
    EXPECT_EQ(r.value(0, "REL").toInt(), 2);
    // Every reference, the event journal and the later server's table among them, names the new id.
    EXPECT_EQ(references(oldId), 0);
    EXPECT_EQ(references(newId), 10);
    EXPECT_EQ(rows("fb_dvs", "id", oldId), 0);
    // This is the mdvs of the fb_fal row: the controller that refers to the replaced one has to be
    // updated as well.
    EXPECT_EQ(queued(UpdController), QStringList{QStringLiteral("0011AA000001")});
    EXPECT_EQ(sentParams(QStringLiteral("deldvs")), QStringList{oldId});
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(journal().last(), QStringLiteral("Удален контроллер \"00113A000001\""));
}

TEST_F(ControllerReplace, FailuresStopAtTheirStep)
{
    const QString oldId = QStringLiteral("00113A000001");
    const QString newId = QStringLiteral("00113A000002");
    storedSource(oldId);
    d().exec(QStringLiteral("insert into fb_dvs (id,name,vtype,tpn) values (:id,'Новый',2,0)"), {{"id", newId}});
    addReferences(oldId);
    // Log and script are emptied first, so the last line and the last text checked after a call
    // belong to that run. The runs share one database, so each failure is undone before the next
    // one is set up.
    auto run = [&] {
        log.clear();
        script.clear();
        script.answer(ui::Button::Yes);
        EXPECT_FALSE(ReplaceController(items({oldId, newId}, {0, 0}), 0, 1, context()));
        EXPECT_EQ(script.lastText(), QStringLiteral("Не удалось выполнить замену контроллера."));
    };

    // A control board cannot be copied: nothing is sent or written.
    d().exec(QStringLiteral("update fb_dvs set vtype=9 where id=:id"), {{"id", oldId}});
    run();
    EXPECT_EQ(log.last(), QStringLiteral("[12:00:00] ОШИБКА - Тип точки прохода \"Плата контроля\" не поддерживается"));
    // Has to be checked before the next run, which does send setdvs and would leave a request
    // behind.
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("setdvs")).isEmpty());
    d().exec(QStringLiteral("update fb_dvs set vtype=1 where id=:id"), {{"id", oldId}});

    // The controller does not take the settings: its row stays as it was.
    sim->setTaskScript(QStringLiteral("setdvs"), serversim::TaskScript::failure({QStringLiteral("process")}, QStringLiteral("0A")));
    run();
    EXPECT_EQ(log.last(), QStringLiteral("[12:00:00] ОШИБКА - Не удалось записать настройки в целевой контроллер"));
    // 2 is the new row's own type and 1 the source's, so the copy into the row waits until the
    // controller has accepted the settings.
    EXPECT_EQ(d().scalar(QStringLiteral("select vtype from fb_dvs where id=:id"), {{"id", newId}}).toInt(), 2);
    // Lets the next run get past the controller and reach the database step.
    sim->setTaskScript(QStringLiteral("setdvs"), serversim::TaskScript::success({QStringLiteral("process")}));

    // A table that refuses the rename: every table keeps the old id, named in the log.
    d().exec(QStringLiteral("CREATE EXCEPTION E_KEEP_HST 'kept'"));
    // Makes only updates of fb_hst fail, while the other tables would accept the new id.
    d().exec(QStringLiteral("CREATE TRIGGER T_KEEP_HST FOR FB_HST BEFORE UPDATE AS BEGIN EXCEPTION E_KEEP_HST; END"));
    run();
    // The trigger goes first, since Firebird does not drop an exception that a trigger still uses.
    d().exec(QStringLiteral("DROP TRIGGER T_KEEP_HST"));
    d().exec(QStringLiteral("DROP EXCEPTION E_KEEP_HST"));
    // Only the beginning is compared, because the text in the brackets is not fixed by this test.
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("[12:00:00] ОШИБКА - Не удалось обновить информацию в таблице fb_hst ("))) << log.last().toStdString();
    // Ten against zero shows that tables already renamed when fb_hst failed were rolled back too.
    EXPECT_EQ(references(oldId), 10);
    EXPECT_EQ(references(newId), 0);
    EXPECT_EQ(rows("fb_dvs", "id", oldId), 1);
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("deldvs")).isEmpty());
}

TEST_F(ControllerReplace, StoredBlocksAsCopySetupSendsThem)
{
    // A block is built only for some types and only with tpn 0; type 3 or tpn 1 gives an empty
    // string. Of eight digits just the last byte may change: 5A becomes 3C, while 1E and FF stay.
    // Shorter values are brought to eight digits, so 050102 gives 00010200, and 030405 or 0102
    // give zeros.
    struct Case {
        const char* asec;
        int vtype, tpn;
        const char* block;
    } cases[] = {{"010203FF", 1, 0, "010203FF"}, {"0102031E", 2, 0, "0102031E"}, {"0102035A", 7, 0, "0102033C"},
                 {"050102", 1, 0, "00010200"},   {"030405", 1, 0, "00000000"},   {"0102", 1, 0, "00000000"},
                 {"010203FF", 3, 0, ""},         {"010203FF", 1, 1, ""}};
    for (const Case& c : cases) {
        DvsRow row;
        row.asec = QString::fromLatin1(c.asec);
        row.vtype = c.vtype;
        row.tpn = c.tpn;
        EXPECT_EQ(CopySetupGuardBlock(row), QString::fromLatin1(c.block)) << c.asec << " vtype " << c.vtype;
    }
    DvsRow row;
    row.cfr_port = -7714;
    // With only the first port set, 7714 gives 1E22 and the second port's four digits stay 0000.
    // The block has 36 digits in all.
    EXPECT_EQ(CopySetupPassThroughBlock(row), QStringLiteral("000000001E220000") + QStringLiteral("00") + QString(18, QLatin1Char('0')));
    row.flag7 = 0x48;
    row.falarm = 2;
    EXPECT_EQ(CopySetupCodesOf(row).keyFilterDigits, QStringLiteral("48"));
    EXPECT_EQ(CopySetupCodesOf(row).fireCode, QStringLiteral("52"));
    row.flag7 = 0;
    row.tpn = 2;
    // A flag7 of 0 yields the digits 11, not 00.
    EXPECT_EQ(CopySetupCodesOf(row).keyFilterDigits, QStringLiteral("11"));
    // falarm is still 2 here, so the 00 comes from the tpn alone.
    EXPECT_EQ(CopySetupCodesOf(row).fireCode, QStringLiteral("00"));
}

TEST_F(ControllerReplace, PageListsOnlyReplaceableModels)
{
    // Б is added before А and has the lower id, so the order checked below can only come from the
    // names.
    controller({.id = "00113A000001", .name = "Б"});
    controller({.id = "00113B000002", .name = "А", .tpn = 1});
    controller({.id = "00113C000003", .name = "В"});
    ControllerReplacePanel page;
    // Leaves an entry behind so that the count of 0 below proves that OpenSection empties the log.
    page.log->addItem(QStringLiteral("old"));
    page.OpenSection();
    // The 3C controller is left out, so two of the three remain.
    ASSERT_EQ(page.sourceList->count(), 2);
    EXPECT_EQ(page.sourceList->itemText(0), QStringLiteral("[00:11:3B:00:00:02] А"));
    EXPECT_EQ(page.targetList->itemData(0).toInt(), 1);
    EXPECT_EQ(page.log->count(), 0);
    // Nothing has been picked by hand: both lists open on the same entry, and that pair is
    // refused.
    page.onReplace();
    EXPECT_EQ(script.lastText(), QStringLiteral("Целевой и исходный контроллеры не должны совпадать."));
}

TEST_F(ControllerReplace, SubDeviceIconsMoveWithTheirBoard)
{
    // A board keeps its sub-devices' icons under the last six digits of its id.
    d().exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values ('000001_3',1,1,1)"));
    // Starts with the same six digits but has a further 0 before the underscore. In an SQL LIKE
    // pattern an unescaped underscore matches any character, so a careless prefix search would
    // move this row too.
    d().exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values ('0000010_3',1,1,1)"));
    bool plans = false;
    EXPECT_EQ(changedvsindb(d(), QStringLiteral("000B3C000001"), QStringLiteral("000B3C000002"), &plans), QStringLiteral("OK"));
    EXPECT_TRUE(plans);
    EXPECT_EQ(rows("fb_pld", "id", QStringLiteral("000002_3")), 1);
    EXPECT_EQ(rows("fb_pld", "id", QStringLiteral("0000010_3")), 1); // another key, untouched
}

// The copy's encoder keeps the save's block layout but carries the stored row's own fire code and
// key filter digits, whatever the model would give on a page save.
TEST(CopySetupEncoding, FireCodeAndKeyFilterComeFromTheStoredRow)
{
    // falarm 1 and 2 give 51 and 52, but 3 gives 00, and so does any falarm at tpn 2. The filter
    // is flag7 in hex, with 11 for 0.
    struct Case {
        int tpn, falarm, flag7;
        const char* fire;
        const char* filter;
    } cases[] = {{0, 1, 0, "51", "11"}, {0, 2, 0x24, "52", "24"}, {2, 1, 0x81, "00", "81"}, {0, 3, 0x11, "00", "11"}};
    for (const Case& c : cases) {
        DvsRow row;
        row.id = QStringLiteral("00003A000001");
        row.tpn = c.tpn;
        row.falarm = c.falarm;
        row.flag7 = c.flag7;
        // One reader with a wait and one without, so both forms of the wait digits are checked
        // below.
        row.cfr_T1 = 5;
        row.cfr_T2 = 0;
        const QStringList p = DefaultCopySetupParams(row, QStringLiteral("00003B000009"), CopySetupCodesOf(row));
        ASSERT_EQ(p.size(), 7);
        EXPECT_EQ(p.at(0), QStringLiteral("00003B000009"));
        const QString options = p.at(2);
        // Stops here on any other length, since the checks below read fixed positions up to 74.
        ASSERT_EQ(options.size(), 76);
        EXPECT_EQ(options.mid(24, 2), QLatin1String(c.filter)) << c.flag7;
        EXPECT_EQ(options.mid(28, 2), QLatin1String(c.fire)) << c.tpn << c.falarm;
        // The fire code stands in the options twice, at 28 and at 72, and both places must agree.
        EXPECT_EQ(options.mid(72, 2), QLatin1String(c.fire));
        // Only the first filter digit is used, padded to two: 24 gives 02, and 81 gives 08.
        EXPECT_EQ(options.mid(50, 2), QLatin1String("0") + QLatin1Char(c.filter[0])); // reader 1 waits: its digit
        EXPECT_EQ(options.mid(58, 2), QLatin1String("00"));                           // reader 2 does not
    }
}
