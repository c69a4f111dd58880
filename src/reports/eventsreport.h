#pragma once
// The report "События" (position 4, makeReport2): person by person, every journal event of the
// ticked people at the ticked controllers in the period, with the event and its direction in
// words; its layout is mReport2 (eventslayout.h). "События CSV" (position 5, eventscsv.h) reads
// the same rows with the controllers joined strictly and writes them to a text file.
//
// StringGrid1 holds two kinds of rows in the query's order (person id, then time): a person row
// (tab number, full name, "title", empty) and that person's event rows (the time as date-time
// text, the event, the direction, the controller's name or, without one, its id as stored).
// A ticked person without events gets no row; the events of other people are read and skipped.
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

#include <QDateTime>
#include <QString>

namespace vessar::reports {

inline constexpr char kPersonRowMark[] = "title";

struct EventWords {
    QString event;
    QString direction;
};
// The report's event table: the event text and the direction ("вход"/"выход" by the controller's
// vor, "счит. 1"/"счит. 2" for any other vor) of a qualifier and code; both empty for a pair the
// table does not hold. Temperatures print as evn / 10 + 25 with one decimal and a comma.
EventWords ReportEventWords(int evnh, int evn, int vor);

// The system's date-time text: "dd.MM.yyyy H:mm:ss", the time left out at exactly midnight.
QString ReportDateTimeText(const QDateTime& t);

// The statement of the events report's rows (person, time).
PassStatement EventsStatement(const ReportSelection& selection, const QStringList& archiveTables, bool strictControllers);

// The walk of makeReport2 over the rows of a statement of kEventColumns. Throws DbError.
// strictControllers: the CSV form's inner join (events at controllers without their fb_dvs row
// are not read).
ReportResult BuildEvents(ReportWork& work, bool strictControllers);

void RegisterEventsReport();

} // namespace vessar::reports
