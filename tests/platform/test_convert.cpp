// Shared conversions: digests, key number texts, hex/binary texts, addresses, times, record ids.
#include "platform/crypto/digests.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "platform/text/network.h"
#include "platform/text/numbers.h"
#include "platform/text/texts.h"
#include "platform/text/timeidsource.h"
#include "platform/text/timetext.h"
#include "platform/db/instancepath.h"
#include "platform/ui/windows.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace vessar::crypto;
using namespace vessar::text;

namespace {

// Pins the exact results of the shared conversions, mostly as tables of input and expected output
// run through one loop. The functions differ in how they treat bad input: some throw
// ConversionError, some return a default, an empty text or 0, and callers depend on which. Besides
// plain texts, the tests cover time ids that must keep growing across threads and clock changes,
// the lookup of open windows by name, and the Firebird folder. Q() reads the literals as UTF-8,
// which the Cyrillic cases need.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(Convert, Md5DigestsOfTextsAndBuffers)
{
    struct Case { const char* text; const char* hex; };
    const Case cases[] = {
        {"admin", "21232F297A57A5A743894A0E4A801FC3"},
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        // The cp1251 bytes are hashed, not UTF-8.
        {"текст", "91929CF468F2B1210DF40A036D4C9D83"},
        {"Пароль Ёж", "FDE5B38D107E1367C15B00F9152845F6"},
    };
    for (const auto& c : cases) {
        const QByteArray digest = Md5OfText(Q(c.text));
        // The digest is 16 raw bytes; the hexadecimal form is a separate step with capital digits.
        EXPECT_EQ(digest.size(), 16) << c.text;
        EXPECT_EQ(Md5DigestToHex(digest), Q(c.hex)) << c.text;
    }
    EXPECT_EQ(Md5DigestToHex(Md5OfBuffer("admin", 3)), "B09C600FDDC573F117449B3723F23D64"); // "adm"
    // A length beyond the buffer is cut to its end: 99 gives the digest of all five characters.
    EXPECT_EQ(Md5DigestToHex(Md5OfBuffer("admin", 99)), "21232F297A57A5A743894A0E4A801FC3");
    EXPECT_EQ(Md5DigestToHex(QByteArray::fromHex("000fab")), "000FAB");
}

TEST(Convert, HexadecimalAndDecimalNumbers)
{
    struct DefCase { const char* text; qint64 def; qint64 expected; };
    // The strict reader returns the caller's default for any unaccepted character, even a trailing
    // space. An empty text is not an error here and gives 0, not the default.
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

    // This reader also takes small letters. Like the one above, it keeps the first 16 digits of a
    // longer text.
    EXPECT_EQ(HexToInt64("1f"), 31);
    EXPECT_EQ(HexToInt64(""), 0);
    EXPECT_EQ(HexToInt64("ffffffffffffffff"), -1);
    EXPECT_EQ(HexToInt64("123456789abcdef01"), 0x123456789ABCDEF0LL);

    // The third reader differs again: a text longer than 16 characters gives 0 without an error,
    // whereas an empty or unreadable one throws.
    EXPECT_EQ(StrHexToInt64("1f"), 31);
    EXPECT_EQ(StrHexToInt64("FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrHexToInt64("12345678901234567"), 0); // more than 16 characters
    for (const char* bad : {"", "xyz", "12 ", "-1"})
        EXPECT_THROW(StrHexToInt64(Q(bad)), ConversionError) << bad;

    EXPECT_EQ(TextToInt64(""), 0);
    EXPECT_EQ(TextToInt64("-42"), -42);
    // The largest signed value is the limit; one more, ending in 808, must throw instead of
    // wrapping to a negative number.
    EXPECT_EQ(TextToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    for (const char* bad : {"12a", "9223372036854775808", "-"})
        EXPECT_THROW(TextToInt64(Q(bad)), ConversionError) << bad;
}

TEST(Convert, KeyNumbersTravelAsSignedBitPatterns)
{
    // Key numbers are unsigned 64-bit values kept in a signed type with the same bits. So 2^64 - 1
    // is held as -1, and 2^63 as the smallest negative number.
    struct Case { const char* text; qint64 uid; };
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
    // Leading zeros and an empty text are accepted, but they do not survive the way back: "000123"
    // becomes 123.
    EXPECT_EQ(TextToUid("000"), 0);
    EXPECT_EQ(TextToUid(""), 0);
    EXPECT_EQ(TextToUid("000123"), 123);
    EXPECT_THROW(TextToUid("12a"), ConversionError);
    // This is 2^64, the first number that no longer fits, and it throws instead of wrapping to 0.
    EXPECT_THROW(TextToUid("18446744073709551616"), ConversionError);

    // A negative text is turned into its unsigned form by adding 2^64: -1 becomes
    // 18446744073709551615.
    EXPECT_EQ(SignedTextToUid("-1"), "18446744073709551615");
    EXPECT_EQ(SignedTextToUid("-9223372036854775808"), "9223372036854775808");
    // Behind a minus sign an unreadable text gives "0", but without the sign any text is passed
    // through unchanged, as "abc" shows.
    EXPECT_EQ(SignedTextToUid("-x"), "0");
    EXPECT_EQ(SignedTextToUid("123"), "123");
    EXPECT_EQ(SignedTextToUid("abc"), "abc");
}

TEST(Convert, WiegandTexts)
{
    struct KeyCase { const char* key; const char* text; };
    // The low 16 bits are the card and the next 8 the facility: 65537 = 1 * 65536 + 1 is shown as
    // 001-00001. The largest number that fits is 2^24 - 1.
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
    // The form is fixed at three digits, a separator and five digits. A part that cannot be read
    // counts as 0, so "002,zzzzz" is 2 * 65536 = 131072, while a part that is too large empties
    // the result.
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
        // Key number 0 is left out of this list because it is shown as an empty text and could not
        // be typed back.
        const QString shown = KeyToWiegandText(Q(key));
        EXPECT_EQ(WiegandTextToNumber(QString(shown).replace(u'-', u',')), Q(key)) << key;
    }

    // Of the twelve digits only the last three bytes are used: FF is facility 255, and 0102 is
    // card 258.
    EXPECT_EQ(HexToWiegandText("AABBCCFF0102"), std::optional<QString>("255-00258"));
    EXPECT_EQ(HexToWiegandText("aabbccff0102"), std::optional<QString>("255-00258"));
    // Six digits would hold those three bytes, yet the shorter text gives no value at all.
    EXPECT_EQ(HexToWiegandText("FF0102"), std::nullopt);
    EXPECT_EQ(HexToWiegandText(""), std::nullopt);
    EXPECT_THROW(HexToWiegandText("000000ZZ0001"), ConversionError);
}

TEST(Convert, BinaryTexts)
{
    // Each hexadecimal digit becomes four bits, leading zeros included: 1, a, F give 0001 1010
    // 1111.
    EXPECT_EQ(HexToBinText("1aF"), "000110101111");
    EXPECT_EQ(HexToBinText(""), "");
    EXPECT_THROW(HexToBinText("1G"), ConversionError);

    struct BinCase { const char* bits; quint32 value; };
    // Any character other than "1" counts as 0. In the last row two ones land on bit 0 and are
    // added, not merged, which gives 2.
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
    // Whole zero bytes at the front are dropped, so 261 takes 16 digits. The number 0 is the
    // exception and keeps all 32.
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

TEST(Convert, TagLengthValueRecords)
{
    // Header "04021111" looks like a tag-4 record; with the skip flag it must be passed over.
    const QString answer = "04021111" "0302ABCD" "0402EEFF" "fe0101";
    struct Case { int tag; bool skip; bool chars; const char* expected; };
    // A record is a tag byte, a length byte and that many bytes of value, each byte two digits.
    // Without the skip, the first four bytes are read as tag 4 with value "1111"; with it, the
    // search starts at tag 3 and reaches tag 4 with "EEFF".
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
    // A tag that is not hexadecimal is an error, unlike a tag that is simply absent, which gives
    // an empty text.
    EXPECT_THROW(FindTlvValue(4, "XX020000", false, false), ConversionError);
}

TEST(Convert, AddressesAndDeviceIds)
{
    EXPECT_EQ(HexToIp("C0A80101"), "192.168.1.1");
    EXPECT_EQ(HexToIp("0aff0000"), "10.255.0.0");
    // A wrong length gives an empty text, whereas a wrong digit in a text of the right length
    // throws.
    EXPECT_EQ(HexToIp("C0A801"), "");
    EXPECT_THROW(HexToIp("C0A8010G"), ConversionError);

    EXPECT_EQ(IpToHex("192.168.1.1"), "C0A80101");
    EXPECT_EQ(IpToHex("10.0.0.255"), "0A0000FF");
    EXPECT_EQ(HexToIp(IpToHex("172.16.254.3")), "172.16.254.3");
    // Unlike IpToDigits12 below, this direction is strict: an empty part, a sign and anything
    // above 255 are refused.
    for (const char* bad : {"10.0.x.1", "10.0.0.256", "10..0.1", "10.0.0.-1"})
        EXPECT_THROW(IpToHex(Q(bad)), ConversionError) << bad;

    // Each part is padded to three digits, and an empty part counts as 000.
    EXPECT_EQ(IpToDigits12("10.0.0.1"), "010000000001");
    EXPECT_EQ(IpToDigits12("192.168..1"), "192168000001");
    EXPECT_EQ(IpToDigits12("1.2345.3.4"), "001003004"); // too long a part is dropped

    EXPECT_EQ(FormatMac("0011AABBCCDD"), "00:11:AA:BB:CC:DD");
    // A colon goes after every second character, so an odd last character stands alone.
    EXPECT_EQ(FormatMac("ABC"), "AB:C");
    EXPECT_EQ(FormatMac(""), "");
    EXPECT_EQ(RemoveColons("00:11:AA:BB:CC:DD"), "0011AABBCCDD");
}

TEST(Convert, ServerTimesAndDurations)
{
    struct Case { const char* text; QDateTime expected; };
    // Missing or unreadable parts take a default: the time midnight, the month January, the whole
    // date 1900-01-01.
    const Case cases[] = {
        {"2024-03-05 07:08:09", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))},
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-xx-05 10:00:00", QDateTime(QDate(2024, 1, 5), QTime(10, 0))},
        {"", QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseServerTime(Q(c.text)), c.expected) << c.text;
    // Parts that are numbers but form no real date or time throw instead of falling back to a
    // default.
    for (const char* bad : {"2024-02-30 10:00:00", "2023-02-29 00:00:00", "2024-13-01 00:00:00",
                            "2024-03-05 24:00:00", "2024-03-05 10:60:00", "0000-01-01 00:00:00"})
        EXPECT_THROW(ParseServerTime(Q(bad)), ConversionError) << bad;

    struct Hms { qint64 seconds; const char* text; };
    // Hours are neither padded nor carried into days: 3725 is 1 * 3600 + 2 * 60 + 5, and 300 hours
    // stay 300. A negative duration is shown as zero.
    const Hms hms[] = {{3725, "1:02:05"}, {0, "0:00:00"}, {59, "0:00:59"},
                       {32400, "9:00:00"}, {300 * 3600, "300:00:00"}, {-5, "0:00:00"}};
    for (const auto& c : hms)
        EXPECT_EQ(secondstohms(c.seconds), Q(c.text)) << c.seconds;

    const QDateTime start2000(QDate(2000, 1, 1), QTime(0, 0));
    // The clock is read before and after the call, so the result is checked by its bounds without
    // assuming how long the call takes.
    const qint64 before = start2000.msecsTo(QDateTime::currentDateTime());
    const qint64 millis = MillisSince2000();
    const qint64 after = start2000.msecsTo(QDateTime::currentDateTime());
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after);
}

TEST(Convert, TimeIdsKeepTheirFormAndAlwaysGrow)
{
    // 54 * 31536000000 + 3 * 2678400000 + 5 * 86400000 + 7h 8m 9.123s
    EXPECT_EQ(MakeTimeIdAt(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123))), "1711436889123");

    // 365-day years and 31-day months: the last days of December outrank the first of January.
    const QDateTime dec31(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime jan1(QDate(2025, 1, 1), QTime(0, 0));
    // Counted in days, December 31 is 12 * 31 + 31 = 403, but January 1 is 365 + 31 + 1 = 397. The
    // plain formula therefore steps back at New Year.
    ASSERT_GT(TimeIdValueAt(dec31), TimeIdValueAt(jan1));

    TimeIdSource source;
    std::vector<QDateTime> moments;
    // One moment a day over the turn of the year. By the formula, noon on January 7 gives 365 + 31
    // + 7 = 403 days, exactly the value of noon on December 31, so the source has to step past its
    // last id.
    for (int d = 25; d <= 31; ++d)
        moments.emplace_back(QDate(2024, 12, d), QTime(12, 0));
    for (int d = 1; d <= 7; ++d)
        moments.emplace_back(QDate(2025, 1, d), QTime(12, 0));
    moments.push_back(moments.back());                        // same millisecond twice
    moments.emplace_back(QDate(2025, 1, 7), QTime(11, 0));    // clock set back
    moments.emplace_back(QDate(2025, 2, 1), QTime(12, 0));    // well past the overlap
    qint64 last = 0;
    for (const QDateTime& m : moments) {
        const qint64 id = source.next(m);
        EXPECT_GT(id, last) << m.toString(Qt::ISODateWithMs).toStdString();
        // The width must stay at 13 digits even where the source moves ahead of the clock.
        EXPECT_EQ(QString::number(id).size(), 13);
        last = id;
    }
    // Once the clock is ahead of the last id again, ids follow the formula unchanged.
    EXPECT_EQ(last, TimeIdValueAt(moments.back()));

    // The process-wide source: many ids in a row, from several threads, all distinct and growing.
    QString previous = MakeTimeId();
    for (int i = 0; i < 5000; ++i) {
        const QString id = MakeTimeId();
        ASSERT_EQ(id.size(), 13);
        ASSERT_GT(id.toLongLong(), previous.toLongLong());
        previous = id;
    }
    constexpr int threads = 4, perThread = 3000;
    // Each worker fills its own list, and the outer vector is sized beforehand, so the threads
    // share nothing but the id source.
    std::vector<std::vector<QString>> made(threads);
    std::vector<std::thread> workers;
    // The index t is captured by value, because the loop changes it while the threads run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&made, t] {
            for (int i = 0; i < perThread; ++i)
                made[t].push_back(MakeTimeId());
        });
    for (auto& w : workers)
        w.join();
    // The set drops repeats, so 4 * 3000 = 12000 entries remain only if no two threads got the
    // same id.
    QSet<QString> all;
    for (const auto& list : made)
        for (const QString& id : list)
            all.insert(id);
    EXPECT_EQ(all.size(), threads * perThread);
}

TEST(Convert, Base64Decoding)
{
    struct Case { const char* text; QByteArray bytes; };
    // The result is raw bytes with no character set applied; the last row gives the UTF-8 bytes of
    // the word. An explicit length is used where the bytes are not text.
    const Case cases[] = {
        {"QUJD", "ABC"},
        {"QU\r\nJD", "ABC"},       // line breaks skipped
        {" Q U J D ", "ABC"},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QQ==QUJD", "A"},         // stops at the padding
        {"/+8=", QByteArray("\xFF\xEF", 2)},
        {"", ""},
        {"0J/RgNC40LLQtdGC", QByteArray("Привет")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Decode(Q(c.text)), c.bytes) << c.text;
}

TEST(Convert, TextHelpers)
{
    // Control characters are removed, not replaced by spaces, so "a", "b" and "c" run together
    // while the real space stays.
    EXPECT_EQ(StripControlChars("a\tb\r\nc d"), "abc d");
    EXPECT_EQ(CountChar("a,b,,c", u','), 3);
    EXPECT_EQ(CountSubText("a,b,,c", ","), 3);
    EXPECT_EQ(CountSubText("a,b,,c", ",,"), 0);
    EXPECT_EQ(CountSubText("abc", ""), 0);

    struct Case { const char* in; const char* out; };
    // Only the first letter changes; the second word of "иван иванов" keeps its small letter.
    const Case capitals[] = {{"ёжик", "Ёжик"}, {"иван иванов", "Иван иванов"}, {"aBC", "ABC"}, {"", ""}};
    for (const auto& c : capitals)
        EXPECT_EQ(CapitalizeFirst(Q(c.in)), Q(c.out)) << c.in;

    // The first row holds the whole alphabet, so a change to any one letter shows. Capitals are
    // lost in the result, and signs, digits and Latin letters are kept.
    const Case translit[] = {
        {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgdeyozhziyklmnoprstufhtschshshch'y'eyuya"},
        {"Щука Ёж, СЪЕЗД-2!", "shchuka yozh, s'ezd-2!"},
        {"Hello World", "hello world"},
    };
    for (const auto& c : translit)
        EXPECT_EQ(TransliterateText(Q(c.in)), Q(c.out)) << c.in;

    // Each run of spaces is put in quotes as one piece, also at the start or end, while letters
    // and the "*" wildcards stay outside them.
    const Case masks[] = {
        {"ab", "ab"},
        {"a  b", "a\"  \"b"},
        {"a b c", "a\" \"b\" \"c"},
        {"a ", "a\" \""},
        {" a", "\" \"a"},
        {"*иван петров*", "*иван\" \"петров*"},
        {"", ""},
    };
    for (const auto& c : masks)
        EXPECT_EQ(makesearchmask(Q(c.in)), Q(c.out)) << c.in;
}

TEST(Convert, OpenWindowsAndFirebirdFolder)
{
    // Windows are found by their exact object name among those that exist, so the answer follows
    // creation and destruction, not visibility.
    EXPECT_FALSE(vessar::ui::isformopen("TForm48"));
    auto form = std::make_unique<QWidget>();
    form->setObjectName("TForm48");
    auto* child = new QWidget(form.get());
    child->setObjectName("AdvGroupBox1");
    EXPECT_TRUE(vessar::ui::isformopen("TForm48")); // created, not yet shown
    EXPECT_FALSE(vessar::ui::isformopen("TForm4"));
    EXPECT_FALSE(vessar::ui::isformopen("AdvGroupBox1")); // a part of a window is not a window
    form.reset();
    EXPECT_FALSE(vessar::ui::isformopen("TForm48"));

    // The environment belongs to the whole process. Whether the variable was set is kept apart
    // from its value, because qgetenv returns an empty array both for an unset and for an empty
    // variable.
    const QByteArray saved = qgetenv("FIREBIRD");
    const bool hadSaved = qEnvironmentVariableIsSet("FIREBIRD");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("FIREBIRD", dir.path().toUtf8());
    EXPECT_EQ(vessar::db::GetFirebirdInstancePath(), QDir::cleanPath(dir.path()));
    qputenv("FIREBIRD", (dir.path() + "/missing").toUtf8());
    // For a folder that does not exist the answer depends on the machine: either an existing
    // Firebird folder or nothing, but not the missing path.
    const QString fallback = vessar::db::GetFirebirdInstancePath();
    EXPECT_TRUE(fallback.isEmpty() || QFileInfo(fallback).isDir()) << fallback.toStdString();
    EXPECT_NE(fallback, dir.path() + "/missing");
    // Only EXPECT checks stand between the change and this point, so a failed check does not skip
    // the restoring.
    if (hadSaved)
        qputenv("FIREBIRD", saved);
    else
        qunsetenv("FIREBIRD");
}
