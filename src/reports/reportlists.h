#pragma once
// The lists of the report page, read from the database: the people list (AdvStringGrid11), the
// access schemes for ticking controllers (ComboBox95 / ComboBox96) and the controller list
// (AdvStringGrid10). Rows are the grids' cells, column 0 (the check box) empty.
#include "platform/db/db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vessar::reports {

// The people switch AdvGlowButton147: its Tag.
enum class PeopleKind { Everyone = 0, Employees = 1, Guests = 2 };

// The operator's limits the lists honour (copies of the session state).
struct ReportListLimits {
    QString departmentFilter;    // DepartmentFilter: comma list of department ids; empty = all
    QString allowedDevices;      // AllowedDevices; empty = all
    QStringList observerLists;   // ObserverDeviceLists (observers only)
    QString restrictedSchemes;   // RestrictedSchemes
};

// FillReportUserList: 16 cells a row (1 id, 2 tab number, 3..5 names, 6 position, 7 its id,
// 8 department, 9 its id, 10..13 dop1..dop4, 14 and 15 empty), by tab number and surname. The
// department ids are read as integers and bound. Throws DbError.
QList<QStringList> ReadReportPeople(vessar::db::Session& db, PeopleKind kind, const QString& departmentFilter);

// The scheme picker: names (first "выбрать из схемы доступа:") and, at the same positions, the
// controller texts ("%" first, then "," + id per controller). Schemes without controllers and
// restricted schemes are left out. Throws DbError.
struct SchemeChoices {
    QStringList names;
    QStringList controllers;
};
SchemeChoices ReadReportSchemes(vessar::db::Session& db, const QString& restrictedSchemes);

struct ControllerRow {
    QStringList cells;      // 1 id, 2 MAC form, 3 name, 4 empty tick
    bool journalOnly = false; // known only from the journal: grey, named "<MAC form> (архив)"
};
// FillReportDeviceLists' controller list: fb_dvs by name without the controllers the operator
// may not see; with withJournalOnly, every controller of the journal without a fb_dvs row
// follows. Throws DbError.
QList<ControllerRow> ReadReportControllers(vessar::db::Session& db, const ReportListLimits& limits, bool withJournalOnly);

} // namespace vessar::reports
