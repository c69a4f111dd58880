// The day cross-tab layouts from hand-made matrix grids: the month groups and their totals, the
// number formats of the presence report, the empty-people rules, the person keys and the
// one-table-per-department report.
#include "listreporttools.h"

#include "platform/report/crosstab.h"
#include "platform/report/reportengine.h"
#include "reports/daycrosstablayouts.h"

#include <gtest/gtest.h>

namespace {

using namespace vessar::report;
using namespace vessar::reports;

// Rows go in as given. A matrix grid therefore starts with its own header row, an empty corner
// followed by the dates, while the department list further down has none.
ResultGrid Grid(const QList<QStringList>& rows)
{
    ResultGrid g;
    for (const QStringList& r : rows)
        g.addRow(r);
    return g;
}

// Cross1 filled as it is about to print, laid out as a grid.
CrossTabGrid Filled(Report& r)
{
    auto* cross = r.findAs<CrossTabObject>(QStringLiteral("Cross1"));
    EXPECT_NE(cross, nullptr);
    // No report engine runs here, so the hook that fills the table is called by hand. It has to
    // come before build(), which lays out what the cross-tab holds at that moment.
    r.beforePrint(*cross);
    return cross->crossTab->build();
}

// The grid's texts, row by row (covered cells as "~").
QList<QStringList> Texts(const CrossTabGrid& g)
{
    QList<QStringList> out;
    for (const auto& row : g.cells) {
        // Marking covered cells keeps a cell hidden under a span apart from a visible cell whose
        // text is empty; both occur in the expected rows.
        QStringList line;
        for (const CrossTabCell& c : row)
            line << (c.covered ? QStringLiteral("~") : c.text);
        out << line;
    }
    return out;
}

// The three days straddle a month's end, so March gets two day columns and April one, and each
// month needs its own total.
const QStringList kDays{{}, "30.03.2024", "31.03.2024", "01.04.2024"};

// The first cell is the person's key, joined with "|": tab number, surname, first name,
// patronymic, then further fields that may be empty. The others are hours as decimal text with a
// comma; 1,01666666666667 is one hour and one minute (61/60).
ResultGrid PresenceGrid()
{
    return Grid({kDays,
                 {"001|Дневной|Иван|Иванович|Инженер|Цех|||||", "7,5", "0", "24"},
                 {"002|Ночной|Пётр|Петрович|||||||", "0", "2,75", "1,01666666666667"}});
}

TEST(DayCrossTabs, PresenceMonthsTotalsAndBothNumberFormats)
{
    // For the first person March is 7,5 + 0 = 7,50, April 24,00 and the grand total 31,50. For the
    // second, 2,75 + 1,01666666666667 makes 3,77 as decimals and 3:46 on the clock, so totals are
    // summed from the full values and formatted last.
    DayCrossTabInput in{PresenceGrid(), QStringLiteral("период c 30.03.2024 00:00 по 01.04.2024 23:59")};
    struct Case {
        int format;
        QStringList first, second, totals;
    } cases[] = {
        {kDecimalHours, {"1", "001", "Дневной Иван Иванович", "7,50", "0,00", "7,50", "24,00", "24,00", "31,50"},
         {"2", "002", "Ночной Пётр Петрович", "0,00", "2,75", "2,75", "1,02", "1,02", "3,77"}, {}},
        {kClockHours, {"1", "001", "Дневной Иван Иванович", "7:30", "0:00", "7:30", "24:00", "24:00", "31:30"},
         {"2", "002", "Ночной Пётр Петрович", "0:00", "2:45", "2:45", "1:01", "1:01", "3:46"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Report r = DayCrossTabLayouts::presence(in, c.format);
        EXPECT_EQ(r.findAs<Memo>(QStringLiteral("Memo5"))->text, QString::number(c.format));
        EXPECT_EQ(r.findAs<Memo>(QStringLiteral("Memo2"))->text, in.periodLine);
        const CrossTabGrid g = Filled(r);
        const auto t = Texts(g);
        // Two heading rows and two people. This one is an ASSERT because the rows are indexed
        // right below.
        ASSERT_EQ(t.size(), 4);
        // Each month heads its days and its total; the grand total spans both heading rows.
        EXPECT_EQ(t[0], (QStringList{"№\nп/п", "№\nТаб.", "ФИО", "март 2024", "~", "~", "апрель 2024", "~", "ИТОГО:"}));
        // The first three columns are skipped. From there column 3 and 4 are the March days, 5 the
        // March total, 6 the April day, 7 its total and 8 the grand total, whose second heading
        // cell is covered.
        EXPECT_EQ(t[1].mid(3),
                  (QStringList{"30.03.2024", "31.03.2024", "Итого за\nмесяц", "01.04.2024", "Итого за\nмесяц", "~"}));
        EXPECT_EQ(t[2], c.first);
        EXPECT_EQ(t[3], c.second);
        // Dates turned, month totals pale yellow, the grand total deeper, zero time grey.
        EXPECT_EQ(g.cells[1][3].rotation, 90);
        EXPECT_EQ(g.cells[1][5].rotation, 90);
        EXPECT_EQ(g.cells[0][8].rotation, 90);
        EXPECT_EQ(g.cells[0][3].rotation, 0);
        EXPECT_TRUE(g.cells[0][3].bold());
        EXPECT_EQ(g.cells[1][5].fill, QColor("#FFFFCC"));
        EXPECT_EQ(g.cells[2][5].fill, QColor("#FFFFCC"));
        EXPECT_EQ(g.cells[0][8].fill, QColor("#FFEB9B"));
        EXPECT_EQ(g.cells[3][8].fill, QColor("#FFEB9B"));
        // Row 2 is the first person: column 4 is the zero of 31.03.2024, column 3 the 7,5 hours of
        // the day before.
        EXPECT_EQ(g.cells[2][4].textColor, QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(g.cells[2][3].textColor, QColor(Qt::black));
        EXPECT_EQ(g.cells[2][3].hAlign, HAlign::Right);
    }
}

TEST(DayCrossTabs, HoursTextAndMonthHeading)
{
    // Clock times cut the seconds off instead of rounding: 0.999 hours is 59.94 minutes and reads
    // 0:59, not 1:00. 0.3 has no exact binary form, yet must still give 18 minutes and not 17.
    const struct { double hours; int format; const char* text; } hours[] = {
        {7.5, kClockHours, "7:30"}, {0, kClockHours, "0:00"}, {2.75, kDecimalHours, "2,75"}, {24, kDecimalHours, "24,00"},
        {0.999, kClockHours, "0:59"}, {1.01666666666667, kClockHours, "1:01"}, {0.3, kClockHours, "0:18"},
    };
    for (const auto& h : hours)
        EXPECT_EQ(DayCrossTabLayouts::hoursText(h.hours, h.format), QString::fromUtf8(h.text)) << h.hours;
    EXPECT_EQ(DayCrossTabLayouts::monthHeading("15.03.2024"), QStringLiteral("март 2024"));
    EXPECT_EQ(DayCrossTabLayouts::monthHeading("01.01.2025"), QStringLiteral("январь 2025"));
    EXPECT_EQ(DayCrossTabLayouts::monthHeading("31.12.2023"), QStringLiteral("декабрь 2023"));
    // A header that is no date gives an empty heading.
    EXPECT_EQ(DayCrossTabLayouts::monthHeading("x"), QString());
}

TEST(DayCrossTabs, ArrivalDepartureAndLatenessDropTheirEmptyPeopleAndSplitTheKey)
{
    const QStringList days{{}, "01.04.2024", "02.04.2024"};
    // The keys here are only "tab number|name". One has an empty number, and one has no "|" at
    // all, in which case the whole key becomes the name and the number stays empty.
    const ResultGrid grid = Grid({days,
                                  {"001|Дневной Иван Иванович", "08:55:00\r\n18:10:00", ""},
                                  {"002|Ночной Пётр Петрович", "", ""},
                                  {"|Безномерной Борис", "X", "нет\r\n07:00:00"},
                                  {"Безчерты", "X", "X"}});
    // Arrival and departure: only the all-empty person goes; no totals, values unchanged.
    for (bool skip : {false, true}) {
        Report r = DayCrossTabLayouts::arrivalDeparture({grid, "период c 01.04.2024 по 02.04.2024", skip});
        const auto t = Texts(Filled(r));
        QList<QStringList> rows{{"1", "001", "Дневной Иван Иванович", "08:55:00\r\n18:10:00", ""},
                                {"2", "002", "Ночной Пётр Петрович", "", ""},
                                {"3", "", "Безномерной Борис", "X", "нет\r\n07:00:00"},
                                {"4", "", "Безчерты", "X", "X"}};
        // With the option on, the second person goes and the numbers close up, so the two after
        // him become 2 and 3.
        if (skip)
            rows.removeAt(1), rows[1][0] = "2", rows[2][0] = "3";
        EXPECT_EQ(t.mid(2), rows) << skip;
        // Number, tab number, name and two days: no total column is added.
        EXPECT_EQ(t[0].size(), 5);
    }
    // Lateness: "X" counts as empty too; the method line and the italic note.
    Report r = DayCrossTabLayouts::lateness({grid, "p", true});
    const auto t = Texts(Filled(r));
    // Two headings and two people. The person with only empty cells and the one with only "X" are
    // gone; Безномерной stays because his second day holds a time.
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[2][2], QStringLiteral("Дневной Иван Иванович"));
    EXPECT_EQ(t[3][2], QStringLiteral("Безномерной Борис"));
    EXPECT_EQ(r.findAs<Memo>("Memo5")->text, QString::fromUtf8(kLatenessMethodText));
    EXPECT_TRUE(r.findAs<Memo>("Memo6")->font.italic());
    EXPECT_EQ(r.findAs<Memo>("Memo6")->text, QStringLiteral("X - присутствие не зафиксировано"));
    // A second argument replaces the standard method line.
    EXPECT_EQ(DayCrossTabLayouts::lateness({grid, "p"}, "другой").findAs<Memo>("Memo5")->text, QStringLiteral("другой"));
}

TEST(DayCrossTabs, TarvelPrintsOneTablePerDepartmentWithPeopleLeft)
{
    const QStringList days{{}, "01.04.2024", "02.04.2024"};
    // Departments 10, 20 and 30; everybody of 20 is "X" every day.
    const ResultGrid grid = Grid({days,
                                  {"001|Первый А А|10|", "08:10:00 (0:10)\r\n-", ""},
                                  {"002|Второй Б Б|20|", "X", "X"},
                                  {"003|Третий В В|30|", "", "-\r\n17:00:00 (1:00)"},
                                  {"004|Четвёртый Г Г|10|", "X", "08:01:00 (0:01)\r\n-"}});
    // The department list is read by column position: the tick in 0, the id in 6 and the name in
    // 7.
    auto dept = [](const char* tick, const char* id, const char* name) {
        QStringList row(8);
        row[0] = tick, row[6] = id, row[7] = name;
        return row;
    };
    // The order differs from that of the people on purpose, 10 is listed twice, 40 is unticked and
    // has nobody in the matrix, and 20 is ticked but has only "X" people.
    const ResultGrid departments = Grid({dept("+", "30", "Склад"), dept("+", "10", "Бухгалтерия"),
                                         dept("+", "10", "Бухгалтерия"), dept("", "40", "Охрана"),
                                         dept("+", "20", "Цех")});
    Report r = DayCrossTabLayouts::latenessByDepartment({grid, "p", true}, departments);
    // The tables of the separate departments are checked on the prepared pages, where each cell
    // knows the table it belongs to.
    const PreparedReport prepared = PrepareReport(r);
    QStringList corners, rows;
    for (const PreparedPage& page : prepared.pages)
        for (const PlacedObject& o : page.objects) {
            if (o.object->name == QLatin1String("Memo7"))
                corners << o.text();
            const CrossTabCellRef* cell = prepared.cellOf(o);
            // Objects that are not table cells have no cell reference. Column 2 is the name, and
            // rows 0 and 1 are headings.
            if (cell && cell->col == 2 && cell->row > 1)
                rows << QString::number(cell->table) + ":" + o.text();
        }
    // Tables follow the department list, not the matrix: 30 comes before 10, the repeated 10
    // prints once, and 20 leaves no corner behind.
    EXPECT_EQ(corners, (QStringList{"Склад", "Бухгалтерия"}));
    EXPECT_EQ(rows, (QStringList{"0:Третий В В", "1:Первый А А", "1:Четвёртый Г Г"}));
    EXPECT_EQ(r.findAs<Memo>("Memo5")->text, QString::fromUtf8(kTarvelMethodText));
    // Numbering runs on over the departments.
    const QString text = listreports::PdfText(prepared);
    // The numbers follow the people's order in the matrix, not the printed order: Третий is 2
    // although his table comes first, Четвёртый is 3, and the dropped Второй uses up no number.
    // The first two words of the squeezed line are that number and the tab number.
    EXPECT_EQ(listreports::LinesWith(text, "Четвёртый").value(0).section(' ', 0, 1), QStringLiteral("3 004"));
    EXPECT_EQ(listreports::LinesWith(text, "Третий").value(0).section(' ', 0, 1), QStringLiteral("2 003"));

    // Nobody left: nothing prints.
    const ResultGrid xs = Grid({days, {"002|Второй Б Б|20|", "X", "X"}});
    Report none = DayCrossTabLayouts::latenessByDepartment({xs, "p", true}, departments);
    const PreparedReport empty = PrepareReport(none);
    // Pages and their other objects may still exist; what must be missing is any table cell.
    for (const PreparedPage& page : empty.pages)
        for (const PlacedObject& o : page.objects)
            EXPECT_EQ(empty.cellOf(o), nullptr);
}

// Runs the whole way from layout through PDF export to the text pdftotext reads back, so that
// program must be installed.
TEST(DayCrossTabs, PresencePdfShowsMonthsTotalsAndClockTimes)
{
    Report r = DayCrossTabLayouts::presence({PresenceGrid(), "период c 30.03.2024 00:00 по 01.04.2024 23:59"}, kClockHours);
    const QString text = listreports::PdfText(PrepareReport(r));
    EXPECT_TRUE(text.contains("Отчет \"время присутствия (с разбивкой по дням)\""));
    EXPECT_TRUE(text.contains("март 2024"));
    EXPECT_TRUE(text.contains("апрель 2024"));
    EXPECT_EQ(listreports::LinesWith(text, "Дневной").value(0),
              QStringLiteral("1 001 Дневной Иван Иванович 7:30 0:00 7:30 24:00 24:00 31:30"));
}

} // namespace
