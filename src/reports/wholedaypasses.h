#pragma once
// The passes of the ticked people over whole days, as the working-day and pass-count reports read
// them: one statement for everybody (archive tables by UNION), ordered by person and time, from
// 00:00:00 of the start date to 23:59:59 of the end date whatever the hour and minute edits say.
// Rows of no person and of people not ticked are skipped; a ticked person's rows arrive
// together, each with its direction.
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

#include <QDateTime>

#include <functional>

namespace vessar::reports {

// The selection with its period widened to whole days.
ReportSelection WholeDays(const ReportSelection& selection);

// "период c dd.mm.yyyy по dd.mm.yyyy" (the "c" is the Latin letter).
QString WholeDaysPeriodLine(const ReportSelection& selection);

// The statement of the walk (person, time).
PassStatement WholeDayPassStatement(const ReportSelection& selection, const QStringList& archiveTables);

// onPass(person, time, entry): person is the position in selection.people of the first row with
// the pass's id (ListBox10). onPersonEnd(person) follows the last pass of each person that had
// one. Progress moves by one per person met. Throws DbError.
void WalkWholeDayPasses(ReportWork& work, const std::function<void(int person, const QDateTime& t, bool entry)>& onPass,
                        const std::function<void(int person)>& onPersonEnd);

} // namespace vessar::reports
