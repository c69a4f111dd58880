#pragma once
// The rules of the deviation document fields that need no window: the period and its day count
// kept in step, and the minutes a document adds to or takes from each of its days.
#include <QDate>

namespace vessar::reports {

// The longest period a document may cover, in days.
inline constexpr int kMaxDocumentDays = 2300;
// The most minutes a document may add to or take from one day.
inline constexpr int kMaxDocumentMinutes = 1440;

// A document's period as its fields show it.
struct DocumentPeriod {
    QDate start;
    QDate end;
    int days = 1;
    bool operator==(const DocumentPeriod&) const = default;
};

// Days of the period counted inclusively (the same day: 1).
int PeriodDays(const QDate& start, const QDate& end);
// After the start or the end changed: an end before the start moves to the start, then the days
// are counted; a period longer than kMaxDocumentDays is cut at its last allowed day.
DocumentPeriod PeriodAfterDateChange(const QDate& start, const QDate& end);
// After the day count changed: a count below 1 becomes 1 (above the maximum, the maximum), and the
// end follows the start by the count less one day.
DocumentPeriod PeriodAfterDaysChange(const QDate& start, int days);
// The days stored with a new document: the inclusive count when the dates differ, else 1.
int NewDocumentDays(const QDate& start, const QDate& end);

// Minutes stored with a document: 0 ("по графику": the day's scheduled time), otherwise
// hours × 60 + minutes, at most kMaxDocumentMinutes.
int DocumentMinutes(bool bySchedule, int hours, int minutes);

// Stored minutes as the hours and minutes of the time fields.
struct HoursMinutes {
    int hours = 0;
    int minutes = 0;
    bool operator==(const HoursMinutes&) const = default;
};
HoursMinutes SplitDocumentMinutes(int minutes);

} // namespace vessar::reports
