// Saving a controller's settings against the Firebird fixture and the simulated server: what is
// written when the controller takes the settings, and that nothing but the fire-alarm links (put
// back afterwards) is written when it does not.
#include "settingsfixture.h"

#include "devices/controllersave.h"

#include <QEventLoop>

using namespace vessar::devices;
using devicetest::SettingsDb;
using serversim::ControllersBehaviour;
using serversim::SetdvsBehaviour;
namespace session = vessar::session;

namespace {

// Only kId is ever saved in the tests that use these four. kLinkA is its fire link before the
// save, kLinkB and kLinkC are the links the edit asks for, so old and new sets share no id and
// cannot be mistaken for each other.
const QString kId = QStringLiteral("00113B000010");
const QString kLinkA = QStringLiteral("00113B000020");
const QString kLinkB = QStringLiteral("00113B000030");
const QString kLinkC = QStringLiteral("00113D000040");

// Seeds one controller with a known link and owner, builds a full edit of it, and gives the tests
// two ways to look at the result: the rows in the database and what the simulated server recorded.
// A test takes a snapshot, calls SaveControllerSettings with server(), then compares both sides.
class ControllerSaving : public SettingsDb {
protected:
    void SetUp() override
    {
        // The base setup comes first: d(), controller() and controllers used below belong to it.
        SettingsDb::SetUp();
        controller({kId, QStringLiteral("Вход"), 0, 0, 1});
        controller({kLinkA, QStringLiteral("Склад")});
        controller({kLinkB, QStringLiteral("Цех")});
        controller({kLinkC, QStringLiteral("Гараж")});
        // One link and one owner exist beforehand, so a test can tell rows that were kept from
        // rows that were replaced.
        d().exec(QStringLiteral("insert into fb_fal (mdvs,cdvs) values (:m,:c)"), {{"m", kId}, {"c", kLinkA}});
        d().exec(QStringLiteral("insert into fb_hst (dvs,usr) values (:m,77)"), {{"m", kId}});
        // The simulator takes its controllers from the tables, so this has to follow the inserts.
        controllers->loadFromDatabase();
    }
    // Static, so that it can be handed to SaveServer without a fixture object.
    static session::TaskOutcome runTask(const QString& command, int timeout) { return devicetest::RunTaskInLoop(command, timeout); }
    SaveServer server() const { return {runTask, {}}; }

    // An edit of every kind: new name and type, owners, two fire links, a reader block.
    ControllerSave edited() const
    {
        // The row is loaded before it is edited, so the id and the columns not assigned below keep
        // their stored values. The controller row must therefore exist already.
        ControllerSave s;
        s.row = LoadDvsRow(d(), kId);
        DvsRow& r = s.row;
        r.name = QStringLiteral("Главный вход");
        r.vtype = 2; r.vor = 2; r.vgk = 1; r.flag2 = 1; r.vbk = 1; r.vti = 25; r.vto = 12; r.vtc = 14; r.vbt = 1;
        r.wint = 0; r.vsd = 2; r.flag1 = 9; r.flag3 = 1; r.flag5 = 2; r.cfr_b = 1; r.cfr_t = 0; r.cfr_T1 = 7;
        r.cfr_T2 = 300; r.cfr_A1 = 1; r.cfr_A2 = 0; r.vot = 1; r.flag6 = 1; r.flag7 = 0x28; r.flag8 = 4 | 1;
        r.falarm = 1; r.flag9 = 3; r.hst_o = 1; r.hst_c = 2; r.hst_u = 2; r.thr = 1; r.tdf = -3; r.cfr_port = 7001;
        r.cfr_port2 = -7002; r.mmacoff = 1; r.cfr_b2 = 2; r.cfr_td = 1; r.cfr_td2 = 0;
        // Two reader halves of 16 hex digits each. The codec sends a block only when it has 32
        // digits in all and leaves it empty otherwise.
        r.rfid = ReaderBlock({4, 0, 24, true, false}, {0, 8, 48, true, false});
        r.asec = QStringLiteral("01000205");
        // fireLinks is the wanted set; linkedAtLoad matches the row SetUp inserted and is the set
        // expected back in fb_fal after a failed task. If SetUp links another controller, change
        // both.
        s.fireLinks = {kLinkB, kLinkC};
        s.linkedAtLoad = {kLinkA};
        s.passThroughChanged = true;
        // Together with an explicit owner list this makes the save queue updates; with the flag
        // off and the owners given as "*" the queue stays empty.
        s.fireChanged = true;
        s.guardShown = true;
        s.ownerList = QStringLiteral("501,502");
        return s;
    }

    // Returns the first column of every row as text, or an empty list when no row matches. The id
    // is bound only when the statement has :id, and it is always kId.
    QStringList column(const QString& sql) const
    {
        QStringList out;
        const vessar::db::Result r = sql.contains(QLatin1String(":id")) ? d().query(sql, {{"id", kId}}) : d().query(sql);
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    // What a failed save must leave alone.
    struct Snapshot {
        // All columns of the controller row joined into one string, so a change in any of them
        // makes two snapshots differ.
        QString dvs;
        QStringList hst, upd, fal, syl;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const
    {
        QStringList dvs;
        const vessar::db::Result r = d().query(QStringLiteral("select * from fb_dvs where id=:id"), {{"id", kId}});
        for (int c = 0; c < r.columns.size(); ++c)
            dvs << r.value(0, c).toString();
        // The owner, queue and link lists are sorted in SQL, so equal content compares equal
        // whatever order the rows were stored in.
        return {dvs.join(QLatin1Char('|')), column(QStringLiteral("select usr from fb_hst where dvs=:id order by usr")),
                column(QStringLiteral("select type_upd || ':' || id_upd from fb_upd order by id")),
                column(QStringLiteral("select cdvs from fb_fal where mdvs=:id order by cdvs")),
                column(QStringLiteral("select evnt from fb_SYL"))};
    }

};

} // namespace

// Follows one accepted save through the report, the simulator's record and each table it touches.
TEST_F(ControllerSaving, SuccessWritesEveryColumnQueueJournalThenTimeOffset)
{
    const ControllerSave s = edited();
    const SaveReport rep = SaveControllerSettings(d(), s, server());
    EXPECT_EQ(rep.kind, SaveReport::Kind::Saved);
    EXPECT_EQ(rep.text, QString::fromUtf8(kSaveDone));
    EXPECT_TRUE(rep.reloadPages);

    // The controller took the blocks the codec builds, and the server saw the new links.
    EXPECT_EQ(controllers->settings().blocks(kId), SetdvsParams(s.row, {true, true}).mid(1));
    // These are the links the server found when the command reached it, so the new links have to
    // be in fb_fal before the task starts.
    EXPECT_EQ(controllers->settings().fireLinksSeen(kId), (QStringList{kLinkB, kLinkC}));
    EXPECT_EQ(controllers->settings().settdfSeen(), QStringList{kId + QStringLiteral("|-3")});

    const DvsRow stored = LoadDvsRow(d(), kId);
    DvsRow expected = s.row;
    // The stored byte is the one the codec makes, not the raw edit: PIN bits without a mode are
    // dropped, so 4|8|16 would be stored as 0.
    expected.flag8 = ControlKeyByte(s.row.flag8);
    // Lists the columns by hand. A column added to DvsRow is not checked until it is added here;
    // temp_sens is listed although edited() leaves it as loaded.
    const auto columns = [](const DvsRow& r) {
        return QList<QVariant>{r.name, r.vtype, r.vor, r.vgk, r.vbk, r.vti, r.vto, r.vtc, r.vbt, r.wint, r.vsd, r.flag1,
                               r.flag2, r.flag3, r.flag5, r.cfr_b, r.cfr_t, r.cfr_T1, r.cfr_T2, r.cfr_A1, r.cfr_A2, r.vot,
                               r.flag6, r.flag7, r.flag8, r.falarm, r.flag9, r.rfid, r.hst_o, r.hst_c, r.hst_u, r.thr,
                               r.tdf, r.cfr_port, r.temp_sens, r.mmacoff, r.asec, r.cfr_b2, r.cfr_td, r.cfr_td2,
                               r.cfr_port2};
    };
    EXPECT_EQ(columns(stored), columns(expected));
    // Owner 77 from SetUp is gone: an explicit list replaces the owners instead of adding to them.
    EXPECT_EQ(column(QStringLiteral("select usr from fb_hst where dvs=:id order by usr")),
              (QStringList{QStringLiteral("501"), QStringLiteral("502")}));
    EXPECT_EQ(column(QStringLiteral("select type_upd || ':' || id_upd || ':' || flag_upd from fb_upd order by type_upd")),
              (QStringList{QStringLiteral("5:") + kId + QStringLiteral(":1"), QStringLiteral("6:") + kId + QStringLiteral(":1")}));
    EXPECT_EQ(column(QStringLiteral("select evnt || '/' || sync from fb_SYL")),
              QStringList{QStringLiteral("Изменен контроллер \"00:11:3B:00:00:10\"/1")});
}

// The reverse of the full save: "*" keeps the stored owners, and unchanged fire settings add no
// queue row.
TEST_F(ControllerSaving, UnchangedOwnersAndFireSettingsQueueNothing)
{
    ControllerSave s = edited();
    s.ownerList = QStringLiteral("*");
    s.fireChanged = false;
    s.row.vtype = 11; // a counter leaves its schemes and zones
    // A row in fb_odo2 and a non-zero rel are put in first, otherwise the two zero checks at the
    // end would pass without the save doing anything.
    d().exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (1,:id)"), {{"id", kId}});
    d().exec(QStringLiteral("update fb_dvs set rel=2 where id=:id"), {{"id", kId}});
    EXPECT_EQ(SaveControllerSettings(d(), s, server()).kind, SaveReport::Kind::Saved);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_upd")), 0);
    EXPECT_EQ(column(QStringLiteral("select usr from fb_hst where dvs=:id")), QStringList{QStringLiteral("77")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_odo2")), 0);
    EXPECT_EQ(count(QStringLiteral("select rel from fb_dvs where id='00113B000010'")), 0);
}

// Each way a task can end badly, with the text it must give. The message number is 1000 plus the
// hex code: "2A" is 42, so 1042. A task that never ends gives 1002.
TEST_F(ControllerSaving, FailedTaskLeavesTheDatabaseAsLoaded)
{
    struct Case {
        SetdvsBehaviour::End end;
        const char* code;
        QString message;
    };
    const QString warning = QStringLiteral("ВНИМАНИЕ! Контроллер может содержать неактульные настройки!");
    const Case cases[] = {
        {SetdvsBehaviour::End::Error, "00", QStringLiteral("Неизвестная ошибка записи данных в контроллер.\r\n") + warning},
        {SetdvsBehaviour::End::Error, "0B", QStringLiteral("Ошибка записи данных в контроллер №1011")},
        {SetdvsBehaviour::End::Error, "8B",
         QStringLiteral("Неизвестная ошибка записи данных в контроллер.\r\nТребуется обновить микропрограмму контроллера до "
                        "версии 6.4.9\r\n") + warning},
        // An error end with the code 01 is an error, not the success value of the task window.
        {SetdvsBehaviour::End::Error, "01", QStringLiteral("Ошибка записи данных в контроллер №1001\r\n") + warning},
        {SetdvsBehaviour::End::Error, "2A", QStringLiteral("Ошибка записи данных в контроллер №1042\r\n") + warning},
        {SetdvsBehaviour::End::Never, "", QStringLiteral("Ошибка записи данных в контроллер №1002\r\n") + warning},
    };
    // Taken once, outside the loop: each case starts from what the previous one left, so a link
    // that was not put back would also fail the cases after it.
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        controllers->settings().setOutcome(c.end, QLatin1String(c.code));
        const SaveReport rep = SaveControllerSettings(d(), edited(), server());
        EXPECT_EQ(rep.kind, SaveReport::Kind::TaskFailed) << c.code;
        EXPECT_EQ(rep.text, c.message) << c.code;
        EXPECT_EQ(snapshot(), before) << c.code;
        // The server saw the new links although the snapshot shows the old ones. Links are written
        // before the command and restored after the failure.
        EXPECT_EQ(controllers->settings().fireLinksSeen(kId), (QStringList{kLinkB, kLinkC})) << c.code;
        EXPECT_TRUE(controllers->settings().blocks(kId).isEmpty());
    }
    // The time offset goes out only after the settings are accepted, so none of the failed cases
    // may have sent one.
    EXPECT_TRUE(controllers->settings().settdfSeen().isEmpty());
}

TEST_F(ControllerSaving, RefusalsWriteAndSendNothing)
{
    const Snapshot before = snapshot();
    ControllerSave tooMany = edited();
    tooMany.fireLinks.clear();
    // 31 links, one above the limit. The number is padded to two digits, so 7 gives 00113B100007
    // and every id has 12 characters.
    for (int i = 0; i < 31; ++i)
        tooMany.fireLinks << QStringLiteral("00113B1000%1").arg(i, 2, 10, QLatin1Char('0'));
    ControllerSave noName = edited();
    noName.row.name.clear();
    struct { ControllerSave save; bool offline; const char* text; } cases[] = {
        {tooMany, false, kSaveTooManyFireLinks},
        {noName, false, kSaveNameMissing},
        {edited(), true, kSaveServerOffline},
    };
    // Drops what the setup sent, so the check after the loop sees only requests made by the
    // refused saves.
    sim->clearRequests();
    for (const auto& c : cases) {
        session::state().setServerOffline(c.offline);
        const SaveReport rep = SaveControllerSettings(d(), c.save, server());
        EXPECT_EQ(rep.kind, SaveReport::Kind::Refused);
        EXPECT_EQ(rep.text, QString::fromUtf8(c.text));
        EXPECT_EQ(snapshot(), before);
    }
    // The session state is global; left offline, the accepted save below would be refused.
    session::state().setServerOffline(false);
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("setdvs")).isEmpty());

    // Exactly 30 links go.
    tooMany.fireLinks.removeLast();
    EXPECT_EQ(SaveControllerSettings(d(), tooMany, server()).kind, SaveReport::Kind::Saved);
    // Counts the whole table: 30 also proves that the link to kLinkA was removed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_fal")), 30);
}

// For this id a save takes a shorter way: the name is still required, but no command is sent and
// the other columns stay.
TEST_F(ControllerSaving, VirtualControllerSavesItsNameOnly)
{
    const QString virt = QStringLiteral("000BFC000001");
    controller({virt, QStringLiteral("Старое")});
    ControllerSave s;
    s.row = LoadDvsRow(d(), virt);
    s.row.name.clear();
    EXPECT_EQ(SaveControllerSettings(d(), s, server()).text, QString::fromUtf8(kSaveNameMissing));
    s.row.name = QStringLiteral("Новое");
    // Changed only to show that it is not stored; the row keeps type 1.
    s.row.vtype = 5;
    session::state().setServerOffline(true); // nothing goes to the server, so no link is needed
    const SaveReport rep = SaveControllerSettings(d(), s, server());
    session::state().setServerOffline(false);
    EXPECT_EQ(rep.kind, SaveReport::Kind::NameSaved);
    EXPECT_EQ(rep.text, QString::fromUtf8(kSaveNameSaved));
    const DvsRow stored = LoadDvsRow(d(), virt);
    EXPECT_EQ(stored.name, QStringLiteral("Новое"));
    EXPECT_EQ(stored.vtype, 1);
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("setdvs")).isEmpty());
}

// A refused offset does not undo the save: the kind stays Saved and a second line is added to the
// text. edited() sets the offset to -3, so there is one to send.
TEST_F(ControllerSaving, RefusedTimeOffsetIsReported)
{
    controllers->settings().setSettdfRefused(true);
    const SaveReport rep = SaveControllerSettings(d(), edited(), server());
    EXPECT_EQ(rep.kind, SaveReport::Kind::Saved);
    EXPECT_EQ(rep.text, QString::fromUtf8(kSaveDone) + QStringLiteral("\r\nСмещение времени в контроллер не отправлено."));
}

TEST_F(ControllerSaving, StoreThatFailsAfterTheControllerTookTheSettingsWritesNothing)
{
    ControllerSave s = edited();
    // A database that refuses the stored row once the controller has taken the settings.
    s.row.name = QStringLiteral("Сбой записи");
    // The exception must exist before the trigger that names it, and Firebird will not drop it
    // while the trigger still depends on it, hence the reverse order below.
    d().exec(QStringLiteral("CREATE EXCEPTION E_DVS_REFUSED 'row refused'"));
    d().exec(QStringLiteral("CREATE TRIGGER T_DVS_REFUSED FOR FB_DVS BEFORE UPDATE AS BEGIN "
                            "IF (NEW.NAME = 'Сбой записи') THEN EXCEPTION E_DVS_REFUSED; END"));
    const Snapshot before = snapshot();
    const SaveReport rep = SaveControllerSettings(d(), s, server());
    d().exec(QStringLiteral("DROP TRIGGER T_DVS_REFUSED"));
    d().exec(QStringLiteral("DROP EXCEPTION E_DVS_REFUSED"));
    EXPECT_EQ(rep.kind, SaveReport::Kind::StoreFailed);
    EXPECT_TRUE(rep.text.startsWith(QStringLiteral("Контроллер принял новые настройки, но в базу данных они не записаны")));
    // Compared field by field, because the links are expected to differ from the first snapshot
    // while everything else must match it.
    const Snapshot after = snapshot();
    EXPECT_EQ(after.dvs, before.dvs);
    EXPECT_EQ(after.hst, before.hst);
    EXPECT_EQ(after.upd, before.upd);
    EXPECT_EQ(after.syl, before.syl);
    // The links the controller now works with stay.
    EXPECT_EQ(after.fal, (QStringList{kLinkB, kLinkC}));
    EXPECT_TRUE(controllers->settings().settdfSeen().isEmpty());
}
