#pragma once
// The working-day reports of the report page:
//   "Первый приход-последний уход" (position 15, makeReport14 -> mReport14) and
//   "Приход, уход, время присутствия (с разбивкой на дни)" (position 17, makeReport16 -> mReport16).
// Both reduce each ticked person's passes over whole days (wholedaypasses.h) to working days, each
// opened by its first entry and closed by its last exit (WorkingDayWalk), and leave StringGrid2:
// row 0 empty, then one row per ticked person in list order (ListBox10 the ids in that order):
//   makeReport14: tab number, full name, first entries, last exits, minutes;
//   makeReport16: position, full name, first entries, last exits, minutes, department;
// each line of the last three ending with CR LF, line i of each belonging to working day i; a time
// is "dd.MM.yyyy HH:mm:ss", a day without an exit has "0" for its exit and its minutes.
#include "reports/reportdispatcher.h"

#include <QDateTime>
#include <QList>

namespace vessar::reports {

struct WorkingDay {
    QDateTime first;
    QDateTime exit; // invalid: the day closed without an exit
    qint64 minutes = 0;
    bool operator==(const WorkingDay&) const = default;
};

// One person's passes in time order, turned into working days:
//   an entry with no day open opens one; a further entry on its calendar day changes nothing; an
//   entry on a later day closes the open day with its latest exit (or none) and opens a new one;
//   an exit with no day open is dropped; an exit on the day's calendar day is its latest exit;
//   an exit on a later day closes the day with the latest exit when there is one (the late exit
//   is dropped), otherwise with this exit when it came less than 24 hours after the first entry
//   (a night shift), otherwise with none.
class WorkingDayWalk {
public:
    void pass(const QDateTime& t, bool entry);
    // Closes a day still open with its latest exit, or with none.
    void finish();
    const QList<WorkingDay>& days() const { return m_days; }

private:
    void closeDay(const QDateTime& exit);
    bool m_open = false;
    QDateTime m_first, m_latestExit;
    QList<WorkingDay> m_days;
};

// "dd.MM.yyyy HH:mm:ss": the date the first ten characters, the time from the twelfth.
QString WorkingDayTimeText(const QDateTime& t);

ReportResult BuildFirstEntryLastExit(ReportWork& work); // makeReport14
ReportResult BuildWorkingDaysByDays(ReportWork& work);     // makeReport16

// Registers the positions 15 and 17.
void RegisterWorkingDayReports();

} // namespace vessar::reports
