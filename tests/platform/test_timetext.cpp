// Server time texts, durations, and record ids made from the clock.
#include "platform/text/conversionerror.h"
#include "platform/text/timeidsource.h"
#include "platform/text/timetext.h"
#include "utf8text.h"

#include <QSet>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vessar::text;

TEST(TimeTexts, ServerTimesAndDurations)
{
    struct Case { const char* text; QDateTime expected; };
    const Case cases[] = {
        {"2024-03-05 07:08:09", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))},
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-xx-05 10:00:00", QDateTime(QDate(2024, 1, 5), QTime(10, 0))},
        {"", QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseServerTime(Q(c.text)), c.expected) << c.text;
    for (const char* bad : {"2024-02-30 10:00:00", "2023-02-29 00:00:00", "2024-13-01 00:00:00",
                            "2024-03-05 24:00:00", "2024-03-05 10:60:00", "0000-01-01 00:00:00"})
        EXPECT_THROW(ParseServerTime(Q(bad)), ConversionError) << bad;

    struct Hms { qint64 seconds; const char* text; };
    const Hms hms[] = {{3725, "1:02:05"}, {0, "0:00:00"}, {59, "0:00:59"},
                       {32400, "9:00:00"}, {300 * 3600, "300:00:00"}, {-5, "0:00:00"}};
    for (const auto& c : hms)
        EXPECT_EQ(secondstohms(c.seconds), Q(c.text)) << c.seconds;

    // The list form of a time is the text Qt's own formatting gives, padding and all.
    for (const QDateTime& t : {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 999)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                               QDateTime(QDate(987, 1, 2), QTime(0, 0)), QDateTime(QDate(2024, 11, 30), QTime(12, 30, 0))})
        EXPECT_EQ(DayTimeText(t), t.toString(Q("dd.MM.yyyy hh:mm:ss"))) << qPrintable(t.toString());
    EXPECT_EQ(DayTimeText(QDateTime(QDate(987, 1, 2), QTime(0, 0))), Q("02.01.0987 00:00:00"));
    EXPECT_EQ(DayTimeText(QDateTime()), QString());

    const QDateTime start2000(QDate(2000, 1, 1), QTime(0, 0));
    const qint64 before = start2000.msecsTo(QDateTime::currentDateTime());
    const qint64 millis = MillisSince2000();
    const qint64 after = start2000.msecsTo(QDateTime::currentDateTime());
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after);
}

TEST(TimeTexts, TimeIdsKeepTheirFormAndAlwaysGrow)
{
    // 54 * 31536000000 + 3 * 2678400000 + 5 * 86400000 + 7h 8m 9.123s
    EXPECT_EQ(MakeTimeIdAt(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123))), "1711436889123");

    // 365-day years and 31-day months: the last days of December outrank the first of January.
    const QDateTime dec31(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime jan1(QDate(2025, 1, 1), QTime(0, 0));
    ASSERT_GT(TimeIdValueAt(dec31), TimeIdValueAt(jan1));

    TimeIdSource source;
    std::vector<QDateTime> moments;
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
        EXPECT_EQ(QString::number(id).size(), 13);
        last = id;
    }
    // Once the clock is ahead of the last id again, ids follow the formula unchanged.
    EXPECT_EQ(last, TimeIdValueAt(moments.back()));

    // The process-wide source: never behind the local clock's raw id (it may be ahead after ids
    // handed out faster than one a millisecond); many ids in a row, from several threads, all
    // distinct and growing.
    const qint64 before = TimeIdValueAt(QDateTime::currentDateTime());
    QString previous = MakeTimeId();
    EXPECT_GE(previous.toLongLong(), before);
    for (int i = 0; i < 5000; ++i) {
        const QString id = MakeTimeId();
        ASSERT_EQ(id.size(), 13);
        ASSERT_GT(id.toLongLong(), previous.toLongLong());
        previous = id;
    }
    constexpr int threads = 4, perThread = 3000;
    std::vector<std::vector<QString>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&made, t] {
            for (int i = 0; i < perThread; ++i)
                made[t].push_back(MakeTimeId());
        });
    for (auto& w : workers)
        w.join();
    QSet<QString> all;
    for (const auto& list : made)
        for (const QString& id : list)
            all.insert(id);
    EXPECT_EQ(all.size(), threads * perThread);
}
