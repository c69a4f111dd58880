// Reception of live events: reading the frame, the drop chain in its order, the controller and
// holder look-ups on the event-side connection and the gap texts.
#include "livefixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vessar::session;
using namespace vessar::monitoring;

namespace {

// Checks the way from a frame's text to a shown event: ParseEventFrame turns JSON into typed
// fields, the DroppedBy functions each judge one reason to hide an event, and ReceiveEvent joins
// these with the controller and holder look-ups. The EventFrameTest and DropStepsTest cases work
// on plain values or session state and need no connection. The ReceptionTest cases go through
// ReceiveEvent and need this fixture, which opens the databases first. Workstation settings, the
// monitoring filter and the event-side connection are shared between calls, so what one line sets
// governs the ReceiveEvent calls after it.
class ReceptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        livetest::openConnections();
        // With type 1 the AllowedDevices list decides the rights, which the drop chain test relies
        // on; type 3 would bring in the observer lists as well.
        vessar::session::state().setOperatorType(1);
    }
    // The tests leave WiegandKeyView and the filter changed, and this call is the only step that
    // runs after their bodies.
    void TearDown() override { livetest::resetState(); }
};

} // namespace

// ---- reading the frame -----------------------------------------------------------------------

TEST(EventFrameTest, FieldsAreConvertedAndTemperatureKeysBecomeSensorWords)
{
    // The decimal texts of ev1 and ev2 come out as two hex digits each, so "0" and "3" give "00"
    // and "03", and 254 in the table below gives "FE".
    const auto f = ParseEventFrame(
        QStringLiteral(R"({"type":"event","time":"2024-05-06 10:11:12","dvs":"00003A1B2C01","ev1":"0","ev2":"3","key":"123","id":"5"})"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->time, QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)));
    EXPECT_EQ(f->dvs, QStringLiteral("00003A1B2C01"));
    EXPECT_EQ(f->qualifier, QStringLiteral("00"));
    EXPECT_EQ(f->code, QStringLiteral("03"));
    EXPECT_EQ(f->key, QStringLiteral("123"));
    EXPECT_EQ(f->id, 5);
    EXPECT_TRUE(f->sensorWords.isEmpty());

    // 0x7FFF7FFF01A00190 as a decimal key text, pair 03/03: sensor words, no key.
    const QString words = QString::number(0x7FFF7FFF01A00190ULL);
    // The raw string breaks off inside the quotes of "key" so that the computed digits can be put
    // in; the next literal closes those quotes.
    const auto t = ParseEventFrame(QStringLiteral(R"({"type":"event","time":"2024-05-06 10:11:12","dvs":"x","ev1":"3","ev2":"3","key":")")
                                   + words + QStringLiteral(R"(","id":"6"})"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sensorWords, QStringLiteral("7FFF7FFF01A00190"));
    EXPECT_EQ(t->key, QStringLiteral("0"));
    // The key is moved to sensorWords and leaves "0" behind, and "0" counts as having no key.
    EXPECT_FALSE(t->hasKey());

    struct Case {
        const char* text;
        bool ok;
        const char* qualifier;
        const char* code;
        const char* key;
        const char* sensors;
    };
    // Whether the key is a sensor reading depends on the ordered pair: 04/02 turns 65535 into the
    // sixteen digits 000000000000FFFF, while 02/04 keeps the largest 64-bit number as a key. A
    // missing or empty key becomes "0", and type, dvs and id may be absent, but a missing ev1
    // refuses the whole frame. A sensor key must be a number, so "12z" under 03/03 is refused.
    const Case cases[] = {
        {R"({"time":"2024-05-06 10:11:12","dvs":"A","ev1":"0","ev2":"1","id":"1"})", true, "00", "01", "0", ""}, // no key
        {R"({"time":"2024-05-06 10:11:12","ev1":"0","ev2":"1","key":"","id":""})", true, "00", "01", "0", ""},   // empty key, id
        {R"({"time":"2024-05-06 10:11:12","ev1":254,"ev2":250,"key":77,"id":8})", true, "FE", "FA", "77", ""},   // numbers
        {R"({"time":"2024-05-06 10:11:12","ev1":"4","ev2":"2","key":"65535","id":"1"})", true, "04", "02", "0", "000000000000FFFF"},
        {R"({"time":"2024-05-06 10:11:12","ev1":"2","ev2":"4","key":"18446744073709551615"})", true, "02", "04", "18446744073709551615", ""},
        {R"(not json)", false, "", "", "", ""},
        {R"(["event"])", false, "", "", "", ""},
        {R"({"time":"2024-05-06 10:11:12","ev1":"x","ev2":"3"})", false, "", "", "", ""},
        {R"({"time":"2024-05-06 10:11:12","ev2":"3"})", false, "", "", "", ""},           // no ev1
        {R"({"time":"2024-05-06 10:11:12","ev1":"0","ev2":"3","id":"5a"})", false, "", "", "", ""},
        {R"({"time":"2024-13-45 10:11:12","ev1":"0","ev2":"3"})", false, "", "", "", ""}, // impossible date
        {R"({"time":"2024-05-06 10:11:12","ev1":"3","ev2":"3","key":"12z"})", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = ParseEventFrame(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, so the checks below never read an empty result; rows that
        // expect a refusal leave the loop at the next step and their remaining columns are unused.
        ASSERT_EQ(bool(p), c.ok);
        if (!p)
            continue;
        EXPECT_EQ(p->qualifier, QString::fromLatin1(c.qualifier));
        EXPECT_EQ(p->code, QString::fromLatin1(c.code));
        EXPECT_EQ(p->key, QString::fromLatin1(c.key));
        EXPECT_EQ(p->sensorWords, QString::fromLatin1(c.sensors));
    }
}

// ---- drop steps without the database ---------------------------------------------------------

TEST(DropStepsTest, CodeListPatternsAndModes)
{
    struct Case {
        const char* list;
        CodeListMode mode;
        const char* pair;
        bool dropped;
    };
    // Show keeps what matches and Hide drops what matches. Each * stands for one character: "00*3"
    // takes 0013 and 00A3 but not 0002. Patterns are separated by commas and one match is enough,
    // so under Hide with "0002,00*3" the pair 0005 stays because it fits neither.
    const Case cases[] = {
        {"", CodeListMode::Show, "0003", true},        // show only the listed: nothing listed
        {"", CodeListMode::Hide, "0003", false},
        {"00*3", CodeListMode::Show, "0003", false},
        {"00*3", CodeListMode::Show, "0013", false},
        {"00*3", CodeListMode::Show, "0002", true},
        {"0002,00*3", CodeListMode::Hide, "0002", true},
        {"0002,00*3", CodeListMode::Hide, "00A3", true},
        {"0002,00*3", CodeListMode::Hide, "0005", false},
        {"0005,E***", CodeListMode::Show, "E181", false}, // a match anywhere in the list
        {"0005,E***", CodeListMode::Show, "D000", true},
        {"****", CodeListMode::Hide, "FAFA", true},
        {"0103", CodeListMode::Show, "0301", true},       // qualifier first
    };
    for (const Case& c : cases) {
        const QString pair = QString::fromLatin1(c.pair);
        // The four characters are split into qualifier and code, so "E181" goes in as "E1" and
        // "81".
        EXPECT_EQ(DroppedByCodeList(QString::fromLatin1(c.list), c.mode, pair.left(2), pair.mid(2)), c.dropped)
            << c.list << " mode " << int(c.mode) << " " << c.pair;
    }
}

TEST(DropStepsTest, DeviceSetDirectionAndConditions)
{
    // "[none]" names no controller and therefore drops every one, whereas an empty set means no
    // restriction. The two must not be confused when the set is built or cleared.
    EXPECT_TRUE(DroppedByDeviceSet(QStringLiteral("[none]"), livetest::kMainEntrance));
    EXPECT_FALSE(DroppedByDeviceSet(QString(), livetest::kMainEntrance));
    // Each controller id stands in its own brackets with no separator between them.
    const QString set = QStringLiteral("[") + livetest::kTurnstileB + QStringLiteral("][") + livetest::kStore + QStringLiteral("]");
    EXPECT_FALSE(DroppedByDeviceSet(set, livetest::kTurnstileB));
    EXPECT_TRUE(DroppedByDeviceSet(set, livetest::kMainEntrance));

    struct Dir {
        const char* code;
        int vor;
        PassDirection dir;
    };
    // vor 1 takes 02, 03, 18 and 34 as entries and 04, 05, 20 and 36 as exits; vor 2 swaps the two
    // groups, so 05 is an exit at vor 1 and an entry at vor 2. Other vor values give no direction,
    // and neither does a code outside both groups, such as 01.
    const Dir dirs[] = {
        {"03", 1, PassDirection::Entry}, {"02", 1, PassDirection::Entry}, {"34", 1, PassDirection::Entry},
        {"18", 1, PassDirection::Entry}, {"05", 1, PassDirection::Exit},  {"04", 1, PassDirection::Exit},
        {"36", 1, PassDirection::Exit},  {"20", 1, PassDirection::Exit},  {"05", 2, PassDirection::Entry},
        {"20", 2, PassDirection::Entry}, {"03", 2, PassDirection::Exit},  {"18", 2, PassDirection::Exit},
        {"05", 0, PassDirection::None},  {"03", 3, PassDirection::None},  {"01", 1, PassDirection::None},
    };
    for (const Dir& d : dirs)
        EXPECT_EQ(EventDirection(QString::fromLatin1(d.code), d.vor), d.dir) << d.code << " vor " << d.vor;

    // A fresh filter has the exit box ticked, which is why unticking entry alone still lets the
    // exit through below. Events without a direction pass whichever box is off.
    MonitoringFilterState f;
    f.entryTicked = false;
    EXPECT_TRUE(DroppedByDirection(f, QStringLiteral("05"), 2));  // vor 2, code 05: entry
    EXPECT_FALSE(DroppedByDirection(f, QStringLiteral("05"), 1)); // exit
    EXPECT_FALSE(DroppedByDirection(f, QStringLiteral("05"), 0)); // no direction
    f.entryTicked = true;
    f.exitTicked = false;
    EXPECT_TRUE(DroppedByDirection(f, QStringLiteral("05"), 1));

    // A ticked "Фамилия = " with an empty text keeps events without a holder and drops holders
    // with a surname; conditions compare the whole text, case-sensitive.
    MonitoringFilterState c;
    c.conditions[1].ticked = true;
    // The default card has empty fields and stands for an event whose holder was not found.
    TUserCard none, holder;
    holder.id = QStringLiteral("1");
    holder.lname = QStringLiteral("Соколов");
    EXPECT_FALSE(DroppedByConditions(c, none));
    EXPECT_TRUE(DroppedByConditions(c, holder));
    c.conditions[1].text = QStringLiteral("Соколов");
    EXPECT_FALSE(DroppedByConditions(c, holder));
    EXPECT_TRUE(DroppedByConditions(c, none));
    c.conditions[1].text = QStringLiteral("соколов");
    EXPECT_TRUE(DroppedByConditions(c, holder));
    // Clears the surname condition; left at "соколов" it would go on dropping this holder and hide
    // the result of the dop4 check.
    c.conditions[1] = {};
    c.conditions[7] = {true, QStringLiteral("x")}; // dop4
    holder.dop4 = QStringLiteral("x");
    EXPECT_FALSE(DroppedByConditions(c, holder));
    holder.dop4 = QStringLiteral("xy");
    EXPECT_TRUE(DroppedByConditions(c, holder));
}

TEST(DropStepsTest, OperatorRights)
{
    auto& s = vessar::session::state().workstation();
    // The list holds ids each followed by a comma. While it is not empty, a controller outside it
    // is dropped, and so is an empty id; once cleared it restricts nothing.
    s.AllowedDevices = livetest::kMainEntrance + QStringLiteral(",") + livetest::kStore + QStringLiteral(",");
    EXPECT_FALSE(DroppedByRights(livetest::kMainEntrance, 1));
    EXPECT_TRUE(DroppedByRights(livetest::kTurnstileB, 1));
    EXPECT_TRUE(DroppedByRights(QString(), 1));
    s.AllowedDevices.clear();
    EXPECT_FALSE(DroppedByRights(livetest::kTurnstileB, 1));

    // Observer: entries 0 and 1 hide controllers from the events, entry 2 does not.
    s.ObserverDeviceLists = {QStringLiteral("B,") + livetest::kStore + QStringLiteral(","),
                             QStringLiteral("B,") + livetest::kTurnstileB + QStringLiteral(","),
                             QStringLiteral("B,") + livetest::kMainEntrance + QStringLiteral(","),
                             QStringLiteral("B,"), QStringLiteral("B,"), QStringLiteral("B,")};
    // AllowedDevices is empty by now, so a drop here can come only from the observer lists.
    EXPECT_TRUE(DroppedByRights(livetest::kStore, 3));
    EXPECT_TRUE(DroppedByRights(livetest::kTurnstileB, 3));
    EXPECT_FALSE(DroppedByRights(livetest::kMainEntrance, 3));
    EXPECT_FALSE(DroppedByRights(livetest::kStore, 2)); // the lists apply to observers only
    // This test has no fixture, so it must put the shared workstation settings back itself or
    // later tests would inherit the lists.
    vessar::session::state().workstation() = {};
}

// ---- the whole reception on the event-side connection ---------------------------------------

TEST_F(ReceptionTest, HolderAndControllerAreLookedUpAndGapsFilled)
{
    // The arguments after the controller are ev1, ev2 and the key, so this is the pair 00/03.
    const auto ev = ReceiveEvent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey));
    ASSERT_TRUE(ev);
    EXPECT_NE(EventDatabase(), nullptr); // opened on first use
    EXPECT_EQ(ev->controllerName, QStringLiteral("Главный вход"));
    EXPECT_EQ(ev->vor, 1);
    EXPECT_EQ(ev->card.id, QStringLiteral("1700000000001"));
    EXPECT_EQ(ev->card.lname, QStringLiteral("Соколов"));
    EXPECT_EQ(ev->card.fname, QStringLiteral("Андрей"));
    EXPECT_EQ(ev->card.sname, QStringLiteral("Викторович"));
    EXPECT_EQ(ev->card.tabnum, QStringLiteral("0001"));
    EXPECT_EQ(ev->card.dolj, QStringLiteral("Генеральный директор"));
    EXPECT_EQ(ev->card.podr, QStringLiteral("Администрация"));
    EXPECT_EQ(ev->card.fio, QStringLiteral("Соколов Андрей Викторович"));
    // With a holder found the shown name is the full name; the bracketed key texts further down
    // appear only when there is none.
    EXPECT_EQ(ev->holderName, ev->card.fio);
    EXPECT_FALSE(ev->card.pht);

    const auto photo = ReceiveEvent(livetest::frame(livetest::kTurnstileB, 0, 5, livetest::kPhotoKey));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->vor, 2);
    EXPECT_TRUE(photo->card.pht);
    EXPECT_EQ(photo->card.balance, QStringLiteral("12,5"));
    EXPECT_EQ(photo->card.dist_des, QStringLiteral("ул. Ленина, 1"));
    // Joining the two fields checks both at once: "с1" from dop1 and "с4" from dop4.
    EXPECT_EQ(photo->card.dop1 + photo->card.dop4, QStringLiteral("с1с4"));
    EXPECT_EQ(photo->card.podr, QStringLiteral("ИТ-отдел"));

    // A controller without a name; a key that is registered but not issued; no key at all.
    const auto nameless = ReceiveEvent(livetest::frame(livetest::kNameless, 2, 2, livetest::kFreeKey));
    ASSERT_TRUE(nameless);
    // The gap text for the name is built from the controller's MAC, so the event is still shown
    // and can be traced to its device.
    EXPECT_EQ(nameless->controllerName, QStringLiteral("[MAC=AA:BB:CC:DD:EE:00]"));
    EXPECT_TRUE(nameless->card.id.isEmpty());
    EXPECT_EQ(nameless->holderName, QStringLiteral("[ключ=1000041]"));
    const auto keyless = ReceiveEvent(livetest::frame(livetest::kMainEntrance, 0, 1, QString()));
    ASSERT_TRUE(keyless);
    EXPECT_EQ(keyless->holderName, QStringLiteral("[ключ=0]"));

    // The Wiegand view of the key in the placeholder.
    vessar::session::state().workstation().WiegandKeyView = true;
    const auto wiegand = ReceiveEvent(livetest::frame(livetest::kMainEntrance, 2, 2, QStringLiteral("1000041")));
    ASSERT_TRUE(wiegand);
    // The Wiegand view splits the number into the part above the low 16 bits and the low 16 bits:
    // 1000041 = 15 * 65536 + 17001, written as 015-17001 with the first part padded to three
    // digits.
    EXPECT_EQ(wiegand->holderName, QStringLiteral("[ключ=015-17001]"));
    const auto wiegandNoKey = ReceiveEvent(livetest::frame(livetest::kMainEntrance, 0, 1, QString()));
    ASSERT_TRUE(wiegandNoKey);
    // In this view a missing key leaves the place empty, where the plain view writes 0.
    EXPECT_EQ(wiegandNoKey->holderName, QStringLiteral("[ключ=]"));
}

TEST(EventFrameTest, NumbersAreTakenByTheirExactDigits)
{
    struct Case {
        const char* members; // after "time"
        bool ok;
        const char* key;
        qint64 id;
    };
    // Going through a double would lose digits: 9007199254740993 is 2^53 + 1 and would turn into
    // 9007199254740992. A whole number written as 3e0 or 1000001.0 is accepted, a fraction such as
    // 1.5 refuses the frame. The key may exceed 64 bits, but the id must fit a signed 64-bit
    // value, so 9223372036854775808 is refused by one.
    const Case cases[] = {
        {R"("ev1":0,"ev2":3,"key":18446744073709551574,"id":9223372036854775807)", true, "18446744073709551574",
         std::numeric_limits<qint64>::max()},
        {R"("ev1":0,"ev2":3,"key":9007199254740993,"id":9007199254740993)", true, "9007199254740993", 9007199254740993LL},
        {R"("ev1":0.0,"ev2":3e0,"key":1000001.0,"id":7)", true, "1000001", 7},
        {R"("ev1":0,"ev2":3,"key":1.5,"id":7)", false, "", 0},
        {R"("ev1":0,"ev2":3,"key":1e30,"id":7)", true, "1000000000000000000000000000000", 7}, // as its digits
        {R"("ev1":0,"ev2":3,"key":1,"id":9223372036854775808)", false, "", 0}, // beyond the id's range
        // A nested member of the same name does not stand in for the top-level one.
        {R"("x":{"key":5},"ev1":0,"ev2":3,"key":6,"id":1)", true, "6", 1},
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral(R"({"type":"event","time":"2024-05-06 10:11:12",)") + QLatin1String(c.members)
            + QLatin1Char('}');
        SCOPED_TRACE(text.toStdString());
        const auto p = ParseEventFrame(text);
        ASSERT_EQ(bool(p), c.ok);
        if (!p)
            continue;
        EXPECT_EQ(p->key, QString::fromLatin1(c.key));
        EXPECT_EQ(p->id, c.id);
        EXPECT_EQ(p->code, QStringLiteral("03"));
    }
}

TEST_F(ReceptionTest, AKeySentAsAJsonNumberFindsItsHolder)
{
    // A key above 2^63 (stored with the sign bit set) issued to Sokolov.
    const QString key = QStringLiteral("18446744073709551574");
    vessar::db::Session m;
    m.open(livetest::liveDatabases().mainParams());
    // The bit pattern is kept by the cast to a signed value, so the key 18446744073709551574 is
    // stored as -42; the look-up has to convert the same way to find the row.
    m.exec(QStringLiteral("INSERT INTO fb_key (id, guid, gdate) VALUES (:k, 1700000000001, CURRENT_DATE)"),
           {{"k", qint64(18446744073709551574ULL)}});
    serversim::EventFrameFields e;
    e.time = QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12));
    e.dvs = livetest::kMainEntrance;
    e.ev2 = 3;
    e.key = key;
    e.id = 9007199254740993LL;
    // Writes the numbers without quotes, which is the case under test; the check on the text
    // further down confirms that the key really went out bare.
    e.numbersBare = true;
    const QString text = serversim::EventLinkServer::eventFrame(e);
    const auto ev = ReceiveEvent(text);
    // Removes the row before the first ASSERT, since a failed ASSERT leaves the test at once and
    // the extra key would stay in the database.
    m.exec(QStringLiteral("DELETE FROM fb_key WHERE id=:k"), {{"k", qint64(18446744073709551574ULL)}});
    ASSERT_TRUE(text.contains(QStringLiteral("\"key\":") + key)) << text.toStdString();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->card.lname, QStringLiteral("Соколов"));
}

TEST_F(ReceptionTest, DropChainFollowsRightsFilterAndDirectory)
{
    // Both names are references to shared state, so each assignment below takes effect at the next
    // ReceiveEvent.
    auto& s = vessar::session::state().workstation();
    auto& f = MonitoringFilter();
    const QString entry = livetest::frame(livetest::kTurnstileB, 0, 5, livetest::kSokolovKey); // vor 2: entry
    const QString unknownController = livetest::frame(livetest::kUnknownController, 0, 3, livetest::kSokolovKey);

    // A controller missing from fb_dvs is never shown, whatever the filter.
    EXPECT_FALSE(ReceiveEvent(unknownController));
    // Same key on a known controller: it passes, so the drop above is due to the controller and
    // not to the holder.
    EXPECT_TRUE(ReceiveEvent(entry));

    // Rights.
    s.AllowedDevices = livetest::kMainEntrance + QStringLiteral(",");
    EXPECT_FALSE(ReceiveEvent(entry));
    s.AllowedDevices.clear();

    // The filter's state matters only while it is on.
    f.FilterDeviceSet = QStringLiteral("[none]");
    f.entryTicked = false;
    f.codeMode = CodeListMode::Show;
    f.conditions[0] = {true, QStringLiteral("9999")};
    EXPECT_TRUE(ReceiveEvent(entry));
    s.MonitoringFilterOn = true;
    EXPECT_FALSE(ReceiveEvent(entry));
    f.FilterDeviceSet.clear();
    EXPECT_FALSE(ReceiveEvent(entry)); // empty list in "показывать" mode
    f.codeList = QStringLiteral("00*5");
    EXPECT_FALSE(ReceiveEvent(entry)); // entry unticked
    f.entryTicked = true;
    EXPECT_FALSE(ReceiveEvent(entry)); // tabnum condition
    f.conditions[0].text = QStringLiteral("0001");
    EXPECT_TRUE(ReceiveEvent(entry));
    // vor 0: code 05 is no direction, never dropped by it.
    f.exitTicked = false;
    f.entryTicked = false;
    f.conditions[0] = {};
    // The code list "00*5" is still in force and lets 0005 through, so with both boxes unticked
    // only the missing direction keeps this event.
    EXPECT_TRUE(ReceiveEvent(livetest::frame(livetest::kNameless, 0, 5, livetest::kSokolovKey)));
}

TEST_F(ReceptionTest, LookUpFailureRebuildsTheEventConnectionAndDropsTheEvent)
{
    const QString f = livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey);
    // Also opens the event-side connection, which must exist before it can be broken below.
    ASSERT_TRUE(ReceiveEvent(f));
    vessar::db::Session* before = EventDatabase();
    ASSERT_NE(before, nullptr);
    before->close(); // the connection broke
    EXPECT_FALSE(ReceiveEvent(f));
    // The connection is asked for again rather than read through the earlier pointer, which need
    // not outlive the rebuild.
    ASSERT_NE(EventDatabase(), nullptr);
    EXPECT_TRUE(EventDatabase()->isOpen());
    EXPECT_TRUE(ReceiveEvent(f)); // the next event is handled normally
}

TEST_F(ReceptionTest, ALongControllerIdIsRefusedAndTheEventConnectionKept)
{
    const QString good = livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey);
    ASSERT_TRUE(ReceiveEvent(good));
    // CURRENT_CONNECTION is the server's number for the attachment, so an equal value before and
    // after proves that no reconnect took place, which an open session alone would not show.
    auto attachment = [] { return EventDatabase()->scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")); };
    const QVariant before = attachment();
    // One id is a single character too long, the other far too long. The explicit QString gives
    // both list elements the same type, as the braces require.
    for (const QString& dvs : {QString(livetest::kMainEntrance + QStringLiteral("0")), QStringLiteral("00003A0000010000000000")}) {
        // The refusal comes from the parser, so the id never reaches a query; a failing look-up
        // would rebuild the connection, and a stream of such frames would do so each time.
        EXPECT_FALSE(ParseEventFrame(livetest::frame(dvs, 0, 3, livetest::kSokolovKey))) << qPrintable(dvs);
        EXPECT_FALSE(ReceiveEvent(livetest::frame(dvs, 0, 3, livetest::kSokolovKey))) << qPrintable(dvs);
    }
    ASSERT_NE(EventDatabase(), nullptr);
    EXPECT_EQ(attachment(), before); // the same connection, not one opened per frame
    EXPECT_TRUE(ReceiveEvent(good));
}
