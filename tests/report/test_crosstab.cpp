// Cross-tabs: key order, sums, group and grand totals, corner texts, the cell hook, and the split
// of a large table over pages both ways with its headers repeated.
#include "platform/report/crosstab.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "reporttools.h"

#include <QDir>

#include <QSet>
#include <gtest/gtest.h>

using namespace vessar::report;

namespace {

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
    ct.colOrder = {KeyOrder::Appearance, KeyOrder::Ascending};
    ct.colSubtotals = true;
    ct.colGrandTotal = true;
    ct.rowGrandTotal = true;
    ct.cornerTexts = {QStringLiteral("Сотрудник")};
    for (int person : {10, 2, 1}) {
        ct.addValue(person, QVariantList{QStringLiteral("январь"), 2}, 8);
        ct.addValue(QVariantList{person}, QVariantList{QStringLiteral("январь"), 1}, 7.5);
        ct.addValue(QVariantList{person}, QVariantList{QStringLiteral("февраль"), 1}, person);
    }
    ct.addValue(QVariantList{1}, QVariantList{QStringLiteral("январь"), 1}, 0.5); // added to the same cell
}

} // namespace

TEST(CrossTab, TwoMonthsWithOrderAndTotals) {
    CrossTab ct;
    fillTwoMonths(ct);
    const CrossTabGrid g = ct.build();
    ASSERT_EQ(g.headerRows, 2);
    ASSERT_EQ(g.headerCols, 1);
    EXPECT_EQ(rowTexts(g, 0), QStringLiteral("Сотрудник|январь|~|~|февраль|~|Всего"));
    EXPECT_EQ(rowTexts(g, 1), QStringLiteral("~|1|2|Итого|1|Итого|~"));
    EXPECT_EQ(g.cells[0][1].colSpan, 3) << "the month spans its days and its total";
    EXPECT_EQ(rowTexts(g, 2), QStringLiteral("1|8|8|16|1|1|17"));
    EXPECT_EQ(rowTexts(g, 3), QStringLiteral("2|7,50|8|15,50|2|2|17,50"));
    EXPECT_EQ(rowTexts(g, 4), QStringLiteral("10|7,50|8|15,50|10|10|25,50"));
    EXPECT_EQ(rowTexts(g, 5), QStringLiteral("Всего|23|24|47|13|13|60"));
}

TEST(CrossTab, PlainValuesKeepColumnsInOrderOfAppearance) {
    CrossTab ct;
    ct.aggregate = Aggregate::None;
    ct.rowOrder = {KeyOrder::Ascending};
    ct.showRowHeader = false;
    ct.rowGrandTotal = ct.colGrandTotal = true; // no totals without sums
    for (int r : {3, 1, 2})
        for (const char* col : {"Фамилия", "Имя", "Отчество"})
            ct.addValue(r, QString::fromUtf8(col), r == 2 && QByteArray(col) == "Отчество" ? QString() : QStringLiteral("%1%2").arg(col).arg(r));
    ct.onCell = [](CrossTabCellInfo& c) {
        if (c.kind == CellKind::Data && c.text.isEmpty()) c.fill = Qt::yellow;
    };
    const CrossTabGrid g = ct.build();
    EXPECT_EQ(g.headerCols, 0);
    EXPECT_EQ(rowTexts(g, 0), QStringLiteral("Фамилия|Имя|Отчество"));
    EXPECT_EQ(rowTexts(g, 1), QStringLiteral("Фамилия1|Имя1|Отчество1"));
    EXPECT_EQ(rowTexts(g, 2), QStringLiteral("Фамилия2|Имя2|"));
    EXPECT_EQ(g.cells[2][2].fill, QColor(Qt::yellow)) << "the cell hook sets the colour";
    EXPECT_EQ(g.cells.size(), 4u) << "no total rows";
}

TEST(CrossTab, LargeTableSplitsOverPagesWithHeadersRepeated) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {100, 120});
    auto& obj = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5).add<CrossTabObject>(QStringLiteral("Cross"), {0, 0, 10, 5});
    p.bands.back().rowCount = 1;
    CrossTab& ct = *obj.crossTab;
    ct.rowOrder = {KeyOrder::Ascending};
    ct.colOrder = {KeyOrder::Ascending};
    ct.cornerTexts = {QStringLiteral("Угол")};
    ct.columnHeaderRotation = 90;
    const int people = 45, days = 30;
    for (int d = days; d >= 1; --d)
        for (int n = 1; n <= people; ++n) ct.addValue(QStringLiteral("Человек %1").arg(n, 2, 10, QLatin1Char('0')), d, n * 100 + d);
    const PreparedReport rep = PrepareReport(r);
    ASSERT_GT(rep.pageCount(), 3);
    if (!qEnvironmentVariableIsEmpty("VESSAR_SCREENSHOT_DIR"))
        for (int i : {0, rep.pageCount() - 1})
            RenderPageImage(rep, i, 100).save(QDir(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR")).filePath(QStringLiteral("crosstab_%1.png").arg(i + 1)));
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
            if (!ok || v < 100) continue;
            EXPECT_FALSE(seen.contains(t)) << "each cell once: " << t.toStdString();
            seen.insert(t);
            EXPECT_TRUE(texts.contains(QStringLiteral("Человек %1").arg(v / 100, 2, 10, QLatin1Char('0'))));
            EXPECT_TRUE(texts.contains(QString::number(v % 100)));
            cols.insert(v % 100);
        }
        ASSERT_FALSE(cols.isEmpty());
        const int first = *std::min_element(cols.begin(), cols.end());
        EXPECT_GE(first, lastColumnChunkStart) << "down, then across";
        lastColumnChunkStart = first;
        for (const auto& placed : rep.pages[i].objects) {
            EXPECT_LE(placed.object->rect.right(), 90 + 1e-6) << "within the right margin";
            EXPECT_LE(placed.object->rect.bottom(), 110 + 1e-6) << "within the bottom margin";
        }
    }
    EXPECT_EQ(seen.size(), people * days);
}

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
        if (placed.text.toInt() >= 100) ++cells;
        EXPECT_LE(placed.object->rect.right(), rep.pages[0].size.width() - 10 + 1e-6);
        EXPECT_LE(placed.object->rect.bottom(), rep.pages[0].size.height() - 10 + 1e-6);
    }
    EXPECT_EQ(cells, 31 * 60);
}
