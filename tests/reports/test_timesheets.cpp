// The two timesheets: T-13 (day maps, cleaning, overtime rules, additions, documents, its layout)
// and the labour discipline timesheet (the day cell, the walk, its layout), hand-computed on small
// tables and on the report week; the reports' PDF text for months of 28, 29 and 31 days; the run
// from the report page.
#include "listreporttools.h"

#include "access/timemoderules.h"
#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "reports/disciplinelayout.h"
#include "reports/disciplinereport.h"
#include "reports/timesheet.h"
#include "reports/timesheetlayout.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/timesheetsregister.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace listreports;
using vessar::access::ForkFromIntervals;

namespace {

TimesheetPass in(const char* hm, int day = 4) { return {QDateTime(QDate(2024, 3, day), QTime::fromString(QString::fromLatin1(hm), "HH:mm")), true}; }
TimesheetPass out(const char* hm, int day = 4) { return {QDateTime(QDate(2024, 3, day), QTime::fromString(QString::fromLatin1(hm), "HH:mm")), false}; }

MinuteMap span(int from, int to)
{
    MinuteMap m;
    for (int i = from; i < to; ++i)
        m.set(size_t(i));
    return m;
}

QString directions(const QVector<TimesheetPass>& passes)
{
    QString s;
    for (const TimesheetPass& p : passes)
        s += (p.entry ? QStringLiteral("i") : QStringLiteral("o")) + p.dt.toString("HHmm") + QLatin1Char(' ');
    return s.trimmed();
}

// Report time modes: id2 1 09:00-18:00, id2 2 09:00-13:00 and 14:00-18:00, id2 3 a six-hour mode.
ReportTimeModes testModes()
{
    ReportTimeModes m;
    m.add(1, ForkFromIntervals({{540, 1080}}));
    m.add(2, ForkFromIntervals({{540, 780}, {840, 1080}}));
    m.add(3, ForkFromIntervals({{540, 900}}));
    return m;
}

} // namespace

TEST(Timesheet, CleaningOfTheDaysPasses)
{
    const QVector<TimesheetPass> day = {out("07:00"), in("08:00"), in("08:10"), out("12:00"), out("12:05"),
                                        in("13:00"), out("17:00"), in("19:00")};
    EXPECT_EQ(directions(CleanDayPasses(day, false)), "o0700 i0810 o1200 i1300 o1700 i1900");
    EXPECT_EQ(directions(CleanDayPasses(day, true)), "i0800 o1700");
    EXPECT_EQ(directions(CleanDayPasses({out("06:00"), out("07:00")}, true)), "o0700");
    EXPECT_EQ(directions(CleanDayPasses({in("22:00")}, true)), "i2200");
    EXPECT_EQ(directions(CleanDayPasses({}, false)), "");
}

// The day maps count from the entry minute up to the exit minute: 09:00-18:00 is 540 minutes.
TEST(Timesheet, DayMapsWithCarryOverAndOpenPeriods)
{
    QVector<QVector<TimesheetPass>> days(31);
    days[3] = {in("09:00", 4), out("18:00", 4)};
    days[4] = {in("22:00", 5)};
    days[5] = {out("06:00", 6), in("08:00", 6), out("08:00", 6)};
    for (bool open : {false, true}) {
        const QVector<MinuteMap> m = TimesheetDayMaps(days, open);
        EXPECT_EQ(m[3].count(), 540u);
        EXPECT_FALSE(m[3].test(1080));
        EXPECT_EQ(m[4].count(), 120u); // 22:00 to midnight
        EXPECT_EQ(m[5].count(), 360u); // midnight to 06:00; 08:00-08:00 nothing
        EXPECT_EQ(m[0].count(), 0u);
    }

    // A stay over two midnights fills the day between.
    QVector<QVector<TimesheetPass>> long_(31);
    long_[1] = {in("20:00", 2)};
    long_[3] = {out("04:00", 4)};
    const QVector<MinuteMap> l = TimesheetDayMaps(long_, false);
    EXPECT_EQ(l[1].count(), 240u);
    EXPECT_EQ(l[2].count(), 1440u);
    EXPECT_EQ(l[3].count(), 240u);

    // An entry on the 10th without a later exit: ticked, the 10th from the entry and every later
    // day in full; unticked, nothing after the entry.
    QVector<QVector<TimesheetPass>> open(31);
    open[9] = {in("08:00", 10), out("12:00", 10), in("13:00", 10)};
    const QVector<MinuteMap> on = TimesheetDayMaps(open, true);
    EXPECT_EQ(on[9].count(), 240u + 660u);
    EXPECT_EQ(on[10].count(), 1440u);
    EXPECT_EQ(on[30].count(), 1440u);
    const QVector<MinuteMap> off = TimesheetDayMaps(open, false);
    EXPECT_EQ(off[9].count(), 240u);
    EXPECT_EQ(off[10].count(), 0u);

    // Ticked, a first pass that is an exit on the 3rd counts from midnight of the 3rd only.
    QVector<QVector<TimesheetPass>> exitFirst(31);
    exitFirst[2] = {out("07:30", 3)};
    const QVector<MinuteMap> e = TimesheetDayMaps(exitFirst, true);
    EXPECT_EQ(e[2].count(), 450u);
    EXPECT_EQ(e[0].count() + e[1].count(), 0u);
    EXPECT_EQ(TimesheetDayMaps(exitFirst, false)[2].count(), 0u);
}

// Presence 08:00-19:00 (660 minutes) on a day of mode 2 (09-13, 14-18), each option alone.
TEST(Timesheet, DayCellsForTheOptionsTable)
{
    const ReportTimeModes modes = testModes();
    const MinuteMap day = span(480, 1140);
    struct Case {
        const char* what;
        TimesheetOptions o;
        int code;
        bool schedule;
        const char* cell;
    } cases[] = {
        {"rule 0", {}, 2, true, "(R)11"},
        {"exclude", {true, true, 0, 0, false, 4}, 2, true, "(R)8"},
        {"rule 1 morning", {false, true, 0, 0, false, 1}, 2, true, "(R)10"},
        {"rule 2 evening", {false, true, 0, 0, false, 2}, 2, true, "(R)10"},
        {"rule 3 breaks", {false, true, 0, 0, false, 3}, 2, true, "(R)10"},
        {"rule 4 all", {false, true, 0, 0, false, 4}, 2, true, "(R)8"},
        {"rule 5 morning+evening", {false, true, 0, 0, false, 5}, 2, true, "(R)9"},
        {"rule 6 morning+breaks", {false, true, 0, 0, false, 6}, 2, true, "(R)9"},
        {"rule 7 evening+breaks", {false, true, 0, 0, false, 7}, 2, true, "(R)9"},
        {"30 per day", {false, false, 30, 0, false, 0}, 2, true, "(R)11,5"},
        {"rule 4 + 30 per day, from the unmasked day", {false, true, 30, 0, false, 4}, 2, true, "(R)8,5"},
        {"10 per hour", {false, false, 10, 1, false, 0}, 2, true, "(R)12,8333333333333"},
        {"day off", {}, 0, true, "(V)11"},
        {"day off with a rule", {false, true, 0, 0, false, 2}, 0, true, "(V)0"},
        {"day off with exclude", {true, true, 0, 0, false, 4}, 0, true, "(V)0"},
        {"no schedule ignores the rules", {false, true, 0, 0, false, 4}, 0, false, "(U)11"},
        {"a code naming no mode: nothing scheduled", {true, true, 0, 0, false, 4}, 9, true, "(R)0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimesheetDayCell(day, c.schedule, c.code, modes, c.o, nullptr), c.cell) << c.what;

    // 8 h 15 min with 10 minutes per hour: 82.5 goes to the even 82.
    TimesheetOptions perHour{false, false, 10, 1, false, 0};
    EXPECT_EQ(TimesheetDayCell(span(540, 1035), true, 1, modes, perHour, nullptr), "(R)" + TimesheetNumberText(577 / 60.0));
    // No presence: no addition.
    EXPECT_EQ(TimesheetDayCell(MinuteMap(), true, 1, modes, {false, false, 30, 0, false, 0}, nullptr), "(R)0");
    EXPECT_EQ(TimesheetDayCell(MinuteMap(), false, 0, modes, {}, nullptr), "(U)0");
}

TEST(Timesheet, DocumentsCorrectTheHours)
{
    const ReportTimeModes modes = testModes();
    const TimesheetOptions none;
    const TimesheetOptions exclude{true, true, 0, 0, false, 4};
    TimesheetDocument adds{{}, {}, "К", 480, 1};
    TimesheetDocument bySchedule{{}, {}, "К", 0, 1};
    TimesheetDocument subtracts{{}, {}, "Б", 120, -1};
    TimesheetDocument sickDay{{}, {}, "Б", 0, -1};
    TimesheetDocument neutral{{}, {}, "ОТ", 0, 0};
    TimesheetDocument gone{{}, {}, QString(), 0, std::nullopt};
    const MinuteMap nine = span(540, 1080);
    EXPECT_EQ(TimesheetDayCell(MinuteMap(), true, 1, modes, none, &adds), "(К)8");
    EXPECT_EQ(TimesheetDayCell(MinuteMap(), true, 3, modes, exclude, &adds), "(К)6");
    EXPECT_EQ(TimesheetDayCell(nine, true, 1, modes, none, &bySchedule), "(К)18");
    EXPECT_EQ(TimesheetDayCell(nine, true, 1, modes, exclude, &bySchedule), "(К)9");
    EXPECT_EQ(TimesheetDayCell(MinuteMap(), false, 0, modes, none, &bySchedule), "(К)0");
    EXPECT_EQ(TimesheetDayCell(nine, true, 1, modes, none, &subtracts), "(Б)7");
    EXPECT_EQ(TimesheetDayCell(span(540, 600), true, 1, modes, none, &sickDay), "(Б)0");
    EXPECT_EQ(TimesheetDayCell(nine, true, 1, modes, none, &neutral), "(ОТ)9");
    EXPECT_EQ(TimesheetDayCell(nine, true, 1, modes, none, &gone), "()9");
}

TEST(Timesheet, TheLayoutsDayCells)
{
    struct Case {
        const char* cell;
        const char* code;
        const char* hours;
        double worked;
    } cases[] = {
        {"(R)8,456", "Я", "8,46", 8.46}, {"(R)26", "Я", "24", 24},    {"(V)0", "В", "0", -1},
        {"(R)0", "НН", "0", -1},         {"(Б)0", "Б", "0", -1},      {"(V)4,5", "РВ", "4,5", 4.5},
        {"(U)0", "", "0", -1},           {"(U)2,125", "", "2,12", 2.12}, {"(К)18", "К", "18", 18},
    };
    for (const Case& c : cases) {
        const TimesheetLayout::DayShown d = TimesheetLayout::showDay(QString::fromUtf8(c.cell));
        EXPECT_EQ(d.code, QString::fromUtf8(c.code)) << c.cell;
        EXPECT_EQ(d.hours, QString::fromUtf8(c.hours)) << c.cell;
        EXPECT_EQ(d.worked.value_or(-1), c.worked) << c.cell;
    }
}

TEST(Discipline, TheDayCell)
{
    const QString day = ForkFromIntervals({{540, 1080}});
    const QString breaks = ForkFromIntervals({{540, 780}, {840, 1080}});
    struct Case {
        const char* what;
        MinuteMap presence;
        QString fork;
        const char* cell;
    } cases[] = {
        {"on time", span(540, 1080), day, "9:00,-,18:00,-,9:00,9:00,9:00,-,"},
        {"late and early", span(560, 1050), day, "9:20,0:20,17:30,0:30,8:10,9:00,8:10,0:50,"},
        {"around a break", span(510, 1050), breaks, "8:30,-,17:30,0:30,9:00,8:00,7:30,0:30,"},
        {"no mode", span(600, 720), QString(), "10:00,-,12:00,-,2:00,0:00,-,-,"},
        {"no presence", MinuteMap(), day, "-,-,-,-,-,-,-,-,"},
        {"short fork", span(540, 600), day.left(100), "error"},
        {"outside the mode", span(1140, 1200), day, "19:00,10:00,20:00,-,1:00,9:00,-,9:00,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisciplineCell(c.presence, c.fork), c.cell) << c.what;
    QString bad = day;
    bad[0] = QLatin1Char('x');
    EXPECT_THROW(DisciplineCell(span(540, 600), bad), std::runtime_error);
}

namespace {

class TimesheetWeek : public WeekSuite {
protected:
    static ReportSelection month(QDate day, bool open = true)
    {
        ReportSelection s = WeekSelection(day, day);
        s.options.openPeriods = open;
        ForceWholeMonth(s);
        for (ReportPerson& p : s.people) {
            p.cells[PeopleDepartment] = QStringLiteral("Цех");
            p.cells[PeoplePosition] = QStringLiteral("Слесарь");
        }
        return s;
    }
    static ResultGrid t13(const ReportSelection& s, const TimesheetOptions& o = {})
    {
        return RunBuilder([&o](ReportWork& w) { return BuildTimesheet(w, o); }, s).matrix;
    }
    // Day cells d1..d2 of a person row joined with blanks.
    static std::string days(const ResultGrid& g, int row, int d1, int d2)
    {
        QStringList out;
        for (int d = d1; d <= d2; ++d)
            out << g.cell(d + 1, row);
        return out.join(QLatin1Char(' ')).toStdString();
    }
};

} // namespace

// March 2024, every option off, open periods ticked (rows: 001..006 in list order):
//   001 Mon 4..Wed 6 09:00-18:00 = 9 h; Thu 7 9 h + a trip by the schedule (+9) = 18;
//       the inactive sick document of Mon 4 counts nothing; Fri 8 a holiday
//   002 Mon 4 midnight-06:00 (the month begins inside) + 22:00-midnight = 8, Tue 8, Wed 6;
//       Sun 10 22:00 still inside: 2 h, then every later day in full
//   003 at B 08:30-17:30 = 9 h Mon; Tue, Wed sick 120 min a day: 7; Thu at C 08:30-17:00 = 8,5
//   004 the later entry 09:00:40 and the earlier exit 18:00:00: 9 h Mon, Tue; Wed on leave (rule 0)
//   005 no report schedule: U; Wed 10:00-12:00 at D = 2; Thu in and out in one second = 0
//   006 no report schedule: U; Tue 10:00-12:30 = 2,5
TEST_F(TimesheetWeek, TheMonthsCells)
{
    const ResultGrid g = t13(month(kMonday));
    ASSERT_EQ(g.rowCount(), 7);
    EXPECT_EQ(g.row(0).size(), 33);
    EXPECT_EQ(g.cell(2, 0), "01.03.2024");
    EXPECT_EQ(g.cell(0, 1), "Дневной Иван Иванович");
    EXPECT_EQ(g.cell(1, 1), "001");
    EXPECT_EQ(days(g, 1, 1, 12), "(R)0 (V)0 (V)0 (R)9 (R)9 (R)9 (К)18 (V)0 (V)0 (V)0 (R)0 (R)0");
    EXPECT_EQ(days(g, 2, 3, 12), "(V)0 (R)8 (R)8 (R)6 (R)0 (V)0 (V)0 (V)2 (R)24 (R)24");
    EXPECT_EQ(g.cell(32, 2), "(V)24"); // Sunday 31
    EXPECT_EQ(days(g, 3, 4, 8), "(R)9 (Б)7 (Б)7 (R)8,5 (V)0");
    EXPECT_EQ(days(g, 4, 4, 7), "(R)9 (R)9 (ОТ)0 (R)0");
    EXPECT_EQ(days(g, 5, 5, 8), "(U)0 (U)2 (U)0 (U)0");
    EXPECT_EQ(days(g, 6, 4, 6), "(U)0 (U)2,5 (U)0");

    // Unticked: Ночной keeps 22:00-midnight of Mon, and nothing after Sunday's entry.
    const ResultGrid off = t13(month(kMonday, false));
    EXPECT_EQ(days(off, 2, 4, 11), "(R)2 (R)8 (R)6 (R)0 (V)0 (V)0 (V)0 (R)0");
    EXPECT_EQ(days(off, 1, 4, 7), "(R)9 (R)9 (R)9 (К)18");

    // The evening ban on Ночной's night shifts: nothing after 18:00 counts.
    const ResultGrid evening = t13(month(kMonday), {false, true, 0, 0, false, 2});
    EXPECT_EQ(days(evening, 2, 4, 6), "(R)6 (R)6 (R)6");
    EXPECT_EQ(days(evening, 2, 9, 11), "(V)0 (V)0 (R)18");

    // February 2024 has 29 days and the leap day's shift.
    const ResultGrid feb = t13(month(kLeapDay));
    EXPECT_EQ(feb.row(0).size(), 31);
    EXPECT_EQ(feb.cell(30, 1), "(R)9");
}

// A schedule row naming no schedule counts as none (U); of overlapping documents the newest by
// its date of making wins, the same on every run.
TEST_F(TimesheetWeek, NoScheduleRowAndOverlappingDocuments)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    db.exec("INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (:u, 2024, 8888)", {{"u", kNoSchedule}});
    const char* doc = "INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, "
                      "DACT, FLAG1) VALUES (:id, 'x', :made, 'admin', :t, :u, '', '', '', '2024-03-11', '2024-03-12', 2, 1, 0)";
    db.exec(doc, {{"id", qint64(1810000000901)}, {"made", QDateTime(QDate(2024, 3, 1), QTime(9, 0))}, {"t", kTripType}, {"u", kDay}});
    db.exec(doc, {{"id", qint64(1810000000903)}, {"made", QDateTime(QDate(2024, 3, 2), QTime(9, 0))}, {"t", kLeaveType}, {"u", kDay}});
    db.exec(doc, {{"id", qint64(1810000000902)}, {"made", QDateTime(QDate(2024, 3, 2), QTime(9, 0))}, {"t", kSickType}, {"u", kDay}});
    const ResultGrid g = t13(month(kMonday));
    EXPECT_EQ(days(g, 5, 5, 7), "(U)0 (U)2 (U)0");
    // The newest by its date of making; made the same moment: the lower id (the sick note, which
    // takes the scheduled 9 h off the day).
    EXPECT_EQ(days(g, 1, 11, 13), "(Б)0 (Б)0 (R)0");
    db.exec("DELETE FROM FB_DO WHERE ID>=1810000000901 AND ID<=1810000000903");
    db.exec("DELETE FROM FB_TDG_R WHERE USERID=:u", {{"u", kNoSchedule}});
}

// Two report schedule rows of one person for the year: the first read holds. Дневной's own row
// (the 09:00-18:00 week) comes first; a later row naming the week with a lunch break changes
// nothing, which shows once time outside the schedule is left out (9 h, not 8).
TEST_F(TimesheetWeek, TheFirstScheduleRowOfTheYearHolds)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    const TimesheetOptions onlyScheduled{true, false, 0, 0, false, 0};
    EXPECT_EQ(days(t13(month(kMonday), onlyScheduled), 1, 4, 6), "(R)9 (R)9 (R)9");
    db.exec("INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (:u, 2024, :g)", {{"u", kDay}, {"g", kScheduleBreak}});
    EXPECT_EQ(days(t13(month(kMonday), onlyScheduled), 1, 4, 6), "(R)9 (R)9 (R)9");
    db.exec("DELETE FROM FB_TDG_R WHERE USERID=:u AND GRAPH1=:g", {{"u", kDay}, {"g", kScheduleBreak}});
}

// First entry - last exit only: on Ночной's Monday and Tuesday the 06:00 exit comes before the
// day's first entry (22:00) and is dropped, so only Wednesday's lone 06:00 exit closes Tuesday's
// night (22:00-06:00); Двойнов keeps 09:00:00 and 18:00:20.
TEST_F(TimesheetWeek, FirstEntryLastExit)
{
    const ResultGrid g = t13(month(kMonday), {false, false, 0, 0, true, 0});
    EXPECT_EQ(days(g, 2, 4, 6), "(R)0 (R)2 (R)6");
    EXPECT_EQ(days(g, 4, 4, 5), "(R)9 (R)9");
}

// March 2024: the cells of each day (the week fixture's people; 005 and 006 have no schedule).
TEST_F(TimesheetWeek, DisciplineCellsOfEachDay)
{
    const ResultGrid g = RunBuilder(BuildDiscipline, month(kMonday)).matrix;
    ASSERT_EQ(g.rowCount(), 7);
    EXPECT_EQ(g.row(1).mid(0, 4), QStringList({"001", "Дневной Иван Иванович", "Цех", "Слесарь"}));
    EXPECT_EQ(g.cell(4, 1), YearDayCodes(2024, "01").mid(2 * 62, 62));
    for (int d : {4, 5, 6, 7})
        EXPECT_EQ(g.cell(d + 4, 1), "9:00,-,18:00,-,9:00,9:00,9:00,-,") << d;
    for (int d : {1, 2, 3, 8, 9, 10, 11, 31})
        EXPECT_EQ(g.cell(d + 4, 1), "") << d;
    // Night shifts: a stay never runs over midnight.
    EXPECT_EQ(g.cell(4, 2).size(), 62);
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(g.cell(d + 4, 2), "") << d;
    for (int d : {4, 5, 6})
        EXPECT_EQ(g.cell(d + 4, 3), "8:30,-,17:30,0:30,9:00,8:00,7:30,0:30,") << d;
    EXPECT_EQ(g.cell(7 + 4, 3), "8:30,-,17:00,1:00,8:30,8:00,7:00,1:00,");
    for (int d : {4, 5})
        EXPECT_EQ(g.cell(d + 4, 4), "9:00,-,18:00,-,9:00,9:00,9:00,-,") << d;
    EXPECT_EQ(g.cell(6 + 4, 4), "");
    EXPECT_EQ(g.cell(4, 5), "nograph");
    EXPECT_EQ(g.cell(4, 6), "nograph");
    EXPECT_EQ(g.cell(10, 5), "");
    EXPECT_TRUE(DisciplineRowShown(g, 1, true));
    EXPECT_FALSE(DisciplineRowShown(g, 2, true));
    EXPECT_TRUE(DisciplineRowShown(g, 2, false));
    EXPECT_FALSE(DisciplineRowShown(g, 5, false));

    // A person without a pass in the month: empty column 4.
    const ResultGrid april = RunBuilder(BuildDiscipline, month(QDate(2024, 4, 1))).matrix;
    EXPECT_EQ(april.cell(4, 1), "");
}

namespace {

QString preparedText(vessar::report::Report r) { return PdfText(vessar::report::PrepareReport(r)); }

} // namespace

// The PDF text of both reports for months of 28, 29 and 31 days.
TEST_F(TimesheetWeek, PdfTextOfBothReports)
{
    const QDate today(2024, 4, 2);
    struct Month {
        QDate day;
        int days;
    } months[] = {{QDate(2023, 2, 1), 28}, {kLeapDay, 29}, {kMonday, 31}};
    for (const Month& m : months) {
        const ReportSelection s = month(m.day);
        const ResultGrid g = t13(s, {false, false, 15, 0, false, 0});
        const QString text = preparedText(TimesheetLayout::make(g, s, {false, false, 15, 0, false, 0}, today));
        const QString last = QDate(m.day.year(), m.day.month(), m.days).toString("dd.MM.yyyy");
        EXPECT_TRUE(text.contains("ТАБЕЛЬ")) << m.days;
        EXPECT_TRUE(text.contains("0301008"));
        EXPECT_TRUE(text.contains(last)) << last.toStdString();
        EXPECT_TRUE(text.contains("Примечание: К отработанному времени прибавленно 15 мин. на день"));
        EXPECT_TRUE(text.contains("Гостев Григорий Григорьевич"));

        const ResultGrid d = RunBuilder(BuildDiscipline, s).matrix;
        const QString dt = preparedText(DisciplineLayout::make(d, s, m.day, today));
        if (m.days == 28) {
            EXPECT_FALSE(dt.contains("Дневной")); // no schedules of 2023: no page
            continue;
        }
        EXPECT_TRUE(dt.contains("Табель трудовой дисциплины"));
        EXPECT_TRUE(dt.contains(QStringLiteral("%1.2024").arg(m.day.month())));
        EXPECT_TRUE(dt.contains("Присутcтвие фактическое"));
        EXPECT_EQ(dt.contains(" 31"), m.days == 31);
    }

    // March in detail: the people's lines of T-13 and the discipline's day headers.
    const ReportSelection s = month(kMonday);
    const QString text = preparedText(TimesheetLayout::make(t13(s), s, {}, today));
    // Дневной's first half: codes, then hours, the sixteenth place "X", the days worked and hours.
    EXPECT_TRUE(LinesWith(text, "Я").contains("НН В В Я Я Я К В В В НН НН НН НН НН X 4"));
    EXPECT_TRUE(LinesWith(text, "18").contains("0 0 0 9 9 9 18 0 0 0 0 0 0 0 0 X 45"))
        << LinesWith(text, "18").join("\n").toStdString();
    EXPECT_EQ(LinesWith(text, "Дневной Иван Иванович"), QStringList({"1 Дневной Иван Иванович 001"}));
    const QString dt = preparedText(DisciplineLayout::make(RunBuilder(BuildDiscipline, s).matrix, s, kMonday, today));
    EXPECT_TRUE(dt.contains("3 ВС")) << dt.toStdString();
    EXPECT_TRUE(dt.contains("31 ВС"));
    EXPECT_TRUE(dt.contains("ПР"));
}

// The page: the question answered No and a cancelled options dialog build nothing and leave the
// period; the checks' messages come after the month is set; the reports reach their preview.
class TimesheetPage : public TimesheetWeek {
protected:
    void SetUp() override
    {
        TimesheetWeek::SetUp();
        RegisterTimesheetReports();
        script = std::make_unique<vessar::ui::MessageScript>();
        page = std::make_unique<ReportPagePanel>();
        page->resize(1300, 800);
        page->show();
        page->OpenSection();
        page->startDate->setDate(QDate(2024, 3, 5));
        page->endDate->setDate(QDate(2024, 3, 6));
    }
    void TearDown() override
    {
        page.reset();
        script.reset();
    }
    std::unique_ptr<vessar::ui::MessageScript> script;
    std::unique_ptr<ReportPagePanel> page;
};

TEST_F(TimesheetPage, DisciplineFromTheButton)
{
    page->reportList->setCurrentIndex(kDisciplinePosition);
    script->answer(vessar::ui::Button::No);
    page->buildButton->click();
    ASSERT_EQ(script->records().size(), 1u);
    EXPECT_EQ(script->records()[0].caption, "Внимание!");
    EXPECT_EQ(page->startDate->date(), QDate(2024, 3, 5)); // untouched
    EXPECT_EQ(page->findChild<vessar::report::PreviewWindow*>(), nullptr);

    script->answer(vessar::ui::Button::Yes);
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны пользователи.");
    EXPECT_EQ(page->startDate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(page->endDate->date(), QDate(2024, 3, 31));
    EXPECT_EQ(page->startHour->text(), "0"); // padded only after the checks
    EXPECT_EQ(page->endHour->text(), "23");
    page->tickAllPeople->click();
    script->answer(vessar::ui::Button::Yes);
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны контроллеры.");
    EXPECT_EQ(page->findChild<vessar::report::PreviewWindow*>(), nullptr);

    page->onTickAllControllers();
    script->clear();
    script->answer(vessar::ui::Button::Yes);
    page->buildButton->click();
    EXPECT_EQ(script->records().size(), 1u);
    auto* preview = page->findChild<vessar::report::PreviewWindow*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->preview()->report()->pageCount(), 4); // 001..004
    EXPECT_TRUE(preview->preview()->report()->pageTexts(0).contains("Дневной Иван Иванович"));
    delete preview;

    // Nobody with a schedule: the three-line box, then the empty report.
    page->startDate->setDate(QDate(2023, 2, 10));
    script->clear();
    script->answer(vessar::ui::Button::Yes);
    page->buildButton->click();
    ASSERT_EQ(script->records().size(), 2u);
    EXPECT_EQ(script->records()[1].caption, "Отчет");
    EXPECT_EQ(script->records()[1].text, DisciplineLayout::noDataText());
    preview = page->findChild<vessar::report::PreviewWindow*>();
    ASSERT_TRUE(preview);
    delete preview;
}

TEST_F(TimesheetPage, T13FromTheButton)
{
    page->reportList->setCurrentIndex(kTimesheetPosition);
    ReportOptionsDialog* d = ReportOptionsDialog::instance(page.get());
    QTimer::singleShot(0, d, [d] { d->cancelTimesheet->click(); });
    page->buildButton->click();
    EXPECT_TRUE(script->records().empty());
    EXPECT_EQ(page->startDate->date(), QDate(2024, 3, 5));
    EXPECT_EQ(page->findChild<vessar::report::PreviewWindow*>(), nullptr);

    page->tickAllPeople->click();
    page->onTickAllControllers();
    QTimer::singleShot(0, d, [d] { d->buildTimesheet->click(); });
    page->buildButton->click();
    EXPECT_TRUE(script->records().empty()) << script->lastText().toStdString();
    EXPECT_EQ(page->startDate->date(), QDate(2024, 3, 1));
    auto* preview = page->findChild<vessar::report::PreviewWindow*>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->preview()->report()->pageTexts(0).contains("Ночной Пётр Петрович"));
    delete preview;
}

// A report time mode's fork cut short gives the day "error", which the layout shows as "E"; a fork
// with a character that is no hexadecimal digit fails the run: the error shows and no report.
TEST_F(TimesheetPage, BadForks)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    const QString fork = db.scalar("SELECT fork FROM fb_trg_r WHERE id2=1").toString();
    db.exec("UPDATE fb_trg_r SET fork=:f WHERE id2=1", {{"f", fork.left(100)}});
    const ReportSelection s = month(kMonday);
    const ResultGrid g = RunBuilder(BuildDiscipline, s).matrix;
    EXPECT_EQ(g.cell(4 + 4, 1), "error");
    const QString text = preparedText(DisciplineLayout::make(g, s, kMonday, QDate(2024, 4, 2)));
    EXPECT_FALSE(LinesWith(text, "Первый приход в").isEmpty());
    EXPECT_TRUE(LinesWith(text, "Первый приход в")[0].contains("E E E E")) << text.toStdString();

    QString bad = fork;
    bad[3] = QLatin1Char('x');
    db.exec("UPDATE fb_trg_r SET fork=:f WHERE id2=1", {{"f", bad}});
    page->reportList->setCurrentIndex(kDisciplinePosition);
    page->tickAllPeople->click();
    page->onTickAllControllers();
    script->answer(vessar::ui::Button::Yes);
    page->buildButton->click();
    db.exec("UPDATE fb_trg_r SET fork=:f WHERE id2=1", {{"f", fork}});
    ASSERT_EQ(script->records().size(), 2u);
    EXPECT_TRUE(script->lastText().startsWith("Не удалось построить отчет.\n")) << script->lastText().toStdString();
    EXPECT_EQ(page->findChild<vessar::report::PreviewWindow*>(), nullptr);
}
