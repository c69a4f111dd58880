// Report time modes and report yearly schedules on the Firebird fixture: what each add, change and
// delete leaves in fb_trg_r, fb_tin_r, fb_gra_r and fb_gra2_r (fork, prost, flags), that nothing
// reaches the change queue or the journal, the refusals, a failure in the middle of a save, two
// workstations adding a mode at once, a save of a record deleted meanwhile, and the intervals the
// yearly print reads.
#include "access/access.h"
#include "printing/schedulereport.h"
#include "session/sessionstate.h"
#include "reportscheduledb.h"

#include <gtest/gtest.h>

#include <QSet>

#include <chrono>
#include <thread>

using namespace vessar::access;
using vessar::db::DbError;
using vessar::db::Session;

namespace {

// The table set passed to the store functions as their last argument. With it they work on the
// fb_*_r tables and leave the access tables alone, which TearDown checks.
const ScheduleTables& R() { return ReportScheduleTables(); }

// Calls the store functions directly, without a user interface, and reads the result back both
// through the load functions and with plain SQL. Each test has its own session on the shared
// database, starts with the report tables emptied and ends with the check that the queue, the
// journal and the access tables hold no rows.
class ReportScheduleStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        s.open(reportScheduleDb().mainParams());
        clearReportScheduleTables(s);
    }
    // Runs after each test, so a test that fills the access tables must empty them itself. Counts
    // cannot be negative, so a sum of 0 means that both tables are empty.
    void TearDown() override
    {
        // Nothing of the report set ever reaches the controllers or the journal.
        EXPECT_EQ(count("select count(*) from fb_upd"), 0);
        EXPECT_EQ(count("select count(*) from fb_SYL"), 0);
        EXPECT_EQ(count("select count(*) from fb_trg") + count("select count(*) from fb_gra"), 0) << "the access tables stay";
    }
    int count(const char* sql, const vessar::db::Params& p = {}) { return s.scalar(QString::fromUtf8(sql), p).toInt(); }
    // Gives the text of an AccessRefusal, or an empty string when the work went through. Other
    // exceptions are not caught here and make gtest fail the test, so they are not taken for a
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
    // A new mode starts without intervals, so they are added by a save. SaveTimeMode takes the new
    // name and, near the end, the name before the change; here the two are the same.
    qint64 modeWith(const QString& name, const QVector<MinuteInterval>& spans)
    {
        const qint64 id = AddTimeMode(s, name, R());
        QVector<StoredInterval> list;
        for (const auto& span : spans)
            list.append(StoredInterval{NewRecordId(), span});
        SaveTimeMode(s, id, name, QStringLiteral("clRed"), list, name, R());
        return id;
    }
    int codeOf(qint64 mode) { return count("select id2 from fb_trg_r where id=:id", {{QStringLiteral("id"), mode}}); }
    QString prostOf(qint64 graf)
    {
        return s.scalar(QStringLiteral("select prost from fb_gra_r where id=:id"), {{QStringLiteral("id"), graf}}).toString();
    }

    Session s;
};

} // namespace

TEST_F(ReportScheduleStoreTest, ModeAddChangeAndDelete)
{
    EXPECT_EQ(refusal([&] { AddTimeMode(s, QStringLiteral("   "), R()); }), QStringLiteral("Укажите, пожалуйста, название режима."));
    const qint64 id = AddTimeMode(s, QStringLiteral("Пятидневка с обедом"), R());
    auto modes = LoadTimeModes(s, R());
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0].id2, 1);
    EXPECT_EQ(modes[0].name, QStringLiteral("Пятидневка с обедом")) << "inner spaces kept";
    EXPECT_EQ(modes[0].color, QStringLiteral("clSkyBlue"));
    EXPECT_EQ(modes[0].fork, EmptyFork());
    EXPECT_EQ(count("select count(*) from fb_tin_r"), 0);

    // 09:00-13:00 and 14:00-18:00, then the whole day alone.
    SaveTimeMode(s, id, QStringLiteral("Дневной"), QStringLiteral("$00FF8000"),
                 {{11, {540, 780}}, {12, {840, 1080}}}, QStringLiteral("Пятидневка с обедом"), R());
    modes = LoadTimeModes(s, R());
    EXPECT_EQ(modes[0].name, QStringLiteral("Дневной"));
    EXPECT_EQ(modes[0].color, QStringLiteral("$00FF8000"));
    EXPECT_EQ(modes[0].intervalCount, 2);
    // 09:00 to 13:00 and 14:00 to 18:00 give 240 + 240 = 480 minutes. The bitmap counts the
    // minutes covered and leaves out the break.
    EXPECT_EQ(MinutesToHm(ForkMinutes(modes[0].fork)), QStringLiteral("8:00"));
    EXPECT_EQ(LoadModeColor(s, id, R()), QStringLiteral("$00FF8000"));
    SaveTimeMode(s, id, QStringLiteral("Сутки"), QStringLiteral("clRed"), {{13, {0, 1440}}}, QStringLiteral("Дневной"), R());
    // Minute 1440 is 24:00, which a Firebird TIME cannot hold, so the end is written as 00:00. The
    // load has to turn it back into 1440, or the whole day would come back as an interval of no
    // length.
    EXPECT_EQ(count("select count(*) from fb_tin_r where start1='00:00:00' and finish='00:00:00' and id=13"), 1);
    EXPECT_EQ(LoadIntervals(s, id, R()).value(0).span, (MinuteInterval{0, 1440}));
    EXPECT_EQ(ForkMinutes(LoadTimeModes(s, R())[0].fork), 1440);

    // The bitmap takes every interval, also beyond the 256th: 300 intervals of two minutes.
    QVector<StoredInterval> many;
    // The intervals start every 4 minutes and last 2, so no two of them touch, and the last is
    // 1196 to 1198, still within the day's 1440. Together they cover 300 x 2 = 600 minutes.
    for (int i = 0; i < 300; ++i)
        many.append(StoredInterval{1000 + i, {i * 4, i * 4 + 2}});
    SaveTimeMode(s, id, QStringLiteral("Сутки"), QStringLiteral("clRed"), many, QStringLiteral("Сутки"), R());
    EXPECT_EQ(ForkMinutes(LoadTimeModes(s, R())[0].fork), 600);
    EXPECT_EQ(LoadTimeModes(s, R())[0].fork, ForkFromIntervals([&] {
        QVector<MinuteInterval> v;
        for (const auto& m : many)
            v << m.span;
        return v;
    }()));

    // No intervals: an empty bitmap, "0:00".
    SaveTimeMode(s, id, QStringLiteral("Сутки"), QStringLiteral("clRed"), {}, QStringLiteral("Сутки"), R());
    EXPECT_EQ(LoadTimeModes(s, R())[0].fork, EmptyFork());
    EXPECT_EQ(MinutesToHm(ForkMinutes(LoadTimeModes(s, R())[0].fork)), QStringLiteral("0:00"));

    // A mode a schedule uses: the question ends with the save question alone, deletion is refused.
    const qint64 used = modeWith(QStringLiteral("Смена"), {{480, 1020}});
    const qint64 graf = AddSchedule(s, QStringLiteral("Основной"), 2025, R());
    SaveSchedule(s, graf, 2025, {{QDate(2025, 3, 3), used}}, {}, R());
    EXPECT_EQ(ModeInUseQuestion(SchedulesUsingMode(s, used, R()), R()),
              QStringLiteral("Данный временной режим используется в следующих графиках:\n\n \"Основной\" \n\nСохранить изменения?"));
    EXPECT_EQ(refusal([&] { DeleteTimeMode(s, used, QStringLiteral("Смена"), R()); }),
              QStringLiteral("Данный временной режим используется в следующих графиках:\n\n \"Основной\" \n\nУдаление невозможно."));
    // The refused deletion has removed nothing: the mode's interval is still there.
    EXPECT_EQ(count("select count(*) from fb_tin_r where parent=:p", {{QStringLiteral("p"), used}}), 1);
    DeleteTimeMode(s, id, QStringLiteral("Сутки"), R());
    EXPECT_EQ(count("select count(*) from fb_trg_r"), 1);
}

// Rows are inserted with id = 100 + code, so deleting id 102 frees code 2 and deleting id 150
// frees code 50. After the loop up to 200 no code is free: the added mode has 2, and the inserted
// rows have 1, 3 and 4 to 200.
TEST_F(ReportScheduleStoreTest, ModeCodesAndTheLimit)
{
    for (int code : {1, 2, 3})
        s.exec(QStringLiteral("insert into fb_trg_r (id,id2,name,fork) values (:id,:c,'x',:f)"),
               {{QStringLiteral("id"), 100 + code}, {QStringLiteral("c"), code}, {QStringLiteral("f"), EmptyFork()}});
    DeleteTimeMode(s, 102, QStringLiteral("x"), R());
    EXPECT_EQ(codeOf(AddTimeMode(s, QStringLiteral("Второй"), R())), 2) << "a freed code is taken again";
    for (int code = 4; code <= 200; ++code)
        s.exec(QStringLiteral("insert into fb_trg_r (id,id2,name,fork) values (:id,:c,'x',:f)"),
               {{QStringLiteral("id"), 100 + code}, {QStringLiteral("c"), code}, {QStringLiteral("f"), EmptyFork()}});
    EXPECT_EQ(refusal([&] { AddTimeMode(s, QStringLiteral("201-й"), R()); }), QStringLiteral("Максимальное количество временных режимов - 200."));
    EXPECT_EQ(count("select count(*) from fb_trg_r"), 200);
    DeleteTimeMode(s, 150, QStringLiteral("x"), R());
    EXPECT_EQ(codeOf(AddTimeMode(s, QStringLiteral("Снова"), R())), 50);
}

// Two workstations adding modes at the same moment never store one code twice.
TEST_F(ReportScheduleStoreTest, TwoSessionsAddingAtOnceGetTwoCodes)
{
    // One pass may miss the race, so it is run three times, each from an empty table where the
    // codes start at 1 again.
    for (int round = 0; round < 3; ++round) {
        s.exec(QStringLiteral("delete from fb_trg_r"));
        constexpr int kEach = 12;
        // Each thread opens a session of its own, like a separate workstation. Exceptions are
        // turned into text, because one that leaves a thread function ends the process; the main
        // thread reads the texts only after join().
        auto adder = [](const QString& prefix, QString* error) {
            try {
                Session own;
                own.open(reportScheduleDb().mainParams());
                for (int i = 0; i < kEach; ++i)
                    AddTimeMode(own, prefix + QString::number(i), ReportScheduleTables());
            } catch (const std::exception& e) {
                *error = QString::fromUtf8(e.what());
            }
        };
        QString errorA, errorB;
        std::thread a(adder, QStringLiteral("А"), &errorA);
        std::thread b(adder, QStringLiteral("Б"), &errorB);
        a.join();
        b.join();
        EXPECT_TRUE(errorA.isEmpty()) << errorA.toStdString();
        EXPECT_TRUE(errorB.isEmpty()) << errorB.toStdString();
        EXPECT_EQ(count("select count(*) from fb_trg_r"), 2 * kEach);
        EXPECT_EQ(count("select count(distinct id2) from fb_trg_r"), 2 * kEach) << "round " << round;
        // 24 different positive codes with 24 as the highest can only be 1 to 24, so there is no
        // gap.
        EXPECT_EQ(count("select max(id2) from fb_trg_r"), 2 * kEach) << "the smallest free codes";
    }
}

TEST_F(ReportScheduleStoreTest, ScheduleSaveSlotsFlagsAndDeletion)
{
    const qint64 day = modeWith(QStringLiteral("День"), {{480, 1020}});
    // The codes are set by hand to 200 and, below, 10, so that the hex digits expected in prost
    // are known: 200 is C8, and 10 is 0A with its leading zero.
    s.exec(QStringLiteral("update fb_trg_r set id2=200 where id=:id"), {{QStringLiteral("id"), day}});
    const qint64 night = modeWith(QStringLiteral("Ночь"), {{0, 360}});
    s.exec(QStringLiteral("update fb_trg_r set id2=10 where id=:id"), {{QStringLiteral("id"), night}});
    EXPECT_EQ(refusal([&] { AddSchedule(s, QStringLiteral("  "), 2025, R()); }), QStringLiteral("Укажите, пожалуйста, название графика."));
    const qint64 a = AddSchedule(s, QStringLiteral("А"), 2024, R());
    const qint64 b = AddSchedule(s, QStringLiteral("Б"), 2025, R());
    const qint64 c = AddSchedule(s, QStringLiteral("В"), 2026, R());
    EXPECT_EQ(prostOf(a), EmptyProst());
    EXPECT_TRUE(s.scalar(QStringLiteral("select flag1 from fb_gra_r where id=:id"), {{QStringLiteral("id"), a}}).isNull())
        << "a new schedule leaves the flag unset";
    auto rows = LoadSchedules(s, R());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].year, 2026) << "newest year first";

    // Slots 30 (31 January) and 31 (1 February); days that are no dates stay "00".
    SaveSchedule(s, a, 2024, {{QDate(2024, 1, 31), day}, {QDate(2024, 2, 1), night}, {QDate(2024, 2, 29), night}}, {true, false}, R());
    const QString prost = prostOf(a);
    // 12 months x 31 days x 2 characters = 744, whatever the real length of the months.
    EXPECT_EQ(prost.length(), 744);
    // Slots count from 0 with 31 to a month: 31 January is slot 30 at character 60, and 1 February
    // is slot 31 at character 62.
    EXPECT_EQ(prost.mid(60, 2), QStringLiteral("C8"));
    EXPECT_EQ(prost.mid(62, 2), QStringLiteral("0A"));
    // ProstPosition counts characters from 1 and mid() from 0, hence the - 1. 29 February is slot
    // 31 + 28 = 59, so its offset is 118.
    EXPECT_EQ(prost.mid(ProstPosition(2, 29) - 1, 2), QStringLiteral("0A"));
    for (const auto& [m, d] : std::vector<std::pair<int, int>>{{2, 30}, {2, 31}, {4, 31}, {6, 31}, {9, 31}, {11, 31}})
        EXPECT_EQ(prost.mid(ProstPosition(m, d) - 1, 2), QStringLiteral("00")) << m << "/" << d;
    EXPECT_EQ(count("select count(*) from fb_gra2_r where graf=:g", {{QStringLiteral("g"), a}}), 3);
    // The day row names the mode by its id, while prost holds the mode's code.
    EXPECT_EQ(count("select count(*) from fb_gra2_r where graf=:g and dat='2024-01-31' and tr=:t",
                    {{QStringLiteral("g"), a}, {QStringLiteral("t"), day}}), 1);

    // One default over all years: another year's save takes it; saving unticked clears its own only.
    SaveSchedule(s, c, 2026, {}, {true, false}, R());
    // The save of the 2026 schedule took the flag from the 2024 one. Saving the 2025 schedule
    // unticked must then leave 2026 as the default.
    EXPECT_EQ(count("select count(*) from fb_gra_r where flag1=1"), 1);
    EXPECT_TRUE(LoadScheduleFlags(s, c, R()).newEmployees);
    EXPECT_FALSE(LoadScheduleFlags(s, a, R()).newEmployees);
    SaveSchedule(s, b, 2025, {}, {false, false}, R());
    EXPECT_TRUE(LoadScheduleFlags(s, c, R()).newEmployees);

    // Deletion: refused while any report row names it, whatever the year (1, then 2 rows).
    s.exec(QStringLiteral("insert into fb_tdg_r (userid,gyear1,graph1) values (1,2020,:g)"), {{QStringLiteral("g"), a}});
    // The row is for 2020 although the schedule belongs to 2024, and it still counts.
    EXPECT_EQ(SchedulePeopleCount(s, a, R()), 1);
    EXPECT_EQ(refusal([&] { DeleteSchedule(s, a, QStringLiteral("А"), 2024, 2030, R()); }),
              QStringLiteral("Данный график выбран для 1 пользователя.\nУдаление невозможно."));
    s.exec(QStringLiteral("insert into fb_tdg_r (userid,gyear1,graph1) values (2,2024,:g)"), {{QStringLiteral("g"), a}});
    EXPECT_EQ(refusal([&] { DeleteSchedule(s, a, QStringLiteral("А"), 2024, 2030, R()); }),
              QStringLiteral("Данный график выбран для 2 пользователей.\nУдаление невозможно."));
    EXPECT_EQ(count("select count(*) from fb_gra2_r where graf=:g", {{QStringLiteral("g"), a}}), 3);
    s.exec(QStringLiteral("delete from fb_tdg_r"));
    DeleteSchedule(s, a, QStringLiteral("А"), 2024, 2030, R());
    EXPECT_EQ(count("select count(*) from fb_gra_r"), 2);
    EXPECT_EQ(count("select count(*) from fb_gra2_r"), 0);
}

// A day whose mode has lost all its intervals stays listed for its schedule, so a save keeps it.
TEST_F(ReportScheduleStoreTest, ADayWhoseModeLostItsIntervalsIsKept)
{
    // Three kinds of mode: one that loses its intervals after a schedule has used it, one that
    // keeps them, and one that never had any.
    const qint64 was = modeWith(QStringLiteral("Был"), {{60, 120}});
    const qint64 live = modeWith(QStringLiteral("Есть"), {{60, 180}});
    const qint64 idle = AddTimeMode(s, QStringLiteral("Пустой"), R());
    const qint64 graf = AddSchedule(s, QStringLiteral("Г"), 2025, R());
    const qint64 other = AddSchedule(s, QStringLiteral("Другой"), 2025, R());
    SaveSchedule(s, graf, 2025, {{QDate(2025, 5, 5), was}, {QDate(2025, 5, 6), live}}, {}, R());
    SaveTimeMode(s, was, QStringLiteral("Был"), QStringLiteral("clRed"), {}, QStringLiteral("Был"), R());

    QList<qint64> ids;
    for (const EditorMode& m : ScheduleEditorModes(s, graf, R()))
        ids << m.id;
    // Id 0 is the empty choice and comes first. The emptied mode is listed because this schedule
    // has a day with it.
    EXPECT_EQ(ids, (QList<qint64>{0, was, live}));
    ids.clear();
    for (const EditorMode& m : ScheduleEditorModes(s, other, R()))
        ids << m.id;
    EXPECT_EQ(ids, (QList<qint64>{0, live})) << "another schedule is not offered the emptied mode";
    EXPECT_FALSE(ids.contains(idle));
    // The loaded days are saved straight back. If the load left out the day of the emptied mode,
    // this save would delete it.
    SaveSchedule(s, graf, 2025, LoadScheduleDays(s, graf, R()), {}, R());
    EXPECT_EQ(LoadScheduleDays(s, graf, R()).size(), 2);
    EXPECT_EQ(ModeMinutesPerDay(s, R()).value(live), 120);
}

TEST_F(ReportScheduleStoreTest, FailureMidSaveLeavesTheOldRows)
{
    // The triggers raise an error for one chosen value only, so that a save can write a good row
    // and still fail on another. The exception is created first because the triggers refer to it.
    s.exec(QStringLiteral("CREATE EXCEPTION e_rsched_test 'injected'"));
    s.exec(QStringLiteral("CREATE TRIGGER t_rsched_tin FOR fb_tin_r BEFORE INSERT AS BEGIN "
                          "IF (NEW.start1 = '13:13:00') THEN EXCEPTION e_rsched_test; END"));
    s.exec(QStringLiteral("CREATE TRIGGER t_rsched_gra2 FOR fb_gra2_r BEFORE INSERT AS BEGIN "
                          "IF (NEW.dat = '2025-06-13') THEN EXCEPTION e_rsched_test; END"));
    // Drops the triggers whenever the test body ends, also after a failed ASSERT, so that later
    // tests do not run into them. The exception goes last, as Firebird does not drop one that a
    // trigger still uses.
    struct DropTriggers {
        Session& s;
        ~DropTriggers()
        {
            s.exec(QStringLiteral("DROP TRIGGER t_rsched_tin"));
            s.exec(QStringLiteral("DROP TRIGGER t_rsched_gra2"));
            s.exec(QStringLiteral("DROP EXCEPTION e_rsched_test"));
        }
    } drop{s};

    const qint64 mode = modeWith(QStringLiteral("Старый"), {{60, 120}});
    // 13 x 60 + 13 = 793 is 13:13, the start time the trigger rejects. The first interval is
    // acceptable, so name, colour, bitmap and intervals must all return to the old state together,
    // not just the failing row.
    EXPECT_THROW(SaveTimeMode(s, mode, QStringLiteral("Новый"), QStringLiteral("clBlue"),
                              {{1, {60, 120}}, {2, {13 * 60 + 13, 14 * 60}}}, QStringLiteral("Старый"), R()),
                 DbError);
    const auto modes = LoadTimeModes(s, R());
    EXPECT_EQ(modes[0].name, QStringLiteral("Старый"));
    EXPECT_EQ(modes[0].color, QStringLiteral("clRed"));
    EXPECT_EQ(modes[0].fork, ForkFromIntervals({{60, 120}}));
    EXPECT_EQ(LoadIntervals(s, mode, R()).size(), 1);

    const qint64 graf = AddSchedule(s, QStringLiteral("Г"), 2025, R());
    SaveSchedule(s, graf, 2025, {{QDate(2025, 1, 1), mode}}, {}, R());
    const QString oldProst = prostOf(graf);
    // 1 February is acceptable and 13 June is rejected. The old prost, the old day and the
    // unticked flag must all survive, since prost and the day rows describe the same year and may
    // not drift apart.
    EXPECT_THROW(SaveSchedule(s, graf, 2025, {{QDate(2025, 2, 1), mode}, {QDate(2025, 6, 13), mode}}, {true, false}, R()), DbError);
    EXPECT_EQ(prostOf(graf), oldProst);
    const auto days = LoadScheduleDays(s, graf, R());
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].date, QDate(2025, 1, 1));
    EXPECT_FALSE(LoadScheduleFlags(s, graf, R()).newEmployees);
}

// Another workstation deleted the mode or the schedule while it was open here: the save is
// refused with what is gone, and no orphan interval or day row is left.
TEST_F(ReportScheduleStoreTest, SavingWhatAnotherWorkstationDeleted)
{
    const qint64 mode = modeWith(QStringLiteral("Ушедший"), {{60, 120}});
    const qint64 graf = AddSchedule(s, QStringLiteral("Удаленный"), 2025, R());
    // The deletion runs through the same session here; what counts is that the record is gone
    // while the caller still holds its id.
    DeleteTimeMode(s, mode, QStringLiteral("Ушедший"), R());
    EXPECT_EQ(refusal([&] {
                  SaveTimeMode(s, mode, QStringLiteral("Ушедший"), QStringLiteral("clRed"), {{5, {60, 600}}},
                               QStringLiteral("Ушедший"), R());
              }),
              QStringLiteral("Временной режим \"Ушедший\" удален на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_tin_r"), 0);

    // This mode exists, so the missing schedule is the only ground for the refusal.
    const qint64 live = modeWith(QStringLiteral("Живой"), {{60, 120}});
    DeleteSchedule(s, graf, QStringLiteral("Удаленный"), 2025, 2025, R());
    EXPECT_EQ(refusal([&] { SaveSchedule(s, graf, 2025, {{QDate(2025, 4, 1), live}}, {true, false}, R()); }),
              QStringLiteral("График удален на другом рабочем месте. Изменения не сохранены."));
    EXPECT_EQ(count("select count(*) from fb_gra2_r"), 0);
}

// The yearly print of a report schedule reads the report modes' intervals by code.
TEST_F(ReportScheduleStoreTest, ThePrintReadsTheReportModes)
{
    const qint64 mode = modeWith(QStringLiteral("С обедом"), {{540, 780}, {840, 1080}});
    // This access mode has the same code 1 as the report mode but another interval. The texts are
    // keyed by code, so reading the wrong set of tables would show at once.
    s.exec(QStringLiteral("insert into fb_trg (id,id2,name,fork) values (1,1,'Доступ',:f)"), {{QStringLiteral("f"), EmptyFork()}});
    s.exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (1,1,'01:00','02:00')"));
    const auto texts = vessar::printing::ReadIntervalTexts(s, vessar::printing::IntervalTables::Report);
    EXPECT_EQ(texts.value(codeOf(mode)), QStringLiteral("09:00 - 13:00; 14:00 - 18:00; "));
    EXPECT_EQ(vessar::printing::ReadIntervalTexts(s).value(1), QStringLiteral("01:00 - 02:00; "));
    // TearDown expects the access mode table to be empty.
    s.exec(QStringLiteral("delete from fb_tin"));
    s.exec(QStringLiteral("delete from fb_trg"));
}

// Two workstations saving one schedule: the second save waits for the first on the schedule's row
// and is then refused, so the day rows of the two never mix.
TEST_F(ReportScheduleStoreTest, TwoSavesOfOneScheduleNeverMixTheirDays)
{
    const qint64 mode = modeWith(QStringLiteral("Смена"), {{480, 1020}});
    const qint64 graf = AddSchedule(s, QStringLiteral("Общий"), 2025, R());
    // Plays the first save statement by statement, so that it can be held open in the middle,
    // which a call of SaveSchedule would not allow.
    Session first;
    first.open(reportScheduleDb().mainParams());
    first.begin();
    // The first save is under way: the schedule's row taken, its day written, not yet committed.
    first.exec(QStringLiteral("UPDATE fb_gra_r SET vyear=vyear WHERE id=:id"), {{QStringLiteral("id"), graf}});
    first.exec(QStringLiteral("DELETE FROM fb_gra2_r WHERE graf=:id"), {{QStringLiteral("id"), graf}});
    first.exec(QStringLiteral("INSERT INTO fb_gra2_r (graf,dat,tr) VALUES (:g,'2025-01-01',:t)"),
               {{QStringLiteral("g"), graf}, {QStringLiteral("t"), mode}});
    QString secondError;
    // The second save runs on its own thread because it blocks until the first commits.
    // secondError is written there and read only after join(), so it needs no lock.
    std::thread second([&] {
        try {
            Session own;
            own.open(reportScheduleDb().mainParams());
            SaveSchedule(own, graf, 2025, {{QDate(2025, 2, 2), mode}, {QDate(2025, 3, 3), mode}}, {}, ReportScheduleTables());
        } catch (const DbError& e) {
            secondError = e.message();
        }
    });
    // The second save is waiting on the schedule's row (its statement active in the monitoring tables).
    bool waiting = false;
    // The condition on the connection leaves out this query itself, whose own text contains
    // 'vyear=vyear' too. State 1 is a running statement, so the second save is seen while it
    // waits. The loop gives up after 500 x 20 ms = 10 seconds of pauses.
    for (int i = 0; i < 500 && !waiting; ++i) {
        waiting = count("select count(*) from mon$statements where mon$state=1 and mon$attachment_id<>current_connection "
                        "and mon$sql_text containing 'vyear=vyear'") > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));

    }
    EXPECT_TRUE(waiting);
    // Committed only after the wait for the blocked statement. If the second save began after the
    // commit, there would be no conflict and it would simply replace the first one's day.
    first.commit();
    second.join();
    EXPECT_FALSE(secondError.isEmpty()) << "the second save is refused";
    const auto days = LoadScheduleDays(s, graf, R());
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].date, QDate(2025, 1, 1));
}
