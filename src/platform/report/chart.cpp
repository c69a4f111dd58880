/*
 * Breaks a bar chart into plain report objects: shapes for the background, legend boxes and bars,
 * lines for the axes and memos for the texts. ChartPieces() first derives a rounded axis from the
 * highest value, then takes room from the rect for legend, value texts, category labels and axis
 * numbers. What is left is the plot area, where values are scaled to bar heights. Nothing is
 * painted here; the caller receives the pieces and owns them.
 */
#include "platform/report/chart.h"

#include "platform/report/textblock.h"

#include <algorithm>
#include <cmath>

namespace vessar::report {

namespace {
// A step of 1, 2 or 5 times a power of ten that divides `top` into about `parts` parts.
double niceStep(double top, int parts) {
    // top must be above 0, as the logarithm of 0 is not finite. For a top of 37 in 5 parts raw is
    // 7.4 and p is 1; 1, 2 and 5 are too small, so the step is 10. For a top of 12 raw is 2.4 and
    // the step is 5.
    const double raw = top / parts;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    // Fallback in case rounding in the logarithm leaves raw a hair above 10 * p.
    return 10 * p;
}
} // namespace

std::vector<std::unique_ptr<ReportObject>> ChartPieces(const BarChart& chart) {
    std::vector<std::unique_ptr<ReportObject>> out;
    const QRectF r = chart.rect;
    const QString base = chart.name + QLatin1Char('.');
    // The returned reference stays valid while out grows, because the vector moves the pointers
    // and not the Memo objects.
    auto memo = [&](const QString& part, const QRectF& rect, const QString& text, HAlign align) -> Memo& {
        auto m = std::make_unique<Memo>();
        m->name = base + part;
        m->rect = rect;
        m->text = text;
        m->literal = true;
        m->font = chart.font;
        m->wordWrap = false;
        m->hAlign = align;
        m->vAlign = VAlign::Center;
        m->padding = 0.2;
        Memo& ref = *m;
        out.push_back(std::move(m));
        return ref;
    };
    auto line = [&](QPointF a, QPointF b, QColor color, double width) {
        auto l = std::make_unique<Line>();
        l->name = base + QStringLiteral("Axis");
        l->rect = QRectF(a, b);
        l->lineColor = color;
        l->lineWidth = width;
        out.push_back(std::move(l));
    };
    if (chart.fill.isValid() || chart.showFrame) {
        auto back = std::make_unique<Shape>();
        back->name = base + QStringLiteral("Back");
        back->rect = r;
        back->fill = chart.fill;
        back->lineWidth = chart.showFrame ? 0.3 : 0;
        out.push_back(std::move(back));
    }

    const int n = static_cast<int>(chart.categories.size());
    // At least 1, since the bar width is divided by it even when the chart has no series.
    const int ns = std::max<int>(1, static_cast<int>(chart.series.size()));
    double top = 0;
    // Starting from 0, negative values leave top alone, and values beyond the last category are
    // ignored.
    for (const auto& s : chart.series)
        for (int i = 0; i < n && i < static_cast<int>(s.values.size()); ++i) top = std::max(top, s.values[i]);
    const double step = top > 0 ? niceStep(top, 5) : 1;
    // The axis ends on a whole step: a top of 37 with step 10 gives 40. The 1e-9 keeps a quotient
    // that rounding left just above a whole number from adding an empty step. Without positive
    // values the axis runs from 0 to 1, so the divisions by axisTop stay valid.
    const double axisTop = top > 0 ? std::ceil(top / step - 1e-9) * step : 1;

    const double lineH = LineHeight(chart.font);
    const double inset = 2;
    double plotTop = r.top() + inset;
    if (chart.showLegend && !chart.series.empty()) {
        double x = r.left() + inset;
        for (const auto& s : chart.series) {
            auto box = std::make_unique<Shape>();
            box->name = base + QStringLiteral("LegendBox");
            box->rect = QRectF(x, plotTop + lineH * 0.2, lineH * 0.6, lineH * 0.6);
            box->fill = s.color;
            box->lineWidth = 0;
            out.push_back(std::move(box));
            const double w = MeasureTextWidth(chart.font, s.name) + 1;
            memo(QStringLiteral("Legend"), QRectF(x + lineH, plotTop, w, lineH), s.name, HAlign::Left);
            x += lineH + w + 3;
        }
        plotTop += lineH + 1;
    }
    // The highest bar can reach the top of the plot, and its value text stands above it.
    if (chart.showValues) plotTop += lineH + 0.5;
    double labelSpace = lineH + 1;
    // Labels turned by a quarter need height for the longest text instead of for one line.
    if (chart.labelRotation == 90 || chart.labelRotation == 270) {
        double w = 0;
        for (const QString& c : chart.categories) w = std::max(w, MeasureTextWidth(chart.font, c));
        labelSpace = w + 1.5;
    }
    const double plotBottom = r.bottom() - inset - labelSpace;
    double axisWidth = 0;
    // The half step of tolerance makes sure the last tick is reached although repeated adding
    // gathers rounding errors. The drawing loop below must visit the same ticks, because its texts
    // have to fit the width measured here.
    if (chart.showAxis)
        for (double v = 0; v <= axisTop + step / 2; v += step) axisWidth = std::max(axisWidth, MeasureTextWidth(chart.font, NumberText(v)) + 1.5);
    const double plotLeft = r.left() + inset + axisWidth, plotRight = r.right() - inset;
    // The floor of 1 keeps sizes positive when the legend and labels use up a small rect.
    const double plotH = std::max(1.0, plotBottom - plotTop), plotW = std::max(1.0, plotRight - plotLeft);

    if (chart.showAxis) {
        for (double v = 0; v <= axisTop + step / 2; v += step) {
            // y grows downwards: with axisTop 40 and plotH 80, the value 10 lies 20 above
            // plotBottom.
            const double y = plotBottom - v / axisTop * plotH;
            // Zero gets no grid line, as the black base line is added there at the end.
            if (v > 0) line({plotLeft, y}, {plotRight, y}, QColor(200, 200, 200), 0.1);
            memo(QStringLiteral("Tick"), QRectF(r.left() + inset, y - lineH / 2, axisWidth - 1, lineH), NumberText(v), HAlign::Right);
        }
        line({plotLeft, plotTop}, {plotLeft, plotBottom}, Qt::black, 0.2);
    }
    // Leaves before the division by n; the frame, legend and axis made so far are still returned.
    if (n == 0) {
        line({plotLeft, plotBottom}, {plotRight, plotBottom}, Qt::black, 0.2);
        return out;
    }
    const double slot = plotW / n;
    // With a slot of 20, a gap of 0.2 and two series a bar is 8 wide; the group takes 16 and
    // starts 2 into its slot. The gap is limited to 0.9 so that bars keep some width.
    const double barW = slot * (1 - std::clamp(chart.barGap, 0.0, 0.9)) / ns;
    for (int i = 0; i < n; ++i) {
        const double x0 = plotLeft + i * slot + (slot - barW * ns) / 2;
        for (int k = 0; k < static_cast<int>(chart.series.size()); ++k) {
            const auto& s = chart.series[k];
            const double v = i < static_cast<int>(s.values.size()) ? s.values[i] : 0;
            // A missing value counts as 0 and a negative one gets a bar of no height, though its
            // value text still shows the real number.
            const double h = std::max(0.0, v) / axisTop * plotH;
            auto bar = std::make_unique<Shape>();
            bar->name = base + QStringLiteral("Bar");
            bar->rect = QRectF(x0 + k * barW, plotBottom - h, barW, h);
            bar->fill = s.color;
            bar->lineColor = s.color.darker(140);
            bar->lineWidth = h > 0 ? 0.1 : 0;
            out.push_back(std::move(bar));
            if (chart.showValues) {
                // A text wider than its bar gets a wider box, still centred on the bar.
                const double w = std::max(barW, MeasureTextWidth(chart.font, NumberText(v)) + 1);
                memo(QStringLiteral("Value"), QRectF(x0 + k * barW + barW / 2 - w / 2, plotBottom - h - lineH - 0.3, w, lineH),
                     NumberText(v), HAlign::Center);
            }
        }
        Memo& label = memo(QStringLiteral("Label"), QRectF(plotLeft + i * slot, plotBottom + 0.5, slot, labelSpace - 0.5),
                           chart.categories[i], HAlign::Center);
        if (chart.labelRotation == 90 || chart.labelRotation == 270) {
            label.rotation = chart.labelRotation;
            // The two turns run the text in opposite directions, so opposite alignments bring it
            // against the same side of the label box.
            label.hAlign = chart.labelRotation == 90 ? HAlign::Right : HAlign::Left;
        } else {
            label.vAlign = VAlign::Top;
        }
    }
    line({plotLeft, plotBottom}, {plotRight, plotBottom}, Qt::black, 0.2);
    return out;
}

} // namespace vessar::report
