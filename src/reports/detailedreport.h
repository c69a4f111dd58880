#pragma once
// The report "Детализированный" (position 12, makeReport10 -> mReport8): for every ticked person
// and day each presence interval (an entry paired with the next exit, within the day's window),
// its controllers, its length and how much of it fell inside and outside the working time, with
// marks for a late first entry ("o") and an early last exit ("r"); totals per day and person.
// The working time is the report time mode of the day for a person with a report schedule of the
// day's year (mode 1), otherwise the range of TForm26 (positions left..right, 5 minutes each).
//
// StringGrid2, 10 columns, row 0 empty; per person with a closed interval:
//   "user", surname, first name, patronymic
//   per day with a closed interval: "data", date (+ " *" for a schedule person), day code;
//     "interval", entry, exit (H:mm:ss), length, entry controller, exit controller, inside,
//     outside (seconds, either may be empty), "o", "r";
//     "d_sum", length, inside, outside
//   "u_sum", length, inside, outside
// The passes of a person are read with one statement over the period and split by day.
#include "reports/latenessrules.h"
#include "reports/reportdispatcher.h"
#include "reports/reportoptions.h"

namespace vessar::reports {

ReportResult BuildDetailed(ReportWork& work, const DetailedOptions& options);

} // namespace vessar::reports
