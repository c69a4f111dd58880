#pragma once
// The presence lists of the report page, each a StringGrid1 of rows from 0 for its layout
// (presencelistlayouts.h):
//   "Кто пришел" (position 10, makeReport9 -> mReport9): the ticked people with an entry in the
//     period at a ticked controller (the strict entry test: vor 1 reader 1 or vor 2 reader 2),
//     each with the time of the first one: tab number, full name, date-time text, empty;
//   "Кто не пришел" (position 9, makeReport6 -> mReport6): the ticked people without such an
//     entry, in list order: tab number, full name, empty, empty;
//   "Кто внутри" (position 13, makeReport11 -> mReport10): the ticked people whose latest pass
//     ever at a ticked controller in the current journal was an entry (vor 0 reader 1 counts;
//     a controller without its fb_dvs row counts as vor 0): tab number, full name, the pass's
//     date-time text, the controller's name or its id with colons (empty without its row). It
//     takes no period and no archive.
// The first two read the entries of everybody in the period with one statement (archive tables
// by UNION, ordered by person and time by column position); the third reads each person's latest
// pass with one statement for all of them.
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

namespace vessar::reports {

// The statements: every person's entries in the period; each ticked person's latest pass ever
// (one statement for all of them; the person in column 6, the latest row of each first).
PassStatement EntriesStatement(const ReportSelection& selection, const QStringList& archiveTables);
PassStatement LatestPassStatement(const ReportSelection& selection);

ReportResult BuildWhoCame(ReportWork& work);
ReportResult BuildWhoDidNotCome(ReportWork& work);
ReportResult BuildWhoIsInside(ReportWork& work);

// Registers the positions 9, 10 and 13.
void RegisterPresenceLists();

} // namespace vessar::reports
