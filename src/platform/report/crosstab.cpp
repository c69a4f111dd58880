#include "platform/report/crosstab.h"

#include "platform/report/textblock.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace vessar::report {

namespace {

// A line of the grid on one axis: a full key tuple, or a total over a key prefix.
struct AxisLine {
    QVariantList keys;
    bool total = false;
};

QString serialize(const QVariantList& keys, qsizetype n) {
    QString s;
    for (qsizetype i = 0; i < n && i < keys.size(); ++i) {
        s += keys.at(i).toString();
        s += QChar(0x1f);
    }
    return s;
}

bool asNumber(const QVariant& v, double& out) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        out = v.toDouble();
        return true;
    default: break;
    }
    if (v.typeId() != QMetaType::QString) return false;
    return ParseNumberText(v.toString(), out);
}

// Orders the distinct key tuples of one axis and puts the total lines among them.
std::vector<AxisLine> axisLines(const std::vector<QVariantList>& tuples, int levels, const std::vector<KeyOrder>& order,
                                bool subtotals, bool grandTotal) {
    // Appearance rank of every key prefix, so "appearance" keeps groups together.
    QHash<QString, int> rank;
    for (const auto& t : tuples)
        for (int l = 1; l <= levels; ++l) {
            const QString k = serialize(t, l);
            if (!rank.contains(k)) rank.insert(k, static_cast<int>(rank.size()));
        }
    std::vector<QVariantList> sorted = tuples;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QVariantList& a, const QVariantList& b) {
        for (int l = 0; l < levels; ++l) {
            const KeyOrder o = l < static_cast<int>(order.size()) ? order[l] : KeyOrder::Appearance;
            int c = 0;
            if (o == KeyOrder::Appearance) {
                c = rank.value(serialize(a, l + 1)) - rank.value(serialize(b, l + 1));
            } else {
                c = CrossTab::compareKeys(a.value(l), b.value(l));
                if (o == KeyOrder::Descending) c = -c;
            }
            if (c != 0) return c < 0;
        }
        return false;
    });
    std::vector<AxisLine> lines;
    for (size_t i = 0; i < sorted.size(); ++i) {
        lines.push_back({sorted[i], false});
        if (!subtotals) continue;
        // Close every outer group that ends here, innermost first.
        for (int l = levels - 1; l >= 1; --l) {
            const bool last = i + 1 == sorted.size() || serialize(sorted[i], l) != serialize(sorted[i + 1], l);
            if (last) lines.push_back({sorted[i].mid(0, l), true});
        }
    }
    if (grandTotal && !sorted.empty()) lines.push_back({{}, true});
    return lines;
}

} // namespace

int CrossTab::compareKeys(const QVariant& a, const QVariant& b) {
    double x = 0, y = 0;
    const bool na = asNumber(a, x), nb = asNumber(b, y);
    if (na && nb) return x < y ? -1 : (x > y ? 1 : 0);
    if (na != nb) return na ? -1 : 1; // numbers before texts
    static const QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    return collator.compare(a.toString(), b.toString());
}

void CrossTab::addValue(const QVariantList& rowKeys, const QVariantList& colKeys, const QVariant& value) {
    m_entries.push_back({rowKeys, colKeys, value});
}

CrossTabGrid CrossTab::build() const {
    // Distinct tuples in order of appearance.
    std::vector<QVariantList> rowTuples, colTuples;
    {
        QHash<QString, int> seenR, seenC;
        for (const auto& e : m_entries) {
            const QString r = serialize(e.row, rowLevels), c = serialize(e.col, colLevels);
            if (!seenR.contains(r)) { seenR.insert(r, 0); rowTuples.push_back(e.row.mid(0, rowLevels)); }
            if (!seenC.contains(c)) { seenC.insert(c, 0); colTuples.push_back(e.col.mid(0, colLevels)); }
        }
    }
    const bool summing = aggregate == Aggregate::Sum;
    const auto rows = axisLines(rowTuples, rowLevels, rowOrder, summing && rowSubtotals, summing && rowGrandTotal);
    const auto cols = axisLines(colTuples, colLevels, colOrder, summing && colSubtotals, summing && colGrandTotal);

    // Values per (row prefix, column prefix); totals add every entry under their prefixes.
    QHash<QString, double> sums;
    QHash<QString, QVariant> last;
    const QChar sep(0x1e);
    for (const auto& e : m_entries) {
        if (!summing) {
            last.insert(serialize(e.row, rowLevels) + sep + serialize(e.col, colLevels), e.value);
            continue;
        }
        double v = 0;
        if (!asNumber(e.value, v)) continue;
        for (int rl = 0; rl <= rowLevels; ++rl)
            for (int cl = 0; cl <= colLevels; ++cl) sums[serialize(e.row, rl) + sep + serialize(e.col, cl)] += v;
    }

    CrossTabGrid g;
    g.headerRows = showColumnHeader ? colLevels : 0;
    g.headerCols = showRowHeader ? rowLevels : 0;
    const int nRows = g.headerRows + static_cast<int>(rows.size());
    const int nCols = g.headerCols + static_cast<int>(cols.size());
    g.cells.assign(nRows, std::vector<CrossTabCell>(nCols));

    auto hook = [&](CrossTabCell& cell, CellKind kind, const QVariantList& rk, const QVariantList& ck, const QVariant& v) {
        cell.kind = kind;
        cell.bold = kind == CellKind::ColumnHeader || kind == CellKind::RowHeader || kind == CellKind::Corner ||
                    kind == CellKind::Total;
        cell.fill = kind == CellKind::Data ? cellFill : (kind == CellKind::Total ? totalFill : headerFill);
        if (!onCell) return;
        CrossTabCellInfo info{kind, rk, ck, v, cell.text, cell.fill, cell.textColor};
        onCell(info);
        cell.text = info.text;
        cell.fill = info.fill;
        cell.textColor = info.textColor;
    };

    // Corner.
    for (int c = 0; c < g.headerCols; ++c) {
        for (int r = 0; r < g.headerRows; ++r) {
            CrossTabCell& cell = g.cells[r][c];
            if (r == 0) {
                cell.text = cornerTexts.value(c);
                cell.rowSpan = g.headerRows;
            } else {
                cell.covered = true;
            }
            hook(cell, CellKind::Corner, {}, {}, {});
        }
    }
    // Column headers: level l of each column line; a total's caption spans the levels below it.
    for (int l = 0; l < g.headerRows; ++l) {
        for (size_t j = 0; j < cols.size(); ++j) {
            CrossTabCell& cell = g.cells[l][g.headerCols + j];
            const auto& line = cols[j];
            const int p = static_cast<int>(line.keys.size());
            if (line.total && l == p) {
                cell.text = p == 0 ? grandTotalCaption : totalCaption;
                cell.rowSpan = colLevels - p;
            } else if (line.total && l > p) {
                cell.covered = true;
            } else {
                cell.text = line.keys.value(l).toString();
                // Join with the cells to the left that share the keys up to this level.
                if (j > 0) {
                    const auto& prev = cols[j - 1];
                    const bool prevKeyCell = !prev.total || l < static_cast<int>(prev.keys.size());
                    if (prevKeyCell && l + 1 < colLevels && serialize(prev.keys, l + 1) == serialize(line.keys, l + 1)) {
                        int k = static_cast<int>(j) - 1;
                        while (g.cells[l][g.headerCols + k].covered) --k;
                        g.cells[l][g.headerCols + k].colSpan++;
                        cell.covered = true;
                    }
                }
            }
            hook(cell, line.total && l >= p ? CellKind::Total : CellKind::ColumnHeader, {}, line.keys, {});
        }
    }
    // Row headers and data.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = g.headerRows + static_cast<int>(i);
        const auto& line = rows[i];
        const int p = static_cast<int>(line.keys.size());
        for (int l = 0; l < g.headerCols; ++l) {
            CrossTabCell& cell = g.cells[r][l];
            if (line.total && l == p) {
                cell.text = p == 0 ? grandTotalCaption : totalCaption;
                cell.colSpan = rowLevels - p;
            } else if (line.total && l > p) {
                cell.covered = true;
            } else {
                cell.text = line.keys.value(l).toString();
                if (i > 0) {
                    const auto& prev = rows[i - 1];
                    const bool prevKeyCell = !prev.total || l < static_cast<int>(prev.keys.size());
                    if (prevKeyCell && l + 1 < rowLevels && serialize(prev.keys, l + 1) == serialize(line.keys, l + 1)) {
                        int k = r - 1;
                        while (g.cells[k][l].covered) --k;
                        g.cells[k][l].rowSpan++;
                        cell.covered = true;
                    }
                }
            }
            hook(cell, line.total && l >= p ? CellKind::Total : CellKind::RowHeader, line.keys, {}, {});
        }
        for (size_t j = 0; j < cols.size(); ++j) {
            CrossTabCell& cell = g.cells[r][g.headerCols + j];
            const auto& col = cols[j];
            QVariant v;
            if (summing) {
                const auto it = sums.constFind(serialize(line.keys, p) + sep + serialize(col.keys, col.keys.size()));
                if (it != sums.constEnd()) {
                    v = *it;
                    cell.text = NumberText(*it);
                }
            } else {
                v = last.value(serialize(line.keys, p) + sep + serialize(col.keys, col.keys.size()));
                cell.text = v.toString();
            }
            hook(cell, line.total || col.total ? CellKind::Total : CellKind::Data, line.keys, col.keys, v);
        }
    }

    // Sizes: columns fit their widest single-cell text within the bounds, rows their tallest text.
    const double pad2 = 2 * padding;
    const bool turned = columnHeaderRotation == 90 || columnHeaderRotation == 270;
    g.colWidths.assign(nCols, minColumnWidth);
    g.rowHeights.assign(nRows, minRowHeight);
    auto fontOf = [&](const CrossTabCell& c) { return c.bold ? headerFont : cellFont; };
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            const auto& cell = g.cells[r][c];
            if (cell.covered || cell.colSpan > 1) continue;
            const bool header = r < g.headerRows && c >= g.headerCols;
            // A little slack: line breaking measures with kerning, the width without.
            const double w = header && turned ? LineHeight(fontOf(cell)) + pad2
                                              : MeasureTextWidth(fontOf(cell), cell.text) * 1.02 + 0.3 + pad2;
            g.colWidths[c] = std::max(g.colWidths[c], std::min(w, maxColumnWidth));
        }
    Memo probe;
    probe.padding = padding;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            const auto& cell = g.cells[r][c];
            if (cell.covered || cell.rowSpan > 1 || cell.text.isEmpty()) continue;
            const QFont f = fontOf(cell);
            const bool header = r < g.headerRows && c >= g.headerCols;
            double h = 0;
            if (header && turned) {
                h = MeasureTextWidth(f, cell.text) + pad2;
            } else {
                double w = 0;
                for (int k = 0; k < cell.colSpan; ++k) w += g.colWidths[c + k];
                if (MeasureTextWidth(f, cell.text) * 1.02 + 0.3 + pad2 <= w) {
                    h = LineHeight(f) + pad2;
                } else {
                    probe.font = f;
                    probe.rect = QRectF(0, 0, w, 1);
                    h = MeasureMemoHeight(probe, cell.text);
                }
            }
            g.rowHeights[r] = std::max(g.rowHeights[r], h);
        }
    return g;
}

} // namespace vessar::report
