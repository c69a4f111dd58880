// Numbers in texts: hexadecimal, decimal and binary texts, tag-length-value records.
#include "platform/text/conversionerror.h"
#include "platform/text/digits.h"
#include "platform/text/numbers.h"
#include "utf8text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vessar::text;

TEST(Numbers, HexadecimalAndDecimalNumbers)
{
    struct DefCase { const char* text; qint64 def; qint64 expected; };
    const DefCase defCases[] = {
        {"1f", 7, 7},   // lower case is not accepted
        {"1F", 7, 31},
        {"", 7, 0},
        {"12G", 5, 5},
        {"1 ", 5, 5},
        {"FFFFFFFFFFFFFFFF", 0, -1},
        {"123456789ABCDEF01", 0, 0x123456789ABCDEF0LL}, // cut to 16 digits
        {"123456789ABCDEF0g", 3, 3},                    // the whole text is checked
    };
    for (const auto& c : defCases)
        EXPECT_EQ(HexToInt64Def(Q(c.text), c.def), c.expected) << c.text;

    EXPECT_EQ(HexToInt64("1f"), 31);
    EXPECT_EQ(HexToInt64(""), 0);
    EXPECT_EQ(HexToInt64("ffffffffffffffff"), -1);
    EXPECT_EQ(HexToInt64("123456789abcdef01"), 0x123456789ABCDEF0LL);

    EXPECT_EQ(StrHexToInt64("1f"), 31);
    EXPECT_EQ(StrHexToInt64("FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrHexToInt64("12345678901234567"), 0); // more than 16 characters
    for (const char* bad : {"", "xyz", "12 ", "-1"})
        EXPECT_THROW(StrHexToInt64(Q(bad)), ConversionError) << bad;

    EXPECT_EQ(TextToInt64(""), 0);
    EXPECT_EQ(TextToInt64("-42"), -42);
    EXPECT_EQ(TextToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    for (const char* bad : {"12a", "9223372036854775808", "-"})
        EXPECT_THROW(TextToInt64(Q(bad)), ConversionError) << bad;
}

TEST(Numbers, BinaryTexts)
{
    EXPECT_EQ(HexToBinText("1aF"), "000110101111");
    EXPECT_EQ(HexToBinText(""), "");
    EXPECT_THROW(HexToBinText("1G"), ConversionError);

    struct BinCase { const char* bits; quint32 value; };
    const BinCase binCases[] = {
        {"101", 5},
        {"1x1", 5},
        {"", 0},
        {"11111111111111111111111111111111", 0xFFFFFFFFu},
        {"100000000000000000000000000000000", 1}, // digit 32 from the right wraps to bit 0
        {"100000000000000000000000000000001", 2},
    };
    for (const auto& c : binCases)
        EXPECT_EQ(BinTextToInt(Q(c.bits)), c.value) << c.bits;

    EXPECT_EQ(ByteToBinText(0), "00000000");
    EXPECT_EQ(ByteToBinText(5), "00000101");
    EXPECT_EQ(ByteToBinText(255), "11111111");

    struct DwordCase { quint32 value; const char* bits; };
    const DwordCase dwordCases[] = {
        {261, "0000000100000101"},
        {0, "00000000000000000000000000000000"},
        {1, "00000001"},
        {0x00010000u, "000000010000000000000000"},
        {0x80000001u, "10000000000000000000000000000001"},
        {0x00FF0000u, "111111110000000000000000"}, // inner zero bytes stay
    };
    for (const auto& c : dwordCases)
        EXPECT_EQ(DwordToBinText(c.value), Q(c.bits)) << c.value;
}

TEST(Numbers, TagLengthValueRecords)
{
    // Header "04021111" looks like a tag-4 record; with the skip flag it must be passed over.
    const QString answer = "04021111" "0302ABCD" "0402EEFF" "fe0101";
    struct Case { int tag; bool skip; bool chars; const char* expected; };
    const Case cases[] = {
        {4, false, false, "1111"},
        {4, true, false, "EEFF"},
        {3, true, false, "ABCD"},
        {254, true, false, "01"}, // lower-case tag digits
        {5, true, false, ""},     // no such record
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTlvValue(c.tag, answer, c.skip, c.chars), Q(c.expected)) << c.tag << c.skip;

    // The mode answer of a controller: tag 4, "0000" for success.
    EXPECT_EQ(FindTlvValue(4, "04020000", false, false), "0000");
    // A record cut off by the end of the text gives nothing.
    EXPECT_EQ(FindTlvValue(4, "0104AABBCCDD0403AABB", false, false), "");
    // As characters: the cp1251 codes of "Привет" and "fw".
    EXPECT_EQ(FindTlvValue(252, "FB0101FC06CFF0E8E2E5F2", false, true), Q("Привет"));
    EXPECT_EQ(FindTlvValue(252, "FC026677", false, true), "fw");
    EXPECT_EQ(FindTlvValue(4, "", true, false), "");
    EXPECT_THROW(FindTlvValue(4, "XX020000", false, false), ConversionError);
}

TEST(Numbers, DigitsOnly)
{
    struct Case { const char* text; bool dropZeros; const char* digits; };
    const Case cases[] = {
        {"0170000000100", true, "170000000100"},
        {"0170000000100", false, "0170000000100"},
        {" 17000-0000-1007 ", true, "1700000001007"},
        {"00a0b5", true, "5"},
        {"0000", true, ""},
        {"", false, ""},
        {"١٢", false, ""}, // other scripts' digits are not 0-9
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigitsOnly(Q(c.text), c.dropZeros), Q(c.digits)) << c.text;
}
