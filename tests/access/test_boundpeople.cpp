// The people bound to a scheme, a yearly schedule or a report schedule: each person once, guests
// marked, the replacement statements by choice, the keys of the people whose rows were rewritten
// queued for the controllers (and taken by the simulated server), the report-schedule year from its caption, a
// failure leaving the old rows, and the window with its choices, grey guests and print rows.
#include "access/access.h"
#include "access/ui/boundpeopledialog.h"

#include "devices/changequeue.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "serversim/changequeueworker.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "accessdb.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::access;
using vessar::db::DbError;
using vessar::db::Session;

namespace {

constexpr qint64 kSubject = 5000;
constexpr qint64 kCur = 5001;   // another schedule of this year
constexpr qint64 kNext = 5002;  // a schedule of next year

class BoundPeopleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(accessDb().mainParams(), accessDb().imageParams());
        clearAccessTables(s());
        for (const char* t : {"fb_usr", "fb_key", "fb_tdg_r", "fb_gra_r", "fb_odo"})
            s().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        person(1, "002", "Иванов", 0);
        person(2, "001", "Петров", 0);
        person(3, "003", "Гостев", 1);
        for (auto [id, name, year] : {std::tuple{kSubject, "Старый", 2025}, {kCur, "Новый", 2025}, {kNext, "Будущий", 2026}})
            s().exec(QStringLiteral("INSERT INTO fb_gra (id,name,vyear,id2) VALUES (:i,:n,:y,:c)"),
                     {{"i", id}, {"n", QString::fromUtf8(name)}, {"y", year}, {"c", int(id - 4990)}});
        // Ivanov holds the subject in two accesses; Petrov only as next year's schedule.
        row(1, 10, kSubject, 2025, 0, 0);
        row(1, 11, kSubject, 2025, kSubject, 2026);
        row(2, 10, 8888, 2025, kSubject, 2026);
        row(3, 10, 0, 0, 0, 0);
        row(4, 12, 0, 0, 0, 0);
    }
    void TearDown() override { vessar::session::CloseMainConnections(); }
    Session& s() { return vessar::session::pFIBDatabase1(); }
    void person(qint64 id, const char* tab, const char* name, int guest)
    {
        s().exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,guest,dolz,podr) VALUES (:i,:t,:n,:g,0,0)"),
                 {{"i", id}, {"t", QString::fromLatin1(tab)}, {"n", QString::fromUtf8(name)}, {"g", guest}});
    }
    void row(qint64 user, qint64 scheme, qint64 g1, int y1, qint64 g2, int y2)
    {
        s().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,graph1,gyear1,graph2,gyear2,flag1) VALUES (:u,:t,:g1,:y1,:g2,:y2,1)"),
                 {{"u", user}, {"t", scheme}, {"g1", g1}, {"y1", y1}, {"g2", g2}, {"y2", y2}});
    }
    QStringList rows()
    {
        QStringList t;
        const auto r = s().query(QStringLiteral("select userid,td,graph1,gyear1,graph2,gyear2 from fb_tdg order by userid,td"));
        for (int i = 0; i < r.size(); ++i) {
            QStringList c;
            for (int k = 0; k < 6; ++k)
                c << r.value(i, k).toString();
            t << c.join(u' ');
        }
        return t;
    }
    QStringList queue()
    {
        QStringList q;
        const auto r = s().query(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
        for (int i = 0; i < r.size(); ++i)
            q << QStringLiteral("%1/%2/%3").arg(r.value(i, 0).toInt()).arg(r.value(i, 1).toString()).arg(r.value(i, 2).toInt());
        return q;
    }
    QStringList names(BoundMode mode, qint64 subject)
    {
        QStringList t;
        for (const BoundPerson& p : LoadBoundPeople(s(), mode, subject))
            t << p.lastName + (p.guest ? QStringLiteral("*") : QString());
        return t;
    }
};

} // namespace

TEST_F(BoundPeopleTest, EachPersonOnceByNumberGuestsMarked)
{
    EXPECT_EQ(names(BoundMode::Scheme, 10), (QStringList{"Петров", "Иванов", "Гостев*"}));
    // A row of a person who is gone lists nobody.
    EXPECT_TRUE(names(BoundMode::Scheme, 12).isEmpty());
    EXPECT_EQ(names(BoundMode::Schedule, kSubject), (QStringList{"Петров", "Иванов"}));
    s().exec(QStringLiteral("INSERT INTO fb_tdg_r (userid,gyear1,graph1) VALUES (3,2025,77)"));
    EXPECT_EQ(names(BoundMode::ReportSchedule, 77), QStringList{"Гостев*"});
}

TEST_F(BoundPeopleTest, ReplacementStatementsByChoice)
{
    struct Case {
        const char* what;
        qint64 current;
        qint64 next;
        QStringList after; // rows of Ivanov (10, 11) and Petrov
    };
    const QString sub = QString::number(kSubject), cur = QString::number(kCur), nxt = QString::number(kNext);
    const QVector<Case> cases{
        {"always", kAlwaysSchedule, kNext,
         {"1 10 8888 2025 0 2026", "1 11 8888 2025 0 2026", "2 10 8888 2025 0 2026"}},
        {"both", kCur, kNext,
         {"1 10 " + cur + " 2025 " + nxt + " 2026", "1 11 " + cur + " 2025 " + nxt + " 2026", "2 10 " + cur + " 2025 " + nxt + " 2026"}},
        {"next only", kKeepSchedule, kNext,
         {"1 10 " + sub + " 2025 " + nxt + " 2026", "1 11 " + sub + " 2025 " + nxt + " 2026", "2 10 8888 2025 " + nxt + " 2026"}},
        {"current only", kCur, kKeepSchedule,
         {"1 10 " + cur + " 2025 0 0", "1 11 " + cur + " 2025 " + sub + " 2026", "2 10 " + cur + " 2025 " + sub + " 2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s().exec(QStringLiteral("delete from fb_tdg"));
        row(1, 10, kSubject, 2025, 0, 0);
        row(1, 11, kSubject, 2025, kSubject, 2026);
        row(2, 10, 8888, 2025, kSubject, 2026);
        EXPECT_TRUE(ReplaceSchedule(s(), kSubject, c.current, c.next, {1, 2}, 2025));
        EXPECT_EQ(rows().mid(0, 3), c.after);
    }
    EXPECT_FALSE(ReplaceSchedule(s(), kCur, kKeepSchedule, kKeepSchedule, {1, 2}, 2025));
    EXPECT_FALSE(ReplaceSchedule(s(), kCur, kNext, kNext, {}, 2025));
}

TEST_F(BoundPeopleTest, ReplacementQueuesTheListedPeoplesKeysForTheServer)
{
    s().exec(QStringLiteral("delete from fb_upd"));
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) VALUES (101,1,0,0,CURRENT_DATE)"));
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) VALUES (102,1,0,1,CURRENT_DATE)"));
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) VALUES (103,2,1,0,CURRENT_DATE)"));
    // An entry of the key queued earlier is replaced, not doubled.
    vessar::devices::QueueServerChangeOn(s(), vessar::devices::UpdKey, QStringLiteral("101"), 2, true);
    serversim::ChangeQueueWorker server(accessDb().mainParams());
    server.process();
    server.clearTaken();
    ReplaceSchedule(s(), kSubject, kCur, kKeepSchedule, {1, 2}, 2025);
    // No person id is queued as a key; the guest key stays out; a blocked key is queued as removed.
    EXPECT_EQ(queue(), (QStringList{"3/101/1", "3/102/2"}));
    EXPECT_EQ(server.process(), 2);
    EXPECT_EQ(server.takenTexts(), (QStringList{"3/101/1", "3/102/2"}));
}

// Another workstation gives the schedule to Sidorov after the window listed its people: the
// replacement rewrites his row too, so his key is queued after the listed people's (no key, no
// new schedule at the door). A person whose row is not rewritten (Gostev) gets nothing.
TEST_F(BoundPeopleTest, ReplacementQueuesThePersonGivenTheScheduleAfterTheList)
{
    s().exec(QStringLiteral("delete from fb_upd"));
    person(5, "000", "Сидоров", 0);
    for (auto [key, holder] : {std::pair{101, 1}, {102, 2}, {103, 3}, {105, 5}})
        s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) VALUES (:k,:g,0,0,CURRENT_DATE)"),
                 {{"k", key}, {"g", holder}});
    QVector<qint64> listed;
    for (const BoundPerson& p : LoadBoundPeople(s(), BoundMode::Schedule, kSubject))
        listed << p.id;
    ASSERT_EQ(listed, (QVector<qint64>{2, 1}));
    {
        Session other;
        other.open(accessDb().mainParams());
        other.exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,graph1,gyear1,graph2,gyear2,flag1) VALUES (5,10,0,0,:g,2026,1)"),
                   {{"g", kSubject}});
    }
    ASSERT_TRUE(ReplaceSchedule(s(), kSubject, kCur, kKeepSchedule, listed, 2025));
    const QString cur = QString::number(kCur), sub = QString::number(kSubject);
    EXPECT_EQ(rows().filter(QRegularExpression(QStringLiteral("^5 "))), QStringList{"5 10 " + cur + " 2025 " + sub + " 2026"});
    EXPECT_EQ(queue(), (QStringList{"3/102/1", "3/101/1", "3/105/1"}));
}

TEST_F(BoundPeopleTest, FailureWhileQueueingLeavesTheOldSchedules)
{
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) VALUES (101,1,0,0,CURRENT_DATE)"));
    s().exec(QStringLiteral("CREATE EXCEPTION e_bound_test 'injected'"));
    s().exec(QStringLiteral("CREATE TRIGGER t_bound_upd FOR fb_upd BEFORE INSERT AS BEGIN "
                            "IF (NEW.id_upd = '101') THEN EXCEPTION e_bound_test; END"));
    struct Drop {
        Session& s;
        ~Drop()
        {
            s.exec(QStringLiteral("DROP TRIGGER t_bound_upd"));
            s.exec(QStringLiteral("DROP EXCEPTION e_bound_test"));
        }
    } drop{s()};
    const QStringList before = rows();
    EXPECT_THROW(ReplaceSchedule(s(), kSubject, kCur, kNext, {1, 2}, 2025), DbError);
    EXPECT_EQ(rows(), before);
}

TEST_F(BoundPeopleTest, ReportScheduleYearComesFromTheCaption)
{
    struct Case {
        const char* caption;
        int year;
    };
    for (const Case& c : {Case{"[2023] Смены", 2023}, Case{"[abcd] Смены", 2025}, Case{"Смены", 2025}})
        EXPECT_EQ(YearOfChoice(QString::fromUtf8(c.caption), 2025), c.year) << c.caption;
    s().exec(QStringLiteral("INSERT INTO fb_tdg_r (userid,gyear1,graph1) VALUES (3,2024,77)"));
    s().exec(QStringLiteral("INSERT INTO fb_gra_r (id,name,vyear) VALUES (77,'Старый',2024)"));
    s().exec(QStringLiteral("INSERT INTO fb_gra_r (id,name,vyear) VALUES (78,'Б',2023)"));
    s().exec(QStringLiteral("INSERT INTO fb_gra_r (id,name,vyear) VALUES (79,'А',2024)"));
    const auto choices = ReportScheduleChoices(s(), 77);
    QStringList captions;
    for (const auto& c : choices)
        captions << c.caption;
    EXPECT_EQ(captions, (QStringList{"оставить без изменений", "[2024] А", "[2023] Б"}));
    EXPECT_FALSE(ReplaceReportSchedule(s(), 77, choices[0], 2025));
    EXPECT_TRUE(ReplaceReportSchedule(s(), 77, choices[2], 2025));
    EXPECT_EQ(s().scalar(QStringLiteral("select graph1||'/'||gyear1 from fb_tdg_r")).toString(), QStringLiteral("78/2023"));
}

TEST_F(BoundPeopleTest, WindowListsChoosesAndReplaces)
{
    vessar::ui::MessageScript script;
    BoundPeopleDialog dialog(BoundMode::Schedule, kSubject);
    dialog.setCurrentYear(2025);
    auto* grid = dialog.findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid4"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("График назначен следующим пользователям"));
    auto* current = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* next = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    // The current year of the machine decides the choices; only the fixed ones are certain here.
    EXPECT_EQ(current->itemText(1), QStringLiteral("[****] всегда"));
    current->setCurrentIndex(1);
    EXPECT_FALSE(next->isEnabled());
    current->setCurrentIndex(0);
    EXPECT_TRUE(next->isEnabled());

    // Both "оставить без изменений": nothing happens.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("AdvGlowButton26")), Qt::LeftButton);
    EXPECT_TRUE(script.texts().isEmpty());
    current->setCurrentIndex(1);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("AdvGlowButton26")), Qt::LeftButton);
    EXPECT_EQ(script.texts().value(0), QStringLiteral("Выполнено"));
    EXPECT_EQ(rows()[0], QStringLiteral("1 10 8888 2025 0 2026"));

    BoundPeopleDialog schemes(BoundMode::Scheme, 10);
    auto* g = schemes.findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid4"));
    EXPECT_EQ(g->Cells(13, 3), QStringLiteral("1"));
    EXPECT_FALSE(schemes.findChild<QWidget*>(QStringLiteral("Panel2"))->isVisibleTo(&schemes));
    const auto print = BoundPeoplePrintRows(*g);
    ASSERT_EQ(print.size(), 4);
    EXPECT_EQ(print[0].last(), QStringLiteral("Св-во #4"));
    EXPECT_EQ(print[1].mid(0, 2), (QStringList{"001", "Петров"}));
    schemes.resize(1000, 400);
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        dialog.resize(1100, 500);
        dialog.grab().save(dir + QStringLiteral("/bound_people_schedule.png"));
        schemes.grab().save(dir + QStringLiteral("/bound_people_scheme.png"));
    }
}

// On 250 generated people (up to three keys each: guest, blocked, free; some keys with an entry
// already waiting, the queue holding other entries too), the replacement leaves the queue that
// one replacing entry per key, in the people's order and each person's keys by number, leaves.
// Every fifth person is not listed, yet holds the schedule: their rows are rewritten too, so their
// keys follow the listed people's (by id, as they have no person row). One person is listed twice
// (queued at the last place).
TEST_F(BoundPeopleTest, QueueOfGeneratedPeopleAsOneEntryPerKeyLeavesIt)
{
    s().exec(QStringLiteral("delete from fb_upd"));
    const QString numbers = QStringLiteral(
        "WITH RECURSIVE r (n) AS (SELECT 0 FROM rdb$database UNION ALL SELECT n + 1 FROM r WHERE n < 249), "
        "k (k) AS (SELECT 0 FROM rdb$database UNION ALL SELECT 1 FROM rdb$database UNION ALL SELECT 2 FROM rdb$database) ");
    s().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,graph1,gyear1,graph2,gyear2,flag1) ") + numbers
             + QStringLiteral("SELECT 1000 + n,10,5000,2025,0,0,1 FROM r"));
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) ") + numbers
             + QStringLiteral("SELECT 700000 + n * 4 + k, 1000 + n, IIF(MOD(n + k, 7) = 0, 1, 0), IIF(MOD(n * k, 5) = 1, 1, 0), "
                              "CURRENT_DATE FROM r CROSS JOIN k WHERE k < MOD(n, 4)"));
    s().exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 3, id, 2, 'now' FROM fb_key "
                            "WHERE id >= 700000 AND MOD(id, 3) = 0"));
    s().exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) SELECT 6, userid, 1, 'now' FROM fb_tdg "
                            "WHERE userid >= 1000 AND MOD(userid, 10) = 0"));
    QVector<qint64> people;
    for (int n = 249; n >= 0; n -= 2) // an order of their own, every other person
        if (n % 5 != 0)
            people << 1000 + n;
    for (int n = 0; n < 250; n += 2)
        if (n % 5 != 0)
            people << 1000 + n;
    people.insert(3, 1002);
    QVector<qint64> queuedPeople = people;
    for (int n = 0; n < 250; n += 5)
        queuedPeople << 1000 + n;
    // The queue as one replacing entry per key leaves it.
    const QStringList before = queue();
    {
        vessar::db::Transaction tr(s());
        for (qint64 person : queuedPeople) {
            const auto keys = s().query(QStringLiteral("SELECT id,fblock FROM fb_key WHERE guid=:p AND guid>0 AND "
                                                       "(flag3=0 OR flag3 IS NULL) ORDER BY id"),
                                        {{"p", person}});
            for (int i = 0; i < keys.size(); ++i)
                vessar::devices::QueueServerChangeOn(s(), vessar::devices::UpdKey, keys.value(i, 0).toString(),
                                                     keys.value(i, 1).toInt() == 1 ? 2 : 1, true);
        }
        tr.commit();
    }
    const QStringList expected = queue();
    s().exec(QStringLiteral("delete from fb_upd"));
    for (const QString& entry : before) {
        const QStringList f = entry.split(u'/');
        s().exec(QStringLiteral("INSERT INTO fb_upd (type_upd,id_upd,flag_upd,time_upd) VALUES (:t,:i,:f,'now')"),
                 {{"t", f[0].toInt()}, {"i", f[1]}, {"f", f[2].toInt()}});
    }
    int ticks = 0;
    ASSERT_TRUE(ReplaceSchedule(s(), kSubject, kCur, kKeepSchedule, people, 2025, [&] { ++ticks; }));
    EXPECT_EQ(queue(), expected);
    EXPECT_GT(expected.size(), before.size());
    // After each hundred keys.
    EXPECT_EQ(ticks, s().scalar(QStringLiteral("select count(*) from fb_key where id>=700000 and flag3=0")).toInt() / 100);
}

// More people than one statement takes (2 700, one key each; every hundredth with a 13-digit id,
// which widens the text of the numbers), listed in an order of their own: every key is
// queued once, in the list's order, across the statements' borders, and the window paints after
// each hundred keys.
TEST_F(BoundPeopleTest, PeopleBeyondOneStatementQueuedInTheListsOrder)
{
    s().exec(QStringLiteral("delete from fb_upd"));
    const QString people = QStringLiteral(
        "WITH RECURSIVE a (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM a WHERE i < 89), "
        "b (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM b WHERE i < 29), "
        "r (n, u) AS (SELECT a.i * 30 + b.i, IIF(MOD(a.i * 30 + b.i, 100) = 7, 9000000000000, 2000) + a.i * 30 + b.i "
        "FROM a CROSS JOIN b) ");
    s().exec(QStringLiteral("INSERT INTO fb_tdg (userid,td,graph1,gyear1,graph2,gyear2,flag1) ") + people
             + QStringLiteral("SELECT u,10,5000,2025,0,0,1 FROM r"));
    s().exec(QStringLiteral("INSERT INTO fb_key (id,guid,flag3,fblock,gdate) ") + people
             + QStringLiteral("SELECT 800000 + n, u, 0, IIF(MOD(n, 9) = 4, 1, 0), CURRENT_DATE FROM r"));
    QVector<qint64> listed;
    QStringList expected;
    for (int pass : {1, 0})
        for (int n = 2699 - (1 - pass); n >= 0; n -= 2) { // odd numbers down, then even ones
            listed << (n % 100 == 7 ? 9000000000000 : 2000) + n;
            expected << QStringLiteral("3/%1/%2").arg(800000 + n).arg(n % 9 == 4 ? 2 : 1);
        }
    ASSERT_EQ(listed.size(), 2700);
    int ticks = 0;
    ASSERT_TRUE(ReplaceSchedule(s(), kSubject, kCur, kKeepSchedule, listed, 2025, [&] { ++ticks; }));
    EXPECT_EQ(queue(), expected);
    EXPECT_EQ(ticks, 27);
}
