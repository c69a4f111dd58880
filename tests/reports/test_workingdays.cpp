// The working-day reports: the walk's rules case by case, the week's hand-computed working days,
// whole days whatever the hour edits, the archive, the mReport14 bands and the mReport16
// cross-tab with its week, month and period columns, and their PDF text.
#include "listreporttools.h"

#include "platform/report/crosstab.h"
#include "platform/report/reportengine.h"
#include "reports/workingdaylayouts.h"
#include "reports/workingdays.h"

#include <QLocale>

using namespace listreports;
using vessar::report::CrossTabGrid;

namespace {

using Rows = QList<QStringList>;

QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "dd.MM.yyyy HH:mm"); }

// One grid row of a person: the cells of makeReport14 from (first, exit or "0", minutes) triples.
QStringList person14(const char* tab, const char* name, const QList<std::array<const char*, 3>>& days)
{
    QString f, x, m;
    for (const auto& d : days) {
        f += QString::fromLatin1(d[0]) + "\r\n";
        x += QString::fromLatin1(d[1]) + "\r\n";
        m += QString::fromLatin1(d[2]) + "\r\n";
    }
    return {QString::fromLatin1(tab), QString::fromUtf8(name), f, x, m};
}

std::string rowTexts(const CrossTabGrid& g, int r)
{
    QStringList out;
    for (const auto& c : g.cells[r])
        out << (c.covered ? QStringLiteral("~") : c.text);
    return out.join(QLatin1Char('|')).toStdString();
}

// The cross-tab of mReport16 as laid out.
CrossTabGrid crossGrid(vessar::report::Report& r)
{
    vessar::report::PrepareReport(r);
    return r.findAs<vessar::report::CrossTabObject>("Cross1")->crossTab->build();
}

class WorkingDaysWeek : public WeekSuite {
protected:
    void SetUp() override
    {
        WeekSuite::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Each rule of the walk with its case: passes (time, entry) and the working days they give.
TEST(WorkingDayWalkRules, CaseByCase)
{
    struct Case {
        const char* what;
        QList<std::pair<const char*, bool>> passes;
        QList<std::array<const char*, 2>> days; // first, exit ("" none)
        QList<qint64> minutes;
    };
    const Case cases[] = {
        {"a day", {{"01.04.2024 08:00", true}, {"01.04.2024 17:00", false}}, {{"01.04.2024 08:00", "01.04.2024 17:00"}}, {540}},
        {"a second entry changes nothing, the last exit counts",
         {{"01.04.2024 08:00", true}, {"01.04.2024 12:00", false}, {"01.04.2024 13:00", true}, {"01.04.2024 17:30", false}},
         {{"01.04.2024 08:00", "01.04.2024 17:30"}}, {570}},
        {"a night shift closes with the next day's exit",
         {{"01.04.2024 20:00", true}, {"02.04.2024 07:59", false}}, {{"01.04.2024 20:00", "02.04.2024 07:59"}}, {719}},
        {"24 hours or more: no exit, the exit is lost",
         {{"01.04.2024 08:00", true}, {"02.04.2024 08:30", false}}, {{"01.04.2024 08:00", ""}}, {0}},
        {"a late exit after the day's exit is dropped",
         {{"01.04.2024 08:00", true}, {"01.04.2024 17:00", false}, {"02.04.2024 02:00", false}},
         {{"01.04.2024 08:00", "01.04.2024 17:00"}}, {540}},
        {"entries on two days: the first closes without an exit",
         {{"01.04.2024 08:00", true}, {"02.04.2024 08:00", true}},
         {{"01.04.2024 08:00", ""}, {"02.04.2024 08:00", ""}}, {0, 0}},
        {"an exit before any entry is dropped", {{"01.04.2024 06:00", false}}, {}, {}},
    };
    for (const Case& c : cases) {
        WorkingDayWalk w;
        for (const auto& [t, entry] : c.passes)
            w.pass(at(t), entry);
        w.finish();
        QList<WorkingDay> expected;
        for (int i = 0; i < c.days.size(); ++i)
            expected.push_back({at(c.days[i][0]), *c.days[i][1] ? at(c.days[i][1]) : QDateTime(), c.minutes[i]});
        EXPECT_EQ(w.days(), expected) << c.what;
    }
}

// The week, every controller (hand-computed from the fixture): Ночной's Monday 06:00 exit has no
// day to close, his night shifts close with the next morning's exit and Sunday's entry stays
// open; Обратный's entries at B are reader 2; Двойнов's doubled passes give one day with the
// later exit; Безграфиков's Wednesday closes with the exit at D (no fb_dvs row: not reversed)
// and his Thursday's entry and exit in one second make a day of 0 minutes.
TEST_F(WorkingDaysWeek, FirstEntryLastExitOfTheWeek)
{
    const ReportSelection s = WeekSelection();
    const ReportResult r = RunBuilder(BuildFirstEntryLastExit, s);
    const Rows expected = {
        {},
        person14("001", "Дневной Иван Иванович",
                 {{"04.03.2024 09:00:00", "04.03.2024 18:00:00", "540"}, {"05.03.2024 09:00:00", "05.03.2024 18:00:00", "540"},
                  {"06.03.2024 09:00:00", "06.03.2024 18:00:00", "540"}, {"07.03.2024 09:00:00", "07.03.2024 18:00:00", "540"}}),
        person14("002", "Ночной Пётр Петрович",
                 {{"04.03.2024 22:00:00", "05.03.2024 06:00:00", "480"}, {"05.03.2024 22:00:00", "06.03.2024 06:00:00", "480"},
                  {"10.03.2024 22:00:00", "0", "0"}}),
        person14("003", "Обратный Олег Олегович",
                 {{"04.03.2024 08:30:00", "04.03.2024 17:30:00", "540"}, {"05.03.2024 08:30:00", "05.03.2024 17:30:00", "540"},
                  {"06.03.2024 08:30:00", "06.03.2024 17:30:00", "540"}, {"07.03.2024 08:30:00", "07.03.2024 17:00:00", "510"}}),
        person14("004", "Двойнов Дмитрий Дмитриевич",
                 {{"04.03.2024 09:00:00", "04.03.2024 18:00:20", "540"}, {"05.03.2024 09:00:00", "05.03.2024 18:00:20", "540"}}),
        person14("005", "Безграфиков Борис Борисович",
                 {{"06.03.2024 10:00:00", "06.03.2024 12:00:00", "120"}, {"07.03.2024 13:00:00", "07.03.2024 13:00:00", "0"}}),
        person14("006", "Гостев Григорий Григорьевич", {{"05.03.2024 10:00:00", "05.03.2024 12:30:00", "150"}}),
    };
    EXPECT_EQ(GridRows(r.matrix), expected);
    QStringList ids;
    for (const ReportPerson& p : s.people)
        ids << p.idText();
    EXPECT_EQ(r.people, ids);

    // makeReport16 keeps position and department around the same days.
    const ReportResult r16 = RunBuilder(BuildWorkingDaysByDays, s);
    ASSERT_EQ(r16.matrix.rowCount(), 7);
    for (int row = 1; row < 7; ++row) {
        EXPECT_EQ(r16.matrix.cell(1, row), expected[row][1]);
        for (int c = 2; c <= 4; ++c)
            EXPECT_EQ(r16.matrix.cell(c, row), expected[row][c]);
    }
}

// The hour edits do not narrow the days; the archive's copies of Monday count once and Гостев's
// visit found only there counts.
TEST_F(WorkingDaysWeek, WholeDaysAndTheArchive)
{
    ReportSelection s = Only(WeekSelection(kMonday, kMonday), {"001", "006"});
    s.period.startHour = "12";
    s.period.endHour = "13";
    s.start = QDateTime(kMonday, QTime(12, 0));
    s.end = QDateTime(kMonday, QTime(13, 0, 59));
    EXPECT_EQ(RunBuilder(BuildFirstEntryLastExit, s).matrix.cell(4, 1), "540\r\n");
    EXPECT_EQ(RunBuilder(BuildFirstEntryLastExit, s).matrix.cell(2, 2), "");
    s.options.useArchive = true;
    const ResultGrid g = RunBuilder(BuildFirstEntryLastExit, s).matrix;
    EXPECT_EQ(g.cell(2, 1), "04.03.2024 09:00:00\r\n");
    EXPECT_EQ(g.cell(4, 2), "60\r\n");
}

// mReport14: the person band, a day band per working day (no exit: empty exit and intervals),
// the total band only above 0; the empty-people option leaves out people without a day.
TEST_F(WorkingDaysWeek, FirstEntryLastExitLayout)
{
    ReportSelection s = WeekSelection();
    ReportResult r = RunBuilder(BuildFirstEntryLastExit, s);
    r.matrix.addRow({"007", "Пустов Павел Павлович", "", "", ""});
    vessar::report::Report layout = WorkingDayLayouts::firstEntryLastExit(r.matrix, s);
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"первый приход-последний уход\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 04.03.2024 по 10.03.2024"));
    EXPECT_EQ(LinesWith(text, "Время входа"), QStringList({"Время входа Время выхода Интервал,часов Интервал,ч:мм"}));
    EXPECT_EQ(LinesWith(text, "Таб.№001"), QStringList({"Таб.№001 Дневной Иван Иванович"}));
    EXPECT_EQ(LinesWith(text, "04.03.2024 09:00:00").value(0), "04.03.2024 09:00:00 04.03.2024 18:00:00 9,00 9:00");
    EXPECT_EQ(LinesWith(text, "10.03.2024 22:00:00"), QStringList({"10.03.2024 22:00:00"}));
    EXPECT_EQ(LinesWith(text, "Итого:"),
              QStringList({"Итого: 36,00 36:00", "Итого: 16,00 16:00", "Итого: 35,50 35:30", "Итого: 18,00 18:00",
                           "Итого: 2,00 2:00", "Итого: 2,50 2:30"}));
    EXPECT_TRUE(text.contains("Таб.№007"));
    s.options.skipEmpty = true;
    vessar::report::Report skipped = WorkingDayLayouts::firstEntryLastExit(r.matrix, s);
    const QString t2 = PdfText(vessar::report::PrepareReport(skipped));
    EXPECT_FALSE(t2.contains("Таб.№007"));
    EXPECT_TRUE(t2.contains("Таб.№005"));
}

// mReport16 over the week: a column per day, "Н. 1" after Sunday and "ИТОГО"; no month column.
// From Sunday 25 February to Sunday 3 March: a week column after each Sunday and "февраль" after
// the leap day.
TEST_F(WorkingDaysWeek, PresenceByDaysCrossTab)
{
    const ReportSelection s = Only(WeekSelection(), {"001", "002"});
    vessar::report::Report layout = WorkingDayLayouts::presenceByDays(RunBuilder(BuildWorkingDaysByDays, s).matrix, s);
    const CrossTabGrid g = crossGrid(layout);
    ASSERT_EQ(g.headerRows, 2);
    EXPECT_EQ(rowTexts(g, 0), "ФИО|Должность|Подразделение|04.03|~|~|05.03|~|~|06.03|~|~|07.03|~|~|08.03|~|~|09.03|~|~|"
                              "10.03|~|~|Н. 1|~|~|ИТОГО|~|~");
    EXPECT_EQ(QString::fromStdString(rowTexts(g, 1)).section('|', 3, 5), "приход|уход|время");
    EXPECT_EQ(rowTexts(g, 2), "Дневной Иван Иванович|||09:00:00|18:00:00|9:00|09:00:00|18:00:00|9:00|09:00:00|18:00:00|9:00|"
                              "09:00:00|18:00:00|9:00||||||||||||36:00|||36:00");
    // The night: Monday's shift ends on Tuesday; Sunday's day has no exit and 0:00.
    EXPECT_EQ(rowTexts(g, 3), "Ночной Пётр Петрович|||22:00:00|06:00:00|8:00|22:00:00|06:00:00|8:00|||||||||||||"
                              "22:00:00||0:00|||16:00|||16:00");
    EXPECT_EQ(g.cells[2][5].fill, QColor(255, 255, 192)) << "время is light yellow";
    EXPECT_EQ(g.cells[1][5].fill, QColor(255, 255, 192));
    EXPECT_NE(g.cells[2][3].fill, QColor(255, 255, 192));

    const ReportSelection feb = Only(WeekSelection(QDate(2024, 2, 25), QDate(2024, 3, 3)), {"001"});
    vessar::report::Report febLayout = WorkingDayLayouts::presenceByDays(RunBuilder(BuildWorkingDaysByDays, feb).matrix, feb);
    const CrossTabGrid fg = crossGrid(febLayout);
    QStringList heads;
    for (const QString& h : QString::fromStdString(rowTexts(fg, 0)).split('|'))
        if (h != "~")
            heads << h;
    EXPECT_EQ(heads.mid(3), QStringList({"25.02", "Н. 1", "26.02", "27.02", "28.02", "29.02", "февраль", "01.03", "02.03",
                                         "03.03", "Н. 2", "ИТОГО"}));
    EXPECT_EQ(QString::fromStdString(rowTexts(fg, 2)).section('|', -21).toStdString(),
              "09:00:00|18:00:00|9:00|||9:00||||||||||||9:00|||9:00");

    const QString text = PdfText(vessar::report::PrepareReport(layout));
    for (const char* t : {"Отчет \"приход, уход, время присутствия (с разбивкой на дни)\"", "период c 04.03.2024 по 10.03.2024",
                          "ФИО", "Должность", "Подразделение", "приход", "уход", "время", "Н. 1", "ИТОГО", "36:00",
                          "Дневной Иван Иванович", "Страница 1 из"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

// Over more than a year the same day and month of two years stay two columns, each with its own
// values (keyed by the full date and by month and year).
TEST(PresenceByDaysLayout, TwoYearsKeepTheirDaysAndMonths)
{
    ReportSelection s;
    s.period = {QDate(2023, 3, 4), "00", "00", QDate(2024, 3, 4), "23", "59"};
    ResultGrid g;
    g.addRow();
    g.addRow({"Слесарь", "Годов Глеб", "04.03.2023 08:00:00\r\n04.03.2024 09:00:00\r\n",
              "04.03.2023 10:00:00\r\n04.03.2024 12:00:00\r\n", "120\r\n180\r\n", "Цех"});
    vessar::report::Report layout = WorkingDayLayouts::presenceByDays(g, s);
    const CrossTabGrid cg = crossGrid(layout);
    QStringList heads, values;
    const QStringList top = QString::fromStdString(rowTexts(cg, 0)).split('|'), row = QString::fromStdString(rowTexts(cg, 2)).split('|');
    for (int c = 3; c < top.size(); ++c)
        if (top[c] == "04.03" || top[c] == "март") {
            heads << top[c];
            values << row[c + 2];
        }
    EXPECT_EQ(heads, QStringList({"04.03", "март", "04.03"}));
    EXPECT_EQ(values, QStringList({"2:00", "2:00", "3:00"}));
    EXPECT_EQ(row.last(), "5:00");
    EXPECT_EQ(row.first(), "Годов Глеб");
}
