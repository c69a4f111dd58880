#pragma once
// "Журнал Юнитроник": the fire panel's events the server writes to unitronik_logs, read for a
// period and shown with the panel's own event texts and the names of the objects they concern.
#include "integration/unitronikcommands.h"
#include "monitoring/journalquery.h"

#include <QDateTime>
#include <QStringList>
#include <QVector>

namespace vessar::integration {

// The text of a panel event code 1..143; any other code as "[" + code + "]".
QString UnitronikEventText(int code);

struct UnitronikLogBounds {
    QDateTime start; // start date, hour:minute:00
    QDateTime end;   // end date, hour:minute:59
};
// An hour or minute that is no number counts as 0 at the start and as 23 and 59 at the end.
// (Whether the period is in order is JournalPeriodInOrder's question.)
UnitronikLogBounds UnitronikLogPeriod(const vessar::monitoring::JournalPeriodInput& in);

struct UnitronikLogRow {
    QDateTime time;
    int uid = 0; // device, 0 or less for none
    int wid = 0; // object, 0 or less for none
    int evn = 0;
    int shl = 0; // loop number (not shown)
};
// The events of the period, newest row id first. Throws DbError.
QVector<UnitronikLogRow> ReadUnitronikLog(vessar::db::Session& db, const UnitronikLogBounds& bounds);

// The grid's cells: "Время" (dd.MM.yyyy hh:mm:ss), "Событие", "Объект", "Устройство", "Шлейф" (left empty).
QStringList UnitronikLogCells(const UnitronikLogRow& row, const QVector<vessar::monitoring::UnitronikObject>& objects);

} // namespace vessar::integration
