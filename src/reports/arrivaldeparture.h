#pragma once
// "Приход-уход (с разбивкой на дни)" (makeReport4, position 6): per ticked person and calendar
// day of the period the time of the day's first entry and of its last exit; its layout is
// mReport4 (DayCrossTabLayouts::arrivalDeparture). Days are taken one by one: a stay over
// midnight shows its entry on the first day and its exit on the next.
//
// StringGrid2 (see daycrosstablayouts.h): row 0 the dates; per person column 0 tab number + "|"
// + the full name, then one cell per day: "" without a pass, else the entry time and the exit
// time ("H:mm:ss") as two lines joined by CR LF, "нет" for a missing one.
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace vessar::reports {

// One person's day cells over first..last from the passes in query order. Of a day the earliest
// entry and the last exit count (an exit before the first entry too); a day whose entry and exit
// are the same moment stays empty.
QStringList ArrivalDepartureCells(const QVector<PassRow>& passes, QDate first, QDate last);

// makeReport4's work. Passes exactly at the period's start or end are not read. Throws DbError.
ReportResult BuildArrivalDeparture(ReportWork& work);
// "период c dd.mm.yyyy по dd.mm.yyyy": the dates only.
QString ArrivalDeparturePeriodLine(const ReportSelection& selection);

// The builder of position 6 without its question (the caller adds AskLongReport).
ReportBuilder ArrivalDepartureReport();

} // namespace vessar::reports
