#pragma once
// The bar chart object: one or more series of values over named categories, drawn as shapes and
// texts (bars, the value over each bar, category labels, a value axis, an optional legend), so the
// PDF keeps real text and the preview, the pictures and the printer show the same chart.
//
//   auto& chart = band.add<BarChart>("Chart1", {0, 20, 277, 150});
//   chart.categories = {"00:00-00:59", ...};
//   chart.series.push_back({"Проходы", {3, 0, 12, ...}, QColor(Qt::red)});
//   chart.labelRotation = 90;
#include "platform/report/reportobjects.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace vessar::report {

struct ChartSeries {
    QString name;               // shown in the legend
    std::vector<double> values; // one per category; missing ones count as 0
    QColor color = QColor(220, 0, 0);
};

struct BarChart : ReportObject {
    BarChart() : ReportObject(ObjectKind::Chart) { fill = Qt::white; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<BarChart>(*this); }

    QStringList categories;
    std::vector<ChartSeries> series;
    int labelRotation = 0;    // 0 or 90: the category labels read upwards
    bool showValues = true;   // the value printed over each bar
    bool showLegend = false;  // the series' colours and names above the bars
    bool showFrame = false;   // a frame round the whole chart
    bool showAxis = true;     // the value axis with its grid lines and numbers
    QFont font = Memo::defaultFont(11);
    double barGap = 0.25;     // the part of a category's width left between bar groups
};

// The pieces the chart is drawn with, in the chart's own coordinates (mm, as its rect): shapes
// named "<chart>.Bar" (one per value, categories in order, series within), memos
// "<chart>.Value", "<chart>.Label", "<chart>.Tick" and "<chart>.Legend", lines "<chart>.Axis".
std::vector<std::unique_ptr<ReportObject>> ChartPieces(const BarChart& chart);

} // namespace vessar::report
