// Deleting a controller: which rows go for a CAN device, a single point and a two-point
// controller, the load requests of the controllers that its fire alarm notified, what the server
// and the operator are told, and a deletion that fails half-way.
#include "controllerfixture.h"

#include "devices/changequeue.h"
#include "devices/controllerdeletion.h"
#include "devices/planservice.h"
#include "devices/ui/controllercommandsbinder.h"
#include "platform/text/network.h"
#include "platform/ui/grid.h"

#include <QPushButton>

using namespace vessar::devices;
using devicetest::ControllersOnServer;
namespace ui = vessar::ui;

namespace {

// Fixture for the deletion tests. It plants a row in every table that can name a controller, lets
// DeleteController run with a scripted answer, and then compares what is left in the tables, the
// journal, the load queue and the deldvs requests.
class ControllerDeletion : public ControllersOnServer {
protected:
    // The plan service outlives a test, while the rebuild callback set in a test refers to a local
    // counter of that test. It is emptied before the base class tears down, so nothing can call it
    // with a dead reference.
    void TearDown() override
    {
        planService().rebuild = {};
        ControllersOnServer::TearDown();
    }
    // Every kind of row that may name the controller.
    void linkedRows(const QString& id, const QString& notifier)
    {
        d().exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (1,:k)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_gzn2 (ob,kont) values (1,:k)"), {{"k", id}});
        // The controller is linked in both directions, here as cdvs and in the next row as mdvs.
        // Only the mdvs of this row, the notifier, is later expected in the load queue;
        // 0011AA000009 is not.
        d().exec(QStringLiteral("insert into fb_fal (mdvs,cdvs) values (:m,:c)"), {{"m", notifier}, {"c", id}});
        d().exec(QStringLiteral("insert into fb_fal (mdvs,cdvs) values (:m,'0011AA000009')"), {{"m", id}});
        d().exec(QStringLiteral("insert into fb_pld (id,top_pos,left_pos,plan_id) values (:k,1,1,1)"), {{"k", id}});
        d().exec(QStringLiteral("insert into linia_cdv (dvs,rd1,rd2) values (:k,1,2)"), {{"k", id}});
        d().exec(QStringLiteral("insert into smartec_dvs (dvs,rd1,rd2) values (:k,1,2)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_hst (dvs,usr) values (:k,5)"), {{"k", id}});
        d().exec(QStringLiteral("insert into fb_ntf (id,dvs,evn) values (:n,:k,1)"), {{"n", id + QStringLiteral("n")}, {"k", id}});
    }
    // Row counts per table for one controller, compared as a whole. A complete set from linkedRows
    // together with the device row reads {1, 1, 2, 1, 1, 1, 1, 1, 1}.
    struct Left {
        int odo2, gzn2, fal, pld, linia, smartec, hst, ntf, dvs;
        bool operator==(const Left&) const = default;
    };
    // fb_fal is counted by both of its columns, which is why an untouched controller shows 2
    // there.
    Left left(const QString& id)
    {
        return {rows("fb_odo2", "kont", id), rows("fb_gzn2", "kont", id),
                rows("fb_fal", "cdvs", id) + rows("fb_fal", "mdvs", id), rows("fb_pld", "id", id),
                rows("linia_cdv", "dvs", id), rows("smartec_dvs", "dvs", id), rows("fb_hst", "dvs", id),
                rows("fb_ntf", "dvs", id), rows("fb_dvs", "id", id)};
    }
};

} // namespace

// Runs the same deletion for three kinds of controller, which differ in the question asked, in the
// rows that go and in who is told.
TEST_F(ControllerDeletion, EachKindLosesItsRowsAndTheServerIsTold)
{
    struct Case {
        const char* what;
        const char* id;
        int tpn;
        const char* partner;
        const char* question;
        // What must remain. A CAN device loses only its fb_odo2 and fb_dvs rows, a single point
        // keeps just its fb_ntf row, and a point of a pair keeps nothing.
        Left leftOfId;
    } cases[] = {
        {"CAN device", "00CA3B000001", 0, nullptr, "Вы действительно хотите удалить CAN контроллер \"00:CA:3B:00:00:01\"?",
         {0, 1, 2, 1, 1, 1, 1, 1, 0}},
        {"single point", "00113A000002", 0, nullptr, "Вы действительно хотите удалить контроллер \"00:11:3A:00:00:02\"?",
         {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"second point of two", "00113A000011", 2, "00113A000010",
         "Данный контроллер работает в режиме двух точек прохода.\r\nБудут удалены следующие точки прохода:\r\n"
         "00:11:3A:00:00:11\r\n00:11:3A:00:00:10\r\nПродолжить удаление?",
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QString::fromLatin1(c.id);
        // Both points of a pair are linked to this same notifier, yet it is expected in the queue
        // only once.
        const QString notifier = QStringLiteral("0011AA000001");
        controller({.id = id, .tpn = c.tpn});
        linkedRows(id, notifier);
        // The partner gets a full set of links too, so the test can see that deleting one point
        // clears the other as completely.
        if (c.partner) {
            controller({.id = QString::fromLatin1(c.partner), .tpn = 1});
            linkedRows(QString::fromLatin1(c.partner), notifier);
        }
        int rebuilt = 0;
        planService().rebuild = [&rebuilt](QWidget*) { ++rebuilt; };
        sim->clearRequests();
        script.clear();
        script.answer(ui::Button::Yes);
        int refreshed = 0;
        DeletionContext context;
        context.refresh = [&refreshed] { ++refreshed; };
        // The id is passed as the table shows it, with colons, and the point number as text.
        EXPECT_TRUE(DeleteController(vessar::text::FormatMac(id), QString::number(c.tpn), context));

        // The question is the first record and the result the last.
        EXPECT_EQ(script.records().front().text, QString::fromUtf8(c.question));
        EXPECT_EQ(script.lastText(), QStringLiteral("Контроллер удален!"));
        EXPECT_EQ(left(id), c.leftOfId);
        // The chosen point comes first and its partner second. The order matters, because the
        // deldvs requests and the journal lines are compared as lists.
        QStringList gone{id};
        if (c.partner) {
            gone << QString::fromLatin1(c.partner);
            EXPECT_EQ(left(QString::fromLatin1(c.partner)), (Left{0, 0, 0, 0, 0, 0, 0, 0, 0}));
        }
        EXPECT_EQ(sentParams(QStringLiteral("deldvs")), gone);
        QStringList lines;
        for (const QString& g : gone)
            lines << QStringLiteral("Удален контроллер \"") + vessar::text::FormatMac(g) + QStringLiteral("\"");
        EXPECT_EQ(journal(), lines);
        // The table is read again once per deletion, even when two points went.
        EXPECT_EQ(refreshed, 1);
        EXPECT_EQ(rebuilt, 1); // a CAN device keeps its plan rows, but its icons leave the plans
        // The controller whose fire alarm notified a deleted point must learn it (not for CAN).
        EXPECT_EQ(queued(UpdController), QString(c.id).startsWith(QLatin1String("00CA")) ? QStringList{} : QStringList{notifier});
        // The cases share one database. Links that a CAN device keeps, journal lines and queue
        // entries would otherwise be counted in the next case.
        for (const char* t : {"fb_SYL", "fb_upd", "fb_odo2", "fb_gzn2", "fb_fal", "fb_pld", "linia_cdv", "smartec_dvs", "fb_hst", "fb_ntf", "fb_dvs"})
            d().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
}

// The point number is the text x, which is no number; the question is still asked, and No then
// leaves every row, the queue, the server and the journal untouched.
TEST_F(ControllerDeletion, NoLeavesEverythingAndQueuesNothing)
{
    controller({.id = "00113A000002"});
    linkedRows(QStringLiteral("00113A000002"), QStringLiteral("0011AA000001"));
    script.answer(ui::Button::No);
    EXPECT_FALSE(DeleteController(QStringLiteral("00:11:3A:00:00:02"), QStringLiteral("x"), {}));
    EXPECT_EQ(left(QStringLiteral("00113A000002")), (Left{1, 1, 2, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(queued(UpdController).isEmpty());
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("deldvs")).isEmpty());
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(ControllerDeletion, RefusalsAndFailuresAreTold)
{
    // Offline: nothing asked.
    controller({.id = "00113A000002"});
    vessar::session::state().setServerOffline(true);
    EXPECT_FALSE(DeleteController(QStringLiteral("00:11:3A:00:00:02"), QStringLiteral("0"), {}));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Связь с сервером отсутствует.")});
    // The offline flag is session state shared by later code, so it is reset at once; the next
    // part needs the connection and the row that is still there.
    vessar::session::state().setServerOffline(false);

    // The server refuses deldvs: the rows are gone, and the operator learns the server did not take it.
    standIns->refuse(QStringLiteral("deldvs"));
    script.clear();
    script.answer(ui::Button::Yes);
    // The result is true although the server refused, because it tells that the rows were deleted.
    // The empty context also shows that the refresh callback is optional.
    EXPECT_TRUE(DeleteController(QStringLiteral("00:11:3A:00:00:02"), QStringLiteral("0"), {}));
    EXPECT_EQ(rows("fb_dvs", "id", QStringLiteral("00113A000002")), 0);
    EXPECT_EQ(script.lastText(),
              QStringLiteral("Контроллер удален из базы данных, но сервер не принял команду удаления:\r\n00:11:3A:00:00:02: refused"));
    // A warning and not an error: the deletion in the database stands.
    EXPECT_EQ(script.records().back().icon, ui::Icon::Warning);
}

// A trigger makes the delete from fb_hst fail in the middle of the work, to prove that all
// statements for a point belong to one transaction.
TEST_F(ControllerDeletion, AFailingStatementRollsThePointBack)
{
    const QString id = QStringLiteral("00113A000002");
    controller({.id = id});
    linkedRows(id, QStringLiteral("0011AA000001"));
    // The exception has to exist before the trigger that names it. They are dropped in the
    // opposite order, since the database refuses to drop an exception still in use.
    d().exec(QStringLiteral("CREATE EXCEPTION E_KEEP_HST 'kept'"));
    d().exec(QStringLiteral("CREATE TRIGGER T_KEEP_HST FOR FB_HST BEFORE DELETE AS BEGIN EXCEPTION E_KEEP_HST; END"));
    script.answer(ui::Button::Yes);
    DeleteController(vessar::text::FormatMac(id), QStringLiteral("0"), {});
    // Dropped before the checks, so a failed check cannot leave the trigger behind for other
    // tests.
    d().exec(QStringLiteral("DROP TRIGGER T_KEEP_HST"));
    d().exec(QStringLiteral("DROP EXCEPTION E_KEEP_HST"));
    // Nothing of the point went, not even the rows before the failing statement, nor its queue entry.
    EXPECT_EQ(left(id), (Left{1, 1, 2, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(queued(UpdController).isEmpty());
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("deldvs")).isEmpty());
    // Only the start is compared, because the database's own error text follows the colon.
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Контроллер \"00:11:3A:00:00:02\" не удален, его записи в базе данных не изменены: ")));
}

TEST_F(ControllerDeletion, DeleteButtonOfTheEditPageDeletesTheSelectedRow)
{
    controller({.id = "00113A000002", .name = "Склад"});
    controller({.id = "00113A000003", .name = "Вход"});
    DevicesSectionPanel& p = shownPanel();
    // Makes 00113A000002 the selected row, which is the one the button acts on.
    p.FillDeviceTable(QStringLiteral("00113A000002"), true);
    ControllerCommandsBinder* commands = ControllerCommandsBinder::of(p);
    ASSERT_NE(commands, nullptr);
    script.answer(ui::Button::Yes);
    // A real click, so the connection from the button to the deletion is tested as well.
    commands->deleteButton->click();
    EXPECT_EQ(rows("fb_dvs", "id", QStringLiteral("00113A000002")), 0);
    EXPECT_EQ(rows("fb_dvs", "id", QStringLiteral("00113A000003")), 1);
    // The count comes from the table on the screen, so it also proves that the table was read
    // again after the deletion.
    EXPECT_EQ(p.grid->DataRowCount(), 1);
    EXPECT_EQ(p.grid->Cells(ColMac, 1), QStringLiteral("00:11:3A:00:00:03"));
}

// Point 1 has its partner at the next id, points 2 and 3 at the previous one, and point 0 has
// none. The arithmetic is hexadecimal with carry and borrow: 0000FF plus one is 000100, and 000100
// minus one is 0000FF again.
TEST(ControllerPartner, PartnerOfEachPoint)
{
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113A00000A"), 1), QStringLiteral("00113A00000B"));
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113A0000FF"), 1), QStringLiteral("00113A000100"));
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113A000100"), 2), QStringLiteral("00113A0000FF"));
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113A000100"), 3), QStringLiteral("00113A0000FF"));
    EXPECT_EQ(PartnerPointId(QStringLiteral("00113A000100"), 0), QString());
}

// Another workstation deleted the controller (its rows with it) after this one showed it: Yes
// says so, and neither journals "Удален контроллер", nor queues the notifier's load, nor tells the
// server; the table is read again. A two-point controller whose second point alone is gone loses
// the first point as usual, with no journal line and no "deldvs" for the missing one.
TEST_F(ControllerDeletion, AControllerDeletedElsewhereIsSaidToBeGone)
{
    const QString id = QStringLiteral("00113A000002");
    const QString notifier = QStringLiteral("0011AA000001");
    // The row is created and then deleted directly, which leaves the state this workstation would
    // find after the other one had finished.
    controller({.id = id});
    d().exec(QStringLiteral("delete from fb_dvs where id=:k"), {{"k", id}}); // the other workstation's delete
    // A fire-alarm link still naming it, so that the notifier would be queued.
    d().exec(QStringLiteral("insert into fb_fal (mdvs,cdvs) values (:m,:c)"), {{"m", notifier}, {"c", id}});
    script.answer(ui::Button::Yes);
    int refreshed = 0;
    DeletionContext context;
    context.refresh = [&refreshed] { ++refreshed; };
    // False, as nothing was deleted here, but the refresh below still has to run so that the stale
    // row leaves the table.
    EXPECT_FALSE(DeleteController(vessar::text::FormatMac(id), QStringLiteral("0"), context));
    EXPECT_EQ(script.lastText(), QStringLiteral("Контроллер \"00:11:3A:00:00:02\" уже удален на другом рабочем месте."));
    EXPECT_EQ(script.records().back().icon, ui::Icon::Critical);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(queued(UpdController).isEmpty());
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("deldvs")).isEmpty());
    EXPECT_EQ(refreshed, 1);
    // Removes the link planted above, so that it plays no part in the second half.
    d().exec(QStringLiteral("delete from fb_fal"));

    const QString second = QStringLiteral("00113A000011"); // its first point 00113A000010 is gone
    // Only the second point is created. Its partner id, 00113A000010, is worked out from tpn 2 but
    // finds no row.
    controller({.id = second, .tpn = 2});
    script.clear();
    script.answer(ui::Button::Yes);
    // One missing point does not stop the deletion: the result is true as long as the other one
    // was there to delete.
    EXPECT_TRUE(DeleteController(vessar::text::FormatMac(second), QStringLiteral("2"), {}));
    EXPECT_EQ(rows("fb_dvs", "id", second), 0);
    // The journal was empty until now, so this single line belongs to the second point and none
    // was written for the missing one.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Удален контроллер \"00:11:3A:00:00:11\"")});
    EXPECT_EQ(sentParams(QStringLiteral("deldvs")), QStringList{second});
    EXPECT_EQ(script.lastText(), QStringLiteral("Контроллер удален!"));
}
