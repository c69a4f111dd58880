// Access schemes, the schemes of a controller and common passage zones on the Firebird fixture:
// the attach checks in the order the operator meets them, the full-load flags of a save, the
// delete refusals, the key counts and export lines, the zone limits and their single queued
// change, and that a failure in the middle of a save leaves the old rows.
#include "access/access.h"

#include "devices/controllers.h"
#include "session/sessionstate.h"
#include "accessdb.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace vessar::access;
using vessar::db::DbError;
using vessar::db::Session;

namespace {

// With kcap 0, as SetUp inserts it, the capacity comes from the id through ControllerKeyCapacity.
// The figures noted beside these ids are what the attach checks compare, so replacing an id can
// change which check a test reaches.
const QString kA = QStringLiteral("00003C000001");   // ordinary, 10000
const QString kB = QStringLiteral("00003C000002");   // ordinary, 10000
const QString kSmall = QStringLiteral("00003A000003"); // ordinary, 500
const QString kCan = QStringLiteral("00CA00000004");   // CAN, 15000
// The id begins like the ordinary kA and kB; only the vtype 9 given in SetUp sets this controller
// apart, so nothing in the id explains why the lists leave it out.
const QString kVirt = QStringLiteral("00003C000009");  // vtype 9

// Each test works on a real database session with the same five controllers. The helpers that
// prepare data write rows directly by SQL, so the checks and flags under test do not run during
// preparation, and the helpers that read return a whole table as one set or list, so a single
// comparison also catches rows that should not be there.
class SchemeTest : public ::testing::Test {
protected:
    // The tables are emptied before every test because the tests compare whole-table results, such
    // as a count of 0 in fb_odo or the full set of flagged controllers, and rows left by another
    // test would change them.
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        s.open(accessDb().mainParams());
        clearAccessTables(s);
        // A table name cannot be a bound SQL parameter, so these fixed names are put into the
        // statement text.
        for (const char* t : {"fb_odo", "fb_odo2", "fb_gzn", "fb_gzn2", "fb_dvs", "fb_key", "fb_gkey_odo"})
            s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        controller(kA, "А", 1);
        controller(kB, "Б", 1);
        controller(kSmall, "В малый", 1);
        controller(kCan, "Г CAN", 1);
        controller(kVirt, "Д виртуальный", 9);
    }
    // rel starts at 0, so flagged() is empty until the code under test sets it. A nonzero kcap
    // overrides the capacity derived from the id, as the room test does with 3.
    void controller(const QString& id, const char* name, int vtype, int kcap = 0)
    {
        s.exec(QStringLiteral("INSERT INTO fb_dvs (id,name,stat,vtype,kcap,tpn,rel) VALUES (:id,:n,0,:v,:k,0,0)"),
               {{"id", id}, {"n", QString::fromUtf8(name)}, {"v", vtype}, {"k", kcap}});
    }
    // The empty list of known names keeps the duplicate check out of play, and nullopt makes an
    // ordinary scheme. The controllers go straight into fb_odo2, without attach checks and without
    // setting rel, which is how a test can place even kVirt in a scheme.
    qint64 scheme(const char* name, const QStringList& controllers = {})
    {
        const qint64 id = AddScheme(s, QString::fromUtf8(name), {}, std::nullopt);
        for (const QString& c : controllers)
            s.exec(QStringLiteral("INSERT INTO fb_odo2 (ob,kont) VALUES (:o,:k)"), {{"o", id}, {"k", c}});
        return id;
    }
    // The number is stored in flag1 and pairs with dn of a key: a person holding a scheme under
    // number 1 brings only the keys whose dn is 1.
    void access(qint64 person, qint64 schemeId, int number = 1)
    {
        s.exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,flag1) VALUES (:u,:t,:n)"), {{"u", person}, {"t", schemeId}, {"n", number}});
    }
    // The defaults describe an active ordinary key: the date 1900-01-01 with expt -1 means no
    // expiry. The holder goes into guid and matches userid in fb_tdg, which is how a key reaches a
    // scheme.
    void key(qint64 number, qint64 holder, int dn = 1, int system = 0, int guest = 0, QDate expd = QDate(1900, 1, 1),
             int expt = -1, int blocked = 0)
    {
        s.exec(QStringLiteral("INSERT INTO fb_key (id,guid,dn,flag2,flag3,expd,expt,fblock,gdate) "
                              "VALUES (:k,:g,:dn,:f2,:f3,:e,:et,:b,CURRENT_DATE)"),
               {{"k", number}, {"g", holder}, {"dn", dn}, {"f2", system}, {"f3", guest}, {"e", expd}, {"et", expt}, {"b", blocked}});
    }
    // Built from the current row, so an update of kcap made by the test is seen by the next call.
    // The id must already be in fb_dvs, because row 0 is read directly.
    SchemeController ctl(const QString& id)
    {
        const auto r = s.query(QStringLiteral("select name,kcap from fb_dvs where id=:id"), {{"id", id}});
        return SchemeController{id, r.value(0, 0).toString(),
                                vessar::devices::ControllerKeyCapacity(id, r.value(0, 1).toInt(), 0, true)};
    }
    // An empty result means that the work was not refused, so one comparison covers both outcomes.
    // Exceptions of other types are not caught here and fail the test instead of passing for a
    // refusal.
    QString refusal(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const AccessRefusal& e) {
            return e.message();
        }
        return {};
    }
    // rel stays at 1 until it is reset, so a test that saves twice sets it back to 0 in between to
    // see the effect of the second save alone.
    QSet<QString> flagged()
    {
        QSet<QString> ids;
        const auto r = s.query(QStringLiteral("select id from fb_dvs where rel=1"));
        for (int i = 0; i < r.size(); ++i)
            ids.insert(r.value(i, 0).toString());
        return ids;
    }
    // Ordered by id and not by name, so kSmall (00003A...) comes before kA (00003C...) in the
    // expected lists.
    QStringList rowsOf(qint64 schemeId)
    {
        QStringList ids;
        const auto r = s.query(QStringLiteral("select kont from fb_odo2 where ob=:o order by kont"), {{"o", schemeId}});
        for (int i = 0; i < r.size(); ++i)
            ids << r.value(i, 0).toString();
        return ids;
    }
    // Each entry reads type/id/flag, for example 4/100/1, in the order of the row ids, so a change
    // queued twice would show as two entries.
    QStringList queue()
    {
        QStringList q;
        const auto r = s.query(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
        for (int i = 0; i < r.size(); ++i)
            q << QStringLiteral("%1/%2/%3").arg(r.value(i, 0).toInt()).arg(r.value(i, 1).toString()).arg(r.value(i, 2).toInt());
        return q;
    }
    // Only the newest line by time is read, so a test has to look at it before another journalled
    // call follows.
    QString lastJournal() { return s.scalar(QStringLiteral("select first 1 evnt from fb_SYL order by ev_t desc")).toString(); }
    Session s;
    // Accepts whatever CheckAttach asks. With it, a test that still gets a refusal knows that no
    // answer from the operator could have avoided it.
    const std::function<bool(const QString&)> yes = [](const QString&) { return true; };
};

// The duplicate check works on the list of names passed in: fb_odo is still empty when " офис " is
// refused against "Офис". The comparison ignores case and the surrounding spaces.
TEST_F(SchemeTest, AddRefusesBlankAndDuplicateNamesAndStoresAsTyped)
{
    EXPECT_EQ(refusal([&] { AddScheme(s, QStringLiteral("   "), {}, std::nullopt); }),
              QStringLiteral("Укажите, пожалуйста, название схемы доступа."));
    EXPECT_EQ(refusal([&] { AddScheme(s, QStringLiteral(" офис "), {QStringLiteral("Офис")}, std::nullopt); }),
              QStringLiteral("Схема доступа с таким названием уже есть в списке."));
    // Both refusals come before the insert, so no half-made scheme is left.
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from fb_odo")).toInt(), 0);
    // The name keeps its spaces although the duplicate check ignores them, and the journal quotes
    // it the same way. Giving the code 7 also sets flag3 to 1, which marks the scheme as virtual.
    const qint64 id = AddScheme(s, QStringLiteral(" Склад 2 "), {QStringLiteral("Офис")}, 7);
    const auto r = s.query(QStringLiteral("select name,flag3,extcode from fb_odo where id=:id"), {{"id", id}});
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral(" Склад 2 "));
    EXPECT_EQ(r.value(0, 1).toInt(), 1);
    EXPECT_EQ(r.value(0, 2).toInt(), 7);
    EXPECT_EQ(lastJournal(), QStringLiteral("Добавлена новая схема доступа \" Склад 2 \""));
}

// The grid number counts the rows of fb_odo2, so kA and kVirt make 2, while the list of the
// scheme's controllers shows only kA.
TEST_F(SchemeTest, ListsLeaveOutVirtualKindsButTheGridCountsTheirRows)
{
    const qint64 id = scheme("Офис", {kA, kVirt});
    const auto rows = LoadSchemes(s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].controllerCount, 2);
    EXPECT_EQ(LoadSchemeControllers(s, id), (QVector<SchemeController>{ctl(kA)}));
    QStringList free;
    for (const auto& c : LoadFreeControllers(s, id))
        free << c.id + QLatin1Char('/') + QString::number(c.capacity);
    // The order follows the names Б, В, Г; sorted by id, kSmall would come first. kA is absent
    // because the scheme has it already.
    EXPECT_EQ(free, (QStringList{kB + "/10000", kSmall + "/500", kCan + "/15000"}));
}

// The fourth argument is the list as the operator sees it now, which may differ from the saved
// rows. The checks run in the order intersection, CAN mixing, capacity question, key room, and a
// refusal stops at the first that fails.
TEST_F(SchemeTest, AttachChecksInOrder)
{
    const qint64 office = scheme("Офис", {kA});
    const qint64 other = scheme("Другая", {kB});
    const qint64 empty = scheme("Пустая");

    // The first controller of an empty scheme needs only the intersection check.
    EXPECT_TRUE(CheckAttach(s, empty, ctl(kCan), {}, yes));

    // A person holding both schemes would reach kB twice.
    access(100, office);
    // The two schemes are held under different access numbers, 1 and 2, and this does not avoid
    // the intersection: it is judged by person.
    access(100, other, 2);
    EXPECT_EQ(refusal([&] { CheckAttach(s, office, ctl(kB), {ctl(kA)}, yes); }), SchemeIntersectionText());
    // Detached from its own scheme and attached again before the save: no intersection.
    EXPECT_TRUE(CheckAttach(s, office, ctl(kA), {}, yes));

    // kCan also differs from kA in capacity, 15000 against 10000, and the callback would have
    // agreed to that. Getting the CAN text shows that this check comes earlier and is not open to
    // a question.
    EXPECT_EQ(refusal([&] { CheckAttach(s, office, ctl(kCan), {ctl(kA)}, yes); }),
              QStringLiteral("CAN-контроллеры нельзя объединять в схемы доступа с обычными контроллерами."));

    QString asked;
    // 500 against 10000 leads to a question and not to a refusal. Answering no returns false
    // without an exception, so the caller can drop the attach without showing another message.
    EXPECT_FALSE(CheckAttach(s, office, ctl(kSmall), {ctl(kA)}, [&](const QString& q) { asked = q; return false; }));
    EXPECT_TRUE(asked.contains(QStringLiteral("\"В малый\" и ранее закрепленные контроллеры различаются")));
    // Cleared so that the last check proves the question was asked again, and does not pass on the
    // text left from the first call.
    asked.clear();
    EXPECT_TRUE(CheckAttach(s, office, ctl(kSmall), {ctl(kA)}, [&](const QString& q) { asked = q; return true; }));
    EXPECT_FALSE(asked.isEmpty());
}

TEST_F(SchemeTest, RoomCountsEveryKeyTheControllerHoldsAlready)
{
    controller(QStringLiteral("00003C00000A"), "Е тесный", 1, 3);
    const QString tight = QStringLiteral("00003C00000A");
    const qint64 there = scheme("Там", {tight});
    const qint64 office = scheme("Офис", {kA});
    // Both controllers now have a capacity of 3, so the difference in capacity plays no part and
    // only the room for keys decides.
    s.exec(QStringLiteral("update fb_dvs set kcap=3 where id=:id"), {{"id", kA}});
    // Two ordinary keys already on the tight controller (no guest key among them).
    access(1, there);
    key(11, 1);
    access(2, there);
    key(12, 2);
    // The scheme brings one person's key and one guest key: 2 + 2 > 3.
    access(3, office);
    key(13, 3);
    // Guest key 99 has no row in fb_key; its link to the scheme is enough for it to be counted.
    s.exec(QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:o,99)"), {{"o", office}});
    EXPECT_EQ(refusal([&] { CheckAttach(s, office, ctl(tight), {ctl(kA)}, yes); }),
              QStringLiteral("В контроллере \"Е тесный\" не хватит места для загрузки ключей."));
    s.exec(QStringLiteral("delete from fb_gkey_odo"));
    // Without the guest key the sum is 2 + 1 = 3, which equals the capacity: a controller may be
    // filled to the last place.
    EXPECT_TRUE(CheckAttach(s, office, ctl(tight), {ctl(kA)}, yes));
}

// rel is set from the difference between the old and the new rows: kA is in both and stays
// unflagged, so a controller that keeps its place is not loaded again.
TEST_F(SchemeTest, SaveFlagsEachControllerThatJoinedOrLeft)
{
    const qint64 office = scheme("Офис", {kA, kB, kVirt});
    const qint64 guests = scheme("Гости");
    s.exec(QStringLiteral("update fb_odo set flag1=1, flag2=1 where id=:id"), {{"id", guests}});

    // The first flag is true, so flag1 moves here and is taken from "Гости". The second is false,
    // so flag2 of that other scheme stays as it was.
    SaveScheme(s, office, QStringLiteral("Офис 2"), true, false, {kA, kSmall}, QStringLiteral("Офис"), false);
    // kB left, kSmall joined, and the dropped row of the virtual kind is sent for a full load too.
    EXPECT_EQ(flagged(), (QSet<QString>{kB, kSmall, kVirt}));
    // The passed list replaces all rows of the scheme, including the row of kVirt, which
    // LoadSchemeControllers would not have shown to the operator.
    EXPECT_EQ(rowsOf(office), (QStringList{kSmall, kA}));
    EXPECT_EQ(s.scalar(QStringLiteral("select flag1 from fb_odo where id=:id"), {{"id", guests}}).toInt(), 0);
    EXPECT_EQ(s.scalar(QStringLiteral("select flag2 from fb_odo where id=:id"), {{"id", guests}}).toInt(), 1);
    EXPECT_EQ(s.scalar(QStringLiteral("select flag1 from fb_odo where id=:id"), {{"id", office}}).toInt(), 1);
    EXPECT_EQ(lastJournal(), QStringLiteral("Изменена схема доступа \"Офис 2\" (старое имя \"Офис\")"));
    // A scheme save announces its work through rel alone; the fb_upd queue is used by the zones.
    EXPECT_TRUE(queue().isEmpty());

    s.exec(QStringLiteral("update fb_dvs set rel=0"));
    // The first flag goes from true to false here, yet with the same controllers nothing is
    // flagged: only a change of the set matters.
    SaveScheme(s, office, QStringLiteral("Офис 2"), false, false, {kA, kSmall}, QStringLiteral("Офис 2"), false);
    EXPECT_TRUE(flagged().isEmpty());

    const qint64 virt = AddScheme(s, QStringLiteral("Вирт"), {}, 3);
    // The last argument tells whether virtual schemes are enabled. With it true, a scheme that has
    // flag3 set takes in kB without marking it for a load.
    SaveScheme(s, virt, QStringLiteral("Вирт"), false, false, {kB}, QStringLiteral("Вирт"), true);
    EXPECT_TRUE(flagged().isEmpty());
    // Without virtual schemes enabled every scheme is ordinary.
    SaveScheme(s, virt, QStringLiteral("Вирт"), false, false, {}, QStringLiteral("Вирт"), false);
    EXPECT_EQ(flagged(), (QSet<QString>{kB}));

    // The blank name comes with an empty controller list on purpose: if the name were checked
    // after the rows were replaced, the two rows read next would be gone.
    EXPECT_EQ(refusal([&] { SaveScheme(s, office, QStringLiteral(" "), false, false, {}, QStringLiteral("Офис 2"), false); }),
              QStringLiteral("Укажите, пожалуйста, название схемы доступа."));
    EXPECT_EQ(rowsOf(office), (QStringList{kSmall, kA}));
}

// Each case ties the scheme down through one table, with :o standing for its id, and the refusal
// must report the number found in that table.
TEST_F(SchemeTest, DeleteRefusalsInOrderAndCountRows)
{
    struct Case {
        const char* bind;
        QString text;
    };
    const QString guestText = QStringLiteral("Закрепленную за гостевыми ключами схему доступа удалить нельзя.\nНайдено гостевых ключей: ");
    const QVector<Case> cases{
        {"INSERT INTO fb_tdg (userid,td,flag1) VALUES (5,:o,1)",
         QStringLiteral("Закрепленную за пользователями схему доступа удалить нельзя.\nНайдено пользователей: 1")},
        // A guest key without uid still holds its first scheme.
        {"INSERT INTO fb_key (id,flag3,odo,gdate) VALUES (77,1,:o,CURRENT_DATE)", guestText + "1"},
        {"INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:o,78)", guestText + "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bind);
        const qint64 id = scheme("Удаляемая", {kA});
        s.exec(QString::fromUtf8(c.bind), {{"o", id}});
        EXPECT_EQ(refusal([&] { DeleteScheme(s, id, QStringLiteral("Удаляемая")); }), c.text);
        EXPECT_EQ(rowsOf(id), QStringList{kA});
        // The scheme and its binding are removed so that the next case meets only its own. fb_dvs
        // is kept, so the later check for flagged controllers still has rows to look at.
        for (const char* t : {"fb_odo", "fb_odo2", "fb_tdg", "fb_key", "fb_gkey_odo"})
            s.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    const qint64 id = scheme("Свободная", {kA});
    DeleteScheme(s, id, QStringLiteral("Свободная"));
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from fb_odo")).toInt(), 0);
    EXPECT_TRUE(rowsOf(id).isEmpty());
    // Unlike a save that drops a controller, deleting the scheme does not set rel for the
    // controllers it had.
    EXPECT_TRUE(flagged().isEmpty());
    EXPECT_EQ(lastJournal(), QStringLiteral("Удален объект доступа \"Свободная\" ID=") + QString::number(id));
}

// The time is fixed at 12:00 on 10 June 2025, so the keys that expire on that day give the same
// result whenever the test runs.
TEST_F(SchemeTest, KeyCountsAndExportOfAController)
{
    const QDateTime now(QDate(2025, 6, 10), QTime(12, 0));
    const qint64 office = scheme("Офис", {kA});
    const qint64 hall = scheme("Холл", {kA, kB});
    access(1, office);
    key(9, 1);                                                          // active
    // expt counts minutes from midnight: 720 is 12:00, equal to the current minute and therefore
    // still active, while the 660 of the next key has passed.
    key(10, 1, 1, 0, 0, QDate(2025, 6, 10), 12 * 60);                   // valid through this minute
    key(11, 1, 1, 0, 0, QDate(2025, 6, 10), 11 * 60);                   // expired an hour ago
    key(12, 1, 1, 0, 0, QDate(1900, 1, 1), -1, 1);                      // blocked
    key(13, 1, 2);                                                      // another access number
    key(-1, 1, 1, 3);                                                   // system "открыто"
    access(2, hall);
    key(20, 2);
    s.exec(QStringLiteral("INSERT INTO fb_gkey_odo (odo,keyid) VALUES (:o,30)"), {{"o", hall}});

    const SchemeKeyCounts sc = CountSchemeKeys(s, office);
    // Keys 9, 10, 11 and 12 make 4, because the scheme count takes in expired and blocked keys.
    // Key 13 is left out by its dn of 2, and guest key 30 belongs to the other scheme.
    EXPECT_EQ(sc.normal, 4);
    EXPECT_EQ(sc.system, 1);
    EXPECT_EQ(sc.guest, 0);
    EXPECT_EQ(SchemeKeyCountsText(sc),
              QStringLiteral("Всего ключей закреплено за данной схемой доступа: 5.\nИз них обычных: 4, гостевых: 0, системных: 1"));

    const ControllerKeyCounts cc = CountControllerKeys(s, kA, now);
    // The controller is in both schemes, so key 20 joins the four from "Офис" and makes 5. Of
    // these 9, 10 and 20 are active.
    EXPECT_EQ(cc.normal, 5);
    EXPECT_EQ(cc.activeNormal, 3);
    EXPECT_EQ(cc.system, 1);
    EXPECT_EQ(cc.guest, 1);
    // The total is 5 + 1 + 1 = 7 and the active part 3 + 1 + 1 = 5, as the system and the guest
    // key both count as active.
    EXPECT_TRUE(ControllerKeyCountsQuestion(cc).startsWith(
        QStringLiteral("Всего ключей закреплено за данным контроллером: 7 (активных: 5).\r\n\r\nИз них\r\n     - обычных: 5 (активных: 3)")));

    // Sorted as texts, the system key in its unsigned form with its code.
    EXPECT_EQ(ControllerKeyExportLines(s, kA, now),
              (QStringList{"10;;", "18446744073709551615;3;", "20;;", "30;;", "9;;"}));
    EXPECT_TRUE(ControllerKeyExportLines(s, kSmall, now).isEmpty());
}

// The position in the list is the action and the text is its code: action 1 gives 5 and action 5
// gives 2, while 3 and 4 keep their own number. Action 0 and those from 6 to 11 give an empty
// text.
TEST_F(SchemeTest, SystemKeyCodes)
{
    const QStringList codes{"", "5", "6", "3", "4", "2", "", "", "", "", "", ""};
    for (int action = 0; action < codes.size(); ++action)
        EXPECT_EQ(SystemKeyCode(action), codes[action]) << action;
}

TEST_F(SchemeTest, ControllerTabRewritesItsRowsAndRefusesTwoSchemesForOnePerson)
{
    const qint64 office = scheme("Офис", {kA});
    const qint64 hall = scheme("Холл");
    const qint64 store = scheme("Склад", {kB});
    // Every scheme is returned, with member telling whether the controller is in it, so the tab
    // can show the ones not chosen as well.
    const auto list = LoadControllerSchemes(s, kA);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("Офис"));
    EXPECT_TRUE(list[0].member);
    EXPECT_FALSE(list[1].member);

    // Only the rows of this controller are rewritten: "Офис" loses it, the two others gain it, and
    // kB keeps its place in "Склад" and is not flagged.
    SaveControllerSchemes(s, kA, QStringLiteral("00:00:3C:00:00:01"), {hall, store});
    EXPECT_EQ(rowsOf(office), QStringList{});
    EXPECT_EQ(rowsOf(store), (QStringList{kA, kB}));
    EXPECT_EQ(flagged(), QSet<QString>{kA});
    EXPECT_EQ(lastJournal(), QStringLiteral("Контроллер \"00:00:3C:00:00:01\" закреплен за схемами доступа"));

    s.exec(QStringLiteral("update fb_dvs set rel=0"));
    // An empty list is a valid choice that detaches the controller from all schemes, and it is
    // flagged because its keys change.
    SaveControllerSchemes(s, kA, QStringLiteral("00:00:3C:00:00:01"), {});
    EXPECT_EQ(flagged(), QSet<QString>{kA});
    EXPECT_TRUE(rowsOf(hall).isEmpty());

    access(1, office);
    access(1, hall, 2);
    // Person 1 holds both schemes, so kA in both would be reached twice. The refusal precedes the
    // rewrite, which is why "Офис" still has no rows afterwards.
    EXPECT_EQ(refusal([&] { SaveControllerSchemes(s, kA, QStringLiteral("x"), {office, hall}); }), SchemeIntersectionText());
    EXPECT_TRUE(rowsOf(office).isEmpty());
}

TEST_F(SchemeTest, ZonesLimitsAndOneQueuedChange)
{
    EXPECT_EQ(refusal([&] { AddZone(s, QStringLiteral("  "), {}); }), QStringLiteral("Укажите, пожалуйста, название зоны прохода."));
    EXPECT_EQ(refusal([&] { AddZone(s, QStringLiteral("холл"), {QStringLiteral("Холл")}); }),
              QStringLiteral("Зона прохода с таким названием уже есть в списке."));
    const qint64 zone = AddZone(s, QStringLiteral("Холл"), {});
    EXPECT_TRUE(queue().isEmpty());

    QStringList many;
    // Gives 00003C100000 to 00003C100020. These ids have no rows in fb_dvs, and the 20 that are
    // accepted show that the limit depends on the number of ids alone.
    for (int i = 0; i < 21; ++i)
        many << QStringLiteral("00003C1000%1").arg(i, 2, 10, QLatin1Char('0'));
    struct Case {
        QStringList ids;
        QString refusal;
    };
    // Either no controllers or 2 to 20 are allowed, with 1 and 21 just outside. The empty case
    // comes last so that the zone is empty again for the rename that follows.
    const QVector<Case> cases{
        {{kA}, QStringLiteral("В общей зоне прохода должно присутствовать минимум 2 контроллера.")},
        {many, QStringLiteral("В общей зоне прохода должно присутствовать максимум 20 контроллеров.")},
        {many.mid(0, 20), {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        EXPECT_EQ(refusal([&] { SaveZone(s, zone, QStringLiteral("Холл"), c.ids, QStringLiteral("Холл")); }), c.refusal);
    }
    s.exec(QStringLiteral("delete from fb_upd"));
    // Renaming without a change of controllers queues nothing.
    EXPECT_FALSE(SaveZone(s, zone, QStringLiteral("Холл 1"), {}, QStringLiteral("Холл")));
    EXPECT_TRUE(queue().isEmpty());

    EXPECT_TRUE(SaveZone(s, zone, QStringLiteral("Холл 1"), {kA, kB}, QStringLiteral("Холл 1")));
    EXPECT_EQ(LoadFreeZoneControllers(s).size(), 2); // kSmall and kCan; kVirt never
    // This second save replaces kB with kSmall, and the queue still has one entry for both saves,
    // because a change that is already waiting is not queued again.
    EXPECT_TRUE(SaveZone(s, zone, QStringLiteral("Холл 1"), {kA, kSmall}, QStringLiteral("Холл 1")));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("4/100/1")});
    EXPECT_EQ(LoadZones(s)[0].controllerCount, 2);

    s.exec(QStringLiteral("delete from fb_upd"));
    // The result tells whether a change was queued: true here, as the zone had controllers, and
    // false below for a zone that never had any.
    EXPECT_TRUE(DeleteZone(s, zone, QStringLiteral("Холл 1")));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("4/100/1")});
    EXPECT_EQ(lastJournal(), QStringLiteral("Удалена зона прохода \"Холл 1\" ID=") + QString::number(zone));
    s.exec(QStringLiteral("delete from fb_upd"));
    EXPECT_FALSE(DeleteZone(s, AddZone(s, QStringLiteral("Пустая"), {}), QStringLiteral("Пустая")));
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(SchemeTest, FailureMidSaveLeavesTheOldRows)
{
    s.exec(QStringLiteral("CREATE EXCEPTION e_scheme_test 'injected'"));
    // The triggers reject only kSmall, so the rows prepared with kA and kB go in normally and the
    // save fails at one chosen insert.
    s.exec(QStringLiteral("CREATE TRIGGER t_scheme_odo2 FOR fb_odo2 BEFORE INSERT AS BEGIN "
                          "IF (NEW.kont = '00003A000003') THEN EXCEPTION e_scheme_test; END"));
    s.exec(QStringLiteral("CREATE TRIGGER t_scheme_gzn2 FOR fb_gzn2 BEFORE INSERT AS BEGIN "
                          "IF (NEW.kont = '00003A000003') THEN EXCEPTION e_scheme_test; END"));
    // The destructor also runs when a test leaves early, and without it the triggers would stay in
    // the database and break later tests. They are dropped before the exception because they
    // depend on it.
    struct DropTriggers {
        Session& s;
        ~DropTriggers()
        {
            s.exec(QStringLiteral("DROP TRIGGER t_scheme_odo2"));
            s.exec(QStringLiteral("DROP TRIGGER t_scheme_gzn2"));
            s.exec(QStringLiteral("DROP EXCEPTION e_scheme_test"));
        }
    } drop{s};

    const qint64 office = scheme("Офис", {kA});
    // Name, flags and controllers are all different from the stored ones, so the checks that
    // follow would reveal any part of the save that had been kept.
    EXPECT_THROW(SaveScheme(s, office, QStringLiteral("Новое"), true, true, {kB, kSmall}, QStringLiteral("Офис"), false), DbError);
    EXPECT_EQ(rowsOf(office), QStringList{kA});
    EXPECT_EQ(LoadSchemes(s)[0].name, QStringLiteral("Офис"));
    EXPECT_TRUE(flagged().isEmpty());

    EXPECT_THROW(SaveControllerSchemes(s, kSmall, QStringLiteral("x"), {office}), DbError);
    EXPECT_EQ(rowsOf(office), QStringList{kA});
    EXPECT_TRUE(flagged().isEmpty());

    const qint64 zone = AddZone(s, QStringLiteral("Зона"), {});
    SaveZone(s, zone, QStringLiteral("Зона"), {kA, kB}, QStringLiteral("Зона"));
    // Emptied after the successful save, so the final check shows that the failed one left no
    // entry in the queue.
    s.exec(QStringLiteral("delete from fb_upd"));
    EXPECT_THROW(SaveZone(s, zone, QStringLiteral("Зона 2"), {kA, kSmall}, QStringLiteral("Зона")), DbError);
    EXPECT_EQ(LoadZoneControllers(s, zone).size(), 2);
    EXPECT_EQ(LoadZones(s)[0].name, QStringLiteral("Зона"));
    EXPECT_TRUE(queue().isEmpty());
}

} // namespace
