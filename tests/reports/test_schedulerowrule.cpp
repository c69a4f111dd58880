// One report schedule row for every report: a person with two rows of one year is measured by
// the first row, as it stands, in the T-13 timesheet, the labour-discipline timesheet, the
// lateness reports (by days, brief, the edition's) and the detailed report alike.
#include "listreporttools.h"

#include "reports/detailedreport.h"
#include "reports/disciplinereport.h"
#include "reports/latenessreports.h"
#include "reports/timesheet.h"

using namespace listreports;

namespace {

class ScheduleRowRule : public WeekSuite {};

const QDate kDay11(2024, 3, 11); // a Monday: every schedule of the week has a mode on it

// What each report makes of the person's schedule on the 11th, one line a report.
QStringList whatEveryReportShows(const QString& tab)
{
    ReportSelection s = Only(WeekSelection(kDay11, kDay11), {tab});
    QStringList out;

    // T-13 with work time outside the schedule not counted: the code and the hours.
    TimesheetOptions t13;
    t13.excludeOffSchedule = true;
    const QString cell = RunBuilder([&](ReportWork& w) { return BuildTimesheet(w, t13); }, s).matrix.cell(2 + 10, 1);
    const qsizetype close = cell.indexOf(QLatin1Char(')'));
    out << QStringLiteral("Т-13 ") + cell.left(close + 1)
            + QString::number(cell.mid(close + 1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 'f', 2);

    // The labour-discipline timesheet: the day's code (or "nograph") and the day's cell.
    const ResultGrid d = RunBuilder(BuildDiscipline, s).matrix;
    const QString codes = d.cell(4, 1);
    out << QStringLiteral("дисциплина ") + (codes == QLatin1String(kNoScheduleMark) ? codes : codes.mid(20, 2)) + QLatin1Char(' ')
            + d.cell(11 + 4, 1);

    // The lateness reports on the report schedules.
    out << QStringLiteral("по дням ") + RunBuilder([](ReportWork& w) { return BuildLatenessByDays(w, {3, 108, 216}); }, s)
                                           .matrix.cell(1, 1)
                                           .replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    const ResultGrid brief = RunBuilder([](ReportWork& w) { return BuildLatenessBrief(w, {3, 108, 216}); }, s).matrix;
    out << QStringLiteral("краткий ") + brief.cell(3, 1) + QLatin1Char('/') + brief.cell(4, 1);
    const ResultGrid edition = RunBuilder(BuildEditionLateness, s).matrix;
    for (int r = 1; r < edition.rowCount(); ++r)
        if (edition.cell(0, r).startsWith(tab + QLatin1Char('|')))
            out << QStringLiteral("спецотчет ") + edition.cell(1, r).trimmed();

    // The detailed report: the day (starred for a schedule day), its code, inside and outside.
    const ResultGrid g = RunBuilder([](ReportWork& w) { return BuildDetailed(w, {1, 108, 216, false}); }, s).matrix;
    out << QStringLiteral("детализированный ") + QStringList{g.cell(1, 2), g.cell(2, 2), g.cell(6, 3), g.cell(7, 3)}.join('/');
    return out;
}

} // namespace

// Безграфиков (005) gets two rows of 2024: first a schedule of 10:00-17:00, then the week's
// 09:00-18:00 one. Гостев (006, made an employee here) gets a first row naming no schedule, then
// the 09:00-18:00 one. Both are in 09:20:00-17:30:00 on Monday the 11th. Every report must
// measure 005 by 10:00-17:00 (nothing late, 7 scheduled hours) and 006 as a person without a
// schedule, never by the second row.
TEST_F(ScheduleRowRule, EveryReportTakesTheFirstRowOfTheYearAsItStands)
{
    ExecMain(QStringLiteral("INSERT INTO FB_TRG_R (ID, ID2, NAME, COLOR, FORK) VALUES (1810000000921, 3, '10-17', '', '%1')")
                 .arg(Fork({{10 * 60, 17 * 60}})));
    ExecMain(QStringLiteral("INSERT INTO FB_GRA_R (ID, NAME, VYEAR, PROST, FLAG1) VALUES (1810000000922, 'Короткий', 2024, '%1', 0)")
                 .arg(YearDayCodes(2024, "03")));
    ExecMain(QStringLiteral("UPDATE FB_USR SET GUEST=0 WHERE ID=%1").arg(kGuest));
    // The rows in this order: the table gives them back in the order they were written.
    for (const auto& [user, graph] : {std::pair<qint64, QString>{kNoSchedule, "1810000000922"},
                                      {kNoSchedule, QString::number(kScheduleDay)},
                                      {kGuest, "NULL"},
                                      {kGuest, QString::number(kScheduleDay)}})
        ExecMain(QStringLiteral("INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (%1, 2024, %2)").arg(user).arg(graph));
    qint64 id = 1810000020101;
    for (const qint64 user : {kNoSchedule, kGuest})
        for (const auto& [time, evn] : {std::pair{"09:20:00", 3}, {"17:30:00", 5}})
            ExecMain(QStringLiteral("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, USR) VALUES (%1, '2024-03-11 %2', '%3', %4, 0, %5)")
                         .arg(id++)
                         .arg(QLatin1String(time), kCtrlA)
                         .arg(evn)
                         .arg(user));

    const QStringList firstIsASchedule = whatEveryReportShows(QStringLiteral("005"));
    const QStringList firstIsNone = whatEveryReportShows(QStringLiteral("006"));

    ExecMain("DELETE FROM FB_EVN WHERE ID BETWEEN 1810000020101 AND 1810000020104");
    ExecMain(QStringLiteral("DELETE FROM FB_TDG_R WHERE USERID IN (%1, %2)").arg(kNoSchedule).arg(kGuest));
    ExecMain(QStringLiteral("UPDATE FB_USR SET GUEST=1 WHERE ID=%1").arg(kGuest));
    ExecMain("DELETE FROM FB_GRA_R WHERE ID=1810000000922");
    ExecMain("DELETE FROM FB_TRG_R WHERE ID=1810000000921");

    // 09:20-17:30 against 10:00-17:00: 7 hours scheduled and inside, 70 minutes outside, no mark.
    EXPECT_EQ(firstIsASchedule, QStringList({"Т-13 (R)7.00", "дисциплина 03 9:20,-,17:30,-,8:10,7:00,7:00,-,", "по дням ",
                                             "краткий 0/0", "спецотчет ", "детализированный 11.03.2024 */03/25200/4200"}));
    // A row naming no schedule: T-13 without a schedule (U), no discipline page, the lateness
    // rules find no schedule of that id ("(?2)"), the detailed report measures by the range.
    EXPECT_EQ(firstIsNone, QStringList({"Т-13 (U)8.17", "дисциплина nograph ", "по дням 9:20:00 (?2) / 17:30:00 (?2)",
                                        "краткий 0/0", "спецотчет 9:20:00 (?2)", "детализированный 11.03.2024//29400/"}));
}
