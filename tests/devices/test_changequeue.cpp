// The change queue and the load state on prepared data: queue writes, the pending-load test and
// its bar, the background check's flags, and the two full-load requests.
#include "devices/changequeue.h"
#include "devices/controllers.h"
#include "mainwindow/controllerwarnings.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"
#include "support/fbfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace vessar::session;
using namespace vessar::devices;

namespace db = vessar::db;
namespace ui = vessar::ui;

namespace {

// Each test starts with empty controllers, schemes, keys and queue. The warning flags and the load
// bar live outside the database, so the fixture resets them separately.
class ChangeQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
        OpenMainConnections(dbs.mainParams(), dbs.imageParams());
        for (const char* t : {"fb_dvs", "fb_odo2", "fb_tdg", "fb_key", "fb_gkey_odo", "fb_upd"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Flags and bar are shared by the whole process; without the reset a test would see what
        // the one before it left.
        ResetWarningFlags();
        PendingLoadBar::instance().reset();
        vessar::session::state().setServerOffline(false);
        vessar::session::state().setDbLost(false);
        vessar::session::state().setOperatorType(1);
        vessar::session::state().setOperatorSet({});
    }
    void TearDown() override
    {
        CloseMainConnections();
        ResetWarningFlags();
        PendingLoadBar::instance().reset();
        vessar::session::state().setServerOffline(false);
    }

public:
    // Public, like the helpers below, because the case tables call them through a ChangeQueue&,
    // which protected access would refuse inside a derived test class. The function shares its
    // name with the namespace alias db, yet db:: still finds the namespace, since a name before ::
    // is not looked up among functions.
    static db::Session& db() { return pFIBDatabase1(); }

    // lastUpd is compared with the newest queue id. The default 0 makes the controller stale as
    // soon as one entry is queued, while the tests pass 1 << 30 (1073741824), far above their
    // queue ids, for a controller that is up to date.
    void controller(const char* id, int stat, int rel, qint64 lastUpd = 0, int vtype = 1, int tpn = 0)
    {
        db().exec(QStringLiteral("insert into fb_dvs (id,name,stat,vtype,rel,last_upd_id,tpn,kcap) "
                                 "values (:id,:n,:s,:v,:r,:u,:t,0)"),
                  {{"id", QString::fromLatin1(id)}, {"n", QStringLiteral("Дверь ") + QString::fromLatin1(id)}, {"s", stat},
                   {"v", vtype}, {"r", rel}, {"u", lastUpd}, {"t", tpn}});
    }
    // Ties a controller to access scheme ob; without such a row stale data does not count as a
    // pending load.
    void scheme(int ob, const char* kont)
    {
        db().exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (:o,:k)"), {{"o", ob}, {"k", QString::fromLatin1(kont)}});
    }
    // An empty queue gives 0, as max() is then null.
    qint64 queueTop() { return db().scalar(QStringLiteral("select max(id) from fb_upd"), {}, 0).toLongLong(); }
};

} // namespace

TEST_F(ChangeQueue, ReplaceKeepsOneEntryWithTheNewestFlag)
{
    QueueServerChange(UpdKey, QStringLiteral("123456789"), UpdAddedOrChanged, true);
    const qint64 first = queueTop();
    QueueServerChange(UpdKey, QStringLiteral("123456789"), UpdDeleted, true);
    // A different object of the same type, to show that replacing leaves it out of the count
    // below.
    QueueServerChange(UpdKey, QStringLiteral("987"), UpdAddedOrChanged, true);
    db::Result r = db().query(QStringLiteral("select id,flag_upd,time_upd from fb_upd where type_upd=3 and id_upd='123456789'"));
    ASSERT_EQ(r.size(), 1);
    // The larger id shows that replacing writes a new entry at the end of the queue and does not
    // update the old one in place.
    EXPECT_GT(r.value(0, 0).toLongLong(), first);
    EXPECT_EQ(r.value(0, 1).toInt(), UpdDeleted);
    EXPECT_FALSE(r.value(0, 2).isNull());

    // Without replace both stay; another type with the same object is another entry.
    QueueServerChange(UpdController, QStringLiteral("00113A000001"), 1, false);
    QueueServerChange(UpdController, QStringLiteral("00113A000001"), 1, false);
    QueueServerChange(UpdRoomOwners, QStringLiteral("00113A000001"), 1, true);
    // Two controller entries plus one for the room owners: the replace in the last call looked at
    // its own type and left the other two alone.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_upd where id_upd='00113A000001'")).toInt(), 3);
}

TEST_F(ChangeQueue, AFailedInsertKeepsTheQueuedEntry)
{
    QueueServerChange(UpdKey, QStringLiteral("42"), UpdAddedOrChanged, true);
    // The database refuses the new entry (a trigger stands in for any failure of the insert).
    db().query(QStringLiteral("create trigger test_upd_refuse for fb_upd before insert as begin "
                             "if (new.flag_upd = 9) then new.time_upd = cast('no time' as timestamp); end"));
    // Flag 9 is what the trigger reacts to: the cast of 'no time' fails and takes the insert with
    // it. EXPECT lets the test run on, so the trigger is dropped even if nothing is thrown; left
    // behind, it would stay in the database for later tests.
    EXPECT_THROW(QueueServerChange(UpdKey, QStringLiteral("42"), 9, true), db::DbError);
    db().query(QStringLiteral("drop trigger test_upd_refuse"));
    const db::Result r = db().query(QStringLiteral("select flag_upd from fb_upd where id_upd='42'"));
    // The replace must not lose the old entry when the new one fails: key 42 is still queued once,
    // with its first flag.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toInt(), UpdAddedOrChanged);
}

TEST_F(ChangeQueue, QueueWriteInsideTheCallersTransactionFollowsIt)
{
    {
        db::Transaction tx(db());
        // This variant writes within the transaction the caller has open and must not commit by
        // itself. tx ends without a commit, so the entry disappears with it.
        QueueServerChangeOn(db(), UpdZones, QStringLiteral("100"), 1, true);
    } // rolled back
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_upd")).toInt(), 0);
}

// A run of changes leaves the queue exactly as one replacing entry per change, in turn, leaves it:
// ids of every length up to the column's 64 characters (so the blocks hold fewer than a thousand),
// blanks and Cyrillic letters kept, an id listed twice at its last place with its last flag,
// entries waiting before replaced; the run crosses its blocks of statements, and everyHundred runs
// once for each hundred written.
TEST_F(ChangeQueue, RunOfChangesLeavesWhatOneReplaceAtATimeLeaves)
{
    struct Case {
        const char* what;
        QVector<QueuedChange> changes;
    };
    QVector<QueuedChange> keys, mixed;
    // 11 and 1050 share no factor, so i * 11 % 1050 takes each value from 0 to 1049 once, in
    // scattered order: 700000, 700011, 700022 and so on. The ids are thus distinct but unsorted,
    // and order mistakes show.
    for (int i = 0; i < 1050; ++i)
        keys.append({QString::number(700000 + i * 11 % 1050), i % 3 == 0 ? UpdDeleted : UpdAddedOrChanged});
    // This id came first at i = 574 (574 * 11 = 6314, and 6314 % 1050 = 14), so its entry has to
    // move to the end.
    keys.append({QStringLiteral("700014"), UpdAddedOrChanged}); // again, at the end
    // Three shapes of id by i % 5: 1 is filled up with x to exactly 64 characters, 2 gets Cyrillic
    // letters and a blank on both sides, the others stay short numbers.
    for (int i = 0; i < 520; ++i) {
        QString id = QString::number(i);
        if (i % 5 == 1)
            id = QString(64 - id.size(), QLatin1Char('x')) + id;
        else if (i % 5 == 2)
            id = QStringLiteral(" Зона ") + id + QLatin1Char(' ');
        mixed.append({id, i % 7 == 0 ? 0 : UpdAddedOrChanged});
    }
    for (const Case& c : {Case{"keys", keys}, Case{"ids of every length", mixed}}) {
        SCOPED_TRACE(c.what);
        // The queue as text in queue order. The row ids are left out because they differ between
        // the two runs, and the brackets make outer blanks visible: change 7 of the mixed list
        // reads 3/[ Зона 7 ]/0.
        auto queue = [] {
            QStringList q;
            db().queryEach(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"), {},
                           [&](const db::Row& r) {
                               q << QStringLiteral("%1/[%2]/%3").arg(r.value(0).toInt()).arg(r.value(1).toString()).arg(r.value(2).toInt());
                               return true;
                           });
            return q;
        };
        // Gives both runs the same start: every 97th change already waits with the deleted flag,
        // which makes 11 entries for the 1051 keys and 6 for the 520 mixed ids. The controller
        // entry reuses the id of change 5, so a replace that ignored the type would remove it.
        auto waiting = [&] {
            db().exec(QStringLiteral("delete from fb_upd"));
            for (int i = 0; i < c.changes.size(); i += 97)
                QueueServerChangeOn(db(), UpdKey, c.changes[i].id, UpdDeleted, false);
            QueueServerChangeOn(db(), UpdController, c.changes[5].id, 1, false); // another type stays
        };
        waiting();
        {
            // The reference run: one replacing write per change, in turn.
            db::Transaction tx(db());
            for (const QueuedChange& change : c.changes)
                QueueServerChangeOn(db(), UpdKey, change.id, change.flag, true);
            tx.commit();
        }
        const QStringList expected = queue();
        // Back to the same start, otherwise the second run would replace the results of the first.
        waiting();
        int hundreds = 0;
        {
            db::Transaction tx(db());
            QueueServerChangesOn(db(), UpdKey, c.changes, [&] { ++hundreds; });
            tx.commit();
        }
        EXPECT_EQ(queue(), expected);
        // For the keys, 1050 distinct entries give 10 calls; for the mixed ids, 520 give 5. The
        // rest below a full hundred is not reported.
        EXPECT_EQ(hundreds, int(expected.size() - 1) / 100); // all but the other type's entry
    }
}

// Runs the pending-load test on one small database state after another. By the table, rel 1 and
// rel 2 both count as a pending load, and so does stale data in a scheme; a controller with stat 3
// or the id prefix 000BFC does not count.
TEST_F(ChangeQueue, PendingLoadTestOnPreparedData)
{
    struct Setup {
        const char* what;
        std::function<void(ChangeQueue&)> prepare;
        // The first value says that a load is pending, the second that a controller with rel 1
        // still waits for its full load to be requested.
        PendingLoadState expected;
    };
    // Every case starts from an empty fb_dvs, one scheme row per controller and one queue entry.
    const Setup cases[] = {
        {"nothing pending", [](ChangeQueue& t) { t.controller("00113A000001", 0, 0, 1 << 30); }, {false, false}},
        {"rel 1 and rel 2", [](ChangeQueue& t) { t.controller("00113A000001", 0, 2); t.controller("00113A000002", 1, 1); }, {true, true}},
        {"rel 2 only", [](ChangeQueue& t) { t.controller("00113A000001", 0, 2); }, {true, false}},
        {"virtual rel 1", [](ChangeQueue& t) { t.controller("000BFC000001", 0, 1); }, {false, false}},
        {"switched on rel 1", [](ChangeQueue& t) { t.controller("0012CA000001", 5, 1); }, {true, true}},
        {"no link rel 1", [](ChangeQueue& t) { t.controller("00113A000001", 3, 1); }, {false, false}},
        {"stale in a scheme", [](ChangeQueue& t) { t.controller("00113A000001", 0, 0, 0); t.scheme(1, "00113A000001"); }, {true, false}},
        {"stale in no scheme", [](ChangeQueue& t) { t.controller("00113A000001", 0, 0, 0); }, {false, false}},
    };
    for (const Setup& c : cases) {
        db().exec(QStringLiteral("delete from fb_dvs"));
        db().exec(QStringLiteral("delete from fb_odo2"));
        // Gives the queue a newest id above 0, without which lastUpd 0 would not be stale. The
        // entries pile up over the cases, which does no harm as the newest id is what matters.
        db().exec(QStringLiteral("insert into fb_upd (type_upd,id_upd,flag_upd,time_upd) values (3,'1',1,'now')"));
        c.prepare(*this);
        EXPECT_EQ(PendingLoadTest(db()), c.expected) << c.what;
    }
}

TEST_F(ChangeQueue, WaitupdateShowsTheBarAndStoresTheFlags)
{
    PendingLoadBar& bar = PendingLoadBar::instance();
    controller("00113A000001", 0, 1);
    controller("00113A000002", 0, 2);
    // Rel 1 brings up both the bar and its button; the controller with rel 2 alone would show the
    // bar without the button.
    waitupdate();
    EXPECT_TRUE(bar.barVisible());
    EXPECT_TRUE(bar.buttonVisible());
    EXPECT_TRUE(ReadWarningFlags().pendingUpdates);
    EXPECT_TRUE(ReadWarningFlags().fullLoadNeeded);

    // Nothing is pending now: rel is 0 for both, and neither controller is in a scheme.
    db().exec(QStringLiteral("update fb_dvs set rel=0"));
    waitupdate();
    EXPECT_FALSE(bar.barVisible());
    EXPECT_TRUE(bar.buttonVisible()); // hidden with the bar, its own state kept
    EXPECT_FALSE(ReadWarningFlags().pendingUpdates);

    // A queue write refreshes the state while the bar is hidden.
    scheme(1, "00113A000001");
    // The new entry makes 00113A000001 stale, as its last_upd_id is 0 and it now has a scheme. No
    // rel 1 is left, so the bar returns without the button.
    QueueServerChange(UpdKey, QStringLiteral("5"), 1, true);
    EXPECT_TRUE(bar.barVisible());
    EXPECT_FALSE(bar.buttonVisible());
}

namespace {

// Waits for the background check while events are still handled, for at most 30 seconds; false
// means that it is still running.
bool waitForCheck()
{
    QElapsedTimer t;
    t.start();
    while (ReadWarningFlags().checkRunning && t.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QCoreApplication::processEvents(); // the thread frees itself
    return !ReadWarningFlags().checkRunning;
}

} // namespace

TEST_F(ChangeQueue, WarningThreadSetsTheThreeFlagsTogether)
{
    testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
    struct Case {
        const char* what;
        std::function<void(ChangeQueue&)> prepare;
        // The comparison below names three of the flags. checkRunning is not among them, as
        // waitForCheck has already required it to be off.
        WarningFlags expected;
    };
    const Case cases[] = {
        // A controller in no access scheme (stat 0, an access point type) is a warning.
        {"no scheme", [](ChangeQueue& t) { t.controller("00113A000001", 0, 0, 1 << 30); }, {false, false, true, false}},
        // The control board and counters are no access points.
        {"board in no scheme", [](ChangeQueue& t) { t.controller("00113A000001", 0, 0, 1 << 30, 9); t.controller("00113A000002", 0, 0, 1 << 30, 11); }, {false, false, false, false}},
        // Stale data in a scheme: a warning and a pending load.
        {"stale", [](ChangeQueue& t) { t.controller("00113A000001", 0, 0, 0); t.scheme(1, "00113A000001"); }, {true, false, true, false}},
        {"full load", [](ChangeQueue& t) { t.controller("00113A000001", 0, 1, 1 << 30); t.scheme(1, "00113A000001"); }, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        db().exec(QStringLiteral("delete from fb_dvs"));
        db().exec(QStringLiteral("delete from fb_odo2"));
        db().exec(QStringLiteral("insert into fb_upd (type_upd,id_upd,flag_upd,time_upd) values (3,'1',1,'now')"));
        c.prepare(*this);
        // The check gets connection parameters and connects by itself, so the prepared rows must
        // be committed before it starts.
        ASSERT_TRUE(StartWarningCheck(dbs.mainParams())) << c.what;
        // ASSERT, because a check still running would make the next start fail and mix its flags
        // into the next case.
        ASSERT_TRUE(waitForCheck()) << c.what;
        const WarningFlags f = ReadWarningFlags();
        EXPECT_EQ(f.pendingUpdates, c.expected.pendingUpdates) << c.what;
        EXPECT_EQ(f.fullLoadNeeded, c.expected.fullLoadNeeded) << c.what;
        EXPECT_EQ(f.hasWarnings, c.expected.hasWarnings) << c.what;
    }

    // A check that cannot connect leaves the flags as they were and still ends.
    SetWarningCheckResult(true, true, true);
    db::ConnectionParams bad = dbs.mainParams();
    // A copy of the good parameters with only the file changed, so it is the connecting that
    // fails.
    bad.file = QStringLiteral("NOWHERE.FDB");
    ASSERT_TRUE(StartWarningCheck(bad));
    ASSERT_TRUE(waitForCheck());
    const WarningFlags kept = ReadWarningFlags();
    // All three were set to true beforehand, so a failed check that stored an empty result would
    // show here.
    EXPECT_TRUE(kept.pendingUpdates && kept.fullLoadNeeded && kept.hasWarnings);

    // At most one check at a time.
    ASSERT_TRUE(TryStartWarningCheck());
    EXPECT_FALSE(StartWarningCheck(dbs.mainParams()));
    FinishWarningCheck();
}

TEST_F(ChangeQueue, WarningListLines)
{
    // The first controller earns two lines, being stale and in no scheme; the second has a scheme
    // and earns the stale line alone.
    controller("00113A000001", 0, 0, 0);
    controller("00113A000002", 0, 0, 0);
    scheme(1, "00113A000002");
    db().exec(QStringLiteral("insert into fb_upd (type_upd,id_upd,flag_upd,time_upd) values (3,'1',1,'now')"));
    // Neither a switched-off controller nor a passage point of types 9 and 11 needs a scheme.
    controller("00113A000003", 3, 0, 1 << 30);
    controller("00113A000004", 0, 0, 1 << 30, 9);
    controller("00113A000005", 0, 0, 1 << 30, 11);
    // Each line ends with a line break, the last one included.
    EXPECT_EQ(vessar::mainwindow::WarningsListText(db()),
              QStringLiteral("Контроллер \"Дверь 00113A000001\" не закреплен ни за одной схемой доступа.\r\n"
                             "Контроллер \"Дверь 00113A000001\" может содержать неактуальные данные.\r\n"
                             "Контроллер \"Дверь 00113A000002\" может содержать неактуальные данные.\r\n"));
}

TEST_F(ChangeQueue, FullLoadOfAllControllers)
{
    controller("00113A000001", 0, 1);
    controller("00113A000002", 0, 0);
    // Bar, button and flags are set by hand, so their later change can come from nothing but the
    // accepted request.
    PendingLoadBar::instance().setBarVisible(true);
    PendingLoadBar::instance().setButtonVisible(true);
    SetPendingLoadFlags(true, true);
    ui::MessageScript script;

    vessar::session::state().setServerOffline(true);
    EXPECT_FALSE(RequestFullLoad());
    EXPECT_EQ(script.records().back().text, QStringLiteral("Связь с сервером отсутствует."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    vessar::session::state().setServerOffline(false);

    struct Refused {
        int type;
        const char* set;
    };
    // Type 2 depends on the operator set: "1" is refused here, while "0" passes further down.
    // Types 3 and 4 are refused with an empty set.
    for (const Refused& r : {Refused{3, ""}, Refused{4, ""}, Refused{2, "1"}}) {
        vessar::session::state().setOperatorType(r.type);
        vessar::session::state().setOperatorSet(QString::fromLatin1(r.set));
        EXPECT_FALSE(RequestFullLoad()) << r.type;
        EXPECT_EQ(script.records().back().text, QStringLiteral("Недостаточно прав для полной загрузки данных в контроллеры"));
        EXPECT_EQ(script.records().back().caption, QStringLiteral("Ограничение"));
    }
    // The refusals must leave the controllers untouched.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_dvs where rel=2")).toInt(), 0);

    vessar::session::state().setOperatorType(2);
    vessar::session::state().setOperatorSet(QStringLiteral("0"));
    script.answer(ui::Button::No);
    EXPECT_FALSE(RequestFullLoad());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_dvs where rel=2")).toInt(), 0);

    script.answer(ui::Button::Yes);
    EXPECT_TRUE(RequestFullLoad());
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Загрузка данных"));
    // A request turns rel 1 into 2; the controller with rel 0 had no full load waiting and stays
    // as it is.
    EXPECT_EQ(db().scalar(QStringLiteral("select rel from fb_dvs where id='00113A000001'")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select rel from fb_dvs where id='00113A000002'")).toInt(), 0);
    EXPECT_FALSE(ReadWarningFlags().fullLoadNeeded);
    EXPECT_FALSE(PendingLoadBar::instance().buttonVisible());
}

TEST_F(ChangeQueue, FullLoadOfOneControllerTestsItsCapacity)
{
    // "3A" two-point: room for 250 keys. Person 1 holds access 1 on scheme 10.
    controller("00113A000001", 0, 0, 0, 1, 1);
    scheme(10, "00113A000001");
    db().exec(QStringLiteral("insert into fb_tdg (userid,td,flag1) values (1,10,1)"));
    // The recursion counts from 0 to 199 and writes 200 keys, ids 1000 to 1199, for person 1.
    db().exec(QStringLiteral("insert into fb_key (id,guid,dn,flag3,flag1) with recursive n(i) as "
                             "(select 0 from rdb$database union all select i + 1 from n where i < 199) "
                             "select 1000 + i, 1, 1, 0, 255 from n"));
    // Another 60 keys, 5000 to 5059, tied to scheme 10 directly; together with the personal keys
    // this makes 260.
    db().exec(QStringLiteral("insert into fb_gkey_odo (odo,keyid) with recursive n(i) as "
                             "(select 0 from rdb$database union all select i + 1 from n where i < 59) "
                             "select 10, 5000 + i from n"));
    ui::MessageScript script;

    EXPECT_FALSE(fullupdatedvs(QStringLiteral("00113A000001"), true)); // 260 > 250
    EXPECT_EQ(script.lastText(), QStringLiteral("Загрузка невозможна. В контроллере не хватит места для добавления всех ключей."));

    // Removes ids 1190 to 1199, leaving 190 + 60 = 250 keys: exactly the limit, which must still
    // fit.
    db().exec(QStringLiteral("delete from fb_key where id >= 1190"));
    db().exec(QStringLiteral("update fb_key set flag1=3 where id=1000")); // one key with a pass limit
    script.clear();
    // The answers are used in order: Ok closes the notice about pass limits, No refuses the load
    // itself.
    script.answer(ui::Button::Ok);
    script.answer(ui::Button::No);
    EXPECT_FALSE(fullupdatedvs(QStringLiteral("00113A000001"), true)); // 250 fits; the operator says No
    ASSERT_EQ(script.records().size(), 2u);
    EXPECT_TRUE(script.records()[0].text.startsWith(QStringLiteral("Внимание! В загружаемых ключах")));
    EXPECT_EQ(db().scalar(QStringLiteral("select rel from fb_dvs")).toInt(), 0);

    script.clear();
    // The second argument decides whether the operator is asked; the notice appears either way.
    EXPECT_TRUE(fullupdatedvs(QStringLiteral("00113A000001"), false)); // no question asked
    EXPECT_EQ(script.records().size(), 1u); // only the pass-limit notice
    EXPECT_EQ(db().scalar(QStringLiteral("select rel from fb_dvs")).toInt(), 2);
    EXPECT_TRUE(PendingLoadBar::instance().barVisible());

    // The call before left rel at 2, which marks a load in progress, so a second one is refused.
    EXPECT_FALSE(fullupdatedvs(QStringLiteral("00113A000001"), false));
    EXPECT_EQ(script.lastText(), QStringLiteral("В данный контроллер полная загрузка уже выполняется. Дождитесь завершения операции."));
    // No controller has this id, so the request ends with the general message.
    EXPECT_FALSE(fullupdatedvs(QStringLiteral("00113A0000FF"), true));
    EXPECT_EQ(script.lastText(), QStringLiteral("Загрузка невозможна. Попробуйте повторить попытку позже."));
}
