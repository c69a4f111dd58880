// The two key pickers' reads and rules on a real database: which keys each lists and how it pages
// and filters, the pick checks, the keys recent events saw, and the typed and keypad forms of a
// control key.
#include "keys/keypickers.h"
#include "keys/keytablequery.h"
#include "keysfixture.h"

#include "platform/text/keynumbers.h"

using namespace vessar::keys;
using keystest::KeysDb;

#include <algorithm>
#include <limits>

namespace {
QString u8(const char* s) { return QString::fromUtf8(s); }
constexpr qint64 kPerson = 1690000000901;
// A fixed day is passed to the key list, so the expiry cases do not depend on the clock. The event
// test works with the real current time instead.
const QDate kToday(2026, 6, 15);

// Reduces the rows to their key texts in the order they were read, so comparing with a list checks
// the sorting as well as the selection.
QStringList shown(const QVector<PickerKeyRow>& rows)
{
    QStringList out;
    for (const PickerKeyRow& r : rows)
        out << r.shown;
    return out;
}
} // namespace

// Checks the three pure functions behind the control key forms: a typed number, a finished keypad
// code, and the code as it grows press by press.
TEST(ControlKeyForms, TypedNumbersAndKeypadCodes)
{
    // In the facility-card view an accepted text is kept as typed, zeros included. Here
    // "300-00001" counts as a wrong format, while ReadTypedKey reports the same text as a wrong
    // number; "000-00000" has the right form but means zero.
    const struct {
        const char* typed;
        bool wiegand;
        const char* text;
        const char* error;
    } typed[] = {
        {"18446744073709551614", false, "18446744073709551614", ""},
        {"18446744073709551615", false, "", "Неверный UID ключа."},
        {"", false, "", "Неверный UID ключа."},
        {"12-345", false, "786777", ""},
        {"12-70000", false, "", "Неверный UID ключа."},
        {"012-00345", true, "012-00345", ""},
        {"01200345", true, "", "Укажите ключ в формате 999-99999"},
        {"300-00001", true, "", "Укажите ключ в формате 999-99999"},
        {"000-00000", true, "", "Неверный UID ключа."},
    };
    for (const auto& c : typed) {
        const TypedControlKey k = ReadTypedControlKey(QString::fromLatin1(c.typed), c.wiegand);
        EXPECT_EQ(k.text, QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(k.error, u8(c.error)) << c.typed;
    }
    // A code is read as hexadecimal: 000123 is 291, and 1234 is 4660, written 000-04660 in the
    // facility-card view. A code of zeros gets an error, whereas an empty one yields neither a key
    // nor a message.
    const struct {
        const char* code;
        bool wiegand;
        const char* text;
        const char* error;
    } codes[] = {
        {"000123", false, "291", ""},
        {"1234", true, "000-04660", ""},
        {"000", false, "", "Недопустимый код."},
        {"", false, "", ""},
    };
    for (const auto& c : codes) {
        const TypedControlKey k = KeypadCodeKey(QString::fromLatin1(c.code), c.wiegand);
        EXPECT_EQ(k.text, QString::fromLatin1(c.text)) << c.code;
        EXPECT_EQ(k.error, u8(c.error)) << c.code;
    }
    QString code;
    // After 123456 the 7 is ignored, "<" leaves 12345 and 9 makes it 123459. C clears the code, so
    // only the last two digits remain: 08.
    for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "<", "9", "C", "0", "8"})
        code = KeypadPress(code, QString::fromLatin1(key));
    EXPECT_EQ(code, QStringLiteral("08"));
    // 08 has room for four more digits, so 5, 6 and 7 are ignored.
    for (const char* key : {"1", "2", "3", "4", "5", "6", "7"})
        code = KeypadPress(code, QString::fromLatin1(key));
    EXPECT_EQ(code, QStringLiteral("081234"));
}

// One row gathers flags step by step, so each check also shows which flag takes precedence. The
// second argument tells whether the person owns a room.
TEST(KeyPick, ChecksOfAPickedKey)
{
    PickerKeyRow row;
    row.shown = QStringLiteral("*error*");
    // A number that cannot be shown in the facility-card form is refused, with the shown text
    // itself as the message.
    EXPECT_EQ(CheckPickedKey(row, false).refusal, QStringLiteral("*error*"));
    row.shown = QStringLiteral("5");
    row.flag4 = 1;
    EXPECT_TRUE(CheckPickedKey(row, false).refusal.isEmpty());
    EXPECT_EQ(CheckPickedKey(row, true).refusal,
              u8("Опция \"Всегда разрешать повторный проход\" не может быть включена для хозяина помещения."));
    // flag4 is still set here, so the guest flag is what lifts the refusal for the room owner.
    row.flag3 = 1; // a guest key asks and is taken by a room owner too
    EXPECT_TRUE(CheckPickedKey(row, true).refusal.isEmpty());
    EXPECT_EQ(CheckPickedKey(row, true).question, u8("Вы выбрали гостевой ключ. Продолжить?"));
    // With flag2 and flag3 both set, the question about a system key wins over the one about a
    // guest key.
    row.flag2 = 2;
    EXPECT_EQ(CheckPickedKey(row, false).question, u8("Вы выбрали системный ключ. Продолжить?"));
}

using PickerDb = KeysDb;

// Seven of the eight keys probe a rule of the list or the filter. A normal key is offered only
// while it is free, not blocked and not expired; a guest key is offered even when issued and
// blocked.
TEST_F(PickerDb, TheKeyListOffersKeysAPersonMayGetAndFiltersAndPagesInSql)
{
    person(kPerson, u8("Иванов"), u8("Иван"));
    key(1, u8("Склад 1"));                                    // free, no expiry
    key(2, u8("офис"), kPerson);                              // issued
    key(3, {}, 0, 0, 0, 1);                                   // blocked
    key(4, {}, 0, 0, 0, 0, 255, kToday.addDays(-1), 600);     // expired yesterday
    key(5, u8("до сегодня"), 0, 0, 0, 0, 255, kToday, 600);   // valid today
    key(6, u8("гость"), kPerson, 0, 1, 1);                    // guest, whatever its state
    key(1123, u8("склад"));
    key(77, u8("комната 123"));
    // Row numbers start at 1 and include the last one. Only a date is handed over, with no time,
    // so key 5 is offered for the whole of its last day whatever its expiry minute.
    const auto read = [&](bool guestOnly, const QString& typed, PickerSort sort = {}, QList<qint64> excluded = {},
                          int first = 1, int last = 100) {
        return shown(ReadPickerKeys(db(), guestOnly, BuildPickerFilter(typed, false), sort, excluded, kToday, first, last,
                                    false));
    };
    EXPECT_EQ(read(false, {}), (QStringList{"1", "5", "6", "77", "1123"}));
    EXPECT_EQ(read(true, {}), QStringList{"6"});
    // The text is looked for in the number as well as in the comment: 1123 contains it, and key 77
    // has it in "комната 123".
    EXPECT_EQ(read(false, QStringLiteral("123")), (QStringList{"77", "1123"}));
    // Leading zeros are dropped for the search in numbers but kept for the one in comments, so
    // 1123 is still found and "комната 123" is not.
    EXPECT_EQ(read(false, QStringLiteral("0123")), (QStringList{"1123"}));
    EXPECT_EQ(read(false, u8("СКЛАД")), (QStringList{"1", "1123"}));
    // The apostrophe must pass through the query as an ordinary character; it matches no comment,
    // so the list is empty.
    EXPECT_EQ(read(false, u8("д'Арт")), QStringList{});
    // Comments in the Russian order, case-blind.
    EXPECT_EQ(read(false, {}, {3, true}), (QStringList{"1", "1123", "77", "5", "6"}));
    EXPECT_EQ(read(false, {}, {0, true}, {}, 1, 2), (QStringList{"1123", "77"}));
    // Excluded keys leave the query, so the second page starts after the first full one.
    EXPECT_EQ(read(false, {}, {}, {1, 6}, 1, 2), (QStringList{"5", "77"}));
    EXPECT_EQ(read(false, {}, {}, {1, 6}, 3, 4), (QStringList{"1123"}));
}

// Numbers from 2^63 up are stored as negative ids: -2 is 18446744073709551614 and the smallest
// qint64 is 9223372036854775808. Sorting by the plain id would list them before 7.
TEST_F(PickerDb, KeyPickersListKeysAboveTwoToTheSixtyThirdInNumericOrder)
{
    // The keys are added out of order, so a list in the order of insertion cannot pass.
    for (qint64 id : {qint64(-2), std::numeric_limits<qint64>::min() + 1, std::numeric_limits<qint64>::min(),
                      std::numeric_limits<qint64>::max(), qint64(7)})
        key(id);
    const QStringList ascending = {"7", "9223372036854775807", "9223372036854775808", "9223372036854775809",
                                   "18446744073709551614"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    const auto picker = [](bool desc, int first, int last) {
        return shown(ReadPickerKeys(db(), false, BuildPickerFilter({}, false), {0, desc}, {}, kToday, first, last, false));
    };
    EXPECT_EQ(picker(false, 1, 100), ascending);
    EXPECT_EQ(picker(true, 1, 100), descending);
    // The page break falls between 2^63 - 1 and 2^63, where the stored ids change sign, so the row
    // numbers have to follow the unsigned order too.
    EXPECT_EQ(picker(false, 1, 2) + picker(false, 3, 5), ascending);
    const auto control = [](bool desc) {
        QStringList out;
        for (const ControlKeyRow& r : ReadControlKeys(db(), BuildPickerFilter({}, true), desc, 1, 100, false))
            out << r.shown;
        return out;
    };
    EXPECT_EQ(control(false), ascending);
    EXPECT_EQ(control(true), descending);
}

TEST_F(PickerDb, RoomOwnersAndUnknownKeysOfTheChosenDepth)
{
    // A row in fb_hst that links the person to a controller is what makes a room owner.
    db().exec(QStringLiteral("insert into fb_hst (usr,dvs) values (:u,'00003A000001')"), {{"u", qlonglong(kPerson)}});
    EXPECT_TRUE(PersonOwnsRoom(db(), QString::number(kPerson)));
    EXPECT_FALSE(PersonOwnsRoom(db(), QStringLiteral("1690000000902")));
    EXPECT_FALSE(PersonOwnsRoom(db(), QStringLiteral("12")));

    // Key 500 is registered, so its event an hour ago must not appear among the unknown keys.
    key(500);
    int next = 0;
    // Adds an event for the key so many hours before the database's current time, with a new id on
    // each call.
    const auto event = [&next](qint64 ekey, int hoursAgo) {
        db().exec(QStringLiteral("insert into fb_evn (id,dt,dvs,evn,ekey) values (:id,dateadd(-%1 hour to current_timestamp),"
                                 "'00003A000001',1,:k)")
                      .arg(hoursAgo),
                  {{"id", ++next}, {"k", qlonglong(ekey)}});
    };
    // Key 12 is seen three times but listed once, with its latest event. That one is added second,
    // so taking the first or the last row by id would give the wrong time.
    event(12, 3);
    event(12, 2);
    event(12, 5);
    event(123, 4);
    event(500, 1);
    event(999, 26);
    const auto keysOf = [](const QVector<UnknownKeyRow>& rows) {
        QStringList out;
        for (const UnknownKeyRow& r : rows)
            out << r.shown;
        return out;
    };
    const QVector<UnknownKeyRow> six = ReadUnknownKeys(db(), 6, false);
    EXPECT_EQ(keysOf(six), (QStringList{"12", "123"}));
    EXPECT_EQ(six.front().controller, QStringLiteral("00:00:3A:00:00:01"));
    // Two hours plus a minute of slack for the run of the test; the event of three hours ago would
    // fail this.
    EXPECT_GT(six.front().time, QDateTime::currentDateTime().addSecs(-2 * 3600 - 60));
    // 30 hours reach a key seen 26 hours ago, whatever the time of day.
    EXPECT_EQ(keysOf(ReadUnknownKeys(db(), 30, false)), (QStringList{"12", "123", "999"}));
    EXPECT_EQ(keysOf(ReadUnknownKeys(db(), 1, false)), QStringList{});
}

TEST_F(PickerDb, TheControlKeyListLeavesOutGuestKeysAndSearchesHolders)
{
    person(kPerson, u8("Петров"), u8("Пётр"));
    key(10, u8("вход"), kPerson);
    key(11, u8("гость"), 0, 0, 1);
    key(12, u8("запасной"));
    // In SQL a comparison with null is not true, so a plain test of flag3 would lose this key. A
    // missing flag has to count as not a guest.
    db().exec(QStringLiteral("update fb_key set flag3=null where id=12"));
    const auto read = [](const QString& typed, bool desc = false) {
        QStringList out;
        // Joins number and holder, so one comparison checks both; a key without a holder ends in
        // the bar.
        for (const ControlKeyRow& r : ReadControlKeys(db(), BuildPickerFilter(typed, true), desc, 1, 100, false))
            out << r.shown + QLatin1Char('|') + r.holder;
        return out;
    };
    EXPECT_EQ(read({}), (QStringList{u8("10|Петров Пётр"), u8("12|")}));
    EXPECT_EQ(read({}, true), (QStringList{u8("12|"), u8("10|Петров Пётр")}));
    // The search reaches the holder's name and ignores case: the key's own comment, "вход", does
    // not contain the text.
    EXPECT_EQ(read(u8("пётр")), QStringList{u8("10|Петров Пётр")});
    EXPECT_EQ(read(QStringLiteral("12")), QStringList{u8("12|")});
}

// Sorted by the comment, the keys section and the key picker list "Абрамов" before "Ёлкин" (Ё among
// the Е) and "ершов" after it, case-blind, both ways; a binary order put "Ёлкин" first.
TEST_F(PickerDb, KeyCommentsSortInTheRussianOrder)
{
    // The numbers do not follow the alphabet, so a list sorted by number would differ from both
    // expected orders.
    key(1, u8("Ёлкин"));
    key(2, u8("ершов"));
    key(3, u8("Абрамов"));
    key(4, u8("Яблоков"));
    const QStringList ascending = {"3", "1", "2", "4"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc ? "descending" : "ascending");
        // The two lists number their columns differently: the comment is sort column 3 in the
        // picker and 7 in the keys section.
        EXPECT_EQ(shown(ReadPickerKeys(db(), false, BuildPickerFilter({}, false), {3, desc}, {}, kToday, 1, 100, false)),
                  desc ? descending : ascending);
        QStringList section;
        for (const KeyListRow& r : ReadKeys(db(), BuildKeyCondition(KeyTableFilter{}), KeyOrderBy(7, desc), 0, 0))
            section << KeyGridCells(r, false)[2];
        EXPECT_EQ(section, desc ? descending : ascending);
    }
}
