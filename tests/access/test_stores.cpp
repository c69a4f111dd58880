// Time modes and yearly schedules on the Firebird fixture: what each add, save and delete writes,
// queues and journals, what it refuses, and that a failure in the middle of a save leaves the
// old rows and no queue entry.
#include "access/access.h"

#include "devices/changequeue.h"
#include "serversim/changequeueworker.h"
#include "session/sessionstate.h"
#include "accessdb.h"

#include <gtest/gtest.h>

using namespace vessar::access;
using vessar::db::DbError;
using vessar::db::Session;

namespace {

// The tests compare exact codes, queue lines and journal texts, so they rely on SetUp leaving the
// mode, schedule, queue and journal tables empty: the first mode added must get code 1. The
// operator login is set as well, since the session state is shared by all tests of the program.
class AccessStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        s.open(accessDb().mainParams());
        clearAccessTables(s);
    }
    int count(const QString& sql) { return s.scalar(sql).toInt(); }
    // Rows read as type/id/flag in the order of fb_upd.id. In these tests type 1 is a time mode, 2
    // a schedule and 3 a key; flag 1 follows a save or an addition, flag 2 a deletion. For modes
    // and schedules the middle number is the code id2, not the row id: "2/7/2" is the deletion of
    // the schedule with code 7.
    QStringList queue()
    {
        QStringList q;
        const auto r = s.query(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
        for (int i = 0; i < r.size(); ++i)
            q << QStringLiteral("%1/%2/%3").arg(r.value(i, 0).toInt()).arg(r.value(i, 1).toString()).arg(r.value(i, 2).toInt());
        return q;
    }
    QStringList journal()
    {
        QStringList j;
        const auto r = s.query(QStringLiteral("select evnt from fb_SYL order by ev_t"));
        for (int i = 0; i < r.size(); ++i)
            j << r.value(i, 0).toString();
        return j;
    }
    // Returns the text of the refusal, or an empty string when the work went through, so comparing
    // with an expected text also fails if nothing was refused. Only AccessRefusal is caught: a
    // DbError passes on and fails the test.
    QString refusal(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const AccessRefusal& e) {
            return e.message();
        }
        return {};
    }
    // AddTimeMode stores no intervals and queues nothing, so the spans come in through a second
    // step, SaveTimeMode. That save leaves one queue entry and one journal row; a test that checks
    // either table afterwards has to clear it first or allow for them.
    qint64 modeWith(const QString& name, const QVector<MinuteInterval>& spans)
    {
        const qint64 id = AddTimeMode(s, name);
        QVector<StoredInterval> list;
        for (const auto& span : spans)
            list.append(StoredInterval{NewRecordId(), span});
        SaveTimeMode(s, id, name, QStringLiteral("clRed"), list, name);
        return id;
    }

    Session s;
};

} // namespace

TEST_F(AccessStoreTest, TimeModeAddSaveAndReload)
{
    EXPECT_EQ(refusal([&] { AddTimeMode(s, QStringLiteral("   ")); }), QStringLiteral("Укажите, пожалуйста, название режима."));
    const qint64 id = AddTimeMode(s, QStringLiteral("Дневной"));
    auto modes = LoadTimeModes(s);
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0].id2, 1);
    EXPECT_EQ(modes[0].color, QStringLiteral("clSkyBlue"));
    EXPECT_EQ(modes[0].fork, EmptyFork());
    EXPECT_TRUE(queue().isEmpty()) << "adding queues nothing";
    EXPECT_TRUE(journal().isEmpty());

    const QVector<StoredInterval> intervals{{111, {8 * 60, 12 * 60}}, {222, {22 * 60, 1440}}};
    SaveTimeMode(s, id, QStringLiteral("Дневной 2"), QStringLiteral("$00123456"), intervals, QStringLiteral("Дневной"));
    // The same intervals with the same ids are saved again: a save has to replace the old rows, or
    // the count would be four instead of two. The last argument is the old name that the journal
    // quotes; by now it equals the new one.
    SaveTimeMode(s, id, QStringLiteral("Дневной 2"), QStringLiteral("$00123456"), intervals, QStringLiteral("Дневной 2"));
    modes = LoadTimeModes(s);
    EXPECT_EQ(modes[0].name, QStringLiteral("Дневной 2"));
    EXPECT_EQ(modes[0].color, QStringLiteral("$00123456"));
    EXPECT_EQ(modes[0].intervalCount, 2);
    EXPECT_EQ(modes[0].fork, ForkFromIntervals({{480, 720}, {1320, 1440}}));
    EXPECT_EQ(ForkMinutes(modes[0].fork), 360);
    // The midnight end is stored as 00:00 and read back as 24:00, with the editor's ids kept.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_tin where finish='00:00:00' and id=222")), 1);
    const auto back = LoadIntervals(s, id);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].id, 222);
    EXPECT_EQ(back[1].span, (MinuteInterval{1320, 1440}));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("1/1/1")}) << "two saves leave one entry";
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("Изменен временной режим \"Дневной 2\" (старое имя \"Дневной\")"),
                                      QStringLiteral("Изменен временной режим \"Дневной 2\" (старое имя \"Дневной 2\")")}));
}

TEST_F(AccessStoreTest, CodesOfModesAndSchedules)
{
    // Codes 1, 2 and 4 leave 3 as the smallest free one. The rows are inserted directly because
    // AddTimeMode chooses the code itself.
    for (int code : {1, 2, 4})
        s.exec(QStringLiteral("insert into fb_trg (id,id2,name,fork) values (:id,:c,'x',:f)"),
               {{QStringLiteral("id"), 1000 + code}, {QStringLiteral("c"), code}, {QStringLiteral("f"), EmptyFork()}});
    const qint64 third = AddTimeMode(s, QStringLiteral("Третий"));
    EXPECT_EQ(s.scalar(QStringLiteral("select id2 from fb_trg where id=:id"), {{QStringLiteral("id"), third}}).toInt(), 3);

    // Together with 1 to 4 this takes all 200 codes, so the next add has none to give and must
    // leave the table at 200 rows.
    for (int code = 5; code <= 200; ++code)
        s.exec(QStringLiteral("insert into fb_trg (id,id2,name,fork) values (:id,:c,'x',:f)"),
               {{QStringLiteral("id"), 1000 + code}, {QStringLiteral("c"), code}, {QStringLiteral("f"), EmptyFork()}});
    EXPECT_EQ(refusal([&] { AddTimeMode(s, QStringLiteral("201")); }), QStringLiteral("Максимальное количество временных режимов - 200."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_trg")), 200);

    for (int code = 1; code <= 200; ++code)
        s.exec(QStringLiteral("insert into fb_gra (id,id2,name,vyear,prost) values (:id,:c,'g',2025,:p)"),
               {{QStringLiteral("id"), 5000 + code}, {QStringLiteral("c"), code}, {QStringLiteral("p"), EmptyProst()}});
    EXPECT_EQ(refusal([&] { AddSchedule(s, QStringLiteral("Лишний"), 2025); }), QStringLiteral("Максимальное количество графиков - 200."));
    // A deleted schedule's code goes to the next new one, and the deletion is queued so that the
    // controllers do not keep the old days under the reused code.
    DeleteSchedule(s, 5007, QStringLiteral("g"), 2020, 2025);
    // Row 5007 carried code 7 (5000 + code), the only gap among the 200, so the new schedule must
    // get 7. Adding queues nothing, which leaves the deletion as the only entry.
    const qint64 next = AddSchedule(s, QStringLiteral("Новый"), 2026);
    EXPECT_EQ(s.scalar(QStringLiteral("select id2 from fb_gra where id=:id"), {{QStringLiteral("id"), next}}).toInt(), 7);
    EXPECT_EQ(queue(), QStringList{QStringLiteral("2/7/2")});
    EXPECT_EQ(refusal([&] { AddSchedule(s, QStringLiteral(" "), 2026); }), QStringLiteral("Укажите, пожалуйста, название графика."));
}

TEST_F(AccessStoreTest, UsedModeIsNeverDeleted)
{
    const qint64 mode = modeWith(QStringLiteral("Смена"), {{480, 1020}});
    const qint64 graf = AddSchedule(s, QStringLiteral("Пятидневка"), 2025);
    // The day of 3 March is what makes the mode used. The queue entries of these preparations are
    // deleted next, so that the empty queue after the refusal shows that the refused deletion
    // queued nothing.
    SaveSchedule(s, graf, 2025, {{QDate(2025, 3, 3), mode}}, {});
    s.exec(QStringLiteral("delete from fb_upd"));
    EXPECT_EQ(SchedulesUsingMode(s, mode), QStringList{QStringLiteral("Пятидневка")});
    EXPECT_EQ(ModeInUseQuestion(SchedulesUsingMode(s, mode)),
              QStringLiteral("Данный временной режим используется в следующих графиках:\n\n \"Пятидневка\" \n\n"
                             "Изменения могут повлиять на режим прохода пользователей использующих указанные графики.\n"
                             "Сохранить изменения?"));
    EXPECT_EQ(refusal([&] { DeleteTimeMode(s, mode, QStringLiteral("Смена")); }),
              QStringLiteral("Данный временной режим используется в следующих графиках:\n\n \"Пятидневка\" \n\nУдаление невозможно."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_tin")), 1);
    EXPECT_TRUE(queue().isEmpty());

    const qint64 spare = modeWith(QStringLiteral("Запасной"), {{0, 60}});
    // The code is read before the deletion, because the queue entry names the mode by its code and
    // the row that holds it is gone afterwards.
    const int spareCode = s.scalar(QStringLiteral("select id2 from fb_trg where id=:id"), {{QStringLiteral("id"), spare}}).toInt();
    s.exec(QStringLiteral("delete from fb_upd"));
    s.exec(QStringLiteral("delete from fb_SYL"));
    DeleteTimeMode(s, spare, QStringLiteral("Запасной"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_trg")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_tin")), 1);
    EXPECT_EQ(queue(), QStringList{QStringLiteral("1/%1/2").arg(spareCode)});
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Удален временной режим \"Запасной\" ID=%1").arg(spare)});
}

TEST_F(AccessStoreTest, ScheduleSaveOpenAndFlags)
{
    const qint64 day = modeWith(QStringLiteral("День"), {{480, 1020}});
    // The mode codes are forced to 200 and 10 to see them as two hex digits in prost: 200 is C8,
    // and 10 is 0A with its leading zero. The queue entries of the modes are then cleared, since
    // only those of the schedules are compared below.
    s.exec(QStringLiteral("update fb_trg set id2=200 where id=:id"), {{QStringLiteral("id"), day}});
    const qint64 night = modeWith(QStringLiteral("Ночь"), {{0, 360}});
    s.exec(QStringLiteral("update fb_trg set id2=10 where id=:id"), {{QStringLiteral("id"), night}});
    s.exec(QStringLiteral("delete from fb_upd"));
    const qint64 a = AddSchedule(s, QStringLiteral("А"), 2024);
    const qint64 b = AddSchedule(s, QStringLiteral("Б"), 2024);
    const qint64 other = AddSchedule(s, QStringLiteral("В"), 2025);
    EXPECT_EQ(s.scalar(QStringLiteral("select prost from fb_gra where id=:id"), {{QStringLiteral("id"), a}}).toString(), EmptyProst());
    EXPECT_TRUE(queue().isEmpty());

    // Schedule a is saved last. Its newEmployees flag must be taken away from b, which has the
    // same year 2024; b keeps newGuests because a does not claim it, and the 2025 schedule is not
    // affected.
    SaveSchedule(s, other, 2025, {}, {true, true});
    SaveSchedule(s, b, 2024, {}, {true, true});
    const QVector<ScheduleDay> days{{QDate(2024, 1, 2), night}, {QDate(2024, 1, 31), day}, {QDate(2024, 2, 29), day}};
    SaveSchedule(s, a, 2024, days, {true, false});

    const QString prost = s.scalar(QStringLiteral("select prost from fb_gra where id=:id"), {{QStringLiteral("id"), a}}).toString();
    // Each day takes two characters: 2 January starts at (2 - 1) * 2 = 2 and 31 January at 30 * 2
    // = 60. 29 February can be checked because 2024 is a leap year.
    EXPECT_EQ(prost.mid(2, 2), QStringLiteral("0A"));
    EXPECT_EQ(prost.mid(60, 2), QStringLiteral("C8"));
    EXPECT_EQ(ProstDayCode(prost, 2, 29), 200);
    EXPECT_EQ(prost, BuildProst({{QDate(2024, 1, 2), 10}, {QDate(2024, 1, 31), 200}, {QDate(2024, 2, 29), 200}}))
        << "only the three days are coded";
    const auto back = LoadScheduleDays(s, a);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].date, QDate(2024, 1, 2));
    EXPECT_EQ(back[0].modeId, night);
    // The default flags: one schedule per year, the other year's untouched.
    EXPECT_TRUE(LoadScheduleFlags(s, a).newEmployees);
    EXPECT_FALSE(LoadScheduleFlags(s, a).newGuests);
    EXPECT_FALSE(LoadScheduleFlags(s, b).newEmployees);
    EXPECT_TRUE(LoadScheduleFlags(s, b).newGuests);
    EXPECT_TRUE(LoadScheduleFlags(s, other).newEmployees);
    // The codes were given in the order a = 1, b = 2, other = 3, so the lines follow the order of
    // the saves. The journal is filtered because it does hold the rows of the two modes.
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("2/3/1"), QStringLiteral("2/2/1"), QStringLiteral("2/1/1")}));
    EXPECT_TRUE(journal().filter(QStringLiteral("график")).isEmpty()) << "schedule saves are not journalled";
}

TEST_F(AccessStoreTest, EditorModesKeepAModeThatLostItsIntervals)
{
    const qint64 used = modeWith(QStringLiteral("Был"), {{60, 120}});
    const qint64 live = modeWith(QStringLiteral("Есть"), {{60, 120}});
    const qint64 idle = AddTimeMode(s, QStringLiteral("Пустой режим"));
    const qint64 graf = AddSchedule(s, QStringLiteral("Г"), 2025);
    SaveSchedule(s, graf, 2025, {{QDate(2025, 5, 5), used}}, {});
    // Saving an empty list removes the intervals of a mode that a schedule day still names. The
    // editor has to go on offering it for this schedule, while the idle mode, with neither
    // intervals nor a day, is left out. An entry with id 0 stands first in the list.
    SaveTimeMode(s, used, QStringLiteral("Был"), QStringLiteral("clRed"), {}, QStringLiteral("Был"));
    QList<qint64> ids;
    for (const EditorMode& m : ScheduleEditorModes(s, graf))
        ids << m.id;
    EXPECT_EQ(ids, (QList<qint64>{0, used, live}));
    EXPECT_FALSE(ids.contains(idle));
    EXPECT_EQ(ModeMinutesPerDay(s).value(live), 60);
    EXPECT_EQ(ModeMinutesPerDay(s).value(used), 0);
}

TEST_F(AccessStoreTest, ScheduleDeletion)
{
    const qint64 current = AddSchedule(s, QStringLiteral("Текущий"), 2025);
    const qint64 past = AddSchedule(s, QStringLiteral("Прошлый"), 2024);
    s.exec(QStringLiteral("insert into fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) values (1,1,2025,:g,2026,0,1)"),
           {{QStringLiteral("g"), current}});
    EXPECT_EQ(refusal([&] { DeleteSchedule(s, current, QStringLiteral("Текущий"), 2025, 2025); }),
              QStringLiteral("Данный график выбран для 1 пользователя.\nУдаление невозможно."));
    // The second user names the schedule in graph2 rather than graph1, so both columns count. With
    // two users the noun in the message changes its ending as well.
    s.exec(QStringLiteral("insert into fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) values (2,1,2024,:p,2025,:g,1)"),
           {{QStringLiteral("g"), current}, {QStringLiteral("p"), past}});
    EXPECT_EQ(refusal([&] { DeleteSchedule(s, current, QStringLiteral("Текущий"), 2025, 2025); }),
              QStringLiteral("Данный график выбран для 2 пользователей.\nУдаление невозможно."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gra")), 2);

    // A past year's schedule goes whoever names it; their access rows then name none.
    DeleteSchedule(s, past, QStringLiteral("Прошлый"), 2024, 2025);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_gra")), 1);
    // The deletion puts 0 in place of the removed id and keeps the user's row. The refused
    // deletions before it left no trace: journal and queue hold only the past schedule, whose code
    // is 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fb_tdg where graph1=0 and userid=2")), 1);
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Удален график \"Прошлый\" ID=%1").arg(past)});
    EXPECT_EQ(queue(), QStringList{QStringLiteral("2/2/2")});
}

TEST_F(AccessStoreTest, FailureMidSaveLeavesTheOldRows)
{
    s.exec(QStringLiteral("CREATE EXCEPTION e_access_test 'injected'"));
    // Each trigger rejects a single value, 13:13 or 13 June 2025, so other rows go in normally and
    // one chosen item is enough to make a save fail partway.
    s.exec(QStringLiteral("CREATE TRIGGER t_access_tin FOR fb_tin BEFORE INSERT AS BEGIN "
                          "IF (NEW.start1 = '13:13:00') THEN EXCEPTION e_access_test; END"));
    s.exec(QStringLiteral("CREATE TRIGGER t_access_gra2 FOR fb_gra2 BEFORE INSERT AS BEGIN "
                          "IF (NEW.dat = '2025-06-13') THEN EXCEPTION e_access_test; END"));
    // The destructor runs on every way out of the test, including the early return of a failed
    // ASSERT, so that the triggers neither disturb later tests nor stand in the way when they are
    // created again. They go before the exception, which Firebird will not drop while a trigger
    // uses it.
    struct DropTriggers {
        Session& s;
        ~DropTriggers()
        {
            s.exec(QStringLiteral("DROP TRIGGER t_access_tin"));
            s.exec(QStringLiteral("DROP TRIGGER t_access_gra2"));
            s.exec(QStringLiteral("DROP EXCEPTION e_access_test"));
        }
    } drop{s};

    const qint64 mode = modeWith(QStringLiteral("Старый"), {{60, 120}});
    const QString oldFork = ForkFromIntervals({{60, 120}});
    s.exec(QStringLiteral("delete from fb_upd"));
    s.exec(QStringLiteral("delete from fb_SYL"));
    // The second interval starts at 13 * 60 + 13 = 793 minutes, which is 13:13, and trips the
    // trigger. The old name, the old bitmap and the single old interval must all still be there
    // afterwards.
    EXPECT_THROW(SaveTimeMode(s, mode, QStringLiteral("Новый"), QStringLiteral("clRed"),
                              {{1, {60, 120}}, {2, {13 * 60 + 13, 14 * 60}}}, QStringLiteral("Старый")),
                 DbError);
    EXPECT_EQ(LoadTimeModes(s)[0].name, QStringLiteral("Старый"));
    EXPECT_EQ(LoadTimeModes(s)[0].fork, oldFork);
    EXPECT_EQ(LoadIntervals(s, mode).size(), 1);

    const qint64 graf = AddSchedule(s, QStringLiteral("Г"), 2025);
    SaveSchedule(s, graf, 2025, {{QDate(2025, 1, 1), mode}}, {});
    const QString oldProst = s.scalar(QStringLiteral("select prost from fb_gra")).toString();
    s.exec(QStringLiteral("delete from fb_upd"));
    // 13 June trips the trigger, with 1 January saved before as the good state. The schedule's
    // prost, its days and its flags have to change together: neither 1 February nor the requested
    // flags may remain.
    EXPECT_THROW(SaveSchedule(s, graf, 2025, {{QDate(2025, 2, 1), mode}, {QDate(2025, 6, 13), mode}}, {true, true}), DbError);
    EXPECT_EQ(s.scalar(QStringLiteral("select prost from fb_gra")).toString(), oldProst);
    const auto days = LoadScheduleDays(s, graf);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].date, QDate(2025, 1, 1));
    EXPECT_FALSE(LoadScheduleFlags(s, graf).newEmployees);
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(AccessStoreTest, TheSimulatedServerTakesTheQueuedChanges)
{
    // rel 2 stands for a full load that was requested and rel 1 for one that is needed but not
    // requested yet. Only key 4242 exists, which is what makes 777 unknown below.
    s.exec(QStringLiteral("delete from fb_dvs"));
    s.exec(QStringLiteral("delete from fb_key"));
    s.exec(QStringLiteral("insert into fb_dvs (id,name,stat,rel,last_upd_id) values ('0000AA000001','К1',1,2,0)"));
    s.exec(QStringLiteral("insert into fb_dvs (id,name,stat,rel,last_upd_id) values ('0000AA000002','К2',1,1,0)"));
    s.exec(QStringLiteral("insert into fb_key (id,uid) values (4242,'4242')"));
    serversim::ChangeQueueWorker server(accessDb().mainParams());
    // The first pass takes whatever is queued already, and clearTaken drops it from the record, so
    // that the lists below cover only this test's changes.
    server.process();
    server.clearTaken();

    const qint64 mode = modeWith(QStringLiteral("Режим"), {{60, 120}});
    const qint64 graf = AddSchedule(s, QStringLiteral("График"), 2025);
    SaveSchedule(s, graf, 2025, {{QDate(2025, 1, 1), mode}}, {});
    vessar::devices::QueueServerChangeOn(s, vessar::devices::UpdKey, QStringLiteral("4242"), 1, true);
    vessar::devices::QueueServerChangeOn(s, vessar::devices::UpdKey, QStringLiteral("777"), 1, true);
    vessar::devices::QueueServerChangeOn(s, vessar::devices::UpdKey, QStringLiteral("778"), 2, true);
    // Five entries: one for the mode, since its add queues nothing, one for the schedule and three
    // for keys. Key 778 does not exist either, but its flag 2 is a deletion, so it is not marked
    // unknown.
    EXPECT_EQ(server.process(), 5);
    EXPECT_EQ(server.takenTexts(), (QStringList{QStringLiteral("1/1/1"), QStringLiteral("2/1/1"), QStringLiteral("3/4242/1"),
                                                QStringLiteral("3/777/1"), QStringLiteral("3/778/2")}));
    QList<bool> unknown;
    for (const auto& c : server.taken())
        unknown << c.unknownKey;
    EXPECT_EQ(unknown, (QList<bool>{false, false, false, true, false})) << "only an added key that is no key is flagged";

    const qint64 newest = s.scalar(QStringLiteral("select max(id) from fb_upd")).toLongLong();
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from fb_dvs where last_upd_id=:id"), {{QStringLiteral("id"), newest}}).toInt(), 2);
    EXPECT_EQ(s.scalar(QStringLiteral("select rel from fb_dvs where id='0000AA000001'")).toInt(), 0) << "a requested full load ends";
    EXPECT_EQ(s.scalar(QStringLiteral("select rel from fb_dvs where id='0000AA000002'")).toInt(), 1) << "a needed one waits for its request";
    EXPECT_TRUE(vessar::devices::PendingLoadTest(s).fullLoadNeeded);
    EXPECT_EQ(server.process(), 0) << "nothing is taken twice";
}
