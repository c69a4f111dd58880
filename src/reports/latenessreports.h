#pragma once
// The lateness reports of the report page: "Опоздания, ранние уходы (с разбивкой на дни)"
// (position 7, makeReport5 -> mReport5), "Опоздания, ранние уходы (краткий)" (position 8,
// makeReport13 -> mReport13) and the edition's "опоздания (с разбивкой на дни)"
// (AdvGlowButton153, makeReportTarvel -> mReportTarvel). Each reads the passes of the whole days
// of the period with one statement (people, then time) and measures a day's first entry and last
// exit with the rules of latenessrules.h.
//
// A person's schedule is the row of the day's year (access rows: gyear1/graph1 or gyear2/graph2
// on a scheme holding the controller; report rows: gyear1/graph1); without one the day is treated
// as the report treats a person without a row. "8888" is never measured.
//
// StringGrid2 of makeReport5 (and, with the department, of makeReportTarvel): row 0 the dates
// ("dd.MM.yyyy") from column 1; a row per person, column 0 "tab|surname name patronymic", the
// day cells "X" (no pass), "" (nothing to show), entry time + " " + lateness + CR LF + exit time +
// " " + early leave, with "-" for a missing line. makeReport13: a row per person from row 1,
// columns tab, name, days, late days, early days, late minutes, early minutes (2..6 empty for a
// person without passes).
#include "reports/latenessrules.h"
#include "reports/reportdispatcher.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>

#include <optional>

namespace vessar::reports {

// A day of one person as the lateness reports see it.
struct LatenessDay {
    std::optional<QDateTime> firstEntry;
    QString entryController;
    std::optional<QDateTime> lastExit;
    QString exitController;
    QString lastController; // of the day's last pass
};
// person id -> date -> day, from one statement over the whole days of the period.
using LatenessDays = QHash<qint64, QMap<QDate, LatenessDay>>;
// Throws DbError.
LatenessDays ReadLatenessDays(ReportWork& work);

// The lateness of an entry ("min") or early leave of an exit ("max") of a person on a basis:
// basis 2 against the range position, 1 and 3 against the schedule of the day's year (access
// rows on a scheme of `controller` for basis 1); noRow is returned without a schedule for that
// year.
QString MeasureLateness(int basis, int position, const LatenessTables& tables, const PersonSchedules& schedules,
                        qint64 person, const QString& controller, const QString& kind, const QDateTime& pass,
                        const QString& noRow);

// The day cell of makeReport5 from the two texts (entry lateness a, exit lateness b).
QString LatenessCell(const LatenessDay& day, const QString& a, const QString& b);

// The column-0 key of a person row: personnel number + "|" + full name.
ReportResult BuildLatenessByDays(ReportWork& work, const LatenessOptions& options);
ReportResult BuildLatenessBrief(ReportWork& work, const LatenessOptions& options);
// result.list is StringGridTarvel (every employee who is no guest, by department name, personnel
// number and surname; column 0 "+" for the ticked ones).
ReportResult BuildEditionLateness(ReportWork& work);

// The "период c dd.mm.yyyy по dd.mm.yyyy" line of the lateness reports.
QString LatenessPeriodLine(const ReportSelection& selection);

// mReport13: the brief in the list look.
vessar::report::Report LatenessBriefLayout(const ResultGrid& matrix, const ReportSelection& selection,
                                           const QString& basisLine);

} // namespace vessar::reports
