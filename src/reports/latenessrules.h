#pragma once
// The lateness rules of the reports "Опоздания, ранние уходы" (by days and brief), the edition's
// lateness report and the detailed report: how late a day's first entry came and how early its
// last exit left, against a fixed range of the day or against the time mode that a person's
// yearly schedule gives the day.
//
// A range position p (0..288) stands for minute p*5 of the day. A lateness text is empty (none),
// "(HH:MM)" (always seven characters within a day), or one of the markers "(?1)".."(?5)" when a
// schedule gives no measure; the builders write "(?)" for a person without a schedule row.
// Seconds are ignored: a pass at 09:00:59 is at minute 540.
#include "platform/db/db.h"
#include "reports/reportschedulerows.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace vessar::reports {

// The basis of a lateness report.
enum LatenessBasis : int { BasisAccessSchedules = 1, BasisRange = 2, BasisReportSchedules = 3 };

// What the options dialog TForm22 chose: basis 1 access schedules, 3 report schedules, 2 the range
// left..right (positions).
struct LatenessOptions {
    int basis = BasisAccessSchedules;
    int left = 0;
    int right = 0;
};

// The lookup tables of the schedule rules: schedule id -> prost (ValueListEditor2) and time mode
// id2 in decimal -> fork (ValueListEditor3).
struct LatenessTables {
    QHash<QString, QString> schedules;
    QHash<QString, QString> modes;
};

// "(HH:MM)" of a number of minutes, each part two digits at least ("(01:05)", "(24:00)").
QString LatenessText(int minutes);
// The minutes of a seven-character lateness text; nothing for any other text.
std::optional<int> LatenessMinutes(const QString& text);

// kind "min": lateness of an entry against minute position*5; "max": early leave of an exit.
QString rangelateness(int position, const QString& kind, const QDateTime& passTime);
// The same against the time mode of the day in the schedule; reads the tables.
QString schedulelateness(const LatenessTables& tables, const QString& scheduleId, const QString& kind,
                         const QDateTime& passTime);
// 1-based position of the last occurrence of needle in haystack, 0 when none.
int LastPos(const QString& needle, const QString& haystack);

// The first and last scheduled minute of a fork (pairs of hexadecimal digits, eight minute slots a
// pair, eight pairs an hour); nothing when no minute is set.
std::optional<int> FirstScheduledMinute(const QString& fork);
std::optional<int> LastScheduledMinute(const QString& fork);
// The fork of the time mode of a day in the schedule's prost ("" when the code is "00" or names
// no loaded mode), and the day's two-digit code ("" when the schedule is not loaded).
QString DayCodeOf(const LatenessTables& tables, const QString& scheduleId, const QDate& day);
QString DayForkOf(const LatenessTables& tables, const QString& code);

// "HH:MM" of a range position.
QString PositionTime(int position);
// The memo Memo5 of the lateness reports: the line naming the basis ("" for another basis).
QString LatenessBasisLine(int basis, int left, int right);

// Reads the access (basis 1) or report (basis 3) schedules and time modes. Throws DbError.
LatenessTables LoadLatenessTables(vessar::db::Session& db, int basis);
// The tables of the main window, kept between reports: the last basis 1 or 3 report (or the
// detailed report) stores what it loaded; the detailed layout reads the time modes.
LatenessTables SharedLatenessTables();
void StoreSharedLatenessTables(const LatenessTables& tables);

// The schedule ids of the people for a report, read once: for basis 1 from the access rows whose
// scheme holds a controller, for basis 3 from the report rows (the row every report takes,
// reportschedulerows.h); the row of the day's year counts.
class PersonSchedules {
public:
    // Throws DbError.
    static PersonSchedules load(vessar::db::Session& db, int basis);
    // The schedule id of the day's year; nothing without a row for that year. Basis 3: "" for a
    // row that names no schedule.
    std::optional<QString> scheduleFor(qint64 person, int year, const QString& controller = {}) const;

private:
    struct Entry {
        int year = 0;
        QString graph;
        qint64 scheme = 0; // basis 1: the access row's scheme (td)
    };
    const QVector<Entry>* rowsOf(qint64 person) const;
    int m_basis = 3;
    QHash<qint64, QVector<Entry>> m_rows;            // basis 1: person id -> rows in the database's order
    QHash<QString, QVector<qint64>> m_schemesOf;     // basis 1: controller -> the schemes holding it
    ReportScheduleRows m_reportRows;                 // basis 3
};

// "8888": no time restriction, never measured.
inline constexpr char kAlwaysSchedule[] = "8888";
inline constexpr char kNoScheduleRow[] = "(?)";

} // namespace vessar::reports
