#include "platform/report/reportengine.h"

#include "platform/report/chart.h"
#include "platform/report/reportlog.h"
#include "platform/report/textblock.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vessar::report {

namespace {
constexpr double kEndlessHeight = 1e6;
} // namespace

ReportEngine::ReportEngine(Report& report) : m_report(report) {}

PreparedReport PrepareReport(Report& report) { return ReportEngine(report).prepare(); }

PreparedReport ReportEngine::prepare() {
    m_out = {};
    m_looks.clear();
    m_tables = 0;
    m_reportTotals.clear();
    m_totalNames.clear();
    for (const auto& p : m_report.pages)
        for (const auto& b : p.bands)
            for (const auto& o : b.objects)
                if (o->kind == ObjectKind::Memo) {
                    const auto& m = static_cast<const Memo&>(*o);
                    if (m.totalScope != TotalScope::None && !m.totalOf.isEmpty()) m_totalNames.insert(m.totalOf.toLower(), 0);
                }
    for (auto& page : m_report.pages) {
        if (!page.visible) continue;
        m_design = &page;
        m_repeat.clear();
        m_groupTotals.clear();
        m_row = 0;
        m_pagesOfDesign = 0;
        m_titleShown = m_summaryShown = false;
        startPage();
        if (m_report.manualBuild) {
            m_report.manualBuild(*this);
        } else {
            for (size_t i = 0; i < page.bands.size(); ++i) {
                const Band& b = page.bands[i];
                if (b.type != BandType::MasterData || !b.visible) continue;
                // The bands right before a data band: a Header, then its GroupHeader; a
                // GroupFooter right after it closes each group.
                size_t first = i;
                const Band* group = nullptr;
                if (first > 0 && page.bands[first - 1].type == BandType::GroupHeader) group = &page.bands[--first];
                if (first > 0 && page.bands[first - 1].type == BandType::Header) showBand(page.bands[first - 1]);
                const Band* footer =
                    i + 1 < page.bands.size() && page.bands[i + 1].type == BandType::GroupFooter ? &page.bands[i + 1] : nullptr;
                QVariant groupValue;
                for (m_row = 1; m_row <= b.rowCount; ++m_row) {
                    if (group && group->groupCondition) {
                        const QVariant v = group->groupCondition(m_row);
                        if (m_row == 1 || v != groupValue) {
                            if (m_row > 1 && footer) {
                                --m_row; // the footer belongs to the last record of its group
                                showBand(*footer);
                                ++m_row;
                            }
                            groupValue = v;
                            showBand(*group);
                        }
                    }
                    showBand(b);
                }
                if (group && group->groupCondition && footer && b.rowCount > 0) {
                    m_row = b.rowCount;
                    showBand(*footer);
                }
                m_row = 0;
            }
        }
        if (auto* summary = page.bandOf(BandType::Summary); summary && !m_summaryShown) showBand(*summary);
        finishPage();
    }
    // Second pass: the page numbers and the page count are known now.
    const int total = m_out.pageCount();
    for (int i = 0; i < total; ++i)
        for (auto& placed : m_out.pages[i].objects)
            if (placed.object->kind == ObjectKind::Memo && placed.textView().contains(QLatin1Char('[')))
                m_out.setText(placed, ExpandPageTokens(placed.text(), i + 1, total));
    m_design = nullptr;
    m_looks.clear();
    m_out.settle();
    return std::move(m_out);
}

double ReportEngine::contentTop() const { return m_pageTop; }

namespace {
// Everything of a memo's look but its text and place.
bool sameLook(const Memo& a, const Memo& b) {
    return a.name == b.name && a.visible == b.visible && a.fill == b.fill && a.frame.left == b.frame.left &&
           a.frame.top == b.frame.top && a.frame.right == b.frame.right && a.frame.bottom == b.frame.bottom &&
           a.frame.color == b.frame.color && a.frame.width == b.frame.width && a.textColor == b.textColor &&
           a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.wordWrap == b.wordWrap && a.rotation == b.rotation &&
           a.literal == b.literal && a.markup == b.markup && a.stretch == b.stretch && a.padding == b.padding &&
           a.totalScope == b.totalScope && a.totalFunction == b.totalFunction && a.totalOf == b.totalOf &&
           a.font.resolveMask() == b.font.resolveMask() && a.font == b.font;
}
} // namespace

const Memo* ReportEngine::lookOf(const void* design, const Memo& memo, const QRectF& rect) {
    // Compared exactly: QRectF's own comparison is fuzzy.
    auto samePlace = [&](const QRectF& r) {
        return r.x() == rect.x() && r.y() == rect.y() && r.width() == rect.width() && r.height() == rect.height();
    };
    std::vector<const Memo*>& seen = m_looks[design];
    for (size_t i = 0; i < seen.size(); ++i) {
        const Memo* m = seen[i];
        if (samePlace(m->rect) && sameLook(*m, memo)) {
            if (i > 0) std::rotate(seen.begin(), seen.begin() + std::ptrdiff_t(i), seen.begin() + std::ptrdiff_t(i) + 1);
            return m;
        }
    }
    auto copy = std::make_unique<Memo>(memo);
    copy->rect = rect;
    const Memo* kept = static_cast<const Memo*>(m_out.keep(std::move(copy)));
    constexpr size_t kKept = 8;
    if (seen.size() >= kKept) seen.pop_back();
    seen.insert(seen.begin(), kept);
    return kept;
}

void ReportEngine::startPage() {
    const ReportPage& p = *m_design;
    PreparedPage page;
    page.size = p.size();
    // Pages of a list hold about as many objects as the one before.
    if (!m_out.pages.empty()) page.objects.reserve(m_out.pages.back().objects.size());
    if (p.endless) page.size.setHeight(kEndlessHeight);
    m_out.pages.push_back(std::move(page));
    m_open = true;
    m_pageTotals.clear();
    m_y = p.margins.top();
    double footer = 0;
    for (const auto& b : p.bands)
        if (b.type == BandType::PageFooter && b.visible) footer += b.height;
    m_bottom = (p.endless ? kEndlessHeight : p.size().height()) - p.margins.bottom() - footer;
    // The report title opens the first page, above its page header.
    if (m_pagesOfDesign++ == 0) showTitle();
    for (const auto& b : p.bands)
        if (b.type == BandType::PageHeader && b.visible) {
            Placed placed = layOut(b);
            place(placed, m_y, PlacedRole::PageHeader);
            m_y += placed.height;
        }
    m_pageTop = m_y;
    const std::vector<std::shared_ptr<const Band>> again = m_repeat;
    for (const auto& b : again) {
        Placed placed = layOut(*b);
        place(placed, m_y, PlacedRole::Repeated);
        m_y += placed.height;
    }
    m_out.pages.back().headingBottom = m_y;
}

void ReportEngine::showTitle() {
    if (m_titleShown) return;
    m_titleShown = true;
    const Band* title = m_design->bandOf(BandType::ReportTitle);
    if (!title || !title->visible) return;
    Placed placed = layOut(*title);
    place(placed, m_y);
    m_y += placed.height;
    for (const auto& o : title->objects)
        if (o->kind == ObjectKind::CrossTab && o->visible) {
            auto copy = o->clone();
            if (m_report.beforePrint) m_report.beforePrint(*copy);
            showCrossTab(static_cast<const CrossTabObject&>(*copy), m_y - placed.height);
        }
}

void ReportEngine::finishPage() {
    if (!m_open) return;
    const ReportPage& p = *m_design;
    double footerHeight = 0;
    std::vector<Placed> footers;
    for (const auto& b : p.bands)
        if (b.type == BandType::PageFooter && b.visible) {
            footers.push_back(layOut(b));
            footerHeight += footers.back().height;
        }
    if (p.endless) m_out.pages.back().size.setHeight(m_y + footerHeight + p.margins.bottom());
    if (p.endlessWidth) {
        double right = 0;
        for (const auto& o : m_out.pages.back().objects) right = std::max(right, o.rect().right());
        m_out.pages.back().size.setWidth(std::max(p.size().width(), right + p.margins.right()));
    }
    double y = m_out.pages.back().size.height() - p.margins.bottom() - footerHeight;
    for (auto& f : footers) {
        place(f, y, PlacedRole::PageFooter);
        y += f.height;
    }
    m_open = false;
}

void ReportEngine::newPage() {
    finishPage();
    startPage();
}

void ReportEngine::showBand(const QString& bandName) {
    const Band* band = m_design ? m_design->band(bandName) : nullptr;
    if (!band) band = m_report.findBand(bandName);
    if (!band) {
        qCWarning(lcReport) << "no band named" << bandName;
        return;
    }
    showBand(*band);
}

void ReportEngine::showBand(const Band& band) {
    if (!band.visible || !m_design) return;
    if (band.type == BandType::ReportTitle) {
        if (!m_open && !m_titleShown) startPage(); // shows the title
        return;
    }
    if (band.type == BandType::Summary) {
        if (m_summaryShown) return;
        m_summaryShown = true;
        m_repeat.clear(); // every group has ended
    }
    if (!m_open) startPage();
    if ((band.type == BandType::Header || band.type == BandType::GroupHeader)) {
        // A new header replaces the one of its kind that was repeated so far.
        std::erase_if(m_repeat, [&](const auto& b) { return b->type == band.type; });
        if (band.reprintOnNewPage) m_repeat.push_back(std::make_shared<const Band>(band));
        if (band.type == BandType::GroupHeader) m_groupTotals.clear();
    }
    Placed placed = layOut(band);
    // A band that does not fit moves whole to the next page, unless it would not fit there either.
    if (m_y + placed.height > m_bottom + 1e-6 && m_y > contentTop() + 1e-6) {
        finishPage();
        // The band itself is shown below; it must not appear twice as a repeated header.
        std::vector<std::shared_ptr<const Band>> keep = m_repeat;
        std::erase_if(m_repeat, [&](const auto& b) { return b->name == band.name; });
        startPage();
        m_repeat = std::move(keep);
        placed = layOut(band);
    }
    const double top = m_y;
    place(placed, top);
    m_y += placed.height;
    // Column headings that open the page belong to its headings.
    double& headings = m_out.pages.back().headingBottom;
    if (band.type == BandType::Header && band.reprintOnNewPage && std::abs(top - headings) < 1e-6) headings = m_y;
    // The footer closes its group: its header is not repeated any more.
    if (band.type == BandType::GroupFooter)
        std::erase_if(m_repeat, [](const auto& b) { return b->type == BandType::GroupHeader; });
    for (const auto& o : band.objects)
        if (o->kind == ObjectKind::CrossTab && o->visible) {
            auto copy = o->clone();
            if (m_report.beforePrint) m_report.beforePrint(*copy);
            showCrossTab(static_cast<const CrossTabObject&>(*copy), top);
        }
}

ReportEngine::Placed ReportEngine::layOut(const Band& band) {
    Placed out;
    out.height = band.height;
    out.objects.reserve(band.objects.size());
    const double left = m_design->margins.left();
    // A placed object's own copy: its left edge on the page and its size, its top 0 (the top is the
    // placement's).
    auto keepPlaced = [&](std::unique_ptr<ReportObject> copy) {
        const double top = copy->rect.top();
        copy->rect = QRectF(copy->rect.x() + left, 0, copy->rect.width(), copy->rect.height());
        return std::pair{m_out.keep(std::move(copy)), top};
    };
    for (const auto& o : band.objects) {
        if (o->kind == ObjectKind::CrossTab) continue;
        if (o->kind == ObjectKind::Chart) {
            auto copy = o->clone();
            if (m_report.beforePrint) m_report.beforePrint(*copy);
            if (!copy->visible) continue;
            const auto& chart = static_cast<const BarChart&>(*copy);
            std::vector<std::unique_ptr<ReportObject>> pieces = ChartPieces(chart);
            // The chart itself goes along with its pieces: it draws nothing, but the spreadsheet
            // export makes a chart of its own from the chart's values.
            pieces.insert(pieces.begin(), std::move(copy));
            for (auto& piece : pieces) {
                const QString text = piece->kind == ObjectKind::Memo ? static_cast<Memo&>(*piece).text : QString();
                const auto [object, top] = keepPlaced(std::move(piece));
                out.objects.push_back(m_out.placement(object, top, text, PlacedRole::Chart));
            }
            continue;
        }
        if (o->kind != ObjectKind::Memo) {
            auto copy = o->clone();
            if (m_report.beforePrint) m_report.beforePrint(*copy);
            if (!copy->visible) continue;
            const auto [object, top] = keepPlaced(std::move(copy));
            out.objects.push_back(m_out.placement(object, top, QStringView()));
            continue;
        }
        // A memo is not copied unless a beforePrint hook may change it: its look is found among the
        // shared copies, its text kept apart.
        const Memo* m = static_cast<const Memo*>(o.get());
        QString text = m->text;
        if (!m->literal) {
            if (m_row > 0) text.replace(QLatin1String("[Line#]"), QString::number(m_row), Qt::CaseInsensitive);
            text = ExpandVariables(text, m_report.getValue, m->markup);
        }
        if (m_report.beforePrint) {
            m_scratch = *m;
            m_scratch.text = text;
            m_report.beforePrint(m_scratch);
            m = &m_scratch;
            text = m_scratch.text;
        }
        if (!m->visible) continue;
        if (m->totalScope != TotalScope::None) {
            const auto& totals = m->totalScope == TotalScope::Page    ? m_pageTotals
                                 : m->totalScope == TotalScope::Group ? m_groupTotals
                                                                      : m_reportTotals;
            const Total t = totals.value(m->totalOf.toLower());
            text.replace(QLatin1String("[Total#]"),
                         m->totalFunction == TotalFunction::Count ? QString::number(t.count) : NumberText(t.sum),
                         Qt::CaseInsensitive);
        }
        const bool pageNumber = text.contains(QLatin1Char('[')) &&
                                (text.contains(QLatin1String("[Page#]"), Qt::CaseInsensitive) ||
                                 text.contains(QLatin1String("[TotalPages#]"), Qt::CaseInsensitive));
        double height = m->rect.height();
        if (m->stretch) {
            const double need = MeasureMemoHeight(*m, text);
            if (need > height) height = need;
            if (band.stretch) out.height = std::max(out.height, m->rect.top() + height);
        }
        const Memo* look = lookOf(o.get(), *m, QRectF(m->rect.x() + left, 0, m->rect.width(), height));
        out.objects.push_back(m_out.placement(look, m->rect.top(), text, PlacedRole::Body, pageNumber));
    }
    return out;
}

void ReportEngine::track(const PlacedObject& p) {
    if (p.object->kind != ObjectKind::Memo || m_totalNames.isEmpty()) return;
    const QString key = p.object->name.toLower();
    if (!m_totalNames.contains(key)) return;
    double v = 0;
    const QStringView text = p.textView();
    const bool number = ParseNumberText(QString::fromRawData(text.data(), text.size()), v);
    for (auto* totals : {&m_pageTotals, &m_reportTotals, &m_groupTotals}) {
        Total& t = (*totals)[key];
        ++t.count;
        if (number) t.sum += v;
    }
}

void ReportEngine::place(Placed& placed, double y, PlacedRole role) {
    auto& objects = m_out.pages.back().objects;
    for (auto& p : placed.objects) {
        p.y += y;
        if (p.role() == PlacedRole::Body) m_out.setRole(p, role);
        if (p.role() != PlacedRole::Repeated) track(p);
        objects.push_back(p);
    }
    placed.objects.clear();
}

void ReportEngine::showCrossTab(const CrossTabObject& object, double bandTop) {
    const CrossTab& ct = *object.crossTab;
    const CrossTabGrid g = ct.build();
    const int nRows = static_cast<int>(g.rowHeights.size());
    const int nCols = static_cast<int>(g.colWidths.size());
    if (nRows == 0 || nCols == 0) return;
    const int table = m_tables++;
    const double x0 = m_design->margins.left() + object.rect.left();
    const double pageRight = m_design->size().width() - m_design->margins.right();
    const double available = m_design->endlessWidth ? 1e9 : std::max(1.0, pageRight - x0);

    double headerWidth = 0, headerHeight = 0;
    for (int c = 0; c < g.headerCols; ++c) headerWidth += g.colWidths[c];
    for (int r = 0; r < g.headerRows; ++r) headerHeight += g.rowHeights[r];

    // Column chunks: the row headers on every chunk, then as many columns as fit; the values of
    // one cell side by side stay together.
    const int colGroup = std::max(1, g.colGroup), rowGroup = std::max(1, g.rowGroup);
    auto span = [](const std::vector<double>& sizes, int from, int n) {
        double s = 0;
        for (int k = from; k < from + n && k < static_cast<int>(sizes.size()); ++k) s += sizes[k];
        return s;
    };
    // The cell that holds (r, c): itself, or the spanning cell that covers it.
    auto ownerOf = [&](int r, int c) -> std::pair<int, int> {
        if (!g.cells[r][c].covered) return {r, c};
        for (int rr = r; rr >= 0; --rr)
            for (int cc = c; cc >= 0; --cc) {
                const auto& cand = g.cells[rr][cc];
                if (!cand.covered && rr + cand.rowSpan > r && cc + cand.colSpan > c) return {rr, cc};
            }
        return {r, c};
    };
    // A column header spanning a page edge prints its text on every page it reaches, so each of
    // its parts must hold the text on one line (else "брь" of a month). `restFits` of a spanning
    // header, per edge at a group boundary inside it: whether the columns from that edge to the
    // header's end can go on pages in parts that each hold the text and fit a page.
    const double pageData = available - headerWidth;
    std::map<std::pair<int, int>, std::vector<char>> restFits; // by the header's cell
    auto headerNeed = [&](const CrossTabCell& cell, int ocol) {
        return std::min(cell.textWidth, span(g.colWidths, ocol, cell.colSpan));
    };
    auto restFitsFrom = [&](int orow, int ocol, int cut) -> bool {
        const CrossTabCell& cell = g.cells[orow][ocol];
        const int parts = (cell.colSpan + colGroup - 1) / colGroup;
        auto [it, fresh] = restFits.try_emplace({orow, ocol});
        std::vector<char>& fits = it->second;
        if (fresh) {
            const double need = headerNeed(cell, ocol);
            fits.assign(static_cast<size_t>(parts) + 1, 0);
            fits[static_cast<size_t>(parts)] = 1;
            auto at = [&](int i) { return std::min(ocol + i * colGroup, ocol + cell.colSpan); };
            for (int i = parts - 1; i >= 1; --i) {
                double w = 0;
                for (int j = i + 1; j <= parts && !fits[static_cast<size_t>(i)]; ++j) {
                    w += span(g.colWidths, at(j - 1), at(j) - at(j - 1));
                    if (w > pageData + 1e-6) break;
                    fits[static_cast<size_t>(i)] = w + 1e-6 >= need && fits[static_cast<size_t>(j)];
                }
            }
        }
        const int i = (cut - ocol) / colGroup;
        return i >= 0 && i <= parts && fits[static_cast<size_t>(i)];
    };
    // Whether a page edge before column `cut`, on a page whose columns begin at `from`, leaves a
    // part of a spanning column header too narrow for its text, here or on the pages after.
    auto cutsAHeaderShort = [&](int from, int cut) {
        for (int r = 0; r < g.headerRows; ++r) {
            const auto [orow, ocol] = ownerOf(r, cut);
            if (ocol >= cut) continue;
            const CrossTabCell& cell = g.cells[orow][ocol];
            const int left = std::max(ocol, from);
            if (span(g.colWidths, left, cut - left) + 1e-6 < headerNeed(cell, ocol) || !restFitsFrom(orow, ocol, cut))
                return true;
        }
        return false;
    };
    std::vector<std::pair<int, int>> colChunks;
    for (int c = g.headerCols; c < nCols;) {
        double w = headerWidth;
        int end = c;
        while (end < nCols && (end == c || w + span(g.colWidths, end, colGroup) <= available + 1e-6)) {
            w += span(g.colWidths, end, colGroup);
            end = std::min(nCols, end + colGroup);
        }
        // A header cut short moves the edge left, to where both parts hold it (at the latest its
        // group's first column); the page keeps the greedy edge when no such place is found.
        if (end < nCols && cutsAHeaderShort(c, end)) {
            int e = end - colGroup;
            while (e > c && cutsAHeaderShort(c, e)) e -= colGroup;
            if (e > c) end = e;
        }
        colChunks.push_back({c, end});
        c = end;
    }
    if (colChunks.empty()) colChunks.push_back({nCols, nCols});

    // What every cell's memo shares (a fresh memo would build its default font each time).
    Memo proto;
    proto.name = object.name;
    proto.frame = ct.cellFrame;
    proto.padding = ct.padding;
    proto.vAlign = ct.vAlign;
    proto.literal = true;
    // Places the rows [from, to) of the columns `visible` with their top at `top`. A spanning cell
    // is cut to the piece; a covered cell whose owner lies outside the piece repeats its text.
    auto emitRows = [&](int from, int to, double top, const std::vector<int>& visible, int firstVisible, int lastVisible) {
        double ty = top;
        for (int row = from; row < to; ++row) {
            double tx = x0;
            for (size_t vi = 0; vi < visible.size(); ++vi) {
                const int c = visible[vi];
                const auto [orow, ocol] = ownerOf(row, c);
                const bool own = orow == row && ocol == c;
                const bool ownerInPiece = orow >= from && (ocol < g.headerCols || (ocol >= firstVisible && ocol < lastVisible));
                const bool draw = own || !ownerInPiece;
                // Only the first covered cell of a row or column run starts a repeated owner.
                const bool startsRun = own || ((row == from || ownerOf(row - 1, c) != std::make_pair(orow, ocol)) &&
                                               (vi == 0 || ownerOf(row, visible[vi - 1]) != std::make_pair(orow, ocol)));
                if (draw && startsRun) {
                    const CrossTabCell& cell = g.cells[orow][ocol];
                    double width = 0, height = 0;
                    for (size_t k = vi; k < visible.size() && visible[k] < ocol + cell.colSpan; ++k) width += g.colWidths[visible[k]];
                    for (int k = row; k < to && k < orow + cell.rowSpan; ++k) height += g.rowHeights[k];
                    Memo& memo = proto;
                    memo.font = cell.font;
                    memo.textColor = cell.textColor;
                    memo.fill = cell.fill;
                    memo.hAlign = cell.hAlign;
                    memo.rotation = cell.rotation;
                    memo.wordWrap = cell.rotation == 0;
                    const Memo* look = lookOf(&g.cells[0][c], memo, QRectF(tx, 0, width, height));
                    const PlacedObject placed = m_out.cellPlacement(
                        look, ty, cell.text,
                        {table, orow, ocol, cell.rowSpan, cell.colSpan, g.colWidths[ocol],
                         cell.kind == CellKind::ColumnHeader || cell.kind == CellKind::RowHeader ||
                             cell.kind == CellKind::Corner || orow < g.headerRows || ocol < g.headerCols});
                    m_out.pages.back().objects.push_back(placed);
                }
                tx += g.colWidths[c];
            }
            ty += g.rowHeights[row];
        }
    };

    bool firstPiece = true;
    double y = bandTop + object.rect.top();
    for (const auto& [cBegin, cEnd] : colChunks) {
        std::vector<int> visible;
        for (int c = 0; c < g.headerCols; ++c) visible.push_back(c);
        for (int c = cBegin; c < cEnd; ++c) visible.push_back(c);
        if (!firstPiece) {
            finishPage();
            startPage();
            y = m_y;
        }
        int r = g.headerRows;
        for (;;) {
            // The headers and at least one cell's rows must fit, else the piece starts on a new page.
            if (y + headerHeight + (r < nRows ? span(g.rowHeights, r, rowGroup) : 0) > m_bottom + 1e-6 && y > contentTop() + 1e-6) {
                finishPage();
                startPage();
                y = m_y;
            }
            double yy = y + headerHeight;
            int end = r;
            while (end < nRows && (end == r || yy + span(g.rowHeights, end, rowGroup) <= m_bottom + 1e-6)) {
                yy += span(g.rowHeights, end, rowGroup);
                end = std::min(nRows, end + rowGroup);
            }
            emitRows(0, g.headerRows, y, visible, cBegin, cEnd);
            emitRows(r, end, y + headerHeight, visible, cBegin, cEnd);
            y = yy;
            r = end;
            if (r >= nRows) break;
            finishPage();
            startPage();
            y = m_y;
        }
        firstPiece = false;
    }
    m_y = std::max(m_y, y);
}

} // namespace vessar::report
