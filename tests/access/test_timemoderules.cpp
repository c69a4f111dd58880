// The time-mode rules without a database: the minute bitmap, h:mm, the editor's interval lines and
// checks, the time edits, the free codes, and the colour texts the modes store.
#include "access/timemoderules.h"
#include "platform/text/colortext.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace vessar::access;

namespace {

QString block(const char* hex) { return QString::fromLatin1(hex); }
QString zeroBlock() { return QString(16, QLatin1Char('0')); }
// The bitmap has 16 hex characters for an hour, so hour h starts at 16 * h and 24 hours make 384
// characters. The first 15 characters hold the 60 minutes, four to a character with the earliest
// in the highest bit; the sixteenth stays 0.
QString hourBlock(const QString& fork, int h) { return fork.mid(16 * h, 16); }

} // namespace

TEST(ForkTest, ExamplesByHour)
{
    struct Case {
        QVector<MinuteInterval> intervals;
        QMap<int, QString> blocks; // hours not listed are all "0"
        int minutes;
    };
    const QString full = block("FFFFFFFFFFFFFFF0");
    // The end is exclusive: 8:00 - 17:00 fills the hours 8 to 16 and leaves 17 empty, which is 9 *
    // 60 = 540 minutes.
    QMap<int, QString> workday;
    for (int h = 8; h <= 16; ++h)
        workday.insert(h, full);
    // Traced for 8:30 - 9:15: in hour 8 the minutes 0 to 27 are seven characters 0, minutes 28 to
    // 31 give 3 because only the last two are set, and seven F cover 32 to 59. In hour 9 the
    // minutes 0 to 14 are FFFE. That makes 30 + 15 = 45.
    const std::vector<Case> cases{
        {{{8 * 60, 17 * 60}}, workday, 540},
        {{{8 * 60 + 30, 9 * 60 + 15}}, {{8, block("00000003FFFFFFF0")}, {9, block("FFFE000000000000")}}, 45},
        // Ending at midnight: stored as 00:00, counts as 24:00.
        {{{22 * 60, 0}}, {{22, full}, {23, full}}, 120},
        {{{22 * 60, 1440}}, {{22, full}, {23, full}}, 120},
        // A start equal to its end counts for nothing; no intervals gives 384 "0".
        {{{600, 600}}, {}, 0},
        {{}, {}, 0},
        // Touching intervals join without a gap.
        {{{8 * 60, 12 * 60}, {12 * 60, 13 * 60}}, {{8, full}, {9, full}, {10, full}, {11, full}, {12, full}}, 300},
    };
    for (const Case& c : cases) {
        const QString fork = ForkFromIntervals(c.intervals);
        ASSERT_EQ(fork.size(), kForkLength);
        for (int h = 0; h < 24; ++h)
            EXPECT_EQ(hourBlock(fork, h), c.blocks.value(h, zeroBlock())) << "hour " << h << " of case " << c.minutes;
        EXPECT_EQ(ForkMinutes(fork), c.minutes);
    }
    EXPECT_EQ(ForkFromIntervals({}), EmptyFork());
}

TEST(ForkTest, TakesEveryOneOfAThousandTouchingIntervals)
{
    // One-minute intervals back to back: a table of 256 would have dropped the rest of the day.
    QVector<MinuteInterval> intervals;
    for (int m = 0; m < 1000; ++m)
        intervals.append({m, m + 1});
    const QString fork = ForkFromIntervals(intervals);
    EXPECT_EQ(ForkMinutes(fork), 1000);
    EXPECT_EQ(fork, ForkFromIntervals({{0, 1000}}));
    QVector<MinuteInterval> wholeDay;
    for (int m = 0; m < 1440; ++m)
        wholeDay.append({m, m + 1});
    EXPECT_EQ(ForkMinutes(ForkFromIntervals(wholeDay)), 1440);
}

TEST(ForkTest, MinutesAsHoursAndMinutes)
{
    // 1440 stays 24:00 instead of wrapping to 0:00, and a negative number is shown as 0:00. Text
    // that is no bitmap counts as no minutes.
    const std::vector<std::pair<int, const char*>> cases{
        {480, "8:00"}, {45, "0:45"}, {1440, "24:00"}, {0, "0:00"}, {605, "10:05"}, {-3, "0:00"}};
    for (const auto& [m, text] : cases)
        EXPECT_EQ(MinutesToHm(m), QString::fromLatin1(text)) << m;
    EXPECT_EQ(ForkMinutes(QStringLiteral("zz")), 0);
}

TEST(IntervalTest, LinesBothWays)
{
    EXPECT_EQ(IntervalLine({22 * 60, 1440}), QStringLiteral("22:00 - 24:00"));
    EXPECT_EQ(IntervalLine({22 * 60, 0}), QStringLiteral("22:00 - 24:00"));
    EXPECT_EQ(IntervalLine({5, 9 * 60 + 7}), QStringLiteral("00:05 - 09:07"));
    EXPECT_EQ(ParseIntervalLine(QStringLiteral("08:30 - 24:00")), (MinuteInterval{510, 1440}));
    EXPECT_FALSE(ParseIntervalLine(QStringLiteral("08:30")).has_value());
    EXPECT_FALSE(ParseIntervalLine(QStringLiteral("25:00 - 26:00")).has_value());
    EXPECT_EQ(IntervalLinesTotal({QStringLiteral("08:00 - 12:00"), QStringLiteral("22:00 - 24:00")}), 360);
}

TEST(IntervalTest, NewIntervalChecks)
{
    // The ends are excluded from the comparison, so sharing 8:00 or 12:00 with the listed interval
    // is no overlap, while starting at 11:59 is. For 0:00 - 0:00 equality is reported, although an
    // end of 0 elsewhere counts as 24:00.
    const QVector<MinuteInterval> listed{{8 * 60, 12 * 60}};
    struct Case {
        MinuteInterval added;
        IntervalCheck expected;
    };
    const std::vector<Case> cases{
        {{0, 0}, IntervalCheck::EndEqualsStart},
        {{600, 540}, IntervalCheck::EndBeforeStart},
        {{12 * 60, 13 * 60}, IntervalCheck::Ok},           // touches the end
        {{7 * 60, 8 * 60}, IntervalCheck::Ok},             // touches the start
        {{11 * 60 + 59, 12 * 60 + 30}, IntervalCheck::Intersects},
        {{7 * 60, 13 * 60}, IntervalCheck::Intersects},    // covers it
        {{9 * 60, 10 * 60}, IntervalCheck::Intersects},    // inside it
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNewInterval(c.added, listed), c.expected) << c.added.start << "-" << c.added.end;
    // An interval listed as ending at midnight still blocks the evening.
    EXPECT_EQ(CheckNewInterval({23 * 60, 23 * 60 + 30}, {{22 * 60, 0}}), IntervalCheck::Intersects);
    EXPECT_EQ(IntervalCheckMessage(IntervalCheck::EndEqualsStart),
              QStringLiteral("Время \"конец\" не должно быть равно времени \"начало\"."));
}

TEST(TimeEditTest, KeysAndLimits)
{
    // A digit is refused once the third argument is 2, unless the fourth is true; the second
    // argument lets a key without a character through even then. Letters and digits other than 0
    // to 9 are refused even when the third is 0.
    EXPECT_TRUE(TimeEditAcceptsKey(QLatin1Char('5'), false, 1, false));
    EXPECT_FALSE(TimeEditAcceptsKey(QLatin1Char('5'), false, 2, false));
    EXPECT_TRUE(TimeEditAcceptsKey(QLatin1Char('5'), false, 2, true));
    EXPECT_TRUE(TimeEditAcceptsKey(QChar(), true, 2, false));
    EXPECT_FALSE(TimeEditAcceptsKey(QLatin1Char('a'), false, 0, false));
    EXPECT_FALSE(TimeEditAcceptsKey(QChar(0x0663), false, 0, false)); // a digit of another script
    // Too large a value is cut to the limit of its field: 23 for a start hour, 24 for an end hour
    // so that midnight can be an end, 59 for minutes. An empty field stays empty as text and
    // counts as 0 when its value is taken.
    const std::vector<std::tuple<TimeEdit, const char*, const char*>> cases{
        {TimeEdit::StartHour, "24", "23"}, {TimeEdit::StartHour, "23", "23"}, {TimeEdit::StartMinute, "60", "59"},
        {TimeEdit::EndHour, "25", "24"},   {TimeEdit::EndHour, "24", "24"},   {TimeEdit::EndMinute, "99", "59"},
        {TimeEdit::EndMinute, "", ""},
    };
    for (const auto& [edit, in, out] : cases)
        EXPECT_EQ(ClampTimeEdit(edit, QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(TimeEditValue(QString()), 0);
}

TEST(CodeTest, SmallestFreeCode)
{
    // The result is the smallest number missing from 1 up to the limit, so gaps are filled first.
    // 0 means that none is left: the same 200 codes give 0 under a limit of 200 and 201 under 255.
    EXPECT_EQ(SmallestFreeCode({}, 255), 1);
    EXPECT_EQ(SmallestFreeCode({1, 2, 4}, 255), 3);
    EXPECT_EQ(SmallestFreeCode({2, 3}, 200), 1);
    QVector<int> all;
    for (int i = 1; i <= 200; ++i)
        all.append(i);
    EXPECT_EQ(SmallestFreeCode(all, 200), 0);
    EXPECT_EQ(SmallestFreeCode(all, 255), 201);
}

TEST(ColorTextTest, BothWays)
{
    using vessar::text::ColorToText;
    using vessar::text::TextToColor;
    // A colour without a name is written as $00BBGGRR, blue first: red 12, green 34 and blue 56
    // become $00563412. For the same reason the plain number 255 below is pure red, FF in the
    // lowest byte.
    const std::vector<std::pair<QColor, const char*>> named{
        {QColor(0xA6, 0xCA, 0xF0), "clSkyBlue"}, {QColor(255, 0, 0), "clRed"},   {QColor(0, 0, 0), "clBlack"},
        {QColor(0xC0, 0xDC, 0xC0), "clMoneyGreen"}, {QColor(0xFF, 0xFB, 0xF0), "clCream"},
        {QColor(0x12, 0x34, 0x56), "$00563412"}, {QColor(1, 2, 3), "$00030201"}};
    for (const auto& [color, text] : named) {
        EXPECT_EQ(ColorToText(color), QString::fromLatin1(text));
        EXPECT_EQ(TextToColor(QString::fromLatin1(text)), color) << text;
    }
    EXPECT_EQ(TextToColor(QStringLiteral("clBtnFace")), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(TextToColor(QStringLiteral("clskyblue")), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(TextToColor(QStringLiteral("255")), QColor(255, 0, 0));
    // clNone yields an invalid colour even when a fallback is given; the fallback serves for text
    // that cannot be read, such as a hex number beyond 32 bits.
    EXPECT_FALSE(TextToColor(QStringLiteral("clNone"), Qt::white).isValid());
    EXPECT_EQ(TextToColor(QStringLiteral("nonsense"), Qt::green), QColor(Qt::green));
    EXPECT_EQ(TextToColor(QStringLiteral("$1000000000"), Qt::green), QColor(Qt::green));
    EXPECT_EQ(ColorToText(QColor()), QStringLiteral("clNone"));
}
