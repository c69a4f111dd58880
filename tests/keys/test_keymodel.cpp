// The key model without a database: the text forms of a key number as typed, stored, shown and
// queued; the range dialog's bounds; the EXT-code ticks; the barcode value; the scheme coverage.
#include "keys/extcodebits.h"
#include "keys/keymodel.h"
#include "keys/keyrange.h"
#include "keys/keytablequery.h"
#include "keys/schemecoverage.h"

#include <gtest/gtest.h>

using namespace vessar::keys;

namespace {
// Cyrillic messages have to be decoded as UTF-8. The ASCII columns of the tables below go through
// fromLatin1, which would split a Cyrillic letter into two wrong characters.
QString u8(const char* s) { return QString::fromUtf8(s); }
const char* kBadUid = "Неверный UID ключа.";
const char* kWiegandForm = "Укажите ключ в формате 999-99999";
} // namespace

// Runs typed texts through ReadTypedKey in both views. With the facility-card view on, the form is
// checked before the value: "12345678" lacks the dash and gets the format message, while
// "300-00001" has the right form and is refused as a number, because 300 does not fit the 8-bit
// facility part.
TEST(KeyNumberForms, TypedNumbersAreReadOrRefusedInTheirOrder)
{
    // One typed text with the result expected for it. The uid column is compared only for rows
    // that expect no error.
    struct Case {
        const char* typed;
        bool wiegand;
        const char* decimal; // empty: refused
        const char* error;
        const char* uid;
    };
    // A dashed text means facility * 65536 + card: "12-345" is 12 * 65536 + 345 = 786777, and
    // "123-45678" is 8060928 + 45678 = 8106606. The largest number accepted is
    // 18446744073709551614, two below 2^64, so the all-ones value is refused, as is zero.
    const Case cases[] = {
        {"1", false, "1", "", ""},
        {"18446744073709551614", false, "18446744073709551614", "", ""},
        {"18446744073709551615", false, "", kBadUid, ""},
        {"99999999999999999999", false, "", kBadUid, ""},
        {"0", false, "", kBadUid, ""},
        {"", false, "", kBadUid, ""},
        {"0012345", false, "12345", "", ""},
        {"1-2", false, "65538", "", ""},
        {"12-345", false, "786777", "", ""},
        {"1-65535", false, "131071", "", ""},
        // A card part beyond 16 bits would spill into the facility code; a facility code this
        // large no longer fits 64 bits.
        {"1-65536", false, "", kBadUid, ""},
        {"999999999999999-999", false, "", kBadUid, ""},
        {"12-", false, "", kBadUid, ""},
        {"12a", false, "", kBadUid, ""},
        {"123-45678", true, "8106606", "", "123-45678"},
        {"12345678", true, "", kWiegandForm, ""},
        {"123456789", true, "", kWiegandForm, ""},
        {"300-00001", true, "", kBadUid, "300-00001"},
    };
    for (const Case& c : cases) {
        const TypedKey k = ReadTypedKey(QString::fromLatin1(c.typed), c.wiegand);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(k.decimal, QString::fromLatin1(c.decimal));
        EXPECT_EQ(k.error, u8(c.error));
        if (k.error.isEmpty()) {
            EXPECT_EQ(k.uid, QString::fromLatin1(c.uid));
        }
    }
}

// A key number is unsigned, but its id is a signed 64-bit value with the same bits, so numbers
// from 2^63 up turn negative. The display has to undo this.
TEST(KeyNumberForms, BigNumbersAreStoredNegativeAndShownUnsigned)
{
    const TypedKey k = ReadTypedKey(QStringLiteral("9223372036854775808"), false);
    ASSERT_TRUE(k.error.isEmpty());
    EXPECT_LT(k.id, 0);
    EXPECT_EQ(QString::number(k.id), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(KeyDisplayText(k.id, {}, false), QStringLiteral("9223372036854775808"));
    // The hex form shows the low 48 bits as 12 digits. 2^63 has only its top bit set, so nothing
    // of it remains here, and -2 ends in FFFFFFFFFFFE.
    EXPECT_EQ(KeyInHex(k.id), QStringLiteral("000000000000"));
    EXPECT_EQ(KeyInHex(-2), QStringLiteral("FFFFFFFFFFFE"));
    EXPECT_EQ(KeyInHex(8106606), QStringLiteral("0000007BB26E"));

    // The facility-card view: the typed text wins, else the number's form, "*error*" above 24 bits.
    EXPECT_EQ(KeyDisplayText(8106606, QStringLiteral("123-45678"), true), QStringLiteral("123-45678"));
    EXPECT_EQ(KeyDisplayText(8106606, {}, true), QStringLiteral("123-45678"));
    // 16777216 is 2^24, one more than 255-65535, the largest number the facility-card form can
    // hold.
    EXPECT_EQ(KeyDisplayText(16777216, {}, true), QStringLiteral("*error*"));
    EXPECT_EQ(ShownKeyToNumber(QStringLiteral("123-45678"), true), QStringLiteral("8106606"));
    // The error text stands for no number, so reading it back yields an empty string instead of a
    // key.
    EXPECT_EQ(ShownKeyToNumber(QStringLiteral("*error*"), true), QString());
}

TEST(KeyNumberForms, DigitsTypesAndValidity)
{
    EXPECT_EQ(DigitsOnly(QStringLiteral("a0 01-2x3"), false), QStringLiteral("00123"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("a0 01-2x3"), true), QStringLiteral("123"));
    // Stripping leading zeros leaves nothing of an all-zero text, not a single "0".
    EXPECT_EQ(DigitsOnly(QStringLiteral("000"), true), QString());
    // An empty text passes as digits, so code that needs a number has to test for emptiness
    // separately.
    EXPECT_TRUE(IsDigits(QString()));
    EXPECT_TRUE(IsDigits(QStringLiteral("0123")));
    EXPECT_FALSE(IsDigits(QStringLiteral("12 3")));

    // The table tests flag2 first, the card flag3 first: a row with both flags differs.
    EXPECT_EQ(TableKeyType(QStringLiteral("3"), QStringLiteral("1")), KeyType::System);
    EXPECT_EQ(CardKeyType(QStringLiteral("3"), QStringLiteral("1")), KeyType::Guest);
    EXPECT_EQ(TableKeyType(QString(), QStringLiteral("1")), KeyType::Guest);
    EXPECT_EQ(TableKeyType(QStringLiteral("0"), QString()), KeyType::Normal);
    EXPECT_EQ(SystemKeyActions().size(), 11);

    // 12:30 is minute 750 of the day, the unit of the second argument of KeyExpired. On the expiry
    // date itself, minute 749 is already past while 750 still holds, so a key stays valid through
    // its last minute. No date together with -1 means no expiry.
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 30));
    EXPECT_FALSE(KeyExpired(NoDate(), -1, now));
    EXPECT_TRUE(KeyExpired(QDate(2026, 5, 9), 1439, now));
    EXPECT_TRUE(KeyExpired(QDate(2026, 5, 10), 749, now));
    EXPECT_FALSE(KeyExpired(QDate(2026, 5, 10), 750, now));
    EXPECT_FALSE(KeyExpired(QDate(2026, 5, 11), 0, now));
}

// The two fields fall back in opposite directions: a bad lower bound becomes 1, a bad upper one
// the largest key number. They also treat leading zeros differently: "05" resets the lower field
// to 1, while "0010" in the upper field is trimmed to 10.
TEST(KeyRangeDialog, FieldsAreNormalisedOnLeaveAndApply)
{
    EXPECT_EQ(RangeLowerOnLeave(QString()), QStringLiteral("1"));
    EXPECT_EQ(RangeLowerOnLeave(QStringLiteral("05")), QStringLiteral("1"));
    // The lower field accepts numbers only up to 2^63 - 1, so this text, one higher, is reset to
    // 1.
    EXPECT_EQ(RangeLowerOnLeave(QStringLiteral("9223372036854775808")), QStringLiteral("1"));
    EXPECT_EQ(RangeLowerOnLeave(QStringLiteral("9223372036854775807")), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(RangeUpperOnLeave(QString()), QStringLiteral("18446744073709551614"));
    EXPECT_EQ(RangeUpperOnLeave(QStringLiteral("000")), QStringLiteral("18446744073709551614"));
    EXPECT_EQ(RangeUpperOnLeave(QStringLiteral("0010")), QStringLiteral("10"));
    EXPECT_EQ(RangeUpperOnLeave(QStringLiteral("18446744073709551615")), QStringLiteral("18446744073709551614"));

    struct Case {
        const char* lower;
        const char* upper;
        const char* keyword;
    };
    // The keyword is empty when the bounds cover every key, whether typed out in full or left
    // blank. In the fifth row the lower text is above the largest key number, so it becomes 1 and
    // the result is "1,5".
    const Case cases[] = {
        {"9", "10", "9,10"},
        {"10", "9", "9,10"},
        {"1", "18446744073709551614", ""},
        {"", "", ""},
        {"18446744073709551615", "5", "1,5"},
        {"5", "10000000000000000000", "5,10000000000000000000"},
        // Swapped as unsigned numbers, not as texts.
        {"99", "100", "99,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + "," + c.upper);
        EXPECT_EQ(ApplyRange(QString::fromLatin1(c.lower), QString::fromLatin1(c.upper)).keyword, QString::fromLatin1(c.keyword));
    }
}

// The ids in the table are signed, so an unsigned interval that crosses 2^63 falls into two
// pieces. For 5 to 10000000000000000000 the upper bound is stored as -8446744073709551616: the
// matching ids are those from 5 up, or the negative ones up to that value, hence OR. With both
// bounds on the same side of 2^63 the signed order agrees with the unsigned one and AND is right.
TEST(KeyRangeDialog, TheFourSignedCasesSelectTheUnsignedInterval)
{
    struct Case {
        const char* keyword;
        const char* condition; // empty: no range
    };
    const Case cases[] = {
        {"9,10", "WHERE (a.id>=:t1 AND a.id<=:t2)"},
        {"5,10000000000000000000", "WHERE (a.id>=:t1 OR a.id<=:t2)"},
        {"10000000000000000000,10000000000000000001", "WHERE (a.id>=:t1 AND a.id<=:t2)"},
        {"1,18446744073709551614", ""},
        {"", ""},
        {",5", ""},
    };
    for (const Case& c : cases) {
        KeyTableFilter f;
        f.range = QString::fromLatin1(c.keyword);
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(BuildKeyCondition(f).where, QString::fromLatin1(c.condition));
    }
    // The dialog never stores a lower bound above the upper one, but a keyword written so still
    // reads as the interval between the two.
    KeyTableFilter f;
    // The parameters keep their places in the keyword, t1 for the first number and t2 for the
    // second, so it is the comparisons that trade places.
    f.range = QStringLiteral("10000000000000000000,5");
    EXPECT_EQ(BuildKeyCondition(f).where, QStringLiteral("WHERE (a.id>=:t2 OR a.id<=:t1)"));
}

// Tick 0 is the highest of 16 bits and tick 15 the lowest. So 3 sets ticks 14 and 15, 32768 sets
// tick 0, and 40961 = 32768 + 8192 + 1 sets ticks 0, 2 and 15 and has to survive the round trip.
TEST(KeyAttributes, ExtCodeTicksBarcodeAndClamp)
{
    const QVector<bool> three = ExtCodeTicks(3);
    EXPECT_TRUE(three[14] && three[15]);
    EXPECT_EQ(three.count(true), 2);
    const QVector<bool> top = ExtCodeTicks(32768);
    EXPECT_TRUE(top[0]);
    EXPECT_EQ(top.count(true), 1);
    EXPECT_EQ(ExtCodeFromTicks(ExtCodeTicks(40961)), 40961);
    // Two special results keep a deliberate zero apart from no choice at all: the first replaces
    // the old text with "0", the second leaves it as it was.
    EXPECT_EQ(ExtCodeAfterDialog(kExtCodeChosenZero, QStringLiteral("12")), QStringLiteral("0"));
    EXPECT_EQ(ExtCodeAfterDialog(kExtCodeNotChosen, QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(ExtCodeAfterDialog(65535, QStringLiteral("12")), QStringLiteral("65535"));

    EXPECT_EQ(ClampExtCodeText(QStringLiteral("70000")), QStringLiteral("65535"));
    EXPECT_EQ(ClampExtCodeText(QStringLiteral("-3")), QStringLiteral("0"));
    EXPECT_EQ(ClampExtCodeText(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(ExtCodeValue(QStringLiteral("x")), 0);

    // The barcode value is a "1" followed by the number padded to 11 digits, 12 in all, to which
    // the EAN-13 check digit is added. For 100000012345 the weighted sum is 1 + 3 + 2 + 9 + 4 + 15
    // = 34, so the check digit is 6. A 12-digit number leaves no room for the leading 1 and has no
    // barcode value.
    const std::optional<QString> code = KeyBarcodeValue(QStringLiteral("12345"));
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, QStringLiteral("100000012345"));
    EXPECT_EQ(*code + QString::number(Ean13CheckDigit(*code)), QStringLiteral("1000000123456"));
    EXPECT_FALSE(KeyBarcodeValue(QStringLiteral("123456789012")));
    EXPECT_TRUE(KeyBarcodeValue(QStringLiteral("12345678901")));
}

// A tick takes the whole list or none of it. B is already covered, so {C, B} is refused and C must
// not slip in; the later tick of C alone would fail if it had. Unticking frees the names to be
// ticked again.
TEST(KeyAttributes, SchemeCoverageRefusesOverlaps)
{
    SchemeCoverage c;
    EXPECT_TRUE(c.tick({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_FALSE(c.tick({QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(c.covered(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(c.tick({QStringLiteral("C")}));
    c.untick({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(c.covered(), QStringList{QStringLiteral("C")});
    EXPECT_TRUE(c.tick({QStringLiteral("A")}));
}
