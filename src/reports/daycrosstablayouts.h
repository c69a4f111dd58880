#pragma once
// The cross-tab layouts by days: one value per person and calendar day, people down, days across,
// the days grouped by month. Each pours a matrix grid (StringGrid2) into the cross-tab Cross1 of
// its band MasterData1 when the cross-tab is about to print.
//
// The matrix grid as a builder leaves it:
//   row 0: column 0 empty, columns 1.. one date each ("dd.MM.yyyy"), in date order;
//   rows 1..: one person each; column 0 the person key, columns 1.. the value of the date above.
// The person key by layout:
//   mReport3      ten fields each followed by "|": personnel number, surname, first name,
//                 patronymic, position, department, the properties 1-4;
//   mReport4, 5   personnel number + "|" + surname, first name and patronymic joined by blanks;
//   mReportTarvel personnel number + "|" + the joined name + "|" + department id + "|".
// The values: mReport3 hours as a decimal number ("0", "24", "2,75"); mReport4 the first entry
// and last exit time as two lines, "нет" for a missing one, "" without a pass; mReport5 and
// mReportTarvel two lines (entry with its lateness, exit with its early leave, "-" for a line
// without deviation), "" when neither, "X" when no presence was recorded.
//
//   DayCrossTabInput in{result.matrix, periodLine, options.skipEmpty, options.noPageBreaks};
//   report::Report r = DayCrossTabLayouts::lateness(in);   // then prepare and preview
#include "platform/report/reportmodel.h"
#include "reports/resultgrid.h"

#include <QString>

#include <functional>

namespace vessar::reports {

struct DayCrossTabInput {
    ResultGrid matrix;          // StringGrid2
    QString periodLine;         // Memo2
    bool skipEmpty = false;     // "Не выводить в отчет пользователей с пустыми значениями"
    bool noPageBreaks = false;  // "Не разбивать отчет на страницы": one endless page
};

// The number formats of the presence report: decimal hours ("2,75") or hours and minutes ("2:45").
inline constexpr int kDecimalHours = 0;
inline constexpr int kClockHours = 2;

inline constexpr char kLatenessMethodText[] =
    "Для расчета времени опоздания/раннего ухода используются временные режимы текущих графиков.";
inline constexpr char kTarvelMethodText[] = "Для расчета времени опоздания используются временные режимы текущих графиков.";
inline constexpr char kNoPresenceNote[] = "X - присутствие не зафиксировано";

class DayCrossTabLayouts {
public:
    // mReport3 "время присутствия (с разбивкой по дням)": month totals and a grand total; the
    // cells in the number format (kDecimalHours or kClockHours, kept in Memo5). The builder drops
    // empty people itself: skipEmpty is not read here.
    static vessar::report::Report presence(const DayCrossTabInput& in, int numberFormat);
    // mReport4 "приход-уход (с разбивкой по дням)": with skipEmpty a person whose days are all
    // empty is left out.
    static vessar::report::Report arrivalDeparture(const DayCrossTabInput& in);
    // mReport5 "опоздания, ранние уходы (с разбивкой на дни)": with skipEmpty a person whose days
    // are all empty or "X" is left out. An empty methodLine keeps kLatenessMethodText.
    static vessar::report::Report lateness(const DayCrossTabInput& in, const QString& methodLine = {});
    // mReportTarvel "опоздания (с разбивкой на дни)": one cross-tab per department, headed by the
    // department's name, in the order of `departments` (StringGridTarvel: column 0 "+" for a
    // person of the report, column 6 the department id, column 7 its name); a department without
    // a person in the matrix prints nothing, and nothing prints without any person.
    static vessar::report::Report latenessByDepartment(const DayCrossTabInput& in, const ResultGrid& departments,
                                                       const QString& methodLine = {});

    // "март 2024" for "15.03.2024"; "" for a text that is no date.
    static QString monthHeading(const QString& dateText);
    // The time of a mReport3 value in the number format: "2,75" / "2:45", two decimals for the
    // decimal format; minutes are truncated.
    static QString hoursText(double hours, int numberFormat);
    // Deletes the person rows (1..) whose day cells all satisfy `empty`; row 0 stays.
    static void dropEmptyPeople(ResultGrid& matrix, const std::function<bool(const QString&)>& empty);
};

} // namespace vessar::reports
