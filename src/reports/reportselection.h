#pragma once
// What a report is built from: the report page's period, its ticked people and controllers and
// its options, read once when "Построить отчет" is pressed and checked in a fixed order. Every
// builder (built-in or plug-in) takes a ReportSelection and nothing else from the page, so a
// builder may run on a worker thread while the page stays as the operator left it.
//
//   ReportPageInput in = page.input();           // the page's values (UI thread)
//   SelectionCheck c = CheckReportSelection(in);  // period order, people, controllers
//   if (!c.error.isEmpty()) { show c.error; return; }
//   page.showPaddedTimes(c.selection->period);    // "7" became "07"
//   run builder with *c.selection
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <any>
#include <optional>

namespace vessar::reports {

// Columns of the report people list (AdvStringGrid11); 15 holds "+" for a ticked row.
enum PeopleColumn : int {
    PeopleId = 1, PeopleTabNumber = 2, PeopleSurname = 3, PeopleFirstName = 4, PeoplePatronymic = 5,
    PeoplePosition = 6, PeoplePositionId = 7, PeopleDepartment = 8, PeopleDepartmentId = 9,
    PeopleProperty1 = 10, PeopleTick = 15, PeopleColumnCount = 16
};
// Columns of the controller list (AdvStringGrid10); 4 holds "+" for a ticked row.
enum ControllerColumn : int { ControllerId = 1, ControllerMac = 2, ControllerName = 3, ControllerTick = 4, ControllerColumnCount = 5 };

// The period edits as the page holds them.
struct ReportPeriodInput {
    QDate startDate;
    QString startHour;   // AdvEdit1
    QString startMinute; // AdvEdit2
    QDate endDate;
    QString endHour;     // AdvEdit3
    QString endMinute;   // AdvEdit4
};

// The options of the page the builders read.
struct ReportOptions {
    bool openPeriods = true;   // CheckBox7 "Считать не закрытые периоды"
    bool skipEmpty = false;    // CheckBox18 "Не выводить в отчет пользователей с пустыми значениями"
    bool noPageBreaks = false; // CheckBox25 "Не разбивать отчет на страницы"
    bool useArchive = false;   // AdvGlowButton135 down: the archive tables are read too
};

// The page at the moment of the press: the rows the people list shows (its filter applied) and
// every controller row, each as its cells in list order.
struct ReportPageInput {
    ReportPeriodInput period;
    QList<QStringList> peopleRows;
    QList<QStringList> controllerRows;
    ReportOptions options;
    int report = -1; // position in the report list (ComboBox9)
};

// A ticked person: the cells of its people-list row.
struct ReportPerson {
    QStringList cells;
    int row = 0; // 1-based among the rows the list shows: a per-person run's progress position
    qint64 id() const { return cells.value(PeopleId).toLongLong(); }
    QString idText() const { return cells.value(PeopleId); }
    QString tabNumber() const { return cells.value(PeopleTabNumber); }
    // Surname, first name and patronymic joined by single blanks.
    QString fullName() const;
};

struct ReportSelection {
    QDateTime start;           // start date, hour:minute:00
    QDateTime end;             // end date, hour:minute:59
    ReportPeriodInput period;  // the edits padded to two digits ("7" -> "07", "" -> "00")
    QList<ReportPerson> people; // ticked, in list order
    int peopleRows = 0;        // rows the people list shows (the progress of a per-person run)
    QStringList listIds;       // the person id of every row the list shows, ticked or not, in order
    QStringList controllerIds; // ticked, in list order
    ReportOptions options;
    int report = -1;
    std::any builderOptions;   // what the report's own options dialog chose (typed per report)

    // For each id (as the list shows it): the ticked person of the first list row holding it; no
    // entry when that row is not ticked. Without listIds: the first ticked row of each id.
    QHash<QString, const ReportPerson*> firstRows() const;
    // "период c dd.mm.yyyy hh:mm по dd.mm.yyyy hh:mm" (the "c" is the Latin letter).
    QString periodLine() const;
};

inline constexpr char kPeriodOrderText[] = "Дата начала периода не должна быть больше даты окончания периода.";
inline constexpr char kNoPeopleText[] = "Не выбраны пользователи.";
inline constexpr char kNoControllersText[] = "Не выбраны контроллеры.";
inline constexpr char kSelectionErrorCaption[] = "Ошибка";

// An hour or minute edit padded to two digits; an empty edit reads as "00".
QString PadReportTimeEdit(const QString& text);

struct SelectionCheck {
    std::optional<ReportSelection> selection;
    QString error; // one of the three texts above; empty when the selection is made
};
// The checks in their order: the period (start after end), the people, the controllers.
// Edits that are no number count as 0.
SelectionCheck CheckReportSelection(const ReportPageInput& in);
// The whole calendar month of a day as the page's period: the first day 0:00 to the last 23:59
// (the timesheets force it onto the page before their checks).
ReportPeriodInput WholeMonthPeriod(const QDate& anyDay);
// The selection's period made the whole month of its start: start the first day 00:00:00, end the
// last day 23:59:59.999.
void ForceWholeMonth(ReportSelection& selection);

// Only the period check (reports that take no people or controllers, plug-ins).
bool ReportPeriodInOrder(const ReportPeriodInput& in);

} // namespace vessar::reports
