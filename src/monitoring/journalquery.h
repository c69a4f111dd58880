#pragma once
// The event journal's search as plain pieces: the filter and the period the operator chose, the
// archive tables that may take part, and the two statements (count and rows) over the event
// table, the archive tables and the terminal events.
#include "platform/db/db.h"
#include "session/archivetables.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vessar::monitoring {

// What the filter window holds.
struct JournalFilter {
    int eventKind = 0;        // index of the event-kind list (0 = every event)
    int personType = 0;       // 0 every person, 1 only employees, 2 only guests
    QString surname;
    QString firstName;
    QStringList tickedIds;    // controller ids of the ticked list items, in list order
    int controllerCount = 0;  // items in the controller list

    // The filter is on when a controller is unticked, a name part is given, or an event kind or
    // person type other than the first is chosen.
    bool isActive() const;
    // The ids for the controller condition: none when every item or no item is ticked.
    QStringList controllerCondition() const;
    // Type, surname or first name: the search needs the person join.
    bool isPersonFiltered() const;
};

// The items of the event-kind list and of the person-type list, in order.
QStringList JournalEventKindItems();
QStringList JournalPersonTypeItems();
// The condition an event kind adds to the event tables (empty for kind 0 and unknown kinds).
QString JournalEventKindCondition(int kind);

// The period edits.
struct JournalPeriodInput {
    QDate startDate;
    QString startHour;
    QString startMinute;
    QDate endDate;
    QString endHour;
    QString endMinute;
};
// A one-character hour or minute gets a leading "0" ("7" -> "07").
QString PadTimeEdit(const QString& text);
// False when the end lies before the start (dates, then hours, then minutes on the same day).
// Edits that are no number count as 0 here; JournalPeriodBounds refuses them.
bool JournalPeriodInOrder(const JournalPeriodInput& in);
struct JournalBounds {
    QDateTime start; // start date, hour:minute:00
    QDateTime end;   // end date, hour:minute:59
};
// The bounds, or nothing when an hour or minute edit is empty or no number.
std::optional<JournalBounds> JournalPeriodBounds(const JournalPeriodInput& in);

inline constexpr char kJournalPeriodOrderText[] = "Дата начала периода не должна быть больше даты окончания периода.";
inline constexpr char kJournalPeriodTimeText[] = "Укажите часы и минуты периода.";

// Archive tables: the one rule of the program (session/archivetables.h).
using vessar::session::IsArchiveTableName;
using vessar::session::kArchiveTablesSql;
// The archive tables in name order (names of any other form left out). Throws DbError.
inline QStringList ListArchiveTables(vessar::db::Session& db) { return vessar::session::ReadArchiveTables(db); }

struct JournalSources {
    QStringList archiveTables; // checked names (others are left out with a log line)
    bool terminal = false;     // DAHUA_EVENTS takes part
};

struct JournalStatement {
    QString sql;
    vessar::db::Params params;
};
// filter: nullptr while the filter state is off. The count covers every source part without
// folding equal ids of different sources together (it sizes the progress only).
JournalStatement JournalCountStatement(const JournalFilter* filter, const JournalSources& sources,
                                       const JournalBounds& bounds);
// The rows of the search: the event table with the filter, the terminal rows (no filter), each
// archive table with the filter, newest first.
JournalStatement JournalRowsStatement(const JournalFilter* filter, const JournalSources& sources,
                                      const JournalBounds& bounds);

struct JournalDecodeOptions;
struct JournalController {
    QString id;
    QString name;
};
// The filter window's controller list: "SELECT id,name FROM fb_dvs ORDER BY name" without the
// controllers the operator may not see. Throws DbError.
QList<JournalController> ReadJournalControllers(vessar::db::Session& db, const JournalDecodeOptions& rights);

// At most this many rows are shown.
inline constexpr int kJournalRowCap = 30000;

} // namespace vessar::monitoring
