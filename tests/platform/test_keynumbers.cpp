// Key numbers: 64-bit key ids and Wiegand texts.
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "utf8text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vessar::text;

// Converts key numbers between decimal text, the signed 64-bit integer with the same bits, and the
// facility-card text of Wiegand. Good values are checked in both directions where one conversion
// undoes the other; bad ones show which input throws and which gives an empty or fallback text.
TEST(KeyNumbers, KeyNumbersTravelAsSignedBitPatterns)
{
    struct Case { const char* text; qint64 uid; };
    // 2^64-1 has every bit set, which reads as -1 when signed; 2^63 sets the sign bit alone, the
    // lowest qint64.
    const Case cases[] = {
        {"18446744073709551615", -1},
        {"9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToUid(Q(c.text)), c.uid) << c.text;
        EXPECT_EQ(UidToText(c.uid), Q(c.text)) << c.text;
    }
    EXPECT_EQ(TextToUid("000"), 0);
    EXPECT_EQ(TextToUid(""), 0);
    EXPECT_EQ(TextToUid("000123"), 123);
    EXPECT_THROW(TextToUid("12a"), ConversionError);
    // 2^64 is one past the largest id and must throw, not wrap to 0.
    EXPECT_THROW(TextToUid("18446744073709551616"), ConversionError);

    // A negative text gets 2^64 added: -1 becomes 2^64-1. After a minus, unreadable digits give
    // "0", while a text without one comes back unchanged, even "abc".
    EXPECT_EQ(SignedTextToUid("-1"), "18446744073709551615");
    EXPECT_EQ(SignedTextToUid("-9223372036854775808"), "9223372036854775808");
    EXPECT_EQ(SignedTextToUid("-x"), "0");
    EXPECT_EQ(SignedTextToUid("123"), "123");
    EXPECT_EQ(SignedTextToUid("abc"), "abc");
}

TEST(KeyNumbers, WiegandTexts)
{
    struct KeyCase { const char* key; const char* text; };
    // Facility is the key divided by 65536, card the remainder: 65537 gives 1 and 1. The two fill
    // 24 bits, so 16777215 is the last key that fits.
    const KeyCase keyCases[] = {
        {"16777215", "255-65535"},
        {"16777216", "*error*"},
        {"99999999999999999999999", "*error*"}, // beyond 64 bits is also too big
        {"65537", "001-00001"},
        {"1193046", "018-13398"}, // 0x123456: facility 0x12, card 0x3456
        {"0", ""},
        {"", ""},
    };
    for (const auto& c : keyCases)
        EXPECT_EQ(KeyToWiegandText(Q(c.key)), Q(c.text)) << c.key;
    EXPECT_THROW(KeyToWiegandText("12x"), ConversionError);

    struct TypedCase { const char* text; const char* number; };
    const TypedCase typedCases[] = {
        {"001,00001", "65537"},
        {"255-65535", "16777215"},
        {"1,1", ""},         // wrong length
        {"001,000010", ""},
        {"abc,00005", "5"},   // unreadable facility counts as 0
        {"002,zzzzz", "131072"},
        {"256,00000", ""},   // facility does not fit 8 bits
        {"000,65536", ""},   // card does not fit 16 bits
    };
    for (const auto& c : typedCases)
        EXPECT_EQ(WiegandTextToNumber(Q(c.text)), Q(c.number)) << c.text;

    // What the operator sees can be typed back (with "," or "-") to the same key number.
    for (const char* key : {"1", "65535", "65536", "1193046", "16777215"}) {
        // Key 0 is not in this list because it shows as an empty text, which could not be typed
        // back.
        const QString shown = KeyToWiegandText(Q(key));
        EXPECT_EQ(WiegandTextToNumber(QString(shown).replace(u'-', u',')), Q(key)) << key;
    }

    // The last three of the six bytes count: FF is facility 255, 0102 is card 258. Those three
    // bytes alone give no value, whereas a bad digit throws.
    EXPECT_EQ(HexToWiegandText("AABBCCFF0102"), std::optional<QString>("255-00258"));
    EXPECT_EQ(HexToWiegandText("aabbccff0102"), std::optional<QString>("255-00258"));
    EXPECT_EQ(HexToWiegandText("FF0102"), std::nullopt);
    EXPECT_EQ(HexToWiegandText(""), std::nullopt);
    EXPECT_THROW(HexToWiegandText("000000ZZ0001"), ConversionError);
}
