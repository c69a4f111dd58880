#pragma once
// The report "Время присутствия" (position 0, makeReport1): per ticked person the time spent
// inside during the period, from the person's passes at the ticked controllers. Its layout is
// mReport1 (presencetimelayout.h).
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

#include <QDateTime>
#include <QVector>

namespace vessar::reports {

// The pairing of one person's passes into stays, the rule the other time reports state their own
// pairings against. Passes come in the order of the query (by time; at the same instant reader 1
// before reader 2):
//   - an entry opens a stay; a later entry replaces an open one (of several entries in a row the
//     last counts);
//   - an exit while a stay is open adds the whole seconds from the entry and closes it; an exit
//     without an open stay adds nothing (of several exits in a row the first counts);
//   - openPeriods: a person's first pass that is an exit adds the time from the period start
//     (the person was inside when the period began), and a last pass that is an entry adds the
//     time up to the period end, or up to now while the period end is still to come.
// Returns the total in seconds.
qint64 PresenceSeconds(const QVector<PassRow>& passes, const QDateTime& periodStart, const QDateTime& periodEnd,
                       bool openPeriods, const QDateTime& now);

// makeReport1's work: StringGrid1 gets one row per ticked person in list order, from row 0:
// tab number, full name, secondstohm of the total, empty. One query per person; the progress
// runs over the rows of the people list, unticked ones included.
ReportResult BuildPresenceTime(ReportWork& work);

// Registers position 0 with the dispatcher.
void RegisterPresenceTimeReport();

} // namespace vessar::reports
