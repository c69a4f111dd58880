// The pass counts: the week's entries and exits per person and per day, the empty-people option,
// the property captions, both templates' PDF text; and the pass statistics chart: the 24 counts
// of the week, the archive, the day bounds and the chart's labels and values in the PDF.
#include "listreporttools.h"

#include "platform/report/chart.h"
#include "platform/report/reportengine.h"
#include "reports/passchart.h"
#include "reports/passcountlayouts.h"
#include "reports/passcounts.h"
#include "reports/workingdays.h"

using namespace listreports;

namespace {

using Rows = QList<QStringList>;

QStringList counted(const char* tab, const char* name, const char* in, const char* out, const char* days)
{
    return {QString::fromLatin1(tab), QString::fromUtf8(name), "", "", "", "", "", "",
            QString::fromLatin1(in), QString::fromLatin1(out), QString::fromLatin1(days)};
}

const QStringList kCaptions = {"Цвет", "Рост", "Вес", "Обувь"};

class PassCountsWeek : public WeekSuite {};
// A suite of its own: its test adds journal rows of April.
class PassBoundsApril : public WeekSuite {};

} // namespace

// The week, every controller: Ночной leaves on Wednesday morning without coming and comes on
// Sunday without leaving; Двойнов's doubled passes all count; Безграфиков's exit at D (no fb_dvs
// row) is an exit.
TEST_F(PassCountsWeek, TheWeeksCounts)
{
    const ReportSelection s = WeekSelection();
    const ReportResult r = RunBuilder(BuildPassCounts, s);
    const Rows expected = {
        {},
        counted("001", "Дневной Иван Иванович", "4", "4",
                "\r\n04.03.2024|1|1\r\n05.03.2024|1|1\r\n06.03.2024|1|1\r\n07.03.2024|1|1"),
        counted("002", "Ночной Пётр Петрович", "3", "3",
                "\r\n04.03.2024|1|1\r\n05.03.2024|1|1\r\n06.03.2024|0|1\r\n10.03.2024|1|0"),
        counted("003", "Обратный Олег Олегович", "4", "4",
                "\r\n04.03.2024|1|1\r\n05.03.2024|1|1\r\n06.03.2024|1|1\r\n07.03.2024|1|1"),
        counted("004", "Двойнов Дмитрий Дмитриевич", "4", "4", "\r\n04.03.2024|2|2\r\n05.03.2024|2|2"),
        counted("005", "Безграфиков Борис Борисович", "2", "2", "\r\n06.03.2024|1|1\r\n07.03.2024|1|1"),
        counted("006", "Гостев Григорий Григорьевич", "1", "1", "\r\n05.03.2024|1|1"),
    };
    EXPECT_EQ(GridRows(r.matrix), expected);
    EXPECT_EQ(r.people.size(), 6);

    // mReport17: the captions as configured, a line per person, the totals.
    vessar::report::Report totals = PassCountLayouts::make(r.matrix, s, false, kCaptions);
    const QString t17 = PdfText(vessar::report::PrepareReport(totals));
    EXPECT_TRUE(t17.contains("Отчет \"количество проходов\"")) << t17.toStdString();
    EXPECT_TRUE(t17.contains("период c 04.03.2024 по 10.03.2024"));
    EXPECT_EQ(LinesWith(t17, "Подразделение"), QStringList({"Подразделение ФИО Цвет Рост Вес Обувь Вход Выход Итого"}));
    EXPECT_EQ(LinesWith(t17, "Двойнов"), QStringList({"Двойнов Дмитрий Дмитриевич 4 4 8"}));
    EXPECT_EQ(LinesWith(t17, "ИТОГО:"), QStringList({"ИТОГО: 18 18 36"}));
    EXPECT_EQ(LinesWith(t17, "04.03.2024"), QStringList({"период c 04.03.2024 по 10.03.2024"})) << "no day lines";

    // mReport18: each person followed by the day lines.
    vessar::report::Report byDays = PassCountLayouts::make(r.matrix, s, true, kCaptions);
    const QString t18 = PdfText(vessar::report::PrepareReport(byDays));
    EXPECT_TRUE(t18.contains("Отчет \"количество проходов (с разбивкой на дни)\"")) << t18.toStdString();
    QStringList lines;
    for (const QString& l : t18.split('\n'))
        if (l.contains("Ночной") || (l.contains(".03.2024 ") && !l.contains("период")))
            lines << l.simplified();
    EXPECT_EQ(lines.mid(4, 5), QStringList({"Ночной Пётр Петрович 3 3 6", "04.03.2024 1 1 2", "05.03.2024 1 1 2",
                                            "06.03.2024 0 1 1", "10.03.2024 1 0 1"}));
    EXPECT_EQ(LinesWith(t18, "ИТОГО:"), QStringList({"ИТОГО: 18 18 36"}));
}

// Thursday: Ночной and Гостев have no pass (empty counts, printed 0 0 0 unless left out); the
// totals are the same either way. A day line of another shape is skipped.
TEST_F(PassCountsWeek, PeopleWithoutPasses)
{
    ReportSelection s = WeekSelection(kMonday.addDays(3), kMonday.addDays(3));
    ReportResult r = RunBuilder(BuildPassCounts, s);
    EXPECT_EQ(r.matrix.row(2).mid(8), QStringList({"", "", ""}));
    EXPECT_EQ(r.matrix.row(1).mid(8), QStringList({"1", "1", "\r\n07.03.2024|1|1"}));
    r.matrix.setCell(10, 1, r.matrix.cell(10, 1) + "\r\nплохая строка\r\n08.03.2024|x|2");
    vessar::report::Report all = PassCountLayouts::make(r.matrix, s, true, kCaptions);
    const QString t = PdfText(vessar::report::PrepareReport(all));
    EXPECT_EQ(LinesWith(t, "Ночной"), QStringList({"Ночной Пётр Петрович 0 0 0"}));
    EXPECT_EQ(LinesWith(t, "08.03.2024"), QStringList({"08.03.2024 x 2 2"}));
    EXPECT_FALSE(t.contains("плохая"));
    s.options.skipEmpty = true;
    vessar::report::Report kept = PassCountLayouts::make(r.matrix, s, false, kCaptions);
    const QString t2 = PdfText(vessar::report::PrepareReport(kept));
    EXPECT_FALSE(t2.contains("Ночной"));
    EXPECT_FALSE(t2.contains("Гостев"));
    EXPECT_EQ(LinesWith(t2, "ИТОГО:"), LinesWith(t, "ИТОГО:"));
    EXPECT_EQ(LinesWith(t2, "ИТОГО:"), QStringList({"ИТОГО: 3 3 6"}));
}

// A failed read ends each builder with its error (the run shows it and no report).
TEST_F(PassCountsWeek, AFailedReadThrows)
{
    const ReportSelection s = WeekSelection(kMonday, kMonday);
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    for (const auto& build : {BuildPassCounts, BuildPassStatistics, BuildFirstEntryLastExit, BuildWorkingDaysByDays}) {
        ReportWork work{db, s, {QStringLiteral("ARCH_FB_EVN_20991231000000")}, QDateTime::currentDateTime(), {}};
        EXPECT_THROW(build(work), vessar::db::DbError);
    }
}

// The 24 counts of the week (every person, every controller), then with the archive: Monday's
// copies count once and Гостев's visit found only there adds 14:00 and 15:00.
TEST_F(PassCountsWeek, TheChartsCounts)
{
    ReportSelection s = WeekSelection();
    const ReportResult r = RunBuilder(BuildPassStatistics, s);
    std::array<int, 24> expected{};
    for (const auto& [h, n] : std::vector<std::pair<int, int>>{{6, 3}, {8, 4}, {9, 8}, {10, 2}, {12, 2}, {13, 2}, {17, 4}, {18, 8}, {22, 3}})
        expected[h] = n;
    EXPECT_EQ(HourSums(r.matrix), expected);
    // A row per controller, in the order first met, the id as stored, empty cells without passes.
    QStringList ids;
    for (int row = 0; row < r.matrix.rowCount(); ++row) {
        EXPECT_EQ(r.matrix.row(row).size(), 25);
        ids << r.matrix.cell(0, row).trimmed();
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QStringList({kCtrlA, kCtrlB, kCtrlC, kCtrlGone}));
    s.options.useArchive = true;
    expected[14] = expected[15] = 1;
    EXPECT_EQ(HourSums(RunBuilder(BuildPassStatistics, s).matrix), expected);

    // The chart in the PDF: title, period, every label whole and the values on the bars.
    vessar::report::Report layout = PassChartLayout::make(r.matrix, WeekSelection());
    const vessar::report::PreparedReport prepared = vessar::report::PrepareReport(layout);
    const QString text = PdfText(prepared, QStringLiteral("-raw"));
    EXPECT_TRUE(text.contains("Отчет \"статистика проходов\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 04.03.2024 00:00 по 10.03.2024 23:59"));
    for (const QString& label : HourLabels())
        EXPECT_TRUE(text.contains(label)) << label.toStdString();
    QStringList values;
    for (const auto* placed : prepared.objectsNamed(0, "Chart1.Value"))
        values << placed->text();
    EXPECT_EQ(values, QStringList({"0", "0", "0", "0", "0", "0", "3", "0", "4", "8", "2", "0", "2", "2", "0", "0", "0",
                                   "4", "8", "0", "0", "0", "3", "0"}));
    EXPECT_EQ(prepared.objectsNamed(0, "Chart1.Bar").size(), 24u);
    const auto* chart = layout.findAs<vessar::report::BarChart>("Chart1");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->labelRotation, 90);
    EXPECT_FALSE(chart->showLegend || chart->showFrame);
    EXPECT_EQ(chart->series.at(0).color, QColor(Qt::red));
    EXPECT_TRUE(layout.pages[0].landscape);
}

// The bounds of whole days: a pass at 00:00:00 of the start date and at 23:59:59 of the end date
// count, one at 00:00:00 of the day after does not, whatever the hour edits; 23:59:30 falls in
// the bar 23:00-23:59.
TEST_F(PassBoundsApril, WholeDaysWhateverTheHours)
{
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    const char* rows[][3] = {{"2024-04-01 00:00:00", "3", "1"}, {"2024-04-01 23:59:30", "5", "2"},
                             {"2024-04-01 23:59:59", "5", "3"}, {"2024-04-02 00:00:00", "3", "4"}};
    for (const auto& row : rows)
        db.exec(QStringLiteral("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH) VALUES "
                               "(181000003000%1, '%2', '%3', %4, 0, '000000000001', 0, %5, 1, '')")
                    .arg(row[2], row[0], kCtrlA, row[1])
                    .arg(kGuest));
    ReportSelection s = Only(WeekSelection(QDate(2024, 4, 1), QDate(2024, 4, 1)), {"006"});
    s.period.startHour = "10";
    s.period.endHour = "11";
    s.start = QDateTime(QDate(2024, 4, 1), QTime(10, 0));
    s.end = QDateTime(QDate(2024, 4, 1), QTime(11, 0, 59));
    std::array<int, 24> expected{};
    expected[0] = 1;
    expected[23] = 2;
    EXPECT_EQ(HourSums(RunBuilder(BuildPassStatistics, s).matrix), expected);
    EXPECT_EQ(RunBuilder(BuildPassCounts, s).matrix.row(1).mid(8),
              QStringList({"1", "2", "\r\n01.04.2024|1|2"}));
    const ResultGrid days = RunBuilder(BuildFirstEntryLastExit, s).matrix;
    EXPECT_EQ(days.row(1).mid(2), QStringList({"01.04.2024 00:00:00\r\n", "01.04.2024 23:59:59\r\n", "1439\r\n"}));
}

// The end hour before the start hour on one date is refused although the hours do not limit the
// data; with no person or controller ticked the contract's messages come in their order.
TEST(ListReportChecks, TheContractsMessages)
{
    ReportPageInput in;
    in.period = {QDate(2024, 4, 1), "12", "00", QDate(2024, 4, 1), "11", "00"};
    QStringList person(PeopleColumnCount), controller(ControllerColumnCount);
    person[PeopleId] = "1";
    person[PeopleTick] = "+";
    controller[ControllerId] = kCtrlA;
    controller[ControllerTick] = "+";
    in.peopleRows = {person};
    in.controllerRows = {controller};
    EXPECT_EQ(CheckReportSelection(in).error, QString::fromUtf8(kPeriodOrderText));
    in.period.endHour = "13";
    EXPECT_TRUE(CheckReportSelection(in).selection.has_value());
    in.peopleRows[0][PeopleTick].clear();
    EXPECT_EQ(CheckReportSelection(in).error, QString::fromUtf8(kNoPeopleText));
    in.peopleRows[0][PeopleTick] = "+";
    in.controllerRows[0][ControllerTick].clear();
    EXPECT_EQ(CheckReportSelection(in).error, QString::fromUtf8(kNoControllersText));
}
