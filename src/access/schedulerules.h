#pragma once
// The rules of a yearly schedule that need no database: the day codes `prost` (372 codes of two
// hexadecimal digits, 31 slots per month, "00" for a day without a mode and for slots that are no
// date), the leap rule, and the editor's tools over the day assignments of one year: repeating the
// days before a picked day, filling from another schedule with an offset, replacing one mode by
// another, and the statistics of a period.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::access {

inline constexpr int kProstLength = 744;
inline constexpr int kMaxSchedules = 200;

// The editor's days of one year: date -> index of the day's time mode in the editor mode list
// (entry 0 is "пустой", so stored indexes are 1 and above). A day without a mode has no entry.
using DayAssignments = QMap<QDate, int>;

bool IsLeapYear(int year);
// 1-based character position of the code of day d of month m: m*62 + d*2 - 63.
int ProstPosition(int month, int day);
// 744 "0".
QString EmptyProst();
// A mode's code as two upper-case hexadecimal digits ("0A", "C8").
QString DayCode(int id2);
// The day codes of the assigned days (date -> the mode's id2); the year of the dates is not part
// of the text.
QString BuildProst(const QMap<QDate, int>& dayCodes);
// The id2 coded for day d of month m (0 for "00" and for a text too short).
int ProstDayCode(const QString& prost, int month, int day);

// "Повторить": writes the modes of the n days before `picked` r times one after another from
// `picked` on, cut at the end of the year.
enum class RepeatOutcome { Done, NoRepeats, BeforeYearStart };
// `offered` (when given) says whether a mode may be given to further days; a day of the pattern
// whose mode is not offered is repeated as a day without a mode.
RepeatOutcome RepeatPreviousDays(DayAssignments& days, const QDate& picked, int n, int r,
                                 const std::function<bool(int)>& offered = {});
QString RepeatMessage(RepeatOutcome outcome); // the operator's message, empty for Done

// One assigned day of another schedule, its mode already looked up in the editor mode list.
struct SourceDay {
    QDate date;
    int modeIndex = 0;
};
// "Заполнить": the days of a schedule of sourceYear moved into targetYear shifted by `shift`
// days; from 1 March on the shift grows by one when only the source year is a leap year and
// shrinks by one when only the target year is; 29 February is dropped in a year that is no leap
// year, and a day shifted out of the year is dropped.
DayAssignments CopyScheduleDays(const QVector<SourceDay>& source, int sourceYear, int targetYear, int shift);

// "Заменить": mode `from` becomes mode `to` on every day of the year; entry 0 ("пустой") as `from`
// fills every free day, as `to` frees the days of `from`. Equal entries change nothing.
void ReplaceMode(DayAssignments& days, int year, int from, int to);

// The 17 periods of the statistics page, "за год" first.
QStringList StatisticsPeriodNames();
struct PeriodStatistics {
    int workDays = 0;
    qint64 workMinutes = 0;
    int freeDays = 0;
    qint64 freeMinutes = 0;
};
// Scheduled and free time of period 0..16 of the year; minutesOfMode gives the minutes per day of
// a mode index (an index it lacks counts 0).
PeriodStatistics ComputePeriodStatistics(const DayAssignments& days, int year, int period,
                                         const QMap<int, int>& minutesOfMode);
// Hours of a number of minutes with two decimals in the locale's form, never grouped ("184,00",
// "2920,00").
QString HoursText(qint64 minutes);

// ---- The schedule list and its panel ------------------------------------------------------

// The year section holding the item at a flat index (counted through all sections), given the
// number of items of each section; -1 when the index lies beyond them.
int SectionOfItem(const QVector<int>& sectionSizes, int flatIndex);
// Whether the splitter may give the list panel this width: above 246, leaving at least 540 of
// the page's width to the editor.
bool ScheduleListWidthAccepted(int newWidth, int pageWidth);

} // namespace vessar::access
