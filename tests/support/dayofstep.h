#pragma once
// Dates the program reads from its own clock, checked against the test's clock. The program reads
// the clock at its own moment, and a day may end between the test's reading before a step and the
// program's: the day of the step is the test's day before it or a later one up to now.
#include <QDate>

namespace testsupport {

inline bool DayOfTheStep(const QDate& taken, const QDate& before)
{
    return taken >= before && taken <= QDate::currentDate();
}

// The same for a month shown (a calendar's page).
inline bool MonthOfTheStep(int year, int month, const QDate& before)
{
    const QDate today = QDate::currentDate();
    const QDate shown(year, month, 1);
    return shown >= QDate(before.year(), before.month(), 1) && shown <= QDate(today.year(), today.month(), 1);
}

} // namespace testsupport
