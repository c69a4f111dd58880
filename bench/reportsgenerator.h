#pragma once
// Journal data for the report benchmarks, written straight into a test database with
// INSERT ... SELECT: a month of passes of many people at many controllers, night shifts, other
// events and an archive table, and a large register for the people list. Every id lies in a range
// of its own (people 1950000000000 + n, the large register 1960000000000 + n, controllers
// "00005B" + 6 digits, events 3000000000 + n), so the data never collide with the demo data or
// the test fixtures. The report benchmarks share it:
//
//   ReportData d = FillReportData(db, ReportDataSpec{});
//   ... d.controllerIds, d.peopleIds(), d.first .. d.last, d.archiveTable
#include "platform/db/db.h"
#include "reports/reportselection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>

namespace reportsbench {

struct ReportDataSpec {
    int people = 2000;        // working people; every tenth works nights
    int controllers = 50;     // vor 1; a person uses controller n mod controllers
    QDate first{2024, 3, 1};  // a month
    QDate last{2024, 3, 31};
    bool archive = true;      // ARCH_FB_EVN_20240401000000 repeats the first week and adds nothing new
};

struct ReportData {
    QDate first, last;
    QStringList controllerIds;
    QList<qint64> personIds;  // in tab-number order
    QString archiveTable;     // empty without one
    qint64 events = 0;        // rows of fb_evn
};

// Day shift: Monday to Friday in 09:00 + n mod 30 min, out 13:00, in 14:00, out 18:00 + n mod 17
// min; night shift (n mod 10 = 0): in 22:00, out 06:00 the next morning; everyone one other
// event (evn 2) a day. Throws DbError.
ReportData FillReportData(vessar::db::Session& db, const ReportDataSpec& spec);

// Report schedules for everybody of `data` and documents for a tenth: report time mode id2 1
// (09:00-13:00, 14:00-18:00), one yearly report schedule of the month's year with it on Monday to
// Friday, a schedule row (fb_tdg_r) per person, and for every person n with n mod 10 = 5 one active
// document of three days from the month's 10th (types "К" adding and "Б" subtracting, in turn).
// Throws DbError.
void FillReportSchedules(vessar::db::Session& db, const ReportData& data);

// A register of `count` people (with one department and one position) for the people list.
void FillLargeRegister(vessar::db::Session& db, int count);

// The report page's selection over the whole period of `data`: every person ticked, his id also
// his tab number, with the given cells (column, text) and, when `numbered`, his row number.
vessar::reports::ReportSelection SelectionOf(const ReportData& data, const QList<std::pair<int, QString>>& cells,
                                             bool numbered = false);

// The best plain SQL for the passes of the selection's people: one statement for all of them
// (their ids bound, or every person's rows past the bound limit), ordered by person and time,
// fetched to the end; the number of rows.
long FetchPassesOfPeople(vessar::db::Session& db, const vessar::reports::ReportSelection& s,
                         const QStringList& archiveTables = {});

// The raw side's write of a file: the bytes by one plain write over it; false when it failed.
bool RawWrite(const QString& path, const QByteArray& bytes);

// VESSAR_BENCH_SMALL=1 or "--small" among the arguments.
bool SmallRun(int argc, char** argv);

} // namespace reportsbench
