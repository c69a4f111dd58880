#pragma once
// mReport7, the layout of "Табель Т-13": A3 landscape, Times New Roman (Liberation Serif where it
// is missing), the unified form T-13: its title block with the compilation date Memo26, the
// period Memo17 - Memo18 and the note line Memo44; the form's column heads repeated on every page;
// MasterData1, four lines per person: Memo14 row number, Memo16 name, Memo22 tab number, the day
// codes Memo601..615 and Memo616..631, the hours Memo501..515 and Memo516..531 (8 px type), the
// fixed "X" Memo15/Memo45 in the sixteenth place, and the days and hours worked per half month
// and month Memo197..202; the signature block at the end.
#include "platform/report/reportmodel.h"
#include "reports/reportoptions.h"
#include "reports/reportselection.h"
#include "reports/resultgrid.h"

namespace vessar::reports {

class TimesheetLayout {
public:
    // What a day cell shows: the code memo's text and the hours memo's text; `worked` the rounded
    // hours (capped at 24, two decimals, halves to even) when the day counts as worked.
    struct DayShown {
        QString code;
        QString hours;
        std::optional<double> worked;
    };
    static DayShown showDay(const QString& cell);
    // A number in the general form of the layout: up to eight significant digits, "," as the
    // decimal separator (8,5).
    static QString generalNumber(double value);

    // matrix: StringGrid2 of BuildTimesheet. The selection gives "Не выводить в отчет
    // пользователей с пустыми значениями" and "Не разбивать отчет на страницы"; the options the
    // note line; today the compilation date.
    static vessar::report::Report make(const ResultGrid& matrix, const ReportSelection& selection,
                                       const TimesheetOptions& options, const QDate& today);
};

} // namespace vessar::reports
