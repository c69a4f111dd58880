// The event journal's search: the period rules, the statements over the event table, archive
// tables and terminal events, the row decoder (people, key history, terminal texts, frame names,
// event texts), the operator's device limits and the row cap, run on a real database.
#include "journalfixture.h"

#include "monitoring/journalquery.h"
#include "monitoring/journalrowdecoder.h"
#include "monitoring/journalsearch.h"

#include <gtest/gtest.h>

using namespace vessar::monitoring;
using namespace journaltest;

namespace {

// The hours and minutes go in as raw text, as the period edits hold them, with no padding or
// checking, so a case can also pass an empty or malformed hour. Each date comes before its own
// hour and minute.
JournalPeriodInput period(QDate s, const char* sh, const char* sm, QDate e, const char* eh, const char* em)
{
    return {s, QString::fromLatin1(sh), QString::fromLatin1(sm), e, QString::fromLatin1(eh), QString::fromLatin1(em)};
}

} // namespace

// Order is decided by the date first, and the times count only within one day: 23:59 to 00:00 of
// the next day is in order, while 10:06 to 10:05 of the same day is not. Equal ends are allowed.
TEST(JournalPeriod, OrderBoundsAndPadding)
{
    const QDate d(2024, 3, 5);
    const struct {
        JournalPeriodInput in;
        bool inOrder;
    } cases[] = {
        {period(d, "09", "00", d, "08", "59"), false},        // end hour before start hour
        {period(d, "10", "05", d, "10", "05"), true},         // one minute
        {period(d, "10", "06", d, "10", "05"), false},
        {period(d, "23", "59", d.addDays(1), "00", "00"), true}, // later day: the times do not matter
        {period(d.addDays(1), "00", "00", d, "23", "59"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JournalPeriodInOrder(c.in), c.inOrder) << c.in.startHour.toStdString() << c.in.endHour.toStdString();

    // The end minute belongs to the period as a whole, so 10:05 to 10:05 runs from 10:05:00 to
    // 10:05:59. Were the end taken at second 0, events later in that minute would be lost.
    const auto b = JournalPeriodBounds(period(d, "10", "05", d, "10", "05"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->start, QDateTime(d, QTime(10, 5, 0)));
    EXPECT_EQ(b->end, QDateTime(d, QTime(10, 5, 59)));
    // An empty or non-numeric hour gives no bounds at all instead of a guessed one, so the result
    // has to be tested before it is dereferenced.
    EXPECT_FALSE(JournalPeriodBounds(period(d, "", "00", d, "23", "59")));
    EXPECT_FALSE(JournalPeriodBounds(period(d, "1x", "00", d, "23", "59")));

    // Only a single digit gains a zero. An empty text stays empty, so that a missing hour is not
    // turned into midnight and still yields no bounds.
    EXPECT_EQ(PadTimeEdit(QStringLiteral("7")), QStringLiteral("07"));
    EXPECT_EQ(PadTimeEdit(QStringLiteral("17")), QStringLiteral("17"));
    EXPECT_EQ(PadTimeEdit(QString()), QString());
}

TEST(JournalStatements, ArchiveNamesFilterStateAndBoundValues)
{
    // The accepted form is the upper-case prefix followed by exactly 14 digits, with nothing after
    // them.
    for (const char* good : {"ARCH_FB_EVN_20240301000000"})
        EXPECT_TRUE(IsArchiveTableName(QString::fromLatin1(good)));
    // In order: 13 digits, foreign text after the digits, lower case, no suffix, a trailing space,
    // and a letter in place of the last digit.
    for (const char* bad : {"ARCH_FB_EVN_2024030100000", "ARCH_FB_EVN_2024; DROP", "arch_fb_evn_20240301000000",
                            "FB_EVN", "ARCH_FB_EVN_20240301000000 ", "ARCH_FB_EVN_2024030100000X"})
        EXPECT_FALSE(IsArchiveTableName(QString::fromLatin1(bad))) << bad;

    // Whether the controllers narrow the search depends on comparing the ticked ids with
    // controllerCount: three of three is no filter, two of three is a condition naming those two.
    JournalFilter f;
    f.controllerCount = 3;
    f.tickedIds = {"A", "B", "C"};
    EXPECT_FALSE(f.isActive());
    EXPECT_TRUE(f.controllerCondition().isEmpty());
    f.tickedIds = {};
    EXPECT_TRUE(f.isActive()); // unticked items turn the filter on ...
    EXPECT_TRUE(f.controllerCondition().isEmpty()); // ... but none ticked searches every controller
    f.tickedIds = {"A", "C"};
    EXPECT_EQ(f.controllerCondition(), QStringList({"A", "C"}));

    // Outside values are bound, never written into the statement.
    f.surname = QStringLiteral("O'Brien");
    f.personType = 2;
    JournalSources sources;
    // A table name cannot be bound as a value and has to stand in the statement itself, so each
    // name must pass the archive name check first. The second one fails it and is left out, while
    // the first appears in double quotes.
    sources.archiveTables = {QStringLiteral("ARCH_FB_EVN_20240301000000"), QStringLiteral("ARCH_FB_EVN_x; DROP")};
    sources.terminal = true;
    const JournalBounds b{QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))};
    const JournalStatement rows = JournalRowsStatement(&f, sources, b);
    EXPECT_FALSE(rows.sql.contains(QStringLiteral("O'Brien")));
    EXPECT_FALSE(rows.sql.contains(QStringLiteral("'A'")));
    EXPECT_FALSE(rows.sql.contains(QStringLiteral("DROP")));
    EXPECT_TRUE(rows.sql.contains(QStringLiteral("\"ARCH_FB_EVN_20240301000000\"")));
    // The sort columns are given by position in the select list. Adding, removing or moving a
    // selected column shifts what 1, 2 and 11 refer to, so the list and this clause must change
    // together.
    EXPECT_TRUE(rows.sql.endsWith(QStringLiteral(" ORDER by 1 DESC, 11 DESC, 2 DESC")));
    const JournalStatement count = JournalCountStatement(&f, sources, b);
    EXPECT_TRUE(count.sql.contains(QStringLiteral("left join fb_usr b ON b.id=a.usr")));
    // Without a filter the count leaves out the join to fb_usr, which it needs only for conditions
    // on the person.
    EXPECT_FALSE(JournalCountStatement(nullptr, sources, b).sql.contains(QStringLiteral("fb_usr")));
}

TEST(JournalTexts, TerminalResultsAndFrameNames)
{
    // Only 2 gives the text with a mask; 0 and 1 both give the one without. A temperature of 0 is
    // left out of the text, and others are rounded to one decimal, so 36.666 becomes 36.7.
    EXPECT_EQ(TerminalEventText(101, 37.8, 2), QStringLiteral("высокая температура [T=37.8°] В МАСКЕ"));
    EXPECT_EQ(TerminalEventText(101, 37.8, 0), QStringLiteral("высокая температура [T=37.8°] БЕЗ МАСКИ"));
    EXPECT_EQ(TerminalEventText(0, 0, 1), QStringLiteral("допущен БЕЗ МАСКИ"));
    EXPECT_EQ(TerminalEventText(36, 36.666, 2), QStringLiteral("36 [T=36.7°] В МАСКЕ")); // unknown code: its number
    EXPECT_EQ(TerminalResultText(112), QStringLiteral("get health code info"));

    const QDateTime t(QDate(2021, 3, 5), QTime(14, 7, 9));
    // The pair decides, not the code alone: 2 has a frame with qualifier 0 but none with 3, and
    // 128 has one with 255 but none with 0. An empty name stands for no frame.
    const struct {
        int code, qualifier;
        bool frame;
    } cases[] = {{2, 0, true},    {4, 207, true}, {2, 3, false},  {3, 0, true},     {5, 1, false}, {1, 208, true},
                 {9, 9, true},    {8, 10, true},  {9, 0, true},   {250, 250, true}, {128, 255, true},
                 {1, 0, true},    {101, 101, false}, {128, 0, false}, {44, 4, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PhotoFrameName(QStringLiteral("00003A000001"), t, c.code, c.qualifier).isEmpty(), !c.frame)
            << c.code << "/" << c.qualifier;
    // After the controller id come day, month, year, hour, minute and second, two hexadecimal
    // digits each: 2021 is 15 (21), 14 hours is 0E, so 05.03.2021 14:07:09 becomes 0503150E0709.
    EXPECT_EQ(PhotoFrameName(QStringLiteral("00003A000001"), t, 2, 0), QStringLiteral("00003A000001_0503150E0709"));
}

// Runs the search directly on a session of its own, without the panel or its thread. The helper
// collects what the callbacks deliver into one Result, and the tests compare its rows and
// counters.
class JournalSearchTest : public ::testing::Test {
protected:
    void SetUp() override { db.open(databases().mainParams()); }

    struct Result {
        JournalSearchOutcome outcome;
        QList<QStringList> rows;
        // Starts at a value no count can have, so a callback that never ran cannot pass for an
        // empty result.
        int counted = -1;
        // The row of an event id (column evid), source "0" or "1".
        QStringList byId(const QString& id, const QString& source = QStringLiteral("0")) const
        {
            for (const QStringList& r : rows)
                if (r.at(kJcEventId) == id && r.at(kJcSource) == source)
                    return r;
            // No match gives an empty list, and reading a column of it is out of range, so ask for
            // ids known to be there or check the size first.
            return {};
        }
        QStringList ids() const
        {
            QStringList out;
            for (const QStringList& r : rows)
                out << r.at(kJcEventId);
            return out;
        }
    };

    Result search(const std::optional<JournalFilter>& filter = {}, bool archives = false, bool terminal = false,
                  QDate day = kDay, JournalDecodeOptions options = {})
    {
        JournalSearchRequest req;
        req.filter = filter;
        req.archives = archives;
        req.terminal = terminal;
        req.bounds = {QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))};
        req.decode = options;
        // Smaller than the nine events of the ordinary day, so even the plain search has to
        // deliver several batches and their joining in order is tested too.
        req.batchSize = 7;
        Result r;
        JournalSearchCallbacks cb;
        // Both callbacks hold a reference to the local result, so they may run only while
        // RunJournalSearch is executing.
        cb.counted = [&](int n) { r.counted = n; };
        cb.rows = [&](const QList<QStringList>& batch) {
            EXPECT_LE(batch.size(), 7);
            r.rows += batch;
        };
        r.outcome = RunJournalSearch(db, req, cb);
        return r;
    }

    vessar::db::Session db;
};

TEST_F(JournalSearchTest, FilterAndSourcesGiveTheirRowsNewestFirst)
{
    // The base for the other filters. Both controllers are ticked, so they add no condition; each
    // copy below sets the person type back to 0 and changes one thing, so that a case tests a
    // single condition.
    JournalFilter guests;
    guests.controllerCount = 2;
    guests.tickedIds = {kEntrance, kStore};
    guests.personType = 2;
    JournalFilter storeOnly = guests;
    storeOnly.personType = 0;
    storeOnly.tickedIds = {kStore};
    JournalFilter surname = guests;
    surname.personType = 0;
    surname.surname = QStringLiteral("ванов");
    JournalFilter passages = guests;
    passages.personType = 0;
    passages.eventKind = 2;

    const struct {
        const char* what;
        std::optional<JournalFilter> filter;
        bool archives, terminal;
        QStringList ids; // newest first
    } cases[] = {
        {"journal only", std::nullopt, false, false, {"8", "7", "6", "5", "4", "3", "2", "1", "9"}},
        {"with archives", std::nullopt, true, false, {"100", "8", "7", "6", "5", "4", "3", "2", "1", "9"}},
        {"with terminal rows", std::nullopt, false, true, {"2", "1", "8", "7", "6", "5", "4", "3", "2", "1", "9"}},
        {"guests only; terminal rows are never filtered", guests, false, true, {"2", "1", "2"}},
        {"one controller of two", storeOnly, false, false, {"2", "9"}},
        {"surname part, archives too", surname, true, false, {"100", "1", "9"}},
        {"passages", passages, true, false, {"100", "9"}},
    };
    for (const auto& c : cases) {
        const Result r = search(c.filter, c.archives, c.terminal);
        // Compares order and repeats as well. The order is by time and not by id, which is why 9
        // stands last, and in "2", "1", "2" the first two are terminal rows and the last is the
        // journal's event.
        EXPECT_EQ(r.ids(), c.ids) << c.what;
        // Every row read reaches the grid: a terminal id equal to an event id costs no row.
        EXPECT_EQ(r.outcome.shown, c.ids.size()) << c.what;
        EXPECT_EQ(r.counted, c.ids.size()) << c.what;
        EXPECT_FALSE(r.outcome.cut);
    }
}

TEST_F(JournalSearchTest, RowsArePeopleKeysTerminalsAndEventTexts)
{
    const Result r = search({}, false, true);
    const QStringList ivanov = r.byId("1");
    // Stops the test here if the row was not found, before the columns are read.
    ASSERT_EQ(ivanov.size(), kJournalColumnCount);
    EXPECT_EQ(ivanov.at(kJcTime), QStringLiteral("05.03.2024 10:00:00"));
    EXPECT_EQ(ivanov.at(kJcController), QStringLiteral("Вход"));
    EXPECT_EQ(ivanov.at(kJcPerson), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(ivanov.at(kJcPosition), QStringLiteral("Инженер"));
    EXPECT_EQ(ivanov.at(kJcDepartment), QStringLiteral("Отдел"));
    EXPECT_EQ(ivanov.at(kJcUid), QStringLiteral("1001"));
    // The same hexadecimal form: 2024 gives 18 and 10 hours gives 0A.
    EXPECT_EQ(ivanov.at(kJcFrame), QStringLiteral("00003A000001_0503180A0000"));
    EXPECT_EQ(ivanov.at(kJcDvs), kEntrance);
    EXPECT_EQ(ivanov.at(kJcReaderSide), QStringLiteral("1"));
    EXPECT_EQ(ivanov.at(kJcKey), QStringLiteral("1000001"));
    EXPECT_EQ(ivanov.at(kJcTabNum), QStringLiteral("T1"));
    EXPECT_EQ(ivanov.at(kJcProp1), QStringLiteral("св1"));
    EXPECT_EQ(ivanov.at(kJcPhone), QStringLiteral("123"));
    EXPECT_EQ(ivanov.at(kJcBalance), QStringLiteral("12.5"));
    EXPECT_EQ(ivanov.at(kJcSource), QStringLiteral("0"));
    EXPECT_FALSE(ivanov.at(kJcEvent).isEmpty());

    // Rows without a person: the name the key had at the event's time, else the key itself.
    EXPECT_EQ(r.byId("3").at(kJcPerson), QStringLiteral("Сидоров Пётр"));
    EXPECT_EQ(r.byId("4").at(kJcPerson), QStringLiteral("[ключ: 777]"));
    EXPECT_EQ(r.byId("5").at(kJcPerson), QStringLiteral("Старый Ключ"));
    EXPECT_EQ(r.byId("6").at(kJcPerson), QStringLiteral("[UID=011-00001]"));
    EXPECT_EQ(r.outcome.historyReads, 4); // keys 555, 777 and two old keys, each once

    const QStringList missing = r.byId("7");
    // A controller that is not known by name is shown by its address in brackets, and its row
    // stays in the journal.
    EXPECT_EQ(missing.at(kJcController), QStringLiteral("[MAC=FF:FF:FF:FF:FF:99]"));
    EXPECT_TRUE(missing.at(kJcFrame).isEmpty());
    EXPECT_FALSE(r.byId("8").at(kJcFrame).isEmpty());

    // Event 1 exists in both sources, so the terminal's row can be reached only by naming source
    // "1".
    const QStringList terminal = r.byId("1", QStringLiteral("1"));
    EXPECT_EQ(terminal.at(kJcEvent), QStringLiteral("высокая температура [T=37.8°] В МАСКЕ"));
    EXPECT_EQ(terminal.at(kJcReader), QStringLiteral("вход"));
    EXPECT_EQ(terminal.at(kJcController), QStringLiteral("Терминал"));
    EXPECT_EQ(terminal.at(kJcPerson), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_TRUE(terminal.at(kJcFrame).isEmpty());
    EXPECT_EQ(r.byId("2", QStringLiteral("1")).at(kJcEvent), QStringLiteral("допущен БЕЗ МАСКИ"));
    EXPECT_TRUE(r.byId("2", QStringLiteral("1")).at(kJcPerson).isEmpty()); // card "0": nobody
}

TEST_F(JournalSearchTest, RowsOfControllersTheOperatorMayNotSeeAreSkipped)
{
    JournalDecodeOptions limited;
    // Each id in the list is closed by a comma, the last one included.
    limited.allowedDevices = kEntrance + QLatin1Char(',');
    Result r = search({}, false, true, kDay, limited);
    EXPECT_EQ(r.ids(), QStringList({"8", "6", "5", "4", "3", "1"})); // no store, no missing controller, no terminal
    // Of the 11 rows found, 7, 2, 9 and the two terminal rows are dropped. The message below
    // counts the 6 that remain.
    EXPECT_EQ(r.outcome.skipped, 5);
    EXPECT_EQ(JournalOutcomeMessage(r.outcome).text, QStringLiteral("За выбранный период найдено событий: 6"));

    JournalDecodeOptions observer;
    observer.operatorType = 3;
    // For this operator type the lists name what is hidden, the reverse of allowedDevices. The
    // store stands only in the last of the six, behind another entry, and its events 2 and 9 go,
    // while event 7 with its unknown controller stays.
    observer.observerDeviceLists = {"B,", "B,", "B,", "B,", "B,", "B," + kStore + ","};
    r = search({}, false, false, kDay, observer);
    EXPECT_EQ(r.ids(), QStringList({"8", "7", "6", "5", "4", "3", "1"}));
    EXPECT_EQ(r.outcome.skipped, 2);
}

TEST_F(JournalSearchTest, AtMostThirtyThousandRowsAreShown)
{
    const Result r = search({}, false, false, kCapDay);
    EXPECT_TRUE(r.outcome.cut);
    EXPECT_EQ(r.rows.size(), kJournalRowCap);
    // The count stops at the cap as well, so it does not tell how many events the period really
    // holds; only the cut flag shows that there were more.
    EXPECT_EQ(r.counted, kJournalRowCap);
    // The cut has to drop the oldest rows, so the newest event must still come first.
    EXPECT_EQ(r.rows.first().at(kJcEventId), QStringLiteral("130000")); // the newest
    const JournalSearchMessage m = JournalOutcomeMessage(r.outcome);
    EXPECT_EQ(m.caption, QStringLiteral("Внимание!"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Внимание! Слишком большое число событий")));
    // A single event has a wording of its own instead of the form that ends in a number.
    EXPECT_EQ(JournalOutcomeMessage({1, 0, false, 0}).text, QStringLiteral("Найдено 1 событие за выбранный период."));
}

TEST_F(JournalSearchTest, OnlyArchiveTableNamesAreRead)
{
    EXPECT_EQ(ListArchiveTables(db), QStringList({"ARCH_FB_EVN_20240301000000"}));
    const Result r = search({}, true, false);
    // The same day's archive search does bring in event 100, so the absence of 200 is not due to
    // archives being skipped altogether.
    EXPECT_FALSE(r.ids().contains(QStringLiteral("200")));
}
