#pragma once
// "Время присутствия (с разбивкой на дни)" (makeReport3): per ticked person and calendar day of
// the period the hours spent inside. One build serves three items of the report list: the
// report mReport3 (position 1, the number format from the options dialog), a "|" text file
// (position 2) and an XML file (position 3).
//
// StringGrid2 (the matrix grid, see daycrosstablayouts.h): row 0 the dates; per person column 0
// the ten fields tab number, surname, first name, patronymic, position, department and the
// properties 1-4, each followed by "|" (a "|", CR or LF inside a field becomes a blank, so the
// fields and the file columns stay where their readers expect them), then one cell per day: "0"
// for no time, "24" for a whole day inside, else the hours with 15 significant digits and a
// decimal comma ("2,75").
#include "reports/passquery.h"
#include "reports/reportdispatcher.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

namespace vessar::reports {

// The day pairing of one person's passes (in query order) over the days first..last:
//   - an exit while an entry is open adds the whole seconds from the entry and closes it; of
//     several entries in a row the last counts, of several exits the first;
//   - a stay over midnight counts up to midnight (22:00-24:00 is 7200 s), whole days between
//     its entry and its exit are "24", and the day of the exit counts from 00:00:00; a stay
//     whose next pass is another entry counts nothing after midnight;
//   - the first pass of the period being an exit counts from 00:00:00 of that day with
//     openPeriods, nothing without;
//   - an entry left open at the last pass fills its day and every later day with openPeriods,
//     counts nothing without.
// One cell per day as in StringGrid2.
QStringList PresenceDayCells(const QVector<PassRow>& passes, QDate first, QDate last, bool openPeriods);
// Seconds as the cell text: "0" under one second, else hours with 15 significant digits.
QString PresenceHoursText(qint64 seconds);

// The walk of the reports by days: row 0 of StringGrid2 with the dates of the period, then per
// ticked person the row personRow makes of its passes inside the period (every ticked person's
// passes read by one statement, ReadPassesByPerson); passes exactly at the period's start or end
// are outside it. Throws DbError.
using DayRowMaker = std::function<QStringList(const ReportPerson&, const QVector<PassRow>&)>;
ReportResult BuildDayMatrix(ReportWork& work, const DayRowMaker& personRow);
// The same walk over passes already read (as ReadPassesByPerson gives them).
ReportResult BuildDayMatrixFrom(ReportWork& work, const PassesByPerson& all, const DayRowMaker& personRow);

// makeReport3's work: StringGrid2 as above, the empty people dropped with the option
// "Не выводить в отчет пользователей с пустыми значениями" (every day "0"). Passes exactly at
// the period's start or end are not read. Throws DbError; nothing is left of a failed run.
ReportResult BuildPresenceByDays(ReportWork& work);
// The same over passes already read (as ReadPassesByPerson gives them).
ReportResult BuildPresenceByDaysFrom(ReportWork& work, const PassesByPerson& all);

// The text file: "tabnum|name|" and the dates, then per person tab number|full name| and the
// days ("0|" or the hours with two decimals "7,50|"); code page 1251, CR LF.
QByteArray PresenceByDaysText(const ResultGrid& matrix);
// The XML file "ВыгрузкаДанных": per day one "ДанныеСотрудников" (ДатаФормирования yyyy-mm-dd)
// holding every person as "Сотрудник" (Нпп from 1) with its eleven fields; windows-1251.
QByteArray PresenceByDaysXml(const ResultGrid& matrix);
// The file kinds' finish (UI thread): the save dialog (a cancel writes nothing), the file written
// whole or not at all, and "Файл успешно сохранен" or "Ошибка сохранения файла".
enum class PresenceFile { Text, Xml };
void SavePresenceByDays(const ResultGrid& matrix, PresenceFile kind, QWidget* parent);

// The builders of the positions 1 (with the options step), 2 and 3.
ReportBuilder PresenceByDaysReport();
ReportBuilder PresenceByDaysFile(PresenceFile kind);

} // namespace vessar::reports
