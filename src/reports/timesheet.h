#pragma once
// The report "Табель Т-13" (position 11, makeReport7): per ticked person and per day of one
// calendar month the day's code and the hours worked, measured minute by minute on day maps from
// the passes of the month, weighed against the person's report schedule and corrected by the
// person's deviation documents. Its layout is mReport7 (timesheetlayout.h).
//
// The matrix (StringGrid2): row 0 holds the dates from column 2 on; then one row per ticked person
// in list order: column 0 the full name, column 1 the tab number, columns 2.. the day cells
// "(" + code + ")" + hours, code R (a working day by the schedule), V (a day off), U (no report
// schedule for the year) or a covering document's `st`.
#include "reports/reportdispatcher.h"
#include "reports/reportoptions.h"
#include "reports/schedulemath.h"

#include <QDateTime>
#include <QVector>

#include <optional>

namespace vessar::reports {

struct TimesheetPass {
    QDateTime dt;
    bool entry = false;
};

// The passes of one person and day kept after cleaning. firstEntryLastExit: the first entry and
// the last exit after it; otherwise the first line stays, then of two entries in a row the later
// and of two exits in a row the earlier is kept.
QVector<TimesheetPass> CleanDayPasses(const QVector<TimesheetPass>& day, bool firstEntryLastExit);

// The day maps of one person's month from the cleaned passes of each day (index 0 = day 1). A stay
// counts from its entry minute up to, not including, its exit minute; a stay over midnight fills
// the days between. openPeriods: the person is taken as inside when the month begins, and an entry
// still open after the last day fills the rest of the month.
QVector<MinuteMap> TimesheetDayMaps(const QVector<QVector<TimesheetPass>>& days, bool openPeriods);

// No overtime: mode 1 in the morning, 2 in the evening, 3 in the breaks, 4 at all, against the
// schedule map.
MinuteMap MaskOvertime(const MinuteMap& schedule, const MinuteMap& day, int mode);

// Hours as a day cell writes them: 15 significant digits, "," as the decimal separator.
QString TimesheetNumberText(double value);

// A document covering a day as the timesheet reads it.
struct TimesheetDocument {
    QDate from, to;            // dd1, dd2
    QString st;                // empty when the type is gone
    int minutes = 0;           // the document's flag1 (below 1: by the schedule)
    std::optional<int> rule;   // the type's flag1: 1 adds, -1 subtracts; none when the type is gone
};

// The day cell of a person: hasSchedule false gives U; dayCode 0 gives V; otherwise R against
// the mode's minutes (none when the code names no mode). A covering document corrects the hours.
QString TimesheetDayCell(const MinuteMap& day, bool hasSchedule, int dayCode, const ReportTimeModes& modes,
                         const TimesheetOptions& options, const TimesheetDocument* document);

// makeReport7's work; the month is that of the selection's start.
ReportResult BuildTimesheet(ReportWork& work, const TimesheetOptions& options);

} // namespace vessar::reports
