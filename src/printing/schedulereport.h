#pragma once
// The yearly schedule print: one header per month and one line per day with the date and the
// intervals of the day's time mode, from the day codes the schedule editor holds.
#include "platform/report/reportmodel.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace vessar::db {
class Session;
}

namespace vessar::printing {

// The editor's year as shown: twelve months of day codes (two hexadecimal digits, the time
// mode's id2; empty or "00" for a free day).
struct YearSchedule {
    int year = 0;
    std::array<std::vector<QString>, 12> dayCodes; // [month-1][day-1]
};

// Which time modes the print reads: the access modes (fb_trg, fb_tin) or the report modes
// (fb_trg_r, fb_tin_r).
enum class IntervalTables { Access, Report };
// Interval texts by time mode id2: "08:00 - 12:00; 13:00 - 17:00; ".
QHash<int, QString> ReadIntervalTexts(vessar::db::Session& main, IntervalTables tables = IntervalTables::Access);
// One interval as the print writes it.
QString IntervalText(int startHour, int startMinute, int endHour, int endMinute);

QString MonthName(int month); // "январь" ...
int MonthLength(int year, int month);

// The report: ReportTitle1/Memo2 (the title), Header1/Memo6 (the month), MasterData1/Memo3
// "[element] " and Memo4 " [el2]", PageFooter1/Memo1 with the page count.
vessar::report::Report YearScheduleReport(const QString& title, const YearSchedule& schedule,
                                          const QHash<int, QString>& intervals);

} // namespace vessar::printing
