#pragma once
// The report "Табель трудовой дисциплины" (position 16, makeReport15): per ticked person and per
// day of one calendar month eight figures of labour discipline against the person's report
// schedule. Its layout is mReport15 (disciplinelayout.h).
//
// The matrix (StringGrid2, 36 columns): row 0 unused; row r the r-th ticked person: column 0 tab
// number, 1 full name, 2 department, 3 position, 4 the month's 62 day-code characters of the
// person's report schedule ("nograph" when the person has passes but no schedule, empty without
// a pass), 5..35 the day cells of days 1..31 (empty on a day without presence).
#include "reports/reportdispatcher.h"
#include "reports/schedulemath.h"

namespace vessar::reports {

inline constexpr char kNoScheduleMark[] = "nograph";
inline constexpr char kBadForkCell[] = "error";

// The day cell of a presence map against a day's `fork` (empty: no time mode): "error" for a fork
// of 1 to 383 characters; otherwise eight fields, each followed by ",": first arrival, lateness,
// last departure, early departure, actual presence, scheduled time, presence in working time and
// absence in working time, as h:mm or "-" where a field does not apply. Throws
// std::runtime_error for a fork holding a character that is no hexadecimal digit.
QString DisciplineCell(const MinuteMap& presence, const QString& fork);

// makeReport15's work; the month is that of the selection's start.
ReportResult BuildDiscipline(ReportWork& work);

// Whether the layout shows the person of a matrix row (a schedule and at least one day cell).
bool DisciplineRowShown(const ResultGrid& matrix, int row, bool skipEmpty);

} // namespace vessar::reports
