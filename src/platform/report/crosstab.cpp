/*
 * Collects entries of row keys, column keys and values, and turns them into a sized grid of text
 * cells. Adding only stores an entry; build() does the rest in one pass through the data: it finds
 * the distinct key tuples, orders them into lines with totals among them, accumulates the values
 * per pair of lines, fills the cells, then sizes columns and rows. Line order, accumulators and
 * grid cells are tied together by index, so a change to how lines are laid out must be carried
 * through each of these steps. Texts and styles have to be final before sizing starts.
 */
#include "platform/report/crosstab.h"

#include "platform/report/textblock.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace vessar::report {

namespace {

// A line of the grid on one axis: a full key tuple, or a total over a key prefix.
struct AxisLine {
    // The full tuple on a key line, the prefix being totalled on a total line, and an empty list
    // on the grand total. The number of keys thus tells at which header level a total's caption
    // starts.
    QVariantList keys;
    bool total = false;
};

// Builds the lookup text of the first n keys. The separator after each key keeps ("1", "23") apart
// from ("12", "3"). Keys are told apart by their text alone, so the number 5 and the text "5" fall
// into the same group. A tuple with fewer than n keys simply gives a shorter text.
QString serialize(const QVariantList& keys, qsizetype n) {
    QString s;
    for (qsizetype i = 0; i < n && i < keys.size(); ++i) {
        s += keys.at(i).toString();
        s += QChar(0x1f);
    }
    return s;
}

// Numeric variants convert directly and strings go through ParseNumberText; other types, such as
// dates and booleans, are refused and so sort as texts and stay out of sums. The caller may use
// out only when the result is true.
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
    // Appearance rank of every key prefix, so "appearance" keeps groups together; each tuple's
    // ranks are found once, not in every comparison of the sort.
    QHash<QString, int> rank;
    // The max keeps a negative level count from turning into a huge size_t.
    std::vector<std::vector<int>> ranks(tuples.size(), std::vector<int>(static_cast<size_t>(std::max(levels, 0))));
    for (size_t t = 0; t < tuples.size(); ++t)
        for (int l = 1; l <= levels; ++l) {
            const QString k = serialize(tuples[t], l);
            auto it = rank.constFind(k);
            // The map's size before the insert is the next free rank. Prefixes of all lengths
            // share this counter, which is harmless because ranks are compared only within one
            // level. For (A,x), (B,y), (A,z) the ranks are A=0, Ax=1, B=2, By=3, Az=4, so both A
            // tuples sort before B although B was added in between.
            if (it == rank.constEnd()) it = rank.insert(k, static_cast<int>(rank.size()));
            ranks[t][l - 1] = *it;
        }
    std::vector<size_t> byRank(tuples.size());
    for (size_t t = 0; t < tuples.size(); ++t) byRank[t] = t;
    // Sorts indices instead of tuples, so the ranks stay reachable by the original position. The
    // first level that differs decides, and the stable sort keeps tuples whose keys compare equal
    // in order of appearance.
    std::stable_sort(byRank.begin(), byRank.end(), [&](size_t a, size_t b) {
        for (int l = 0; l < levels; ++l) {
            const KeyOrder o = l < static_cast<int>(order.size()) ? order[l] : KeyOrder::Appearance;
            int c = 0;
            if (o == KeyOrder::Appearance) {
                c = ranks[a][l] - ranks[b][l];
            } else {
                // A tuple too short for this level gives an invalid variant here, which compares
                // as an empty text.
                c = CrossTab::compareKeys(tuples[a].value(l), tuples[b].value(l));
                // The whole comparison is flipped, so in descending order texts come before
                // numbers.
                if (o == KeyOrder::Descending) c = -c;
            }
            if (c != 0) return c < 0;
        }
        return false;
    });
    std::vector<QVariantList> sorted;
    sorted.reserve(tuples.size());
    for (size_t t : byRank) sorted.push_back(tuples[t]);
    std::vector<AxisLine> lines;
    for (size_t i = 0; i < sorted.size(); ++i) {
        lines.push_back({sorted[i], false});
        if (!subtotals) continue;
        // Close every outer group that ends here, innermost first.
        for (int l = levels - 1; l >= 1; --l) {
            // A group ends where its prefix changes or the data runs out. With three levels,
            // (A,x,1) followed by (A,y,2) closes the prefix (A,x) but not (A), so one total line
            // is added. With a single level the loop doesn't run, and there are no subtotals.
            const bool last = i + 1 == sorted.size() || serialize(sorted[i], l) != serialize(sorted[i + 1], l);
            if (last) lines.push_back({sorted[i].mid(0, l), true});
        }
    }
    // An axis without tuples gets no grand total either, so it has no lines at all.
    if (grandTotal && !sorted.empty()) lines.push_back({{}, true});
    return lines;
}

} // namespace

// Returns a negative, zero or positive result for the sort in axisLines. Two numbers compare by
// value, so 9 comes before 10 even when both are texts.
int CrossTab::compareKeys(const QVariant& a, const QVariant& b) {
    double x = 0, y = 0;
    const bool na = asNumber(a, x), nb = asNumber(b, y);
    if (na && nb) return x < y ? -1 : (x > y ? 1 : 0);
    if (na != nb) return na ? -1 : 1; // numbers before texts
    // Static, so that the collator is built once and not for each comparison of the sort.
    static const QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    return collator.compare(a.toString(), b.toString());
}

void CrossTab::addValue(const QVariantList& rowKeys, const QVariantList& colKeys, const QVariant& value) {
    m_entries.push_back({rowKeys, colKeys, QVariantList{value}});
}

// The list is kept as given. If it is shorter than the list of value rules, the remaining values
// reach the accumulators as invalid variants.
void CrossTab::addValues(const QVariantList& rowKeys, const QVariantList& colKeys, const QVariantList& cellValues) {
    m_entries.push_back({rowKeys, colKeys, cellValues});
}

// An index outside the list gives None, which build() treats as a rule without totals.
Aggregate CrossTab::aggregateOf(int index) const {
    if (values.empty()) return aggregate;
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index].aggregate : Aggregate::None;
}

namespace {

// What the values of one cell (or total) and one value index add up to.
struct Accumulator {
    // min and max mean something only once numbers is above 0; the first number read sets both.
    double sum = 0, min = 0, max = 0;
    int numbers = 0; // values read as numbers
    int filled = 0;  // non-empty values
    int entries = 0; // values at all
    QVariant last;

    // numeric: whether the rule reads numbers (reading a text as a number is not free).
    void add(const QVariant& v, bool numeric) {
        ++entries;
        // Set before the test for emptiness, so under the None rule a later empty value replaces
        // an earlier filled one.
        last = v;
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return;
        ++filled;
        double d = 0;
        // For Count the filled counter is already right at this point, so the text need not be
        // parsed.
        if (!numeric || !asNumber(v, d)) return;
        sum += d;
        min = numbers == 0 ? d : std::min(min, d);
        max = numbers == 0 ? d : std::max(max, d);
        ++numbers;
    }
    // The value shown under the rule, or invalid for an empty cell.
    QVariant result(Aggregate rule, bool total) const {
        // Separates a cell nothing was added to from one that got only empty values: under Count
        // the first stays blank and the second shows 0. Given 5, an empty text and 7, Count gives
        // 2 and Sum gives 12. Sum, Minimum and Maximum stay blank when no value could be read as a
        // number.
        if (entries == 0) return {};
        switch (rule) {
        case Aggregate::None: return total ? QVariant() : last;
        case Aggregate::Count: return filled;
        case Aggregate::Sum: return numbers ? QVariant(sum) : QVariant();
        case Aggregate::Minimum: return numbers ? QVariant(min) : QVariant();
        case Aggregate::Maximum: return numbers ? QVariant(max) : QVariant();
        }
        return {};
    }
};

// Without a rule the value keeps its own text; the result of any other rule is a number and goes
// through NumberText.
QString resultText(const QVariant& v, Aggregate rule) {
    if (!v.isValid()) return {};
    if (rule == Aggregate::None) return v.toString();
    return NumberText(v.toDouble());
}

// Text widths with one font metrics object per font: building one per cell is slow on large grids.
class Measurer {
public:
    // Texts repeat a lot in a grid (times, hours, captions): each is shaped once per font.
    double width(const QFont& font, const QString& text) {
        if (text.isEmpty()) return 0;
        // The reference points into the cache vector and holds only until another font is added,
        // so nothing here may call entry() again while it is in use.
        Entry& e = entry(font);
        const auto known = e.widths.constFind(text);
        if (known != e.widths.constEnd()) return *known;
        double w = 0;
        // A text with line breaks is as wide as its widest line.
        for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, e.metrics.horizontalAdvance(line));
        // The layout font's metrics come in hundredths of a millimetre, while the grid is sized in
        // millimetres.
        e.widths.insert(text, w / 100.0);
        return w / 100.0;
    }
    double lineHeight(const QFont& font) { return entry(font).metrics.height() / 100.0; }

private:
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
    };
    // Finds the font by a linear search, which suits the handful of fonts a grid normally has. A
    // new font may move the vector's entries, making references returned earlier invalid.
    Entry& entry(const QFont& font) {
        for (auto& e : m_cache)
            if (e.font == font) return e;
        m_cache.push_back({font, QFontMetricsF(LayoutFont(font)), {}});
        return m_cache.back();
    }
    std::vector<Entry> m_cache;
};

} // namespace

// Leaves the stored entries as they are, so it can be called again after the settings change. The
// hook runs for the corner first, then the column headers, their value captions, and at last row
// by row for the row headers and data.
CrossTabGrid CrossTab::build() const {
    const int nv = valueCount();
    // Distinct tuples in order of appearance, and each entry's tuple on both axes.
    std::vector<QVariantList> rowTuples, colTuples;
    std::vector<int> entryRow(m_entries.size()), entryCol(m_entries.size());
    {
        QHash<QString, int> seenR, seenC;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const auto& e = m_entries[i];
            // Only the configured number of levels counts: entries that differ just in surplus
            // keys share one tuple, and the surplus is cut off below.
            const QString r = serialize(e.row, rowLevels), c = serialize(e.col, colLevels);
            auto ri = seenR.constFind(r);
            if (ri == seenR.constEnd()) {
                ri = seenR.insert(r, static_cast<int>(rowTuples.size()));
                rowTuples.push_back(e.row.mid(0, rowLevels));
            }
            auto ci = seenC.constFind(c);
            if (ci == seenC.constEnd()) {
                ci = seenC.insert(c, static_cast<int>(colTuples.size()));
                colTuples.push_back(e.col.mid(0, colLevels));
            }
            entryRow[i] = *ri;
            entryCol[i] = *ci;
        }
    }
    bool totals = false;
    // Total lines make sense only if at least one value has a rule to fill them; with None
    // throughout, the subtotal and grand total switches have no effect.
    for (int k = 0; k < nv; ++k) totals = totals || aggregateOf(k) != Aggregate::None;
    const auto rows = axisLines(rowTuples, rowLevels, rowOrder, totals && rowSubtotals, totals && rowGrandTotal);
    const auto cols = axisLines(colTuples, colLevels, colOrder, totals && colSubtotals, totals && colGrandTotal);

    // The lines every tuple adds to: its own and the totals over its prefixes.
    auto targets = [](const std::vector<AxisLine>& lines, const std::vector<QVariantList>& tuples, int levels) {
        // Two maps are needed because a short tuple can read the same as a total's prefix: on two
        // levels the tuple (A) and the total over A both serialize alike.
        QHash<QString, int> own, total;
        for (size_t i = 0; i < lines.size(); ++i)
            (lines[i].total ? total : own).insert(serialize(lines[i].keys, lines[i].keys.size()), static_cast<int>(i));
        std::vector<std::vector<int>> out(tuples.size());
        for (size_t t = 0; t < tuples.size(); ++t) {
            out[t].push_back(own.value(serialize(tuples[t], levels), -1));
            // Runs from the innermost prefix out to the empty one, which is the grand total's key.
            // Totals that were switched off are not in the map and are passed over.
            for (int l = levels - 1; l >= 0; --l) {
                const auto it = total.constFind(serialize(tuples[t], l));
                if (it != total.constEnd()) out[t].push_back(*it);
            }
        }
        return out;
    };
    const auto rowTargets = targets(rows, rowTuples, rowLevels);
    const auto colTargets = targets(cols, colTuples, colLevels);
    const size_t nColLines = cols.size();
    // One flat array, addressed as (row line * column lines + column line) * values + value index.
    // The filling loop and the reading loop further down must use the same formula.
    std::vector<Accumulator> acc(rows.size() * nColLines * nv);
    std::vector<char> numeric(nv);
    for (int k = 0; k < nv; ++k) numeric[k] = aggregateOf(k) != Aggregate::None && aggregateOf(k) != Aggregate::Count;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const auto& e = m_entries[i];
        // Each entry is added to every pairing of its row and column lines. With an outer group
        // total and a grand total on both axes that makes 3 x 3 = 9 places. Totals are therefore
        // built from the raw values and not from finished cells.
        for (int rl : rowTargets[entryRow[i]])
            for (int cl : colTargets[entryCol[i]]) {
                if (rl < 0 || cl < 0) continue;
                Accumulator* a = &acc[(rl * nColLines + cl) * nv];
                for (int k = 0; k < nv; ++k) a[k].add(e.values.value(k), numeric[k]);
            }
    }

    bool captions = false;
    for (const auto& v : values) captions = captions || !v.caption.isEmpty();
    // Captions tell values apart, so with a single value they are left out even if one is set.
    captions = captions && nv > 1;
    const bool sideBySide = valueLayout == ValueLayout::SideBySide;
    // How many grid columns and grid rows one line of an axis takes. At least one of the two is 1.
    const int colMul = sideBySide ? nv : 1, rowMul = sideBySide ? 1 : nv;

    CrossTabGrid g;
    // The caption row or column comes on top of the key levels: two column levels with captioned
    // values side by side give three header rows. keyRows and keyCols below count the keys alone.
    g.headerRows = showColumnHeader ? colLevels + (captions && sideBySide ? 1 : 0) : 0;
    g.headerCols = showRowHeader ? rowLevels + (captions && !sideBySide ? 1 : 0) : 0;
    g.rowGroup = rowMul;
    g.colGroup = colMul;
    const int keyRows = showColumnHeader ? colLevels : 0, keyCols = showRowHeader ? rowLevels : 0;
    const int nRows = g.headerRows + static_cast<int>(rows.size()) * rowMul;
    const int nCols = g.headerCols + static_cast<int>(cols.size()) * colMul;
    g.cells.assign(nRows, std::vector<CrossTabCell>(nCols));

    auto rotationOf = [&](int level) {
        const int r = level < static_cast<int>(columnLevelRotation.size()) ? columnLevelRotation[level] : -1;
        return r >= 0 ? r : columnHeaderRotation;
    };
    const QColor rowFill = rowHeaderFill.isValid() ? rowHeaderFill : headerFill;
    // Gives a cell its default look and then lets onCell change it. The cell's text must be set
    // before this call. The callback works on a copy, and only the fields copied back afterwards
    // take effect; changes to the kind, keys or value are dropped. A level of -1 stands for cells
    // outside the column headers, which get no rotation of their own.
    auto hook = [&](CrossTabCell& cell, CellKind kind, const QVariantList& rk, const QVariantList& ck, const QVariant& v,
                    int valueIndex, int level) {
        cell.kind = kind;
        const bool rowSide = level < 0; // row headers and their captions
        switch (kind) {
        case CellKind::Data: cell.font = cellFont; cell.fill = cellFill; cell.hAlign = cellAlign; break;
        case CellKind::Total: cell.font = headerFont; cell.fill = totalFill; cell.hAlign = cellAlign; break;
        case CellKind::RowHeader: cell.font = rowHeaderFont; cell.fill = rowFill; cell.hAlign = rowHeaderAlign; break;
        default: cell.font = headerFont; cell.fill = headerFill; cell.hAlign = headerAlign; break;
        }
        if (!rowSide && level < g.headerRows) cell.rotation = rotationOf(level);
        if (!onCell) return;
        CrossTabCellInfo info{kind, rk, ck, v, cell.text, cell.fill, cell.textColor, valueIndex,
                              cell.font.bold(), cell.font.italic(), 0, cell.hAlign, cell.rotation};
        onCell(info);
        cell.text = info.text;
        cell.fill = info.fill;
        cell.textColor = info.textColor;
        cell.hAlign = info.hAlign;
        cell.rotation = info.rotation;
        // The font is changed only where the callback altered a flag, since a setter detaches the
        // shared QFont data.
        if (info.bold != cell.font.bold()) cell.font.setBold(info.bold);
        if (info.italic != cell.font.italic()) cell.font.setItalic(info.italic);
        // Converts pixels at 96 per inch to points: 13 becomes 9.75.
        if (info.fontSize > 0) cell.font.setPointSizeF(info.fontSize * 72.0 / 96.0);
    };

    // Corner.
    for (int c = 0; c < g.headerCols; ++c) {
        for (int r = 0; r < g.headerRows; ++r) {
            CrossTabCell& cell = g.cells[r][c];
            // Each corner column is one cell over the full header height, with its text in the top
            // row. A column beyond the given corner texts, such as the caption column, stays
            // blank.
            if (r == 0) {
                cell.text = cornerTexts.value(c);
                cell.rowSpan = g.headerRows;
            } else {
                cell.covered = true;
            }
            hook(cell, CellKind::Corner, {}, {}, {}, -1, -1);
        }
    }
    // Column headers: level l of each column line; a total's caption spans the levels below it.
    // Every key cell spans the columns of its values.
    for (int l = 0; l < keyRows; ++l) {
        for (size_t j = 0; j < cols.size(); ++j) {
            const int gc = g.headerCols + static_cast<int>(j) * colMul;
            CrossTabCell& cell = g.cells[l][gc];
            for (int k = 1; k < colMul; ++k) g.cells[l][gc + k].covered = true;
            cell.colSpan = colMul;
            const auto& line = cols[j];
            const int p = static_cast<int>(line.keys.size());
            // A total over p keys shows those keys on the levels above, its caption on level p and
            // nothing below. With three levels, the total over (A) joins the A header on level 0,
            // puts the caption on level 1 with a row span of 2, and has level 2 covered.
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
                    // The whole prefix is compared, not just this level's key, so equal inner keys
                    // under different outer keys stay apart. The innermost level is never joined.
                    if (prevKeyCell && l + 1 < colLevels && serialize(prev.keys, l + 1) == serialize(line.keys, l + 1)) {
                        // The neighbour may itself be covered, so the walk goes left to the cell
                        // that opened the group, and that one grows. With one value per cell, A
                        // over x, y and its subtotal grows from 1 to 3 columns.
                        int k = gc - 1;
                        while (g.cells[l][k].covered) --k;
                        g.cells[l][k].colSpan += colMul;
                        cell.covered = true;
                        cell.colSpan = 1;
                    }
                }
            }
            // On a total line the levels above the caption still count as ordinary column headers.
            hook(cell, line.total && l >= p ? CellKind::Total : CellKind::ColumnHeader, {}, line.keys, {}, -1, l);
        }
    }
    // Value captions: a row under the keys, or a column beside them.
    if (captions && sideBySide && showColumnHeader)
        for (size_t j = 0; j < cols.size(); ++j)
            for (int k = 0; k < nv; ++k) {
                CrossTabCell& cell = g.cells[keyRows][g.headerCols + static_cast<int>(j) * nv + k];
                cell.text = values[k].caption;
                // Passing keyRows as the level lets this row take the rotation listed after the
                // key levels.
                hook(cell, cols[j].total ? CellKind::Total : CellKind::ColumnHeader, {}, cols[j].keys, {}, k, keyRows);
            }
    // Row headers and data.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = g.headerRows + static_cast<int>(i) * rowMul;
        const auto& line = rows[i];
        const int p = static_cast<int>(line.keys.size());
        for (int l = 0; l < keyCols; ++l) {
            CrossTabCell& cell = g.cells[r][l];
            // With stacked values the key cell stands beside all of its value rows, so the rows
            // below the first are covered.
            for (int k = 1; k < rowMul; ++k) g.cells[r + k][l].covered = true;
            cell.rowSpan = rowMul;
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
                        // The same join as in the column headers, turned by a quarter: the walk
                        // goes up to the row that opened the group.
                        int k = r - 1;
                        while (g.cells[k][l].covered) --k;
                        g.cells[k][l].rowSpan += rowMul;
                        cell.covered = true;
                        cell.rowSpan = 1;
                    }
                }
            }
            hook(cell, line.total && l >= p ? CellKind::Total : CellKind::RowHeader, line.keys, {}, {}, -1, -1);
        }
        if (captions && !sideBySide && showRowHeader)
            for (int k = 0; k < nv; ++k) {
                CrossTabCell& cell = g.cells[r + k][keyCols];
                cell.text = values[k].caption;
                hook(cell, line.total ? CellKind::Total : CellKind::RowHeader, line.keys, {}, {}, k, -1);
            }
        for (size_t j = 0; j < cols.size(); ++j) {
            const auto& col = cols[j];
            const Accumulator* a = &acc[(i * nColLines + j) * nv];
            // A cell is a total as soon as either of its lines is one, which also blanks it under
            // the None rule.
            const bool total = line.total || col.total;
            for (int k = 0; k < nv; ++k) {
                const int gr = sideBySide ? r : r + k;
                const int gc = g.headerCols + static_cast<int>(j) * colMul + (sideBySide ? k : 0);
                CrossTabCell& cell = g.cells[gr][gc];
                const Aggregate rule = aggregateOf(k);
                const QVariant v = a[k].result(rule, total);
                cell.text = resultText(v, rule);
                // The hook gets the unformatted result too; it is invalid where the cell has
                // nothing to show.
                hook(cell, total ? CellKind::Total : CellKind::Data, line.keys, col.keys, v, k, -1);
            }
        }
    }

    // Sizes: columns fit their widest single-cell text within the bounds, rows their tallest text;
    // a spanning cell widens (heightens) the last column (row) it covers when the others fall short.
    const double pad2 = 2 * padding;
    Measurer measure;
    g.colWidths.assign(nCols, minColumnWidth);
    g.rowHeights.assign(nRows, minRowHeight);
    // Only quarter turns swap width and height; any other angle is measured as level text.
    auto turned = [](const CrossTabCell& c) { return c.rotation == 90 || c.rotation == 270; };
    // A little slack: line breaking measures with kerning, the width without.
    auto levelWidth = [&](const CrossTabCell& c) { return measure.width(c.font, c.text) * 1.02 + 0.3 + pad2; };
    auto lines = [](const QString& t) { return static_cast<int>(t.count(QLatin1Char('\n'))) + 1; };
    auto needWidth = [&](const CrossTabCell& c) {
        // A turned text takes its line height across, without the upper bound, because it can't
        // wrap to fit.
        return turned(c) ? measure.lineHeight(c.font) * lines(c.text) + pad2 : std::min(levelWidth(c), maxColumnWidth);
    };
    std::vector<bool> fixedCol(nCols, false), fixedRow(nRows, false);
    // Stops at the key columns, so the caption column of stacked values is always fitted to its
    // text.
    for (int c = 0; c < keyCols && c < static_cast<int>(rowLevelWidth.size()); ++c)
        if (rowLevelWidth[c] > 0) {
            g.colWidths[c] = rowLevelWidth[c];
            fixedCol[c] = true;
        }
    for (int r = 0; r < g.headerRows && r < static_cast<int>(columnLevelHeight.size()); ++r)
        if (columnLevelHeight[r] > 0) {
            g.rowHeights[r] = columnLevelHeight[r];
            fixedRow[r] = true;
        }
    // The level width of every cell's text, measured once.
    std::vector<std::vector<float>> level(nRows, std::vector<float>(nCols, 0));
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            auto& cell = g.cells[r][c];
            if (cell.covered || cell.text.isEmpty()) continue;
            level[r][c] = static_cast<float>(levelWidth(cell));
            // Stored without the maximum column width applied, and before the skip below, so
            // spanning cells and cells in fixed columns have it as well.
            cell.textWidth = turned(cell) ? needWidth(cell) : level[r][c];
            // Spanning cells wait for the next loop, which needs the final single-cell widths to
            // see what is lacking.
            if (cell.colSpan > 1 || fixedCol[c]) continue;
            g.colWidths[c] = std::max(g.colWidths[c], turned(cell) ? needWidth(cell) : std::min<double>(level[r][c], maxColumnWidth));
        }
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            const auto& cell = g.cells[r][c];
            if (cell.covered || cell.colSpan <= 1 || cell.text.isEmpty()) continue;
            double w = 0;
            int last = -1;
            for (int k = c; k < c + cell.colSpan && k < nCols; ++k) {
                w += g.colWidths[k];
                // The last column without a fixed width takes all that is missing: a header
                // needing 30 mm over columns of 8 and 10 mm makes the second one 22 mm. If all are
                // fixed, nothing widens and a level text has to wrap.
                if (!fixedCol[k]) last = k;
            }
            const double need = needWidth(cell);
            if (need > w && last >= 0) g.colWidths[last] += need - w;
        }
    Memo probe;
    probe.padding = padding;
    // Needs final column widths. A turned text is as high as it is long, a text that fits takes
    // its own line count, and only one that is too wide goes through the memo measurement. The
    // small tolerance absorbs the rounding of the widths stored as float, which could otherwise
    // send a fitting text down the wrapping path.
    auto needHeight = [&](const CrossTabCell& cell, double levelW, double w) {
        if (turned(cell)) return levelW;
        if (levelW <= w + 1e-4) return measure.lineHeight(cell.font) * lines(cell.text) + pad2;
        probe.font = cell.font;
        probe.rect = QRectF(0, 0, w, 1);
        return MeasureMemoHeight(probe, cell.text);
    };
    for (int pass = 0; pass < 2; ++pass) // single rows first, then the cells spanning rows
        for (int r = 0; r < nRows; ++r)
            for (int c = 0; c < nCols; ++c) {
                const auto& cell = g.cells[r][c];
                if (cell.covered || cell.text.isEmpty() || (pass == 0) != (cell.rowSpan == 1)) continue;
                double w = 0;
                for (int k = c; k < c + cell.colSpan && k < nCols; ++k) w += g.colWidths[k];
                const double need = needHeight(cell, level[r][c], w);
                double h = 0;
                int last = -1;
                for (int k = r; k < r + cell.rowSpan && k < nRows; ++k) {
                    h += g.rowHeights[k];
                    if (!fixedRow[k]) last = k;
                }
                // As with the widths, the last row that isn't fixed takes the shortfall: a header
                // needing 14 mm beside two 5 mm rows makes the second 9 mm. Rows with a set height
                // keep it even if the text needs more.
                if (need > h && last >= 0) g.rowHeights[last] += need - h;
            }
    return g;
}

} // namespace vessar::report
