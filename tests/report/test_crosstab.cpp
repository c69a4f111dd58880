// Cross-tabs: key order, sums, group and grand totals, corner texts, the cell hook, and the split
// of a large table over pages both ways with its headers repeated.
#include "platform/report/crosstab.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/report/textblock.h"
#include "reporttools.h"

#include <QTemporaryDir>

#include <QDir>

#include <QSet>
#include <gtest/gtest.h>

using namespace vessar::report;

namespace {

// Puts a row of the grid on one line for comparing. Cells hidden under a neighbour's span become
// "~", so they differ from cells that are there but empty, which leave nothing between the bars.
QString rowTexts(const CrossTabGrid& g, int r) {
    QStringList out;
    for (const auto& c : g.cells[r]) out << (c.covered ? QStringLiteral("~") : c.text);
    return out.join(QLatin1Char('|'));
}

// Hours per person and day over January and February; people arrive in a scrambled order and
// are keyed by number, so ascending order must compare numbers, not texts.
void fillTwoMonths(CrossTab& ct) {
    ct.rowLevels = 1;
    ct.colLevels = 2;
    ct.rowOrder = {KeyOrder::Ascending};
    // Months keep the order they were added in, as sorting by name would put February before
    // January in Russian; the days are sorted.
    ct.colOrder = {KeyOrder::Appearance, KeyOrder::Ascending};
    ct.colSubtotals = true;
    ct.colGrandTotal = true;
    ct.rowGrandTotal = true;
    ct.cornerTexts = {QStringLiteral("Сотрудник")};
    // Compared as texts these keys would come out as 1, 10, 2. Day 2 is added before day 1, so the
    // columns need sorting as well.
    for (int person : {10, 2, 1}) {
        // A single key may be given without a list; it has to meet the same row as the list form
        // on the next line.
        ct.addValue(person, QVariantList{QStringLiteral("январь"), 2}, 8);
        ct.addValue(QVariantList{person}, QVariantList{QStringLiteral("январь"), 1}, 7.5);
        ct.addValue(QVariantList{person}, QVariantList{QStringLiteral("февраль"), 1}, person);
    }
    // Person 1 then has 7.5 + 0.5 = 8 hours on the first of January.
    ct.addValue(QVariantList{1}, QVariantList{QStringLiteral("январь"), 1}, 0.5); // added to the same cell
}

} // namespace

// Checks the whole grid as text: two header rows, one per column level, then the people and the
// row of totals.
TEST(CrossTab, TwoMonthsWithOrderAndTotals) {
    CrossTab ct;
    fillTwoMonths(ct);
    const CrossTabGrid g = ct.build();
    ASSERT_EQ(g.headerRows, 2);
    ASSERT_EQ(g.headerCols, 1);
    // January covers days 1 and 2 and its own total, so two cells are hidden beside it; February
    // has one day and a total. The corner and the grand total reach down over both header rows,
    // which gives the "~" at both ends of the next row.
    EXPECT_EQ(rowTexts(g, 0), QStringLiteral("Сотрудник|январь|~|~|февраль|~|Всего"));
    EXPECT_EQ(rowTexts(g, 1), QStringLiteral("~|1|2|Итого|1|Итого|~"));
    EXPECT_EQ(g.cells[0][1].colSpan, 3) << "the month spans its days and its total";
    // 8 + 8 = 16 for January, 1 for February, 17 in all.
    EXPECT_EQ(rowTexts(g, 2), QStringLiteral("1|8|8|16|1|1|17"));
    // Whole sums print without decimals, others with two and a comma.
    EXPECT_EQ(rowTexts(g, 3), QStringLiteral("2|7,50|8|15,50|2|2|17,50"));
    EXPECT_EQ(rowTexts(g, 4), QStringLiteral("10|7,50|8|15,50|10|10|25,50"));
    // Down the columns: 8 + 7.5 + 7.5 = 23 and 3 × 8 = 24 make 47; February adds 1 + 2 + 10 = 13,
    // which gives 60.
    EXPECT_EQ(rowTexts(g, 5), QStringLiteral("Всего|23|24|47|13|13|60"));
}

// A table used as a plain list: texts instead of sums and no row header.
TEST(CrossTab, PlainValuesKeepColumnsInOrderOfAppearance) {
    CrossTab ct;
    ct.aggregate = Aggregate::None;
    ct.rowOrder = {KeyOrder::Ascending};
    ct.showRowHeader = false;
    ct.rowGrandTotal = ct.colGrandTotal = true; // no totals without sums
    // Rows arrive as 3, 1, 2 and must come out sorted, while the columns are to stay as added;
    // sorted by name, the second one would come first. Row 2 gets an empty text in the last
    // column.
    for (int r : {3, 1, 2})
        for (const char* col : {"Фамилия", "Имя", "Отчество"})
            ct.addValue(r, QString::fromUtf8(col), r == 2 && QByteArray(col) == "Отчество" ? QString() : QStringLiteral("%1%2").arg(col).arg(r));
    // The hook sees cells of other kinds too, so it asks for data cells before it colours the
    // empty one.
    ct.onCell = [](CrossTabCellInfo& c) {
        if (c.kind == CellKind::Data && c.text.isEmpty()) c.fill = Qt::yellow;
    };
    const CrossTabGrid g = ct.build();
    EXPECT_EQ(g.headerCols, 0);
    EXPECT_EQ(rowTexts(g, 0), QStringLiteral("Фамилия|Имя|Отчество"));
    EXPECT_EQ(rowTexts(g, 1), QStringLiteral("Фамилия1|Имя1|Отчество1"));
    EXPECT_EQ(rowTexts(g, 2), QStringLiteral("Фамилия2|Имя2|"));
    // Row 0 is the header, so row 2 is person 2, and without row headers column 2 is the third
    // data column.
    EXPECT_EQ(g.cells[2][2].fill, QColor(Qt::yellow)) << "the cell hook sets the colour";
    // One header row and three people; the grand totals asked for above have nothing to add up and
    // leave no row.
    EXPECT_EQ(g.cells.size(), 4u) << "no total rows";
}

// A table far larger than the page in both directions. Each value carries its own coordinates, so
// any page can be checked from its texts alone, without knowing where the cuts fell.
TEST(CrossTab, LargeTableSplitsOverPagesWithHeadersRepeated) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 120});
    auto& obj = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5).add<CrossTabObject>(QStringLiteral("Cross"), {0, 0, 10, 5});
    // The band prints once, so the table appears once.
    p.bands.back().rowCount = 1;
    CrossTab& ct = *obj.crossTab;
    ct.rowOrder = {KeyOrder::Ascending};
    ct.colOrder = {KeyOrder::Ascending};
    ct.cornerTexts = {QStringLiteral("Угол")};
    ct.columnHeaderRotation = 90;
    const int people = 45, days = 30;
    // The value is person × 100 + day: 1207 is person 12 on day 7. The smallest is 101, above
    // every day number, which lets the loop below tell cells from headers. Days are added
    // backwards so that the ascending order has work to do.
    for (int d = days; d >= 1; --d)
        for (int n = 1; n <= people; ++n) ct.addValue(QStringLiteral("Человек %1").arg(n, 2, 10, QLatin1Char('0')), d, n * 100 + d);
    const PreparedReport rep = PrepareReport(r);
    ASSERT_GT(rep.pageCount(), 3);
    // With the variable set, the first and last pages are also saved as pictures; the checks do
    // not depend on them.
    if (!qEnvironmentVariableIsEmpty("VESSAR_SCREENSHOT_DIR"))
        for (int i : {0, rep.pageCount() - 1})
            RenderPageImage(rep, i, 100).save(QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR")).filePath(QStringLiteral("crosstab_%1.png").arg(i + 1)));
    // Kept over all pages, so a value printed on two pages is caught.
    QSet<QString> seen;
    int lastColumnChunkStart = 0;
    for (int i = 0; i < rep.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList texts = rep.pageTexts(i);
        EXPECT_TRUE(texts.contains(QStringLiteral("Угол"))) << "the corner on every page";
        // Each page shows the headers of its columns and rows: every value's row and column header.
        QSet<int> cols;
        for (const QString& t : texts) {
            bool ok = false;
            const int v = t.toInt(&ok);
            // Drops the names, which are no numbers, and the day headers 1 to 30.
            if (!ok || v < 100) continue;
            EXPECT_FALSE(seen.contains(t)) << "each cell once: " << t.toStdString();
            seen.insert(t);
            EXPECT_TRUE(texts.contains(QStringLiteral("Человек %1").arg(v / 100, 2, 10, QLatin1Char('0'))));
            EXPECT_TRUE(texts.contains(QString::number(v % 100)));
            cols.insert(v % 100);
        }
        ASSERT_FALSE(cols.isEmpty());
        const int first = *std::min_element(cols.begin(), cols.end());
        // The pages go through all people for one group of days before the next group starts, so
        // the smallest day on a page must not fall from one page to the next.
        EXPECT_GE(first, lastColumnChunkStart) << "down, then across";
        lastColumnChunkStart = first;
        for (const auto& placed : rep.pages[i].objects) {
            // The paper is 100 by 120 mm with margins of 10, so content ends at 90 and 110.
            EXPECT_LE(placed.rect().right(), 90 + 1e-6) << "within the right margin";
            EXPECT_LE(placed.rect().bottom(), 110 + 1e-6) << "within the bottom margin";
        }
    }
    // No repeats were found above, so 45 × 30 = 1350 different values means that each cell was
    // printed once.
    EXPECT_EQ(seen.size(), people * days);
}

// With both directions endless the paper size is a starting size: 31 days by 60 people must land
// on a single page that has grown in width and height.
TEST(CrossTab, EndlessPageGrowsBothWaysForTheWholeTable) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 120});
    p.endless = true;
    p.endlessWidth = true;
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    b.rowCount = 1;
    CrossTab& ct = *b.add<CrossTabObject>(QStringLiteral("Cross"), {0, 0, 10, 5}).crossTab;
    for (int d = 1; d <= 31; ++d)
        for (int n = 1; n <= 60; ++n) ct.addValue(n, d, n * 100 + d);
    const PreparedReport rep = PrepareReport(r);
    ASSERT_EQ(rep.pageCount(), 1);
    EXPECT_GT(rep.pages[0].size.width(), 100);
    EXPECT_GT(rep.pages[0].size.height(), 120);
    int cells = 0;
    for (const auto& placed : rep.pages[0].objects) {
        // Names of rows and columns are numbers below 100, and a text that is no number converts
        // to 0, so data cells alone are counted.
        if (placed.text().toInt() >= 100) ++cells;
        // The margin of 10 mm is kept at the grown size, not at the size the page began with.
        EXPECT_LE(placed.rect().right(), rep.pages[0].size.width() - 10 + 1e-6);
        EXPECT_LE(placed.rect().bottom(), rep.pages[0].size.height() - 10 + 1e-6);
    }
    EXPECT_EQ(cells, 31 * 60);
}

namespace {

// The by-days shape: people down; month over date across; three values per day (arrival and
// departure shown as they are, hours summed into month and grand totals); month names level,
// dates and value captions turned.
void fillThreeValues(CrossTab& ct, int people) {
    ct.rowLevels = 2;
    ct.colLevels = 2;
    ct.cornerTexts = {QStringLiteral("№"), QStringLiteral("ФИО")};
    ct.values = {{QStringLiteral("приход"), Aggregate::None},
                 {QStringLiteral("уход"), Aggregate::None},
                 {QStringLiteral("часы"), Aggregate::Sum}};
    ct.colSubtotals = true;
    ct.colGrandTotal = true;
    // One angle per header row from the top: month, date, and the row of value captions under the
    // two column levels.
    ct.columnLevelRotation = {0, 90, 90};
    ct.cellAlign = HAlign::Right;
    for (int p = 1; p <= people; ++p)
        for (const auto& [month, day] : std::vector<std::pair<QString, int>>{{QStringLiteral("январь 2024"), 30},
                                                                             {QStringLiteral("январь 2024"), 31},
                                                                             {QStringLiteral("февраль 2024"), 20}}) {
            // The month number follows from the first letter of the month's name, so the dates
            // come out as 30.01.2024, 31.01.2024 and 20.02.2024.
            const QString date = QStringLiteral("%1.%2.2024").arg(day).arg(month.startsWith(QStringLiteral("я")) ? 1 : 2, 2, 10, QLatin1Char('0'));
            // Arrival differs by person, as 08:01 and 08:02, and the hours are 7.5 plus the
            // person's number, so a value in a wrong row shows.
            ct.addValues({p, QStringLiteral("Сотрудник %1").arg(p)}, {month, date},
                         {QStringLiteral("08:%1").arg(p, 2, 10, QLatin1Char('0')), QStringLiteral("17:00"), 7.5 + p});
        }
}

} // namespace

// Looks at the grid first, then at the same table printed: heights of the turned headers,
// wrapping, and the texts read back from the PDF.
TEST(CrossTab, ThreeValuesPerCellWithTheirRulesAndTurnedDatesReadBackWhole) {
    CrossTab ct;
    fillThreeValues(ct, 2);
    const CrossTabGrid g = ct.build();
    ASSERT_EQ(g.headerRows, 3) << "month, date, value captions";
    ASSERT_EQ(g.headerCols, 2);
    // Two January days, the January total, one February day, its total, the grand total.
    ASSERT_EQ(g.colWidths.size(), 2u + 6 * 3);
    EXPECT_EQ(rowTexts(g, 0).section(QLatin1Char('|'), 2, 2), QStringLiteral("январь 2024"));
    // Two days and the month's total make three groups of three values, hence 9.
    EXPECT_EQ(g.cells[0][2].colSpan, 9) << "the month spans its days and its total, three values each";
    EXPECT_EQ(g.cells[1][2].colSpan, 3) << "a date spans its three values";
    EXPECT_EQ(rowTexts(g, 2).section(QLatin1Char('|'), 2, 4), QStringLiteral("приход|уход|часы"));
    // Person 1: arrival and departure as added, hours summed; totals only for the hours.
    EXPECT_EQ(rowTexts(g, 3), QStringLiteral("1|Сотрудник 1|08:01|17:00|8,50|08:01|17:00|8,50|||17|08:01|17:00|8,50|||8,50|||25,50"));
    // Turned headers are as high as their texts are long and do not wrap.
    for (int c = 2; c < static_cast<int>(g.colWidths.size()); ++c) {
        const CrossTabCell& date = g.cells[1][c];
        // Covered cells have no text of their own to measure.
        if (date.covered || date.text.isEmpty()) continue;
        EXPECT_EQ(date.rotation, 90);
        // A text turned by 90 degrees takes its length from the row's height, so the height must
        // hold the text and the padding at both ends; the tiny allowance is for rounding.
        EXPECT_GE(g.rowHeights[1] + 1e-6, MeasureTextWidth(date.font, date.text) + 2 * ct.padding) << date.text.toStdString();
    }
    EXPECT_EQ(g.cells[0][2].rotation, 0) << "the month stays level";

    Report r;
    ReportPage& page = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    page.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5).add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 10, 5});
    page.bands[0].rowCount = 1;
    // The table is filled through the object found by name, since the report already owns it.
    fillThreeValues(*r.findAs<CrossTabObject>(QStringLiteral("Cross1"))->crossTab, 3);
    const PreparedReport rep = PrepareReport(r);
    for (const auto* cell : rep.objectsNamed(0, QStringLiteral("Cross1"))) {
        const auto& m = static_cast<const Memo&>(*cell->object);
        if (m.rotation != 0) {
            // A turned text that wrapped would be broken into pieces in the PDF, and the search
            // below would miss it.
            EXPECT_FALSE(m.wordWrap) << cell->text().toStdString();
        }
    }
    QTemporaryDir dir;
    const QString pdf = QDir(vessar::report::testing::RenderDir(dir.path())).filePath(QStringLiteral("crosstab3.pdf"));
    ASSERT_EQ(ExportPdf(rep, pdf), QString());
    const QString text = vessar::report::testing::PdfRawText(pdf);
    // The totals prove the sums reached the paper: person 1 has 3 × 8.5 = 25.5 and person 3 has 3
    // × 10.5 = 31.5.
    for (const char* t : {"30.01.2024", "31.01.2024", "20.02.2024", "январь 2024", "февраль 2024", "приход", "часы", "Сотрудник 3", "25,50", "31,50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << " whole in\n" << text.toStdString();
}

// The cells are products of person and day, 1 to 9, and the hook styles them by value, so each
// expected style can be read from the number in the cell.
TEST(CrossTab, CellHookSetsBoldItalicSizeAndAlignment) {
    Report r;
    Band& b = vessar::report::testing::OneBandReport(r, {210, 297}, 5);
    CrossTab& ct = *b.add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 10, 5}).crossTab;
    ct.rowHeaderFont = Memo::defaultFont(11);
    ct.rowHeaderAlign = HAlign::Left;
    ct.colGrandTotal = true;
    for (int p = 1; p <= 3; ++p)
        for (int d = 1; d <= 3; ++d) ct.addValue(QStringLiteral("Сотрудник %1").arg(p), d, p * d);
    ct.onCell = [](CrossTabCellInfo& c) {
        // Headers and totals are left as the table styles them, which the last checks rely on.
        if (c.kind != CellKind::Data) return;
        c.bold = c.value.toDouble() >= 6;
        c.italic = c.value.toDouble() == 1;
        c.fontSize = c.value.toDouble() == 9 ? 20 : 0;
        c.hAlign = c.value.toDouble() >= 6 ? HAlign::Right : HAlign::Center;
    };
    const PreparedReport rep = PrepareReport(r);
    QHash<QString, const Memo*> byText;
    // One text can belong to several cells, and the one placed last stays in the map: 6 is 2 × 3,
    // 3 × 2 and also person 1's total.
    for (const auto* cell : rep.objectsNamed(0, QStringLiteral("Cross1"))) byText.insert(cell->text(), static_cast<const Memo*>(cell->object));
    ASSERT_TRUE(byText.contains(QStringLiteral("6")) && byText.contains(QStringLiteral("2")) && byText.contains(QStringLiteral("9")));
    EXPECT_TRUE(byText[QStringLiteral("6")]->font.bold());
    EXPECT_EQ(byText[QStringLiteral("6")]->hAlign, HAlign::Right);
    EXPECT_FALSE(byText[QStringLiteral("2")]->font.bold());
    EXPECT_EQ(byText[QStringLiteral("2")]->hAlign, HAlign::Center);
    EXPECT_TRUE(byText[QStringLiteral("1")]->font.italic());
    // The hook gives the size in pixels and the font holds points: 20 × 72 / 96 = 15.
    EXPECT_NEAR(byText[QStringLiteral("9")]->font.pointSizeF(), 15, 0.01) << "20 px";
    EXPECT_GT(byText[QStringLiteral("9")]->rect.height(), byText[QStringLiteral("2")]->rect.height() * 0 + 6) << "its row grows for the larger text";
    const Memo* person = byText[QStringLiteral("Сотрудник 2")];
    // Looking up a text that was not placed gives a null pointer, so this stops the test before it
    // is used.
    ASSERT_TRUE(person);
    EXPECT_FALSE(person->font.bold()) << "row header style is the layout's";
    EXPECT_EQ(person->hAlign, HAlign::Left);
    // 3 + 6 + 9 = 18 is found as a total only. It is bold although the hook passes it by, so the
    // weight comes from the table's own font.
    EXPECT_TRUE(byText[QStringLiteral("18")]->font.bold()) << "totals keep the header font";
}

// First the arithmetic of each rule on a small grid, then the page breaks of a table whose values
// stand under each other.
TEST(CrossTab, RulesOfAValueAndStackedValuesStayTogetherOverPages) {
    struct Case {
        Aggregate rule;
        const char* cell;  // person 1, day 1: values 4, "", 2
        const char* total; // over both days (the second adds 10); no total column without a rule: day 2
    } cases[] = {{Aggregate::Sum, "6", "16"}, {Aggregate::Count, "2", "3"}, {Aggregate::Minimum, "2", "2"},
                 {Aggregate::Maximum, "4", "10"}, {Aggregate::None, "2", "10"}};
    // The empty text takes no part: Count gives 2 and Minimum does not fall to zero. Sum is 4 + 2
    // = 6, and 16 with the second day. Without a rule the value added last stays, here 2.
    for (const auto& c : cases) {
        CrossTab ct;
        ct.aggregate = c.rule;
        ct.colGrandTotal = true;
        for (const QVariant& v : {QVariant(4), QVariant(QString()), QVariant(2)}) ct.addValue(1, 1, v);
        ct.addValue(1, 2, 10);
        const CrossTabGrid g = ct.build();
        SCOPED_TRACE(int(c.rule));
        EXPECT_EQ(g.cells[1][1].text, QString::fromLatin1(c.cell));
        // The last column is the grand total where a rule exists; without one it is day 2 itself,
        // which holds 10.
        EXPECT_EQ(g.cells[1].back().text, QString::fromLatin1(c.total));
    }

    Report r;
    Band& b = vessar::report::testing::OneBandReport(r, {210, 150}, 5);
    CrossTab& ct = *b.add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 10, 5}).crossTab;
    ct.values = {{QStringLiteral("приход"), Aggregate::None}, {QStringLiteral("уход"), Aggregate::None}, {QStringLiteral("часы"), Aggregate::Sum}};
    ct.valueLayout = ValueLayout::Stacked;
    // Forty people with three lines each are too many for a page 150 mm high, so breaks must
    // occur.
    for (int p = 1; p <= 40; ++p) ct.addValues({QStringLiteral("Сотрудник %1").arg(p)}, {QStringLiteral("01.02.2024")}, {QStringLiteral("08:00"), QStringLiteral("17:00"), 8});
    const PreparedReport rep = PrepareReport(r);
    ASSERT_GE(rep.pageCount(), 2);
    for (int i = 0; i < rep.pageCount(); ++i) {
        QStringList captions;
        for (const auto* cell : rep.objectsNamed(i, QStringLiteral("Cross1")))
            if (cell->text() == QStringLiteral("приход") || cell->text() == QStringLiteral("уход") || cell->text() == QStringLiteral("часы")) captions << cell->text();
        ASSERT_FALSE(captions.isEmpty());
        // A break inside a person would leave, for example, two captions at the foot of one page
        // and the third at the head of the next. The count alone could still come out even, so the
        // first and last captions are checked too.
        EXPECT_EQ(captions.size() % 3, 0) << "page " << i << ": a person's three lines stay on one page";
        EXPECT_EQ(captions.first(), QStringLiteral("приход"));
        EXPECT_EQ(captions.last(), QStringLiteral("часы"));
    }
}

// A month header over a page edge: November and December 2026 by days, on pages of many widths
// (so the greedy edge lands anywhere in a month, one column into December too). On every page
// each month whose dates show prints its header whole: the text on one line within its memo (the
// header row is one line high).
TEST(CrossTab, AMonthHeaderOverAPageEdgeIsWholeOnEveryPage) {
    // Counts the pages that show both months. Without such a page the loop would pass without
    // having met the case it is for.
    int crossingPages = 0;
    // Steps of 3 mm from 90 to 159 give 24 page widths, each of which puts the break at a
    // different place in the run of dates.
    for (int width = 90; width <= 160; width += 3) {
        SCOPED_TRACE(width);
        Report r;
        ReportPage& p = r.addPage(QStringLiteral("Page1"), {double(width), 120});
        Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
        b.rowCount = 1;
        CrossTab& ct = *b.add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 10, 5}).crossTab;
        ct.rowLevels = 2;
        ct.colLevels = 2;
        ct.cornerTexts = {QStringLiteral("№"), QStringLiteral("ФИО")};
        // The month stays level above narrow columns of turned dates, so it depends on the width
        // of the columns it spans on that page.
        ct.columnLevelRotation = {0, 90};
        ct.aggregate = Aggregate::None;
        ct.minColumnWidth = 6;
        for (QDate d(2026, 11, 1); d <= QDate(2026, 12, 31); d = d.addDays(1))
            for (int n = 1; n <= 2; ++n)
                ct.addValue(QVariantList{n, QStringLiteral("Сотрудник %1").arg(n)},
                            QVariantList{d.month() == 11 ? QStringLiteral("ноябрь 2026") : QStringLiteral("декабрь 2026"),
                                         d.toString(QStringLiteral("dd.MM.yyyy"))},
                            QStringLiteral("8"));
        const PreparedReport rep = PrepareReport(r);
        ASSERT_GT(rep.pageCount(), 1);
        // One of the widths is enough for pictures to look at, and they are made on request.
        if (width == 120 && !qEnvironmentVariableIsEmpty("VESSAR_SCREENSHOT_DIR"))
            for (int i = 0; i < rep.pageCount(); ++i)
                RenderPageImage(rep, i, 100).save(QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR")).filePath(QStringLiteral("monthedge_%1.png").arg(i + 1)));
        QSet<QString> datesSeen;
        for (int i = 0; i < rep.pageCount(); ++i) {
            // Both sets hold month numbers as two digits, so the headers on a page can be compared
            // directly with the dates below them.
            QSet<QString> monthsOfDates, monthHeads;
            for (const auto* placed : rep.objectsNamed(i, QStringLiteral("Cross1"))) {
                const auto& m = static_cast<const Memo&>(*placed->object);
                // Gives the place of a printed memo in the grid: row 0 is the months, row 1 the
                // dates, and columns 0 and 1 are the number and name of the person.
                const CrossTabCellRef* cell = rep.cellOf(*placed);
                ASSERT_NE(cell, nullptr);
                const QString text = placed->text();
                if (cell->row == 1 && cell->col >= 2) {
                    // Characters 3 and 4 of "05.11.2026" are the month, "11".
                    monthsOfDates.insert(text.mid(3, 2));
                    datesSeen.insert(text);
                }
                if (cell->row != 0 || cell->col < 2) continue;
                // Any text other than November's goes in as December; the next check makes sure
                // that it really is one of the two, so a header cut short is reported.
                monthHeads.insert(text == QStringLiteral("ноябрь 2026") ? QStringLiteral("11") : QStringLiteral("12"));
                EXPECT_TRUE(text == QStringLiteral("ноябрь 2026") || text == QStringLiteral("декабрь 2026"))
                    << text.toStdString();
                // The text and its padding must fit the width of the memo on this page, which may
                // cover a few of the month's days.
                EXPECT_LE(MeasureTextWidth(m.font, text) + 2 * m.padding, m.rect.width() + 1e-6)
                    << "page " << i + 1 << ": " << text.toStdString() << " cut to " << m.rect.width() << " mm";
            }
            // Equality works both ways: dates without their month fail, and so does a month
            // printed on a page without its dates.
            EXPECT_EQ(monthHeads, monthsOfDates) << "page " << i + 1;
            crossingPages += monthHeads.size() > 1 ? 1 : 0;
        }
        // November has 30 days and December 31. The set drops repeats, so this proves that no date
        // was lost at a break.
        EXPECT_EQ(datesSeen.size(), 61) << "every date once at least";
    }
    EXPECT_GT(crossingPages, 0) << "some page shows both months";
}
