#pragma once
// Which report schedule row (fb_tdg_r) of a person a report takes, the same for every report
// (the timesheets, the lateness reports, the detailed report): of the rows of one person for one
// year, the first the table gives, as it stands. A first row that names no schedule (graph1
// empty) is still the person's row for that year: the person counts as one without a schedule,
// never as one with the schedule of a later row.
#include "platform/db/db.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>

namespace vessar::reports {

class ReportScheduleRows {
public:
    // Every row of every year, in the table's own order. Throws DbError.
    static ReportScheduleRows load(vessar::db::Session& db);
    // graph1 of the person's row for the year as decimal text, "" when that row names no schedule;
    // nothing when the person has no row for the year.
    std::optional<QString> graphOf(qint64 person, int year) const;

private:
    QHash<std::pair<qint64, int>, QString> m_first; // (person, year) -> graph1 of the first row
};

} // namespace vessar::reports
