// The month calendar: where its days lie (Monday first), picking a day by mouse and in code, the
// per-day colours, and a press beside the days.
#include "platform/ui/monthcalendar.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using vessar::ui::MonthCalendar;

TEST(MonthCalendarTest, DaysPicksAndColours)
{
    MonthCalendar c;
    c.resize(280, 200);
    c.setMonth(2024, 2); // 1 February 2024 is a Thursday
    c.show();
    EXPECT_EQ(c.dayAt(c.dayRect(1).center()), 1);
    EXPECT_EQ(c.dayAt(c.dayRect(29).center()), 29);
    EXPECT_GT(c.dayRect(1).left(), c.dayRect(5).left()) << "the 5th is the Monday of the next row";
    EXPECT_EQ(c.dayRect(5).top(), c.dayRect(1).bottom() + 1);

    QSignalSpy pressed(&c, &MonthCalendar::pressed);
    QSignalSpy picked(&c, &MonthCalendar::daySelected);
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.dayRect(14).center());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(picked[0][0].toDate(), QDate(2024, 2, 14));
    EXPECT_EQ(c.selectedDate(), QDate(2024, 2, 14));

    // A press on the title picks the 1st, so a press always leaves a day picked.
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(picked.last()[0].toDate(), QDate(2024, 2, 1));
    c.pickDay(30); // no such day
    EXPECT_FALSE(c.selectedDate().isValid());
    EXPECT_EQ(picked.size(), 2);

    c.setDayColor(3, Qt::red);
    EXPECT_EQ(c.dayColor(3), QColor(Qt::red));
    c.setDayColor(3, QColor());
    EXPECT_FALSE(c.dayColor(3).isValid());
    c.setDayColor(4, Qt::blue);
    c.setMonth(2024, 3);
    EXPECT_FALSE(c.dayColor(4).isValid()) << "another month starts without colours";
}
