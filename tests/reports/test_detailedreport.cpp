// The detailed report: its rows on the week in both modes (pairing, marks, the split by the range
// and by the report time modes), a schedule day ending 17:30, and its layout with breaks, totals
// and the footnote, read back from the PDF.
#include "listreporttools.h"
#include "access/timemoderules.h"

#include "platform/report/reportengine.h"
#include "reports/detailedlayout.h"
#include "reports/detailedreport.h"

using namespace listreports;

namespace {

using Rows = QList<QStringList>;

class DetailedWeek : public WeekSuite {};

ReportResult detailed(int mode, const ReportSelection& s)
{
    return RunBuilder([&](ReportWork& w) { return BuildDetailed(w, {mode, 108, 216, false}); }, s);
}

QStringList row(QStringList cells)
{
    while (cells.size() < 10)
        cells << QString();
    return cells;
}

QStringList sums(const char* kind, const char* length, const char* in, const char* out)
{
    return {QString::fromUtf8(kind), QString::fromUtf8(length), QString::fromUtf8(in), QString::fromUtf8(out)};
}

// The rows as "kind/col1/col2/..." without the empty cells at the end, for readable failures.
std::vector<std::string> lines(const Rows& rows)
{
    std::vector<std::string> out;
    for (QStringList r : rows) {
        while (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        out.push_back(r.join('/').toStdString());
    }
    return out;
}


} // namespace

// The range 09:00-18:00 for everybody. Ночной's entries stay open at the end of every day: no
// row at all. Двойнов's second entry replaces the first and is late by 40 seconds; his second
// exit is ignored. Обратный came before 09:00 (split) and left early. Безграфиков's exit at D
// shows the controller's id; his in and out in one second make an interval of 0.
TEST_F(DetailedWeek, RowsOnTheRange)
{
    const ReportResult r = detailed(2, WeekSelection());
    const QString A = QStringLiteral("Главный вход");
    Rows expected = {row({})};
    expected << sums("user", "Дневной", "Иван", "Иванович");
    for (const char* d : {"04.03.2024", "05.03.2024", "06.03.2024", "07.03.2024"}) {
        expected << row({"data", d, ""}) << row({"interval", "9:00:00", "18:00:00", "32400", A, A, "32400", ""})
                 << sums("d_sum", "32400", "32400", "0");
    }
    expected << sums("u_sum", "129600", "129600", "0");
    expected << sums("user", "Обратный", "Олег", "Олегович");
    for (const char* d : {"04.03.2024", "05.03.2024", "06.03.2024"})
        expected << row({"data", d, ""})
                 << row({"interval", "8:30:00", "17:30:00", "32400", "Турникет обратный", "Турникет обратный", "30600", "1800", "", "r"})
                 << sums("d_sum", "32400", "30600", "1800");
    expected << row({"data", "07.03.2024", ""})
             << row({"interval", "8:30:00", "17:00:00", "30600", "Калитка", "Калитка", "28800", "1800", "", "r"})
             << sums("d_sum", "30600", "28800", "1800") << sums("u_sum", "127800", "120600", "7200");
    expected << sums("user", "Двойнов", "Дмитрий", "Дмитриевич");
    for (const char* d : {"04.03.2024", "05.03.2024"})
        expected << row({"data", d, ""}) << row({"interval", "9:00:40", "18:00:00", "32360", A, A, "32360", "", "o", ""})
                 << sums("d_sum", "32360", "32360", "0");
    expected << sums("u_sum", "64720", "64720", "0");
    expected << sums("user", "Безграфиков", "Борис", "Борисович") << row({"data", "06.03.2024", ""})
             << row({"interval", "10:00:00", "12:00:00", "7200", A, "0000000000D4", "7200", "", "o", "r"})
             << sums("d_sum", "7200", "7200", "0") << row({"data", "07.03.2024", ""})
             << row({"interval", "13:00:00", "13:00:00", "0", A, A, "0", "", "o", "r"}) << sums("d_sum", "0", "0", "0")
             << sums("u_sum", "7200", "7200", "0");
    expected << sums("user", "Гостев", "Григорий", "Григорьевич") << row({"data", "05.03.2024", ""})
             << row({"interval", "10:00:00", "12:30:00", "9000", A, A, "9000", "", "o", "r"}) << sums("d_sum", "9000", "9000", "0")
             << sums("u_sum", "9000", "9000", "0");
    EXPECT_EQ(lines(GridRows(r.matrix)), lines(expected));
}

// Mode 1: the report schedules of the day's year. Обратный's mode has a break 13:00-14:00, so
// 8:30-17:30 holds 7.5 scheduled hours; people without a schedule keep the range.
TEST_F(DetailedWeek, RowsOnReportSchedules)
{
    const ResultGrid g = detailed(1, Only(WeekSelection(), {"001", "003", "005"})).matrix;
    EXPECT_EQ(lines({g.row(2), g.row(3)}), lines({row({"data", "04.03.2024 *", "01"}),
                                                  row({"interval", "9:00:00", "18:00:00", "32400", "Главный вход", "Главный вход", "32400"})}));
    QStringList reverse;
    for (int i = 0; i < g.rowCount(); ++i)
        if (g.cell(0, i) == "interval" && g.cell(4, i) != "Главный вход")
            reverse << g.row(i).mid(1).join('/');
    EXPECT_EQ(reverse, QStringList({"8:30:00/17:30:00/32400/Турникет обратный/Турникет обратный/27000/5400//r",
                                    "8:30:00/17:30:00/32400/Турникет обратный/Турникет обратный/27000/5400//r",
                                    "8:30:00/17:30:00/32400/Турникет обратный/Турникет обратный/27000/5400//r",
                                    "8:30:00/17:00:00/30600/Калитка/Калитка/25200/5400//r"}));
    bool rangeDay = false;
    for (int i = 0; i < g.rowCount(); ++i)
        rangeDay = rangeDay || (g.cell(0, i) == "data" && g.cell(1, i) == "06.03.2024");
    EXPECT_TRUE(rangeDay); // Безграфиков: no star
}

// A schedule day ending 17:30: an exit at 17:31 is not early (the end of the last scheduled
// minute is the bound); the break 12:00-13:00 is work time of that mode; a "*" day without a
// loaded mode and a "00" day count every break as non-work time.
TEST_F(DetailedWeek, AModeEndingHalfPastAndItsBreaks)
{
    ExecMain(QStringLiteral("INSERT INTO FB_TRG_R (ID, ID2, NAME, COLOR, FORK) VALUES (1810000000911, 3, 'до 17:30', '', '%1')")
             .arg(Fork({{9 * 60, 17 * 60 + 30}})));
    ExecMain(QStringLiteral("INSERT INTO FB_GRA_R (ID, NAME, VYEAR, PROST, FLAG1) VALUES (1810000000912, 'Полчаса', 2024, '%1', 0)")
             .arg(YearDayCodes(2024, "03")));
    ExecMain(QStringLiteral("INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (%1, 2024, 1810000000912)").arg(kNoSchedule));
    qint64 id = 1810000020001;
    for (const auto& [time, evn] : {std::pair{"08:30:00", 3}, {"12:00:00", 5}, {"13:00:00", 3}, {"17:31:00", 5}})
        ExecMain(QStringLiteral("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, USR) VALUES (%1, '2024-03-11 %2', '%3', %4, 0, %5)")
                 .arg(id++).arg(QLatin1String(time), kCtrlA).arg(evn).arg(kNoSchedule));
    const ReportSelection s = Only(WeekSelection(QDate(2024, 3, 11), QDate(2024, 3, 11)), {"005"});
    const ReportResult r = detailed(1, s);
    const QHash<QString, QString> modes = SharedLatenessTables().modes;
    ExecMain("DELETE FROM FB_EVN WHERE ID BETWEEN 1810000020001 AND 1810000020004");
    ExecMain(QStringLiteral("DELETE FROM FB_TDG_R WHERE USERID=%1").arg(kNoSchedule));
    ExecMain("DELETE FROM FB_GRA_R WHERE ID=1810000000912");
    ExecMain("DELETE FROM FB_TRG_R WHERE ID=1810000000911");

    const QString A = QStringLiteral("Главный вход");
    EXPECT_EQ(lines(GridRows(r.matrix)), lines(Rows({row({}), sums("user", "Безграфиков", "Борис", "Борисович"),
                                        row({"data", "11.03.2024 *", "03"}),
                                        row({"interval", "8:30:00", "12:00:00", "12600", A, A, "10800", "1800"}),
                                        row({"interval", "13:00:00", "17:31:00", "16260", A, A, "16200", "60"}),
                                        sums("d_sum", "28860", "27000", "1860"), sums("u_sum", "28860", "27000", "1860")})));

    DetailedOptions o{1, 108, 216, false};
    vessar::report::Report layout = DetailedLayout(r.matrix, s, o, modes, DetailedPeriodLine(s));
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"детализированный\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Период c 11.03.2024 00:00 по 11.03.2024 23:59"));
    EXPECT_TRUE(text.contains("Рабочее время c 9:00:00 по 18:00:00 + графики для отчетов."));
    EXPECT_EQ(LinesWith(text, "перерыв").value(0), "перерыв 1:00:00 1:00:00 1,0000 1,0000");
    EXPECT_EQ(LinesWith(text, "итого перерывов за день 11.03.2024:"),
              QStringList({"итого перерывов за день 11.03.2024: 1:00:00 1:00:00 0:00:00 1,0000 1,0000 0,0000"}));
    EXPECT_EQ(LinesWith(text, "итого присутствие за день"),
              QStringList({"итого присутствие за день 11.03.2024: 8:01:00 7:30:00 0:31:00 8,0167 7,5000 0,5167"}));
    EXPECT_EQ(LinesWith(text, "ИТОГО перерывов по пользователю").size(), 1);
    EXPECT_EQ(LinesWith(text, "закрепленному за данным пользователем").size(), 1);

    // The same rows on a day whose code names no loaded mode, and on a "00" day.
    for (const char* code : {"05", "00"}) {
        ResultGrid g = r.matrix;
        g.setCell(2, 2, QString::fromLatin1(code));
        vessar::report::Report l = DetailedLayout(g, s, o, modes, DetailedPeriodLine(s));
        const QString t = PdfText(vessar::report::PrepareReport(l));
        EXPECT_EQ(LinesWith(t, "перерыв").value(0), "перерыв 1:00:00 1:00:00 1,0000 1,0000") << code;
        EXPECT_EQ(LinesWith(t, "итого перерывов за день").value(0),
                  "итого перерывов за день 11.03.2024: 1:00:00 0:00:00 1:00:00 1,0000 0,0000 1,0000") << code;
    }
    // Totals only: no interval or break rows; the break totals still count.
    o.totalsOnly = true;
    vessar::report::Report totals = DetailedLayout(r.matrix, s, o, modes, DetailedPeriodLine(s));
    const QString t = PdfText(vessar::report::PrepareReport(totals));
    EXPECT_TRUE(LinesWith(t, "8:30:00").isEmpty());
    EXPECT_TRUE(LinesWith(t, "перерыв 1:00:00").isEmpty());
    EXPECT_EQ(LinesWith(t, "итого перерывов за день").size(), 1);
    EXPECT_EQ(LinesWith(t, "ИТОГО присутствие по пользователю").size(), 1);
}

// The break split by the range 09:00-18:00, its five cases.
TEST(DetailedBreaks, SplitByTheRange)
{
    const struct { const char* exit; const char* entry; qint64 work; qint64 nonWork; } cases[] = {
        {"06:00:00", "08:00:00", -1, 7200},   {"18:30:00", "19:00:00", -1, 1800},
        {"12:00:00", "13:00:00", 3600, -1},   {"09:00:00", "10:00:00", 3600, -1},
        {"08:00:00", "19:00:00", 32400, 7200}, {"08:00:00", "10:00:00", 3600, 3600},
        {"17:00:00", "19:00:00", 3600, 3600},
    };
    for (const auto& c : cases) {
        const BreakSplit b = SplitBreak({}, {}, QTime::fromString(c.exit), QTime::fromString(c.entry), 32400, 64800);
        EXPECT_EQ(b.work.value_or(-1), c.work) << c.exit;
        EXPECT_EQ(b.nonWork.value_or(-1), c.nonWork) << c.exit;
    }
    // A break in the first hour of a day measured by a 09:00-18:00 mode is all outside it (the
    // 00:30 of its end is half past midnight, not 24:30); one up to the mode's start is too.
    const QHash<QString, QString> modes{{QStringLiteral("10"), vessar::access::ForkFromIntervals({{540, 1080}})}};
    const struct { const char* exit; const char* entry; qint64 work; qint64 nonWork; } withMode[] = {
        {"00:05:00", "00:30:00", -1, 1500},
        {"00:00:00", "00:30:00", -1, 1800},
        {"00:30:00", "09:00:00", -1, 30600},
        {"08:00:00", "10:00:00", 3600, 3600},
    };
    for (const auto& c : withMode) {
        const BreakSplit b = SplitBreak(QStringLiteral("0A"), modes, QTime::fromString(c.exit),
                                        QTime::fromString(c.entry), 32400, 64800);
        EXPECT_EQ(b.work.value_or(-1), c.work) << c.exit;
        EXPECT_EQ(b.nonWork.value_or(-1), c.nonWork) << c.exit;
    }
    EXPECT_EQ(HoursWithFourDecimals(29700), "8,2500");
    EXPECT_EQ(HoursWithFourDecimals(0), "0,0000");
    // Every amount of a few days either way rounds as the hours written with four decimals do.
    for (qint64 s = -200000; s <= 200000; s += 7) {
        const QString expected = QString::number(double(s) / 3600.0, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
        ASSERT_EQ(HoursWithFourDecimals(s), expected) << s;
    }
}

// The first day begins at the period's start time and the last ends at its end time: Дневной's
// Monday entry at 09:00 lies before a start at 12:00 (the exit alone makes no interval) and his
// Thursday exit after an end at 12:00 (the entry stays open): only Tuesday and Wednesday remain.
TEST_F(DetailedWeek, TheFirstAndLastDayFollowThePeriodsTimes)
{
    ReportSelection s = Only(WeekSelection(kMonday, kMonday.addDays(3)), {"001"});
    s.start = QDateTime(kMonday, QTime(12, 0));
    s.end = QDateTime(kMonday.addDays(3), QTime(12, 0, 59));
    QStringList days;
    const ResultGrid g = detailed(2, s).matrix;
    for (int i = 0; i < g.rowCount(); ++i)
        if (g.cell(0, i) == "data")
            days << g.cell(1, i);
    EXPECT_EQ(days, QStringList({"05.03.2024", "06.03.2024"}));
}

// Seconds at a schedule's edges, through the whole report. Дневной (09:00-18:00 by his report
// schedule in mode 1, by the range 09:00-18:00 in mode 2) stays from Monday 11 to Friday 15 March
// as below. An entry's or exit's seconds count inside only where their own minute is scheduled,
// so both modes give the same figures to the second; the stays in the first hour of a day lie
// wholly outside. The break on Friday, 08:59:30 to 09:00:40, is 40 s of work and 30 s not.
TEST_F(DetailedWeek, SecondsAtTheSchedulesEdgesCountToTheSecond)
{
    const struct {
        const char* date;
        const char* entry;
        const char* exit;
        const char* length;
        const char* inside;  // "" for none
        const char* outside; // "" for none
    } stays[] = {
        {"2024-03-11", "08:30:45", "18:30:30", "35985", "32400", "3585"},
        {"2024-03-12", "17:59:01", "18:00:59", "118", "59", "59"},
        {"2024-03-13", "00:05:10", "00:40:50", "2140", "", "2140"},
        {"2024-03-13", "00:50:20", "09:00:30", "29410", "30", "29380"},
        {"2024-03-14", "08:59:59", "09:00:01", "2", "1", "1"},
        {"2024-03-14", "17:00:00", "23:59:59", "25199", "3600", "21599"},
        {"2024-03-15", "08:00:00", "08:59:30", "3570", "", "3570"},
        {"2024-03-15", "09:00:40", "12:00:00", "10760", "10760", ""},
    };
    qint64 id = 1810000020201;
    for (const auto& s : stays)
        for (const auto& [time, evn] : {std::pair{s.entry, 3}, {s.exit, 5}})
            ExecMain(QStringLiteral("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, USR) VALUES (%1, '%2 %3', '%4', %5, 0, %6)")
                         .arg(id++)
                         .arg(QLatin1String(s.date), QLatin1String(time), kCtrlA)
                         .arg(evn)
                         .arg(kDay));
    const ReportSelection sel = Only(WeekSelection(QDate(2024, 3, 11), QDate(2024, 3, 15)), {"001"});
    const ReportResult bySchedule = detailed(1, sel);
    const QHash<QString, QString> modes = SharedLatenessTables().modes;
    const ReportResult byRange = detailed(2, sel);
    ExecMain(QStringLiteral("DELETE FROM FB_EVN WHERE ID BETWEEN 1810000020201 AND %1").arg(id - 1));

    for (const ReportResult* r : {&bySchedule, &byRange}) {
        const bool schedule = r == &bySchedule;
        SCOPED_TRACE(schedule ? "mode 1" : "mode 2");
        QStringList intervals, days;
        for (const QStringList& row : GridRows(r->matrix)) {
            if (row.value(0) == "interval")
                intervals << QStringList{row[1], row[2], row[3], row[6], row[7]}.join('/');
            if (row.value(0) == "data")
                days << row[1] + '/' + row[2];
            if (row.value(0) == "d_sum" || row.value(0) == "u_sum")
                days << row.mid(0, 4).join('/');
        }
        QStringList expected;
        for (const auto& s : stays) {
            const auto hms = [](const char* t) { return QString::fromLatin1(t).mid(t[0] == '0' ? 1 : 0); };
            expected << QStringList{hms(s.entry), hms(s.exit), s.length, s.inside, s.outside}.join('/');
        }
        EXPECT_EQ(intervals, expected);
        const QString star = schedule ? " */01" : "/";
        EXPECT_EQ(days, QStringList({"11.03.2024" + star, "d_sum/35985/32400/3585", "12.03.2024" + star, "d_sum/118/59/59",
                                     "13.03.2024" + star, "d_sum/31550/30/31520", "14.03.2024" + star, "d_sum/25201/3601/21600",
                                     "15.03.2024" + star, "d_sum/14330/10760/3570", "u_sum/107184/46850/60334"}));
    }

    // The layout's break on Friday, by the day's mode and by the range alike.
    for (const int mode : {1, 2}) {
        const DetailedOptions o{mode, 108, 216, false};
        vessar::report::Report layout =
            DetailedLayout(mode == 1 ? bySchedule.matrix : byRange.matrix, sel, o, modes, DetailedPeriodLine(sel));
        const QString text = PdfText(vessar::report::PrepareReport(layout));
        const QStringList breaks = LinesWith(text, "перерыв");
        EXPECT_TRUE(breaks.contains("перерыв 0:01:10 0:00:40 0:00:30 0,0194 0,0111 0,0083"))
            << mode << breaks.join('\n').toStdString();
        EXPECT_TRUE(breaks.contains("итого перерывов за день 15.03.2024: 0:01:10 0:00:40 0:00:30 0,0194 0,0111 0,0083"))
            << mode;
    }
}
