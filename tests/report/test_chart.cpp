// The bar chart: bars as tall as their values, values and category labels as real text in the
// PDF, the legend and the frame on request.
#include "platform/report/chart.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "reporttools.h"
#include "support/childprogram.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vessar::report;
using namespace vessar::report::testing;

namespace {

// The one argument fills both places of %1, padded to two digits: hour 8 gives "08:00-08:59".
QString hourLabel(int h) { return QStringLiteral("%1:00-%1:59").arg(h, 2, 10, QLatin1Char('0')); }

// The 24 hours of a day as the pass statistics show them: A4 landscape, red bars, the value on
// each bar, labels turned, no legend, no frame.
Report hoursChart(const std::vector<double>& counts) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    // Landscape makes the page 297 mm wide; less a margin of 10 on each side that leaves the 277
    // mm given to the title and the chart. The band's 160 mm hold the chart's 150 below an offset
    // of 10.
    Band& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 160);
    title.add<Memo>(QStringLiteral("Memo7"), {0, 0, 277, 8}).text = QStringLiteral("Отчет \"статистика проходов\"");
    BarChart& chart = title.add<BarChart>(QStringLiteral("Chart1"), {0, 10, 277, 150});
    for (int h = 0; h < 24; ++h) chart.categories << hourLabel(h);
    chart.series.push_back({QStringLiteral("Проходы"), counts, QColor(255, 0, 0)});
    chart.labelRotation = 90;
    return r;
}

} // namespace

// Follows one chart through the prepared page, the text of the PDF and its picture. The counts
// differ widely, with zeros among them, so a wrong scale or a shifted hour shows.
TEST(BarChart, BarsFollowTheValuesAndTheTextsReadBackFromThePdf) {
    std::vector<double> counts(24, 0);
    counts[8] = 120;
    counts[9] = 60;
    counts[13] = 30;
    counts[17] = 117;
    counts[23] = 1;
    Report r = hoursChart(counts);
    const PreparedReport rep = PrepareReport(r);
    ASSERT_EQ(rep.pageCount(), 1);

    const auto bars = rep.objectsNamed(0, QStringLiteral("Chart1.Bar"));
    // Hours without passes have a bar of no height as well, so an index in this list is the hour
    // itself.
    ASSERT_EQ(bars.size(), 24u);
    // Millimetres for one pass, taken from the tallest bar; the other bars are held to that scale,
    // so hour 9 with 60 passes must be half as high as hour 8.
    const double unit = bars[8]->rect().height() / 120;
    ASSERT_GT(unit, 0.5) << "a bar of 120 passes is most of the chart's height";
    for (int h = 0; h < 24; ++h) {
        const QRectF b = bars[h]->rect();
        EXPECT_NEAR(b.height(), counts[h] * unit, 0.01) << "hour " << h;
        EXPECT_NEAR(b.bottom(), bars[0]->rect().bottom(), 0.01) << "every bar stands on the axis";
        if (h > 0) {
            EXPECT_GT(b.left(), bars[h - 1]->rect().right()) << "bars in hour order, apart";
        }
    }
    // The chart's rectangle is relative to its band, which starts at the page margins, hence the
    // shift by 10 both ways. The hundredth of a millimetre around it absorbs rounding.
    const QRectF area = r.find(QStringLiteral("Chart1"))->rect.translated(10, 10).adjusted(-0.01, -0.01, 0.01, 0.01);
    for (const auto& placed : rep.pages[0].objects) {
        if (placed.role() != PlacedRole::Chart) continue;
        const QRectF o = placed.rect();
        EXPECT_TRUE(area.contains(o.topLeft()) && area.contains(o.bottomRight())) << placed.object->name.toStdString();
    }

    QTemporaryDir dir;
    const QString pdf = QDir(RenderDir(dir.path())).filePath(QStringLiteral("chart.pdf"));
    ASSERT_EQ(ExportPdf(rep, pdf), QString());
    const QString text = PdfRawText(pdf);
    for (int h = 0; h < 24; ++h) EXPECT_TRUE(text.contains(hourLabel(h))) << "label " << h << " whole";
    // The digits of these values do not occur in a row in any hour label, so a match comes from a
    // value. The 1 of hour 23 could not be told from the labels this way.
    for (const char* v : {"120", "60", "30", "117"}) EXPECT_TRUE(text.contains(QLatin1String(v))) << v;
    EXPECT_TRUE(text.contains(QStringLiteral("статистика проходов")));
    // The series name differs from the words of the title, so finding it would mean a legend was
    // drawn.
    EXPECT_FALSE(text.contains(QStringLiteral("Проходы"))) << "no legend";

    // The picture of the PDF: a red bar where hour 8 stands, white beside the bars.
    const QStringList pages = PdfPages(pdf, dir.path(), 50);
    ASSERT_EQ(pages.size(), 1);
    const QImage img(pages[0]);
    // Pixels per millimetre at the 50 dpi asked for above: about 1.97, so a point 100 mm from the
    // left edge is at pixel 197.
    const double px = 50 / 25.4;
    const QRectF bar8 = bars[8]->rect();
    const QColor inBar = img.pixelColor(qRound(bar8.center().x() * px), qRound(bar8.center().y() * px));
    EXPECT_GT(inBar.red(), 200);
    // White paper is strong in red too; the low green is what tells the bar from the background.
    EXPECT_LT(inBar.green(), 60);
}

// Two series of unequal length over three categories. Bars come category by category with the
// series inside: 4, 1, then 2, 8, then 0 and the missing value, so bars 0 and 1 are Monday's and
// bar 3 is the 8.
TEST(BarChart, SeveralSeriesWithLegendAndFrameAndNoValues) {
    Report r;
    Band& b = OneBandReport(r, {200, 120}, 100);
    BarChart& chart = b.add<BarChart>(QStringLiteral("C"), {0, 0, 180, 100});
    chart.categories = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср")};
    chart.series.push_back({QStringLiteral("Вход"), {4, 2, 0}, Qt::blue});
    chart.series.push_back({QStringLiteral("Выход"), {1, 8}, Qt::green}); // the missing value is 0
    chart.showLegend = true;
    chart.showFrame = true;
    chart.showValues = false;
    const PreparedReport rep = PrepareReport(r);
    const auto bars = rep.objectsNamed(0, QStringLiteral("C.Bar"));
    ASSERT_EQ(bars.size(), 6u);
    // The ratio is tested by multiplying, as the scale in millimetres is not known here: four
    // times the bar of 1 equals the bar of 4.
    EXPECT_NEAR(bars[1]->rect().height() * 4, bars[0]->rect().height() * 1, 0.01) << "1 beside 4";
    EXPECT_NEAR(bars[3]->rect().height(), bars[0]->rect().height() * 2, 0.01) << "8 is twice 4";
    // The second series has no third value, yet its bar is placed, with no height.
    EXPECT_EQ(bars[5]->rect().height(), 0);
    EXPECT_EQ(bars[0]->object->fill, QColor(Qt::blue));
    EXPECT_EQ(bars[1]->object->fill, QColor(Qt::green));
    EXPECT_NEAR(bars[1]->rect().left(), bars[0]->rect().right(), 0.01) << "the series of a category side by side";
    QStringList legend;
    for (const auto* o : rep.objectsNamed(0, QStringLiteral("C.Legend"))) legend << o->text();
    EXPECT_EQ(legend, QStringList({QStringLiteral("Вход"), QStringLiteral("Выход")}));
    EXPECT_TRUE(rep.objectsNamed(0, QStringLiteral("C.Value")).empty());
    const auto back = rep.objectsNamed(0, QStringLiteral("C.Back"));
    ASSERT_EQ(back.size(), 1u);
    // The frame is the outline of the shape behind the chart, so its line width tells whether one
    // was asked for.
    EXPECT_GT(static_cast<const Shape&>(*back[0]->object).lineWidth, 0) << "the frame";
}

TEST(BarChart, TheSpreadsheetHoldsTheValuesAndAChartOfThem) {
    std::vector<double> counts(24, 0);
    counts[8] = 120;
    counts[17] = 117;
    Report r = hoursChart(counts);
    const PreparedReport rep = PrepareReport(r);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chart.xlsx"));
    ASSERT_EQ(ExportXlsx(rep, file), QString());
    // Reads one member of the workbook, which is a zip archive, through unzip's standard output.
    // EXPECT is used since ASSERT cannot stand in a function that returns a value; after a failure
    // the text checks below report as well.
    const auto part = [&](const char* name) {
        const testsupport::ChildRun unzip = testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromUtf8(name)});
        EXPECT_EQ(unzip.exitCode, 0) << name << unzip.errors.toStdString();
        return QString::fromUtf8(unzip.output);
    };
    // The body keeps its title; the values stand on a sheet of their own, as numbers.
    EXPECT_TRUE(part("xl/worksheets/sheet1.xml").contains(QStringLiteral("статистика проходов")));
    const QString data = part("xl/worksheets/sheet2.xml");
    // Row 1 holds the headings, so hour h is in row h + 2: hour 8 in B10, hour 17 in B19. A cell
    // without a type attribute is a number in this format.
    EXPECT_TRUE(data.contains(QLatin1String("<c r=\"B10\"><v>120</v></c>"))) << data.toStdString();
    EXPECT_TRUE(data.contains(QLatin1String("<c r=\"B19\"><v>117</v></c>")));
    EXPECT_TRUE(part("xl/workbook.xml").contains(QStringLiteral("Диаграмма1")));
    // A column chart over those cells, red, with its values shown and no legend, on the body's sheet.
    const QString chart = part("xl/charts/chart1.xml");
    EXPECT_TRUE(chart.contains(QLatin1String("<c:barChart>")));
    // The 24 hours fill rows 2 to 25; a shorter range would drop the last hours from the chart.
    EXPECT_TRUE(chart.contains(QStringLiteral("'Диаграмма1'!$B$2:$B$25")));
    EXPECT_TRUE(chart.contains(QStringLiteral("'Диаграмма1'!$A$2:$A$25")));
    EXPECT_TRUE(chart.contains(QLatin1String("FF0000")));
    EXPECT_TRUE(chart.contains(QLatin1String("<c:showVal val=\"1\"/>")));
    EXPECT_FALSE(chart.contains(QLatin1String("<c:legend>")));
    EXPECT_TRUE(part("xl/drawings/drawing1.xml").contains(QLatin1String("chart")));
}
