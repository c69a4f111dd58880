// Passage confirmation: reading the request, the automatic answers by the operator's rules (the
// person list, the schedules), the window's information line and controller name, the answer
// frame, and the confirmation windows with their countdown.
#include "monitoring/ui/confirmdialog.h"
#include "monitoring/confirmation.h"
#include "platform/db/db.h"
#include "session/sessionstate.h"
#include "serversim/eventlink.h"
#include "support/fbfixture.h"
#include "platform/ui/windows.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <limits>
#include <memory>
#include <optional>

#include "support/shellfixture.h"

#include <gtest/gtest.h>

using namespace vessar::session;
using namespace vessar::monitoring;

namespace {

// The filter list writes the same identifiers as pairs with colons, so 0000C0F10001 appears there
// as 00:00:C0:F1:00:01.
const QString kGateA = QStringLiteral("0000C0F10001");  // zone 77, vor 1
const QString kGateB = QStringLiteral("0000C0F10002");  // zone 77, vor 2
const QString kGateC = QStringLiteral("0000C0F10003");  // no zone, vor 1
const QString kPerson1 = QStringLiteral("1111111111111");
const QString kPerson2 = QStringLiteral("2222222222222");
const QString kStraddle = QStringLiteral("1111111222222"); // the tail of person 1 + the head of person 2
constexpr qint64 kKey1 = 5000001;        // person 1, has a report schedule
constexpr qint64 kKey2 = 5000002;        // person 2, no report schedule
constexpr qint64 kKeyStraddle = 5000003;
constexpr qint64 kGuestKey = 5000004;    // guest key of person 2
constexpr qint64 kFreeKey = 5000005;     // no holder
constexpr qint64 kScheduleId = 9000000000001;
constexpr qint64 kBadScheduleId = 9000000000002; // time mode without fork on its day

// 2026-03-10: day code "01" (working 10:00-10:29); 2026-03-11: "00"; 2026-03-12: "02" (empty fork).
const QDate kWorkDay(2026, 3, 10);
// This day keeps the "00" that prost() fills the year with, so it needs no put() call of its own.
const QDate kFreeDay(2026, 3, 11);
const QDate kBrokenDay(2026, 3, 12);

// The year is 12 months of 31 two-character day codes, 12 * 62 = 744 characters, with unused
// places for the days a short month lacks. The place of a day is (month - 1) * 62 + (day - 1) * 2,
// so 10 March is at 2 * 62 + 9 * 2 = 142 and 12 March at 146.
QString prost()
{
    QString p(744, u'0');
    auto put = [&p](const QDate& d, const char* code) {
        p.replace((d.month() - 1) * 62 + (d.day() - 1) * 2, 2, QLatin1String(code));
    };
    put(kWorkDay, "01");
    put(kBrokenDay, "02");
    return p;
}

// Each hour takes 16 hex digits, or 64 bits, and 24 hours make 384 digits. Minutes run from the
// highest bit down: FFFFFFFC is thirty ones and two zeros, so at offset 10 * 16 = 160 it marks
// minutes 0 to 29 of the eleventh hour.
QString forkText()
{
    QString f(384, u'0');
    f.replace(10 * 16, 16, QStringLiteral("FFFFFFFC00000000")); // 10:00 .. 10:29
    return f;
}

// Ten minutes after the working interval has ended. The passages in the database are dated
// backwards from this moment, so changing it moves them as well, while the expected elapsed times
// stay the same.
const QDateTime kNow(kWorkDay, QTime(10, 40, 0));

// The rows are inserted once and shared by the tests that open this database, so a test that
// changed them would alter the results of the tests after it.
testsupport::TestDatabases& confirmationDatabases()
{
    // Made on first use; its folder goes with it when the program ends.
    static const std::unique_ptr<testsupport::TestDatabases> dbs = [] {
        auto d = std::make_unique<testsupport::TestDatabases>(false);
        vessar::db::Session m;
        m.open(d->mainParams());
        m.exec(QStringLiteral("INSERT INTO fb_dol (id, name) VALUES (91, 'Инженер')"));
        m.exec(QStringLiteral("INSERT INTO fb_pod (id, parent, name) VALUES (92, 1001, 'Цех 5')"));
        const struct { const char* id; const char* name; int vor; } gates[] = {
            {"0000C0F10001", "Проходная 1", 1}, {"0000C0F10002", "Проходная 2", 2}, {"0000C0F10003", "Склад", 1}};
        for (const auto& g : gates)
            m.exec(QStringLiteral("INSERT INTO fb_dvs (id, name, vor) VALUES (:id, :n, :v)"),
                   {{"id", QString::fromLatin1(g.id)}, {"n", QString::fromUtf8(g.name)}, {"v", g.vor}});
        // Only gates A and B get a row for zone 77. Gate C is left without one, which makes its
        // last entry count for that gate alone.
        m.exec(QStringLiteral("INSERT INTO fb_gzn2 (ob, kont) VALUES (77, :a)"), {{"a", kGateA}});
        m.exec(QStringLiteral("INSERT INTO fb_gzn2 (ob, kont) VALUES (77, :b)"), {{"b", kGateB}});
        const struct { const char* id; const char* l; } people[] = {
            {"1111111111111", "Иванов"}, {"2222222222222", "Петров"}, {"1111111222222", "Сдвигов"}};
        for (const auto& p : people)
            m.exec(QStringLiteral("INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, dop1, dop2, dop3, "
                                  "dop4, balance, dist_des, dist_dat) VALUES (:id, :t, 'Иван', :l, 'Иванович', 91, 92, "
                                  "'с1', 'с2', 'с3', 'с4', 12.6, 'a@b.ru', '2026-04-01')"),
                   {{"id", QString::fromLatin1(p.id).toLongLong()}, {"t", QStringLiteral("T-") + QLatin1String(p.id).right(2)},
                    {"l", QString::fromUtf8(p.l)}});
        // A guid of 0 means that nobody holds the key, and flag3 set to 1 makes it a guest key.
        // Person 2 has one key of each kind, so a difference between the two comes from the flag
        // and not from the person.
        const struct { qint64 key; qint64 guid; int guest; } keys[] = {
            {kKey1, 1111111111111, 0}, {kKey2, 2222222222222, 0}, {kKeyStraddle, 1111111222222, 0},
            {kGuestKey, 2222222222222, 1}, {kFreeKey, 0, 0}};
        for (const auto& k : keys)
            m.exec(QStringLiteral("INSERT INTO fb_key (id, guid, flag3, gdate) VALUES (:k, :g, :f, CURRENT_DATE)"),
                   {{"k", k.key}, {"g", k.guid}, {"f", k.guest}});
        // The column id2 ties a time mode to the day codes of the schedule: code "01" leads to the
        // row with id2 1. The codes are hexadecimal, as the end-to-end test shows with "7E" and
        // id2 126.
        m.exec(QStringLiteral("INSERT INTO fb_trg_r (id, id2, name, fork) VALUES (9100000000001, 1, 'Утро', :f)"),
               {{"f", forkText()}});
        // A mode that exists but has an empty fork: day code "02" finds this row and still cannot
        // tell whether a minute is working time.
        m.exec(QStringLiteral("INSERT INTO fb_trg_r (id, id2, name, fork) VALUES (9100000000002, 2, 'Пусто', '')"));
        // The schedule row belongs to one year, 2026. A moment in 2027 finds no row, which one of
        // the mode cases relies on.
        m.exec(QStringLiteral("INSERT INTO fb_gra_r (id, name, vyear, prost, flag1) VALUES (:id, 'График', 2026, :p, 1)"),
               {{"id", kScheduleId}, {"p", prost()}});
        // Person 1 alone gets a schedule of his own, so modes "4" and "5" can be tried with a
        // holder who has one and with a holder who has none.
        m.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid, gyear1, graph1) VALUES (1111111111111, 2026, :g)"),
               {{"g", kScheduleId}});
        // Entries of key 1: at gate B (vor 2: entry code 5) 65 minutes before kNow, at gate A
        // (entry code 3) earlier, at gate C (outside the zone) later, and an exit at gate A later.
        const struct { const char* dvs; int evn; int minutesBefore; } evs[] = {
            {"0000C0F10002", 5, 65}, {"0000C0F10001", 3, 3000}, {"0000C0F10003", 3, 10}, {"0000C0F10001", 5, 5}};
        qint64 id = 1;
        // The ids do not follow the times: entry 1 is 65 minutes old and entry 2 is 3000 minutes
        // old. A look-up that took the highest id in the zone instead of the latest time would
        // therefore find the wrong entry.
        for (const auto& e : evs)
            m.exec(QStringLiteral("INSERT INTO fb_evn (id, dt, dvs, evn, evnh, ekey) VALUES (:id, :dt, :d, :e, 0, :k)"),
                   {{"id", id++}, {"dt", kNow.addSecs(-60 * e.minutesBefore)}, {"d", QString::fromLatin1(e.dvs)},
                    {"e", e.evn}, {"k", kKey1}});
        return d;
    }();
    return *dbs;
}

// Builds a request with its numbers written as strings. The defaults describe an entry through
// reader 1 of gate A with 10 s to answer; direction 0 is an exit. The arguments are filled in one
// after another, so a value that itself contained a marker such as %5 would be overwritten by a
// later one.
QString frameText(const QString& key, int direction = 1, int wait = 10, int oldwait = 0, int reader = 1,
                  const QString& cid = QStringLiteral("c-1"), const QString& dvs = QStringLiteral("0000C0F10001"))
{
    return QStringLiteral(R"({"type":"confirm","time":"2026-03-10 10:40:00","dvs":"%1","oldwait":"%2","wait":"%3",)"
                          R"("key":"%4","direction":"%5","reader":"%6","cid":"%7"})")
        .arg(dvs).arg(oldwait).arg(wait).arg(key).arg(direction).arg(reader).arg(cid);
}

// The same default request as frameText() describes, but already parsed, for the functions that
// take a ConfirmRequest. It lets the rules be checked without going through the frame reader.
ConfirmRequest request(qint64 key, int direction = 1, const QString& dvs = QStringLiteral("0000C0F10001"))
{
    ConfirmRequest r;
    r.dvs = dvs;
    r.key = key;
    r.direction = direction;
    r.reader = 1;
    r.waitSeconds = 10;
    r.cid = QStringLiteral("c-1");
    return r;
}

class ConfirmDbTest : public ::testing::Test {
protected:
    // Each test opens a session of its own on the shared database, and the session goes away with
    // the fixture object.
    void SetUp() override { db.open(confirmationDatabases().mainParams()); }
    vessar::db::Session db;
};

} // namespace

// ---- the frame -------------------------------------------------------------------------------

TEST(ConfirmFrameTest, RequestsThatAreIgnoredAndWaitingTimes)
{
    // With "wait" at 0 the time comes from "oldwait", counted in tenths and cut to whole seconds:
    // 95 / 10 gives 9, not 10.
    const auto ok = ParseConfirmFrame(frameText(QStringLiteral("5000001"), 0, 0, 95, 2, QStringLiteral("abc")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->waitSeconds, 9); // "oldwait" 95 tenths when "wait" is 0
    EXPECT_EQ(ok->direction, 0);
    EXPECT_EQ(ok->reader, 2);
    EXPECT_EQ(ok->key, 5000001);
    EXPECT_EQ(ok->cid, QStringLiteral("abc"));
    EXPECT_EQ(ok->dvs, QStringLiteral("0000C0F10001"));

    // Apart from the first two, each text is a valid request with one thing spoiled, so the
    // refusal can be put down to that one thing. In the last one "wait" is 0 and "oldwait" is 5
    // tenths, which cuts down to 0 s.
    const struct { QString text; const char* why; } ignored[] = {
        {QStringLiteral("not json"), "not JSON"},
        {QStringLiteral("[1,2]"), "not an object"},
        {frameText(QStringLiteral("5000001")).replace(QStringLiteral("2026-03-10"), QStringLiteral("2026-13-40")), "bad time"},
        {frameText(QStringLiteral("50x1")), "key not decimal"},
        {frameText(QStringLiteral("5000001"), 1, 10, 0, 0), "reader 0"},
        {frameText(QStringLiteral("5000001")).replace(QStringLiteral("\"direction\":\"1\","), QString()), "no direction"},
        {frameText(QStringLiteral("5000001"), 1, 0, 5), "waiting time 0"},
    };
    for (const auto& c : ignored)
        EXPECT_FALSE(ParseConfirmFrame(c.text)) << c.why;
}

TEST(ConfirmFrameTest, WindowTimeCountsFromTheRequestsArrival)
{
    // The result is the waiting time minus one second minus the whole seconds already waited: 10 s
    // with 8500 ms gone gives 10 - 1 - 8 = 1. It is not held at zero (60000 ms gives -51), so a
    // caller has to treat zero and below as too late. A slightly negative wait, as after a clock
    // step, counts as none.
    const struct { int wait; qint64 waitedMs; int seconds; } cases[] = {
        {10, 0, 9}, {10, 999, 9}, {10, 1000, 8}, {10, 8500, 1}, {10, 9000, 0}, {10, 60000, -51},
        {2, 0, 1}, {3, 1200, 1}, {10, -5, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmWindowSeconds(c.wait, c.waitedMs), c.seconds) << c.wait << " " << c.waitedMs;
}

TEST(ConfirmFrameTest, NumbersAreTakenByTheirExactDigits)
{
    serversim::ConfirmFrameFields c;
    c.time = QDateTime(QDate(2026, 3, 10), QTime(10, 40));
    c.dvs = QStringLiteral("0000C0F10001");
    c.cid = QStringLiteral("c-9");
    // The numbers go out without quotes, unlike in frameText(), so the reader has to take them
    // from JSON number tokens.
    c.numbersBare = true;
    // 2^53 + 1 and the largest key: beyond what a double holds exactly.
    for (const qint64 key : {qint64(9007199254740993LL), std::numeric_limits<qint64>::max(), qint64(5000001)}) {
        c.key = QString::number(key);
        const QString text = serversim::EventLinkServer::confirmFrame(c);
        // Makes sure that the simulator really wrote the digits bare and unrounded. Otherwise a
        // match below would say nothing about how the reader handles large numbers; read through a
        // double, 9007199254740993 would become 9007199254740992.
        ASSERT_TRUE(text.contains(QStringLiteral("\"key\":") + c.key + QLatin1Char(','))) << text.toStdString();
        const auto r = ParseConfirmFrame(text);
        ASSERT_TRUE(r) << text.toStdString();
        EXPECT_EQ(r->key, key);
        EXPECT_EQ(r->waitSeconds, 10);
        EXPECT_EQ(r->reader, 1);
    }
    // Whole numbers written with a fraction or exponent are taken when exact; a key that no
    // integer holds is refused rather than rounded.
    const struct { const char* key; const char* wait; bool ok; qint64 expected; } cases[] = {
        {"12.0", "1e1", true, 12},
        {"1.5", "10", false, 0},
        {"1e30", "10", false, 0},
        {"18446744073709551616", "10", false, 0}, // 2^64
        {"9007199254740993.0", "10", true, 9007199254740993LL}, // whole, though no double holds it
    };
    // The number tokens are pasted into the text as they stand, because the spelling is what
    // matters: "1e1" must be read as a wait of 10 s and "12.0" as key 12, while "1.5" and 2^64
    // must refuse the whole request.
    for (const auto& k : cases) {
        const QString text = QStringLiteral(R"({"type":"confirm","time":"2026-03-10 10:40:00","dvs":"0000C0F10001",)"
                                            R"("wait":%1,"key":%2,"direction":1,"reader":1,"cid":"c"})")
                                 .arg(QLatin1String(k.wait), QLatin1String(k.key));
        const auto r = ParseConfirmFrame(text);
        // Comparing the presence of a result first covers both outcomes, and the fields are then
        // read only when there is a request.
        ASSERT_EQ(bool(r), k.ok) << k.key;
        if (r) {
            EXPECT_EQ(r->key, k.expected);
            EXPECT_EQ(r->waitSeconds, 10);
        }
    }
}

TEST(ConfirmFrameTest, AnswerFrameIsWrittenExactly)
{
    // The whole text is compared, so the order of the members and the absence of spaces are part
    // of what is fixed here. The second parameter is "1" for allow and "2" for deny, the third is
    // the cid of the request.
    EXPECT_EQ(ConfirmAnswerFrame(QStringLiteral("0000C0F10001"), true, QStringLiteral("77")),
              QStringLiteral(R"({"command":"confirm","param1":"0000C0F10001","param2":"1","param3":"77"})"));
    // A quote inside the cid has to come out escaped, or the answer would no longer be valid JSON.
    EXPECT_EQ(ConfirmAnswerFrame(QStringLiteral("0000C0F10001"), false, QStringLiteral("a\"b")),
              QStringLiteral(R"({"command":"confirm","param1":"0000C0F10001","param2":"2","param3":"a\"b"})"));
}

// ---- the operator's rules ------------------------------------------------------------------------

TEST(ConfirmRulesTest, PersonListComparesWholeIds)
{
    // The ids stand side by side, 13 digits each and without a separator. The straddling id can be
    // found in this text at offset 6, but whole ids start at 0 and 13, so a plain substring search
    // would wrongly report it as listed.
    const QString list = kPerson1 + kPerson2; // "1111111111111" "2222222222222"
    // The first character of the setting picks the rule: "1" allows those who are listed, "2"
    // allows those who are not, and "3" or an empty setting allows nobody. The "|" after it may be
    // missing.
    const struct { QString uSet3; QString guid; bool allows; } cases[] = {
        {QStringLiteral("1|") + list, kPerson1, true},
        {QStringLiteral("1|") + list, kPerson2, true},
        {QStringLiteral("1|") + list, kStraddle, false}, // sits across the two ids: not listed
        {QStringLiteral("1") + list, kPerson2, true},     // without the "|"
        {QStringLiteral("2|") + list, kPerson1, false},
        {QStringLiteral("2|") + list, kStraddle, true},   // not listed: allowed automatically
        {QStringLiteral("3|") + list, kPerson1, false},
        {QStringLiteral("1|") + list, QStringLiteral("0"), false},
        {QString(), kPerson1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersonListAllows(c.uSet3, c.guid), c.allows) << c.uSet3.toStdString() << " " << c.guid.toStdString();
}

TEST(ConfirmRulesTest, SettingsCharactersAndScheduleBits)
{
    // The mode is the second character of the setting and the information item is the two digits
    // after it, so "0312" means mode 3 and item 12. A setting that is too short gives mode "0" or
    // item 0, and so does an item that is not a number.
    EXPECT_EQ(ConfirmWindowMode(QStringLiteral("0312")), u'3');
    EXPECT_EQ(ConfirmWindowMode(QStringLiteral("0")), u'0');
    EXPECT_EQ(ConfirmInfoItem(QStringLiteral("0312")), 12);
    EXPECT_EQ(ConfirmInfoItem(QStringLiteral("031")), 0);
    EXPECT_EQ(ConfirmInfoItem(QStringLiteral("03x2")), 0);

    EXPECT_EQ(ScheduleDayCode(prost(), kWorkDay), QStringLiteral("01"));
    EXPECT_EQ(ScheduleDayCode(prost(), kFreeDay), QStringLiteral("00"));
    // The code for 10 March would sit at offset 142, far beyond this two-character text. The
    // result then holds no value, which differs from "00", the code of a day off.
    EXPECT_FALSE(ScheduleDayCode(QStringLiteral("01"), kWorkDay)); // too short
    // Both ends of the interval are tried from inside and outside: 10:00 and 10:29 are its first
    // and last working minutes, 9:59 and 10:30 lie just beyond it.
    EXPECT_EQ(ForkMinuteBit(forkText(), QTime(10, 0)), true);
    EXPECT_EQ(ForkMinuteBit(forkText(), QTime(10, 29)), true);
    EXPECT_EQ(ForkMinuteBit(forkText(), QTime(10, 30)), false);
    EXPECT_EQ(ForkMinuteBit(forkText(), QTime(9, 59)), false);
    EXPECT_FALSE(ForkMinuteBit(QStringLiteral("FF"), QTime(10, 0)));

    // 1500 minutes are 1440 + 60, one day and one hour. The day part is left out when it is zero,
    // and the minutes keep two digits.
    EXPECT_EQ(ElapsedMinutesText(1500), QStringLiteral("1дн. 1:00"));
    EXPECT_EQ(ElapsedMinutesText(65), QStringLiteral("1:05"));
    EXPECT_EQ(ElapsedMinutesText(0), QStringLiteral("0:00"));
}

TEST_F(ConfirmDbTest, ModesAnswerAllowWindowOrNothing)
{
    const QString sched = QString::number(kScheduleId);
    // The working interval is 10:00 to 10:29, so 10:15 falls inside and 10:45 outside. The other
    // two moments keep 10:15 and change the day, which leaves the day code as the cause of a
    // different outcome.
    const QDateTime working(kWorkDay, QTime(10, 15));
    const QDateTime outside(kWorkDay, QTime(10, 45));
    const QDateTime freeDay(kFreeDay, QTime(10, 15));
    const QDateTime brokenDay(kBrokenDay, QTime(10, 15));
    // A list match allows even in mode "0", which otherwise leads to the window. A day with code
    // "00" counts as time outside the schedule. A schedule that is missing, was not chosen or has
    // an empty fork gives Ignore, so neither an answer nor a window follows. A key without a
    // holder still gets the window in mode "4", whereas a holder without a schedule is ignored.
    const struct {
        qint64 key; QString uSet; QString uSet2; QString uSet3; QDateTime now; ConfirmOutcome out; const char* why;
    } cases[] = {
        {kKey1, QStringLiteral("0000"), {}, {}, working, ConfirmOutcome::Window, "always the window"},
        {kKey1, QStringLiteral("0000"), {}, QStringLiteral("1|") + kPerson1 + kPerson2, working, ConfirmOutcome::Allow, "listed"},
        {kKeyStraddle, QStringLiteral("0000"), {}, QStringLiteral("1|") + kPerson1 + kPerson2, working, ConfirmOutcome::Window, "straddling id not listed"},
        {kKeyStraddle, QStringLiteral("0000"), {}, QStringLiteral("2|") + kPerson1 + kPerson2, working, ConfirmOutcome::Allow, "not listed, mode 2"},
        {kKey1, QStringLiteral("0000"), {}, QStringLiteral("2|") + kPerson1, working, ConfirmOutcome::Window, "listed, mode 2"},
        {9999999, QStringLiteral("0000"), {}, {}, working, ConfirmOutcome::Ignore, "unregistered key"},
        // operator's schedule: "3" allows in working time, "2" outside it
        {kKey2, QStringLiteral("0300"), sched, {}, working, ConfirmOutcome::Allow, "3 working"},
        {kKey2, QStringLiteral("0300"), sched, {}, outside, ConfirmOutcome::Window, "3 outside"},
        {kKey2, QStringLiteral("0200"), sched, {}, working, ConfirmOutcome::Window, "2 working"},
        {kKey2, QStringLiteral("0200"), sched, {}, outside, ConfirmOutcome::Allow, "2 outside"},
        {kKey2, QStringLiteral("0200"), sched, {}, freeDay, ConfirmOutcome::Allow, "2 day 00"},
        {kKey2, QStringLiteral("0300"), sched, {}, freeDay, ConfirmOutcome::Window, "3 day 00"},
        {kKey2, QStringLiteral("0300"), sched, {}, brokenDay, ConfirmOutcome::Ignore, "empty fork"},
        {kKey2, QStringLiteral("0300"), {}, {}, working, ConfirmOutcome::Ignore, "no schedule chosen"},
        {kKey2, QStringLiteral("0300"), sched, {}, working.addYears(1), ConfirmOutcome::Ignore, "no row this year"},
        // the holder's own schedule: "5" allows in working time, "4" outside it
        {kKey1, QStringLiteral("0500"), {}, {}, working, ConfirmOutcome::Allow, "5 working"},
        {kKey1, QStringLiteral("0500"), {}, {}, outside, ConfirmOutcome::Window, "5 outside"},
        {kKey1, QStringLiteral("0400"), {}, {}, outside, ConfirmOutcome::Allow, "4 outside"},
        {kKey1, QStringLiteral("0400"), {}, {}, working, ConfirmOutcome::Window, "4 working"},
        {kKey2, QStringLiteral("0400"), {}, {}, outside, ConfirmOutcome::Ignore, "4 without a schedule"},
        {kFreeKey, QStringLiteral("0400"), {}, {}, outside, ConfirmOutcome::Window, "4 key without holder"},
    };
    for (const auto& c : cases) {
        const ConfirmDecision d = DecideConfirm(db, request(c.key), c.uSet, c.uSet2, c.uSet3, c.now);
        // The outcomes are compared as numbers so that a failure prints readable values next to
        // the reason.
        EXPECT_EQ(int(d.outcome), int(c.out)) << c.why;
    }
    // The decision also carries what the window needs later: the guest mark and the holder's id,
    // which is "0" for a key that nobody holds.
    EXPECT_TRUE(DecideConfirm(db, request(kGuestKey), QStringLiteral("0000"), {}, {}, working).guest);
    EXPECT_EQ(DecideConfirm(db, request(kFreeKey), QStringLiteral("0000"), {}, {}, working).guid, QStringLiteral("0"));
}

TEST_F(ConfirmDbTest, InformationLineAndLastEntryInTheZone)
{
    // The balance of 12.6 is shown rounded as "13", and the date is written day first. Item 0 and
    // the unknown item 13 give an empty line; item 12, the time since the last entry, depends on
    // direction and gate and is tried separately below.
    const struct { int item; QString text; } cases[] = {
        {0, QString()},          {1, QStringLiteral("T-11")},
        {2, QStringLiteral("Иванов Иван Иванович")},  {3, QStringLiteral("Инженер")},
        {4, QStringLiteral("Цех 5")}, {5, QStringLiteral("с1")}, {8, QStringLiteral("с4")},
        {9, QStringLiteral("13")}, {10, QStringLiteral("a@b.ru")}, {11, QStringLiteral("01.04.2026")},
        {13, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmInfoLine(db, c.item, request(kKey1), kNow), c.text) << c.item;
    // The key is registered but has no holder, so there is no name to show and the line stays
    // empty.
    EXPECT_EQ(ConfirmInfoLine(db, 2, request(kFreeKey), kNow), QString());

    // Exit at gate A: the newest entry at A or B (same zone) is B's, 65 minutes ago; the later
    // passage at C (another zone) and the later exit at A do not count.
    EXPECT_EQ(ConfirmInfoLine(db, 12, request(kKey1, 0, kGateA), kNow), QStringLiteral("1:05"));
    // Gate C has no zone: only its own entry, 10 minutes ago.
    EXPECT_EQ(ConfirmInfoLine(db, 12, request(kKey1, 0, kGateC), kNow), QStringLiteral("0:10"));
    // A dash says that an exit was requested and no entry was found, since key 2 has no passages.
    // The entry request in the next line gives an empty text instead, although key 1 does have
    // earlier entries.
    EXPECT_EQ(ConfirmInfoLine(db, 12, request(kKey2, 0, kGateA), kNow), QStringLiteral("-"));
    EXPECT_EQ(ConfirmInfoLine(db, 12, request(kKey1, 1, kGateA), kNow), QString()); // entry request
}

TEST(ConfirmRulesTest, ControllerNameFromTheFilterList)
{
    // The identifier is taken from the brackets and the name is what stands before them, including
    // the space. That is why the expected names end in a blank.
    const QList<FilterListItem> items{{QStringLiteral("Проходная 1 (00:00:C0:F1:00:01)"), true},
                                      {QStringLiteral("Склад (00:00:C0:F1:00:03)"), false}};
    EXPECT_EQ(ConfirmControllerName(items, true, kGateA), QStringLiteral("Проходная 1 "));
    EXPECT_FALSE(ConfirmControllerName(items, true, kGateC));                         // unticked, filter on
    EXPECT_EQ(ConfirmControllerName(items, false, kGateC), QStringLiteral("Склад ")); // filter off
    // An empty name and no name at all are different results: a controller that is not in the list
    // still gets its window, while an unticked one under an active filter has its request dropped.
    EXPECT_EQ(ConfirmControllerName(items, true, kGateB), QString());                 // not in the list
    EXPECT_EQ(ConfirmControllerName({}, true, kGateB), QString());
}

// ---- the windows and the handler ---------------------------------------------------------------

namespace {

// Replaces the outside world of the request handler with recorders: frames that would be sent and
// sounds that would be played land in lists, the clock stands at kNow, and the database is the
// fixture's own session. The tests can then call reciveconfirm() directly and look at what it left
// behind.
class ConfirmWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.open(confirmationDatabases().mainParams());
        ConfirmHooks& h = confirmHooks();
        h.send = [this](const QString& f) { sent << f; return true; };
        h.playSound = [this](const QString& s) { sounds << s; };
        h.database = [this] { return &db; };
        h.rebuildDatabase = [this] { ++rebuilds; };
        h.now = [] { return kNow; };
        h.filterList = [this] { return filterItems; };
        // Mode "0" with information item 2: unless a test changes the settings, a request opens
        // the window with the holder's full name.
        vessar::session::state().setOperatorSet(QStringLiteral("0002"));
        vessar::session::state().setOperatorSet2({});
        vessar::session::state().setOperatorSet3({});
    }
    // The windows go before the hooks are cleared, because a test may end with some still open and
    // counting down. The hooks capture this fixture and live in a global, so they must not outlast
    // it.
    void TearDown() override
    {
        for (ConfirmDialog* d : OpenConfirmDialogs())
            delete d;
        confirmHooks() = ConfirmHooks{};
        vessar::session::state().reset();
        vessar::session::state().workstation() = {};
    }

    vessar::db::Session db;
    QStringList sent;
    QStringList sounds;
    // Counts the calls that ask for a new database connection; a request that meets a closed
    // database is expected to make one.
    int rebuilds = 0;
    // Empty by default, which leaves the controller's name blank but does not hold the window
    // back.
    QList<FilterListItem> filterItems;
};

} // namespace

TEST_F(ConfirmWindowTest, AutomaticAllowGoesOutAtOnceWithoutAWindow)
{
    // The list rule is set on top of mode "0", so the absence of a window shows that the list was
    // followed before the mode.
    vessar::session::state().setOperatorSet3(QStringLiteral("1|") + kPerson1);
    reciveconfirm(frameText(QStringLiteral("5000001"), 1, 10, 0, 1, QStringLiteral("42")));
    EXPECT_EQ(sent, QStringList{QStringLiteral(R"({"command":"confirm","param1":"0000C0F10001","param2":"1","param3":"42"})")});
    EXPECT_TRUE(OpenConfirmDialogs().isEmpty());
}

TEST_F(ConfirmWindowTest, WindowCountsDownAndClosesWithoutAnswer)
{
    // "wait" is 0 and "oldwait" is 95 tenths, so the request has 9 s and the window starts at 8.
    reciveconfirm(frameText(QStringLiteral("5000001"), 1, 0, 95, 1, QStringLiteral("c9")));
    ASSERT_EQ(OpenConfirmDialogs().size(), 1);
    // A guarded pointer, because the window deletes itself after closing and a plain pointer would
    // be left dangling.
    QPointer<ConfirmDialog> dlg = OpenConfirmDialogs().first();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dlg->objectName().startsWith(QStringLiteral("f_")));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("вход"));
    EXPECT_EQ(dlg->secondsLabel->text(), QStringLiteral("8")); // waiting time 9 s minus 1
    EXPECT_EQ(dlg->infoLabel->text(), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(dlg->countdown->interval(), 1000);
    EXPECT_TRUE(dlg->countdown->isActive());
    EXPECT_EQ(sounds, QStringList{QStringLiteral("confirmw")});
    // The ticks are called by hand, so the test need not wait 8 s. No events are processed in
    // between, so the real timer cannot add a tick of its own. Seven ticks take the label from 8
    // to 1, and the eighth closes the window.
    for (int tick = 1; tick < 8; ++tick) {
        dlg->ConfirmCountdownTick();
        ASSERT_FALSE(dlg->finished()) << tick;
    }
    EXPECT_EQ(dlg->secondsLabel->text(), QStringLiteral("1"));
    dlg->ConfirmCountdownTick(); // the 8th tick
    EXPECT_TRUE(dlg->finished());
    EXPECT_FALSE(dlg->isVisible());
    // The object still exists here, since its deletion waits for the event loop. A click that
    // comes in that gap must not send an answer for a request whose time has run out.
    dlg->ConfirmAllowClick(); // a late click
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isNull(); }, 2000));
    EXPECT_TRUE(dlg.isNull()); // freed when closed
}

TEST_F(ConfirmWindowTest, TwoRequestsTwoWindowsEachAnswersItsOwnCid)
{
    // The list holds the entry ticked, so the window finds its controller's name there.
    filterItems = {{QStringLiteral("Проходная 1 (00:00:C0:F1:00:01)"), true}};
    reciveconfirm(frameText(QStringLiteral("5000001"), 1, 10, 0, 1, QStringLiteral("first")));
    reciveconfirm(frameText(QStringLiteral("5000002"), 0, 10, 0, 1, QStringLiteral("second")));
    const QList<ConfirmDialog*> open = OpenConfirmDialogs();
    ASSERT_EQ(open.size(), 2);
    EXPECT_NE(open[0]->objectName(), open[1]->objectName());
    EXPECT_EQ(open[0]->controllerNameLabel->text(), QStringLiteral("Проходная 1 "));
    EXPECT_EQ(open[1]->windowTitle(), QStringLiteral("выход"));
    // The windows are answered in the opposite order to their arrival. The cids in the sent frames
    // then show that each window kept its own request instead of sharing the latest one.
    open[1]->ConfirmDenyClick();
    open[0]->ConfirmAllowClick();
    open[0]->ConfirmAllowClick(); // once only
    EXPECT_EQ(sent, (QStringList{QStringLiteral(R"({"command":"confirm","param1":"0000C0F10001","param2":"2","param3":"second"})"),
                                 QStringLiteral(R"({"command":"confirm","param1":"0000C0F10001","param2":"1","param3":"first"})")}));
    EXPECT_TRUE(OpenConfirmDialogs().isEmpty());
}

TEST_F(ConfirmWindowTest, TwoRequestsUnderAModalWindowAreAnsweredInAnyOrder)
{
    // A modal window is open (a message box, a task window) when two requests arrive.
    QWidget owner;
    SetConfirmWindowOwner(&owner);
    owner.show();
    auto* modal = new QDialog(&owner);
    modal->setModal(true);
    modal->show();
    // The requests must find the dialog already active as the modal window, so the test waits for
    // that state instead of relying on show() alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == modal; }, 5000));
    reciveconfirm(frameText(QStringLiteral("5000001"), 1, 10, 0, 1, QStringLiteral("first")));
    reciveconfirm(frameText(QStringLiteral("5000002"), 0, 10, 0, 1, QStringLiteral("second")));
    const QList<ConfirmDialog*> open = OpenConfirmDialogs();
    ASSERT_EQ(open.size(), 2);
    // Neither blocks the other: a click that goes through the window system (dropped for a
    // blocked window) answers the first one while the second is still open.
    QCoreApplication::processEvents();
    // A window that was itself modal would block the other one. The native handle is needed as
    // well, because the clicks below are sent to it.
    for (ConfirmDialog* d : open) {
        EXPECT_EQ(d->windowModality(), Qt::NonModal);
        ASSERT_NE(d->windowHandle(), nullptr);
    }
    // The click goes to the native window at the button's centre, mapped to the dialog's
    // coordinates. Calling click() on the button would bypass modality and succeed even for a
    // blocked window.
    auto clickAllow = [](ConfirmDialog* d) {
        const QPoint at = d->allowButton->mapTo(d, d->allowButton->rect().center());
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, at);
    };
    clickAllow(open[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 1; }, 5000));
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral(R"("param3":"first"})"))) << sent[0].toStdString();
    // The modal window goes first: the other request stays open for its answer.
    delete modal;
    // Deleting a widget deletes its children too, so the second window survives only if it no
    // longer belongs to the modal dialog. It is expected to have moved to the owner and to have
    // stayed visible.
    ASSERT_EQ(OpenConfirmDialogs().size(), 1);
    ConfirmDialog* second = OpenConfirmDialogs().first();
    EXPECT_EQ(second->parentWidget(), &owner);
    EXPECT_TRUE(second->isVisible());
    QCoreApplication::processEvents();
    clickAllow(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }, 5000));
    EXPECT_TRUE(sent[1].endsWith(QStringLiteral(R"("param3":"second"})"))) << sent[1].toStdString();
    // The owner is a local object, so the global setting has to be cleared before it goes out of
    // scope.
    SetConfirmWindowOwner(nullptr);
}

TEST_F(ConfirmWindowTest, TitleBarCloseSendsNothing)
{
    reciveconfirm(frameText(QStringLiteral("5000001")));
    ASSERT_EQ(OpenConfirmDialogs().size(), 1);
    ConfirmDialog* dlg = OpenConfirmDialogs().first();
    dlg->close();
    // The pointer is still valid, as no events have run since close(). Even the deny button must
    // stay silent once the window has been closed from its title bar.
    dlg->ConfirmDenyClick();
    EXPECT_TRUE(sent.isEmpty());
}

// The window opens centred on its owner, but never with its title bar off the available area of
// the screen the owner is on: an owner dragged partly off the screen (up and to the left, beyond the
// right or the bottom edge) keeps the window inside, at the edge it would cross.
TEST_F(ConfirmWindowTest, OpensOverItsOwnerInsideTheScreen)
{
    // The returned object is held for the length of the test, and the placement of windows ends
    // when it is destroyed.
    std::unique_ptr<QObject> placing(vessar::ui::KeepWindowsOnScreen()); // as the program runs
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Where the window's frame lies along each axis: centred on the owner's, or at the start or the
    // end of the screen's available area.
    enum Along { Centred, AtStart, AtEnd };
    struct Case {
        const char* what;
        QRect owner;
        Along x, y;
    };
    // The owner's place is given relative to the available area, so the cases hold for whatever
    // screen the test runs on. In the second one the owner's right edge ends just left of the
    // area, so centring alone would put the window off the screen.
    const Case cases[] = {
        {"inside the screen", QRect(area.left() + 100, area.top() + 50, 500, 400), Centred, Centred},
        {"up and to the left", QRect(area.left() - 600, area.top() - 500, 600, 560), AtStart, AtStart},
        {"far up and to the left", QRect(-5000, -4000, 300, 200), AtStart, AtStart},
        {"beyond the right edge", QRect(area.right() - 100, area.top() + 100, 600, 300), AtEnd, Centred},
        {"beyond the bottom edge", QRect(area.left() + 100, area.bottom() - 50, 400, 600), Centred, AtEnd},
        {"beyond both", QRect(area.right() + 500, area.bottom() + 500, 400, 300), AtEnd, AtEnd},
    };
    QWidget owner;
    SetConfirmWindowOwner(&owner);
    owner.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.setGeometry(c.owner); // where the operator left it, after it was shown
        reciveconfirm(frameText(QStringLiteral("5000001")));
        ASSERT_EQ(OpenConfirmDialogs().size(), 1);
        ConfirmDialog* d = OpenConfirmDialogs().first();
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(d->size(), QSize(190, 240));
        // The frame is measured rather than the client area, because the title bar also has to
        // stay inside the screen.
        const QRect frame = d->frameGeometry();
        const QPoint centre = owner.frameGeometry().center();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
        // QRect's right and bottom are the last pixels inside, hence the + 1: a 190-pixel frame in
        // an area ending at 1919 starts at 1919 - 190 + 1 = 1730. The centred case uses (length -
        // 1) / 2, the same rounding as QRect::center(), so the comparison can be exact.
        auto expected = [](Along along, int start, int end, int length, int middle) {
            return along == AtStart ? start : along == AtEnd ? end - length + 1 : middle - (length - 1) / 2;
        };
        EXPECT_EQ(frame.x(), expected(c.x, area.left(), area.right(), frame.width(), centre.x()));
        EXPECT_EQ(frame.y(), expected(c.y, area.top(), area.bottom(), frame.height(), centre.y()));
        // Removes the window, since the next case expects exactly one to be open.
        delete d;
    }
    SetConfirmWindowOwner(nullptr);
}

TEST_F(ConfirmWindowTest, GuestColourAndShortText)
{
    // Short text hides the information line for ordinary keys but not for guests. Both requests
    // concern the same person, so the differing colour and line come from the guest mark of the
    // key.
    vessar::session::state().workstation().ConfirmShortText = true;
    reciveconfirm(frameText(QStringLiteral("5000004"), 1, 10, 0, 1, QStringLiteral("g")));
    reciveconfirm(frameText(QStringLiteral("5000002"), 1, 10, 0, 1, QStringLiteral("n")));
    const QList<ConfirmDialog*> open = OpenConfirmDialogs();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0]->palette().color(QPalette::Window), QColor(0xF7, 0xF7, 0xC4));
    EXPECT_FALSE(open[0]->infoLabel->isHidden());
    EXPECT_EQ(open[0]->infoLabel->text(), QStringLiteral("Петров Иван Иванович"));
    EXPECT_EQ(open[1]->palette().color(QPalette::Window), QColor(0xF3, 0xF5, 0xF9));
    EXPECT_TRUE(open[1]->infoLabel->isHidden());
}

TEST_F(ConfirmWindowTest, NothingForShortWaitFilteredControllerOrDatabaseError)
{
    // 1 s minus the second that is taken off leaves 0, so no window is opened.
    reciveconfirm(frameText(QStringLiteral("5000001"), 1, 1)); // waiting time 1 s
    EXPECT_TRUE(OpenConfirmDialogs().isEmpty());

    filterItems = {{QStringLiteral("Проходная 1 (00:00:C0:F1:00:01)"), false}};
    // An unticked entry drops the request only while the filter is on, so both are set here.
    vessar::session::state().workstation().MonitoringFilterOn = true;
    reciveconfirm(frameText(QStringLiteral("5000001")));
    EXPECT_TRUE(OpenConfirmDialogs().isEmpty());

    db.close();
    // The filter from the step above is still on, yet a rebuild is asked for: the database is
    // needed before the filter gets to drop the request. The count of 1 also shows that the two
    // earlier requests asked for none.
    reciveconfirm(frameText(QStringLiteral("5000001")));
    EXPECT_TRUE(OpenConfirmDialogs().isEmpty());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(sent.isEmpty());
}

// ---- end to end: the real main window, its saved layout and the simulator's event link ----------

#include "monitoring/ui/filterpanel.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringtoolbar.h"
#include "platform/ui/grid.h"
#include <QListWidget>
#include <QToolButton>
#include "monitoring/ui/monitoringregister.h"
#include "session/ui/servertaskdialog.h"
#include <QApplication>
#include "monitoring/monitoringlayout.h"
#include "platform/dialogs/messages.h"
#include "serversim/serversim.h"
#include "mainwindow/ui/mainwindow.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "mainwindow/ui/sectionregistry.h"
#include "livefixture.h"

#include <QDir>
#include <QPainter>
#include <QShortcut>
#include <QTemporaryDir>

TEST(ConfirmEndToEnd, StartWithSavedLayoutOpensMonitoringAndRequestsAreAnswered)
{
    auto& dbs = livetest::liveDatabases();
    // The day of the confirmations: the schedule's year and the moments the windows are told.
    const QDate today = QDate::currentDate();
    // The schedule row is looked up by year, so it has to carry the year of the moments that the
    // clock hook will return.
    const int year = today.year();
    {
        // An operator's schedule for this year: time mode 7E, working 10:00-10:29 every day.
        vessar::db::Session m;
        m.open(dbs.mainParams());
        QString f(384, u'0');
        // The same thirty working minutes from 10:00 as in forkText().
        f.replace(10 * 16, 16, QStringLiteral("FFFFFFFC00000000"));
        m.exec(QStringLiteral("INSERT INTO fb_trg_r (id, id2, name, fork) VALUES (9100000000077, 126, 'Утро', :f)"), {{"f", f}});
        QString p;
        // 12 * 31 = 372 day codes, so the schedule applies on whatever day the test is run. The
        // code 7E is 126 in decimal, the id2 of the time mode inserted above.
        for (int i = 0; i < 372; ++i)
            p += QStringLiteral("7E");
        m.exec(QStringLiteral("INSERT INTO fb_gra_r (id, name, vyear, prost, flag1) VALUES (9000000000077, 'Утро', :y, :p, 1)"),
               {{"y", year}, {"p", p}});
        // The observer's saved layout: monitoring was running.
        MonitoringLayout l;
        l.monitoringRunning = true;
        l.photoPanelWidth = 1;
        // The layout is stored under the login in small letters, while the session below uses a
        // capital one, so the start has to find it regardless of case.
        m.exec(QStringLiteral("UPDATE fb_uzp SET u_fav=:v WHERE u_login='operator'"), {{"v", EncodeMonitoringLayout(l)}});
    }
    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    // The simulator has to be running first, because its ports go into the session settings just
    // below.
    ASSERT_TRUE(sim.start());

    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path(), sim.cmdPort(), sim.eventPort());
    vessar::session::state().setOperatorLogin(QStringLiteral("Operator")); // typed in another case
    vessar::session::state().setOperatorPassHash(QStringLiteral("4B583376B2767B923C3E1DA60D10DE59"));
    vessar::session::state().setOperatorType(3);
    vessar::session::state().setOperatorSet(QStringLiteral("0002"));
    vessar::mainwindow::SetKeepAliveFactory([] { return vessar::mainwindow::KeepAlive{}; });
    vessar::ui::MessageScript script;
    // The registry is global and may hold sections from earlier tests. It has to be filled before
    // the window is created, which takes its section panels from there.
    vessar::mainwindow::ClearRegistry();
    RegisterMonitoringSections();

    {
        vessar::mainwindow::MainWindow window;
        ASSERT_TRUE(window.create());
        window.resize(1400, 800);
        window.show(); // the start applies the saved layout
        EXPECT_EQ(window.visibleSection(), 4);
        auto* panel = qobject_cast<MonitoringPanel*>(window.sectionPanel(vessar::mainwindow::Section::Monitoring));
        ASSERT_NE(panel, nullptr);
        EventLink* link = window.findChild<EventLink*>();
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->EventClientConnected());
        EXPECT_FALSE(script.contains(QStringLiteral("Не удалось запустить мониторинг.")));
        // Requests are pushed only after the client has announced itself with this command, so
        // none is sent before the client is ready for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.events().receivedOf(QStringLiteral("waitconfirm")).isEmpty(); }, 10000));
        ASSERT_NE(MonitoringToolbar::of(panel), nullptr);

        // The hook reads this variable by reference, so assigning a new time later moves the clock
        // for the handler. For the same reason the hook has to be cleared before the variable goes
        // out of scope.
        QDateTime now(today, QTime(10, 15));
        confirmHooks().now = [&now] { return now; };
        // The time written in the frame stays fixed, although the schedule cases depend on the
        // minute: they go by the clock hook, not by the frame.
        auto request = [&](const QString& cid, int wait = 10, int direction = 1) {
            serversim::ConfirmFrameFields c;
            c.time = QDateTime(QDate(2026, 3, 10), QTime(10, 40));
            c.dvs = livetest::kMainEntrance;
            c.key = livetest::kSokolovKey;
            c.wait = wait;
            c.direction = direction;
            c.cid = cid;
            sim.events().pushConfirm(serversim::EventLinkServer::confirmFrame(c));
        };
        // The answers add up over the whole test, so the expected sizes below rise from 1 to 6 and
        // a stray answer would upset a later step.
        auto answers = [&] { return sim.events().receivedOf(QStringLiteral("confirm")); };
        auto answerText = [](const char* param2, const QString& cid) {
            return QStringLiteral(R"({"command":"confirm","param1":"00003A1B2C01","param2":"%1","param3":"%2"})")
                .arg(QLatin1String(param2), cid);
        };
        auto lastFrame = [&] {
            QString t;
            for (const auto& f : sim.events().received())
                if (f.command() == QLatin1String("confirm"))
                    t = f.text;
            return t;
        };

        // Mode "0": the window; "РАЗРЕШИТЬ" answers allow with the exact frame.
        vessar::session::state().setOperatorSet(QStringLiteral("0002"));
        request(QStringLiteral("w1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, 10000));
        ConfirmDialog* dlg = OpenConfirmDialogs().first();
        EXPECT_EQ(dlg->parentWidget(), &window);
        // Centred on the main window.
        const QPoint off = dlg->frameGeometry().center() - window.frameGeometry().center();
        // A tolerance is allowed here, unlike in the placement test, because the exact position
        // depends on how the window system places the frames.
        EXPECT_LE(std::abs(off.x()) + std::abs(off.y()), 40) << dlg->x() << "," << dlg->y();
        EXPECT_EQ(dlg->infoLabel->text(), QStringLiteral("Соколов Андрей Викторович"));
        // The filter was never opened: the controller's name is found all the same.
        EXPECT_EQ(dlg->controllerNameLabel->text().trimmed(), QStringLiteral("Главный вход"));
        EXPECT_EQ(dlg->secondsLabel->text(), QStringLiteral("9"));

        // The monitoring section with the window open, for the reviewer's eyes.
        const QByteArray dir = qgetenv("VESSAR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QCoreApplication::processEvents();
            QImage shot = window.grab().toImage();
            // The window is a top-level of its own: drawn where it stands over the main window.
            QPainter p(&shot);
            p.drawPixmap(dlg->pos() - window.pos(), dlg->grab());
            p.end();
            shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("monitoring_confirm.png")));
        }
        dlg->allowButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers().size() == 1; }, 10000));
        EXPECT_EQ(lastFrame(), answerText("1", QStringLiteral("w1")));

        // "ЗАПРЕТИТЬ".
        request(QStringLiteral("w2"), 10, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, 10000));
        EXPECT_EQ(OpenConfirmDialogs().first()->windowTitle(), QStringLiteral("выход"));
        OpenConfirmDialogs().first()->denyButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers().size() == 2; }, 10000));
        EXPECT_EQ(lastFrame(), answerText("2", QStringLiteral("w2")));

        // The person list: Соколов is listed, allowed at once without a window.
        vessar::session::state().setOperatorSet3(QStringLiteral("1|1700000000002") + QStringLiteral("1700000000001"));
        request(QStringLiteral("p1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers().size() == 3; }, 10000));
        EXPECT_EQ(lastFrame(), answerText("1", QStringLiteral("p1")));
        EXPECT_TRUE(OpenConfirmDialogs().isEmpty());
        // Left in place, the list would allow this holder at once in the schedule cases that
        // follow, and no window would appear.
        vessar::session::state().setOperatorSet3({});

        // The operator's schedule, mode "3": allowed on its minutes, the window off them.
        vessar::session::state().setOperatorSet(QStringLiteral("0300"));
        vessar::session::state().setOperatorSet2(QStringLiteral("9000000000077"));
        request(QStringLiteral("s1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers().size() == 4; }, 10000));
        EXPECT_EQ(lastFrame(), answerText("1", QStringLiteral("s1")));
        // 10:30 is the first minute after the working interval, so mode "3" now has to ask instead
        // of allowing.
        now = QDateTime(today, QTime(10, 30));
        request(QStringLiteral("s2"), 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, 10000));
        // Its countdown (2 s) closes it without an answer; a late click sends nothing.
        QPointer<ConfirmDialog> timed = OpenConfirmDialogs().first();
        EXPECT_EQ(timed->secondsLabel->text(), QStringLiteral("2"));
        timed->ConfirmCountdownTick();
        timed->ConfirmCountdownTick();
        EXPECT_TRUE(timed->finished());
        timed->ConfirmAllowClick();
        // Mode "2" at the same minute: allowed.
        vessar::session::state().setOperatorSet(QStringLiteral("0200"));
        request(QStringLiteral("s3"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers().size() == 5; }, 10000));
        EXPECT_EQ(lastFrame(), answerText("1", QStringLiteral("s3")));

        // A waiting time of 1 s: neither window nor answer (checked after a later request).
        vessar::session::state().setOperatorSet(QStringLiteral("0000"));
        // An absence cannot be waited for, so a second request follows as a marker. Once its
        // window is there, the short one has been dealt with, and the single open window must
        // carry the marker's cid.
        request(QStringLiteral("short"), 1);
        request(QStringLiteral("after"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, 10000));
        EXPECT_EQ(OpenConfirmDialogs().first()->cid(), QStringLiteral("after"));
        OpenConfirmDialogs().first()->close();
        QTest::qWait(50);
        EXPECT_EQ(answers().size(), 5); // s2, short and the closed window sent nothing
        // A request arriving while a task window waits for the server is shown and answered
        // within its wait, the task window still open.
        {
            // Taken before the task starts, so the passage that follows the answer can be
            // recognised as one more handled frame.
            const qint64 eventsBefore = link->handledEventFrames();
            SetTaskTiming({10, 5, 2, 20});
            // A task that never ends, whatever the session's access key.
            sim.setReply(QStringLiteral("backup_now"), serversim::Reply::ok(QStringLiteral("task"), QStringList{QStringLiteral("77")}));
            // The task is reported as still running at each query, so it ends by timing out and
            // its window stays up long enough for the request to arrive.
            sim.setReply(QStringLiteral("gettask"), serversim::Reply::ok(QStringLiteral("process")));
            bool requested = false;
            bool shownUnderTheTask = false;
            bool reachable = false;
            bool answeredUnderTheTask = false;
            QString secondsShown;
            // ServerTaskDialog::run() does not return until the task is over, so the steps are
            // driven by a timer inside its event loop. The flags make sure that the request is
            // pushed and answered once, however often the timer fires.
            QTimer act;
            QObject::connect(&act, &QTimer::timeout, [&] {
                if (!QApplication::activeModalWidget())
                    return; // the task window is not up yet
                if (!requested) {
                    requested = true;
                    request(QStringLiteral("t1"));
                }
                if (!shownUnderTheTask && OpenConfirmDialogs().size() == 1) {
                    shownUnderTheTask = true;
                    // Above the task window, where the operator's click reaches it.
                    reachable = OpenConfirmDialogs().first()->windowModality() == Qt::NonModal
                        && OpenConfirmDialogs().first()->parentWidget() == QApplication::activeModalWidget();
                    secondsShown = OpenConfirmDialogs().first()->secondsLabel->text();
                    OpenConfirmDialogs().first()->allowButton->click();
                }
                // The sixth answer is noted from within the timer, which proves that it reached
                // the server before the task window had closed.
                if (answers().size() == 6)
                    answeredUnderTheTask = true;
            });
            act.start(10);
            const TaskOutcome out = ServerTaskDialog::run(
                MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("backup_now")},
                                    {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}}),
                150);
            // The timer is stopped as soon as the task is over, so that its steps cannot run
            // during the checks that follow.
            act.stop();
            SetTaskTiming({});
            sim.clearReplies();
            EXPECT_EQ(out.kind, TaskOutcome::Kind::TimedOut) << out.message.toStdString();
            EXPECT_TRUE(shownUnderTheTask);
            EXPECT_TRUE(reachable);
            EXPECT_EQ(secondsShown, QStringLiteral("9"));
            EXPECT_TRUE(answeredUnderTheTask);
            EXPECT_EQ(lastFrame(), answerText("1", QStringLiteral("t1")));
            // The controller lets him through: the passage comes back on the link.
            ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == eventsBefore + 1; }, 10000));
            EXPECT_EQ(panel->eventGrid->Cells(3, panel->eventGrid->RowCount() - 1), QStringLiteral("проход"));
        }

        // A request that waited 3 s in the link's queue behind another frame's handler gets
        // 3 s less on its window.
        {
            qint64 clock = 0;
            // A clock moved by hand lets 3 s pass in the link's queue without the test waiting for
            // them.
            link->setClock([&clock] { return clock; });
            const auto shown = link->hooks().reciveevent;
            // Wraps the event handler: while the first frame is being handled, a request is pushed
            // and stays in the queue. The clock then moves on by 3000 ms before the original
            // handler runs, and that time has to be taken off the request's window.
            link->hooks().reciveevent = [&](const QString& frame) {
                request(QStringLiteral("late"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return link->pendingNotifications() == 1; }, 10000));
                clock += 3000;
                shown(frame);
            };
            sim.events().push(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 800));
            ASSERT_TRUE(QTest::qWaitFor([&] { return OpenConfirmDialogs().size() == 1; }, 10000));
            // The wrapper refers to local variables of this block, so the original handler and the
            // real clock are put back before the block ends.
            link->hooks().reciveevent = shown;
            link->setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
            EXPECT_EQ(OpenConfirmDialogs().first()->cid(), QStringLiteral("late"));
            EXPECT_EQ(OpenConfirmDialogs().first()->secondsLabel->text(), QStringLiteral("6")); // 10 - 1 - 3
            OpenConfirmDialogs().first()->close();
        }

        // Cleared here because the hook still refers to the local clock variable.
        confirmHooks().now = nullptr;

        // The filter over the link: the store's events are dropped, the entrance's shown.
        MonitoringToolbar* controls = MonitoringToolbar::of(panel);
        controls->filterSetupButton->click();
        FilterPanel* filter = controls->filterPanel();
        for (int i = 0; i < filter->controllerList->count(); ++i)
            if (FilterItemDeviceId(filter->controllerList->item(i)->text()) == livetest::kStore)
                filter->controllerList->item(i)->setCheckState(Qt::Unchecked);
        // Accepting the panel stores the ticks, and the apply button after it switches the filter
        // on; both are needed before events are dropped.
        ASSERT_TRUE(filter->onOk());
        controls->applyFilterButton->click();
        const qint64 before = link->handledEventFrames();
        const int rows = panel->eventGrid->RowCount();
        sim.events().push({livetest::frame(livetest::kStore, 0, 3, livetest::kSokolovKey, 901),
                           livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, 902)});
        // Both frames count as handled, including the one that the filter drops. Waiting for the
        // two makes sure that a missing row is not merely late.
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->handledEventFrames() == before + 2; }, 10000));
        ASSERT_EQ(panel->eventGrid->RowCount(), rows + 1);
        // Rows are numbered from 0, so the former row count is the index of the new row.
        EXPECT_EQ(panel->eventGrid->Cells(1, rows), QStringLiteral("Главный вход"));

        // Ctrl+Alt+F in the monitoring section saves the layout for the login typed in another case.
        auto* hotKey = window.findChild<QShortcut*>(QStringLiteral("HotKeyCtrlAltF"));
        ASSERT_NE(hotKey, nullptr);
        script.clear();
        // The signal is emitted directly, so the result does not depend on which window has the
        // keyboard focus.
        emit hotKey->activated();
        EXPECT_EQ(script.lastText(), QStringLiteral("Расположение элементов и настройка фильтра сохранены."));
        const MonitoringLayout saved = DecodeMonitoringLayout(LoadLayoutText(pFIBDatabase1(), QStringLiteral("operator")));
        EXPECT_TRUE(saved.monitoringRunning);
        EXPECT_TRUE(saved.filterOn);
        // The layout keeps the last six digits of an excluded controller: 00003C1B2C03 is stored
        // as 1B2C03.
        EXPECT_EQ(saved.excludedControllers, QStringList{livetest::kStore.right(6)});

        window.shutDown();
        // The end of the connection is awaited while the window still exists, so the link is
        // closed before the simulator goes away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim.events().openLinks() == 0; }, 10000));
    }
    {
        vessar::db::Session m;
        m.open(dbs.mainParams());
        // The database is shared with other tests, and a layout left behind would open monitoring
        // at their start.
        m.exec(QStringLiteral("UPDATE fb_uzp SET u_fav=NULL WHERE u_login='operator'"));
    }
    vessar::mainwindow::ClearRegistry();
    vessar::mainwindow::SetKeepAliveFactory(nullptr);
    confirmHooks() = ConfirmHooks{};
    livetest::resetState();
}

TEST(LayoutAtStart, OpensMonitoringOnlyWithALayoutAndTheEventsGroup)
{
    auto& dbs = livetest::liveDatabases();
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path(), 1); // nothing listens on port 1: the start does not depend on the server here
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    vessar::session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    vessar::mainwindow::SetKeepAliveFactory([] { return vessar::mainwindow::KeepAlive{}; });
    vessar::ui::MessageScript script;
    vessar::mainwindow::ClearRegistry();
    RegisterMonitoringSections();
    MonitoringLayout l;
    // These values differ from the defaults, so they reveal whether the saved layout was applied:
    // the filter is off and the exit box ticked after a reset.
    l.filterOn = true;
    l.exitTicked = false;
    l.excludedControllers = QStringList{};
    const struct { quint16 type; bool withLayout; int section; bool filterOn; } cases[] = {
        {1, false, 1, false}, // no layout: the start section of the type
        {1, true, 4, true},   // a layout: monitoring, with the saved filter
        {4, true, 13, false}, // the events group is hidden for type 4: no layout applied
    };
    for (const auto& c : cases) {
        {
            vessar::db::Session m;
            m.open(dbs.mainParams());
            // An empty text stands for having no layout.
            StoreLayoutText(m, QStringLiteral("admin"), c.withLayout ? EncodeMonitoringLayout(l) : QString());
        }
        // The state left by the previous window is wiped, so what is found after the start can
        // come only from the stored layout.
        vessar::session::state().setOperatorType(c.type);
        vessar::session::state().workstation() = {};
        ResetMonitoringFilter();
        {
            vessar::mainwindow::MainWindow window;
            ASSERT_TRUE(window.create());
            window.resize(1400, 800);
            window.show();
            EXPECT_EQ(window.visibleSection(), c.section) << c.type << c.withLayout;
            EXPECT_EQ(vessar::session::state().workstation().MonitoringFilterOn, c.filterOn) << c.type << c.withLayout;
            // The exit box is ticked by default and unticked in the saved layout, so it must be
            // the opposite of the filter flag in all three cases.
            EXPECT_EQ(MonitoringFilter().exitTicked, !c.filterOn);
            window.shutDown();
        }
    }
    {
        vessar::db::Session m;
        m.open(dbs.mainParams());
        // Takes the layout away again, because later tests log in to the same databases.
        StoreLayoutText(m, QStringLiteral("admin"), QString());
    }
    // No message may have appeared in any of the three starts, although there was no server to
    // connect to.
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    vessar::mainwindow::ClearRegistry();
    vessar::mainwindow::SetKeepAliveFactory(nullptr);
    confirmHooks() = ConfirmHooks{};
    livetest::resetState();
}
