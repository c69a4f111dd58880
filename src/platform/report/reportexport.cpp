#include "platform/report/reportexport.h"

#include "platform/report/chart.h"
#include "platform/report/reportlog.h"
#include "platform/report/textblock.h"
#include "platform/text/texts.h"
#include "platform/xlsx/workbookwriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>


namespace vessar::report {

void RenderPageScaled(QPainter& painter, const PreparedReport& report, int index, double dotsPerMm) {
    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);
    report.renderPage(painter, index);
    painter.restore();
}

namespace {

QString writeFailed(const QString& path) { return QStringLiteral("Не удалось записать файл ") + path; }

// Writes a temporary file beside `path` with `write`, closed and with the usual rights; null when
// the write failed (the temporary file is gone then).
std::unique_ptr<QTemporaryFile> writeTemp(const QString& path, const std::function<bool(QFile& file)>& write) {
    const QFileInfo target(path);
    auto temp = std::make_unique<QTemporaryFile>(
        target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temp->open()) return nullptr;
    // A writer that needs the file's name (the spreadsheet library) closes it and writes itself.
    const bool written = write(*temp) && (!temp->isOpen() || temp->flush()) && temp->error() == QFileDevice::NoError;
    temp->close();
    if (!written || temp->error() != QFileDevice::NoError) {
        qCWarning(lcReport) << "export to" << path << "failed";
        return nullptr;
    }
    // A temporary file is private to its owner; the report gets the usual rights.
    temp->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return temp;
}

// Puts the written temporary file in place of `path` (an older file of that name is replaced in
// one step).
bool putInPlace(QTemporaryFile& temp, const QString& path) {
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData()) != 0) {
        qCWarning(lcReport) << "export to" << path << "not renamed:" << std::strerror(errno);
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

} // namespace

// A failure (a full disk, a locked folder, the operator's "Отмена") leaves no half-written file
// under the operator's name and an older file of that name untouched.
QString WriteReplacing(const QString& path, const std::function<bool(QFile& file)>& write) {
    const std::unique_ptr<QTemporaryFile> temp = writeTemp(path, write);
    return temp && putInPlace(*temp, path) ? QString() : writeFailed(path);
}

QString ExportPdf(const PreparedReport& report, const QString& path, const QString& title, const PageStep& step) {
    if (report.pageCount() == 0) return QStringLiteral("Отчёт не содержит страниц");
    return WriteReplacing(path, [&](QFile& file) {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Вессар"));
        auto sizeOf = [&](int i) { return QPageSize(report.pages[i].size, QPageSize::Millimeter); };
        writer.setPageSize(sizeOf(0));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer)) return false;
        const double dotsPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0) {
                writer.setPageSize(sizeOf(i));
                if (!writer.newPage()) return false;
            }
            RenderPageScaled(painter, report, i, dotsPerMm);
            if (step && !step(i + 1)) {
                painter.end();
                return false;
            }
        }
        return painter.end();
    });
}

QImage RenderPageImage(const PreparedReport& report, int index, double dpi) {
    if (index < 0 || index >= report.pageCount()) return {};
    const double dotsPerMm = dpi / 25.4;
    const QSizeF mm = report.pages[index].size;
    QImage img(QSize(qRound(mm.width() * dotsPerMm), qRound(mm.height() * dotsPerMm)), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    img.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    img.fill(Qt::white);
    QPainter painter(&img);
    RenderPageScaled(painter, report, index, dotsPerMm);
    painter.end();
    return img;
}

QString ExportPng(const PreparedReport& report, const QString& path, double dpi, const PageStep& step) {
    if (report.pageCount() == 0) return QStringLiteral("Отчёт не содержит страниц");
    const QFileInfo fi(path);
    // The pages take their names only once every page is written: a failure or a stop leaves none
    // of them, and the older files of those names as they were.
    std::vector<std::pair<QString, std::unique_ptr<QTemporaryFile>>> pages;
    for (int i = 0; i < report.pageCount(); ++i) {
        QString file = report.pageCount() == 1 ? path : fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_%1.png").arg(i + 1));
        std::unique_ptr<QTemporaryFile> temp = writeTemp(file, [&](QFile& f) { return RenderPageImage(report, i, dpi).save(&f, "PNG"); });
        if (!temp || (step && !step(i + 1))) return writeFailed(file);
        pages.emplace_back(std::move(file), std::move(temp));
    }
    for (auto& [file, temp] : pages)
        if (!putInPlace(*temp, file)) return writeFailed(file);
    return {};
}

SheetValue SpreadsheetValue(const QString& text) {
    SheetValue out;
    out.text = text;
    const qsizetype n = text.size();
    if (n == 0 || n > 40) return out;
    // Numbers as the reports print them: an optional minus, digits without a leading zero, and a
    // comma or point with decimals. Longer digit runs (card numbers) and leading zeros stay text.
    {
        qsizetype i = text.at(0) == QLatin1Char('-') ? 1 : 0;
        const qsizetype intStart = i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) ++i;
        const qsizetype intDigits = i - intStart;
        int decimals = -1;
        if (i < n && (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('.')) && intDigits > 0) {
            const qsizetype fracStart = ++i;
            while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) ++i;
            decimals = static_cast<int>(i - fracStart);
            if (decimals == 0) i = -1;
        }
        const bool leadingZero = intDigits > 1 && text.at(intStart) == QLatin1Char('0');
        if (i == n && intDigits > 0 && !leadingZero && intDigits + std::max(decimals, 0) <= 15) {
            QString t = text;
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            out.kind = SheetValue::Number;
            out.number = t.toDouble();
            out.decimals = std::max(decimals, 0);
            return out;
        }
    }
    // Dates d.mm.yyyy, with a time h:mm or h:mm:ss after a blank (read by hand: the format
    // parsers of QDate and QTime are slow for every cell of a long list).
    qsizetype i = 0;
    auto number = [&](int minDigits, int maxDigits, int& out) {
        const qsizetype start = i;
        out = 0;
        while (i < n && i - start < maxDigits && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
            out = out * 10 + (text.at(i++).unicode() - '0');
        return i - start >= minDigits;
    };
    auto sep = [&](char c) { return i < n && text.at(i++) == QLatin1Char(c); };
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!(number(1, 2, day) && sep('.') && number(2, 2, month) && sep('.') && number(4, 4, year))) return out;
    const QDate d(year, month, day);
    if (!d.isValid()) return out;
    if (i < n) {
        if (!(sep(' ') && number(1, 2, hour) && sep(':') && number(2, 2, minute))) return out;
        out.withSeconds = i < n;
        if (i < n && !(sep(':') && number(2, 2, second) && i == n)) return out;
        if (hour > 23 || minute > 59 || second > 59) return out;
        out.withTime = true;
    }
    out.kind = SheetValue::Date;
    out.date = QDateTime(d, QTime(hour, minute, second), Qt::UTC); // no time zone: the cell holds the time as printed
    return out;
}

QString ExportXlsx(const PreparedReport& report, const QString& path, const QString& title, int rowsPerSheet,
                   const PageStep& step) {
#ifdef VESSAR_HAVE_XLSXWRITER
    // What goes into the sheet: the body of the report as one table. Page footers, page numbers,
    // repeated headers, chart pieces and the page headers after the first page stay out (a further
    // sheet opens with the first page's headings instead); a
    // cross-tab is put together again from the pieces its pages show. The sheet is written row by
    // row while the pages are read one after the other, so that the memory it takes does not grow
    // with the report: a first reading finds the columns and gathers the cross-tabs, a second one
    // writes each page's lines (and each cross-tab where it begins).
    struct TableCell {
        const PlacedObject* placed;
        QString text;
    };
    struct Table {
        std::map<std::pair<int, int>, TableCell> cells;
        std::map<int, double> colWidths; // grid column -> mm
        double x0 = 1e9;
        int rows = 0, cols = 0;
        int firstPage = 0;
        bool written = false;
    };
    struct Item {
        const PlacedObject* placed;
        size_t line; // its band line on the page
    };
    struct FlowRow { // a band line or a whole table, in the order of the page
        double y = 0;
        int table = -1;
        size_t first = 0, count = 0; // a band line's items
    };
    // The text as it goes into a cell.
    auto textOf = [](const PlacedObject& p) {
        QString text = static_cast<const Memo&>(*p.object).markup ? ParseMarkup(p.text()).plain : p.text();
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    };
    auto key = [](double mm) { return qRound(mm * 2); }; // half millimetres
    // The objects of page `i` that go into the sheet: `cell` for each cross-tab cell, `line` for
    // each text of a band line.
    auto eachObject = [&](int i, const auto& cell, const auto& line) {
        for (const auto& p : report.pages[i].objects) {
            if (p.object->kind != ObjectKind::Memo || !p.object->visible || p.pageNumber()) continue;
            if (p.role() == PlacedRole::PageFooter || p.role() == PlacedRole::Repeated || p.role() == PlacedRole::Chart) continue;
            if (p.role() == PlacedRole::PageHeader && i > 0) continue;
            if (const CrossTabCellRef* ref = report.cellOf(p)) {
                cell(p, *ref);
                continue;
            }
            const auto& m = static_cast<const Memo&>(*p.object);
            if (p.textView().isEmpty() || (m.markup && textOf(p).isEmpty())) continue;
            line(p);
        }
    };
    std::map<int, Table> tables;
    std::set<int> edges;
    double right = 0;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (step && !step(0)) return writeFailed(path); // stopped before a row was written
        eachObject(
            i,
            [&](const PlacedObject& p, const CrossTabCellRef& cell) {
                auto [it, fresh] = tables.try_emplace(cell.table);
                Table& t = it->second;
                if (fresh) t.firstPage = i;
                if (cell.col == 0) t.x0 = std::min(t.x0, p.rect().left());
                t.colWidths.emplace(cell.col, cell.colWidth);
                t.rows = std::max(t.rows, cell.row + cell.rowSpan);
                t.cols = std::max(t.cols, cell.col + cell.colSpan);
                t.cells.try_emplace({cell.row, cell.col}, TableCell{&p, textOf(p)});
            },
            [&](const PlacedObject& p) {
                const QRectF rect = p.rect();
                edges.insert(key(rect.left()));
                right = std::max(right, rect.right());
            });
    }

    // Columns: the left edges of the band texts and of the tables' grid columns laid side by side.
    std::map<int, std::vector<double>> tableLefts; // table -> left edge (mm) of each grid column
    for (auto& [id, t] : tables) {
        if (t.x0 > 1e8) t.x0 = 0;
        std::vector<double> lefts(t.cols + 1);
        double x = t.x0;
        for (int c = 0; c <= t.cols; ++c) {
            lefts[c] = x;
            if (c < t.cols) {
                edges.insert(key(x));
                const auto w = t.colWidths.find(c);
                x += w != t.colWidths.end() && w->second > 0 ? w->second : 5;
            }
        }
        right = std::max(right, lefts.back());
        tableLefts.emplace(id, std::move(lefts));
    }
    std::vector<int> edgeList(edges.begin(), edges.end());
    // The column of a left edge (every edge asked for is in the list).
    auto colOf = [&](int edge) {
        const auto it = std::lower_bound(edgeList.begin(), edgeList.end(), edge);
        Q_ASSERT(it != edgeList.end() && *it == edge);
        return static_cast<int>(it - edgeList.begin());
    };
    // The last column whose left edge lies before `rightMm`.
    auto lastColBefore = [&](double rightMm, int first) {
        const auto it = std::lower_bound(edgeList.begin(), edgeList.end(), key(rightMm) - 1);
        return std::max(first, static_cast<int>(it - edgeList.begin()) - 1);
    };

    xlsx::Workbook book(path);
    xlsx::SheetTable sheet(book, vessar::text::SheetNameFromTitle(title), rowsPerSheet);
    // Column widths from the layout (a character of the default font is about 1.9 mm).
    for (size_t c = 0; c < edgeList.size(); ++c) {
        const double mm = (c + 1 < edgeList.size() ? edgeList[c + 1] / 2.0 : std::max(right, edgeList[c] / 2.0 + 5)) - edgeList[c] / 2.0;
        sheet.setColumnWidth(static_cast<int>(c), std::clamp(mm / 1.9, 1.0, 100.0));
    }
    QHash<std::pair<quint64, quint64>, lxw_format*> formats;
    auto formatOf = [&](const Memo& m, const SheetValue& v, bool wrap, bool framed) {
        const bool filled = m.fill.isValid() && m.fill.alpha() > 0;
        const quint64 flags = quint64(m.font.bold()) | quint64(m.font.italic()) << 1 | quint64(wrap) << 2 |
                              quint64(framed) << 3 | quint64(m.hAlign) << 4 | quint64(m.vAlign) << 7 |
                              quint64(m.rotation / 90) << 9 | quint64(v.kind) << 12 | quint64(v.decimals) << 14 |
                              quint64(v.withTime) << 20 | quint64(v.withSeconds) << 21 | quint64(filled) << 22;
        const std::pair<quint64, quint64> fmtKey{flags << 24 | (filled ? m.fill.rgb() & 0xFFFFFF : 0), m.textColor.rgb() & 0xFFFFFF};
        auto it = formats.constFind(fmtKey);
        if (it != formats.constEnd()) return *it;
        lxw_format* f = book.addFormat();
        if (!f) return f;
        if (m.font.bold()) format_set_bold(f);
        if (m.font.italic()) format_set_italic(f);
        if (wrap) format_set_text_wrap(f);
        if (framed) format_set_border(f, LXW_BORDER_THIN);
        if (m.textColor != QColor(Qt::black)) format_set_font_color(f, m.textColor.rgb() & 0xFFFFFF);
        if (m.fill.isValid() && m.fill.alpha() > 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, m.fill.rgb() & 0xFFFFFF);
        }
        switch (m.hAlign) {
        case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        default: break;
        }
        format_set_align(f, m.vAlign == VAlign::Top ? LXW_ALIGN_VERTICAL_TOP
                            : m.vAlign == VAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM : LXW_ALIGN_VERTICAL_CENTER);
        if (m.rotation == 90 || m.rotation == 270) format_set_rotation(f, m.rotation == 90 ? 90 : -90);
        if (v.kind == SheetValue::Number)
            format_set_num_format(f, v.decimals == 0 ? "0" : ("0." + QByteArray(v.decimals, '0')).constData());
        else if (v.kind == SheetValue::Date)
            format_set_num_format(f, v.withSeconds ? "dd.mm.yyyy hh:mm:ss" : v.withTime ? "dd.mm.yyyy hh:mm" : "dd.mm.yyyy");
        formats.insert(fmtKey, f);
        return f;
    };
    auto put = [&](int row, int col, int lastRow, int lastCol, const Memo& m, const QRectF& rect, const QString& text) {
        // The blanks a layout puts round a text for its look mean nothing in a cell.
        const SheetValue v = SpreadsheetValue(text.trimmed());
        lxw_format* f = formatOf(m, v, text.contains(QLatin1Char('\n')), m.frame.any());
        if (lastRow > row || lastCol > col) sheet.merge(row, col, lastRow, lastCol, f);
        if (v.kind == SheetValue::Number) {
            sheet.writeNumber(row, col, v.number, f);
        } else if (v.kind == SheetValue::Date) {
            sheet.writeDateTime(row, col,
                                {v.date.date().year(), v.date.date().month(), v.date.date().day(), v.date.time().hour(),
                                 v.date.time().minute(), double(v.date.time().second())},
                                f);
        } else if (!v.text.isEmpty()) {
            sheet.writeString(row, col, v.text, f);
        } else if (lastRow == row && lastCol == col) {
            sheet.writeBlank(row, col, f);
        }
        if (lastRow == row && rect.height() > 6.5) sheet.setRowHeight(row, rect.height() * 72.0 / 25.4);
    };

    // The rows the first page opens with (the title, the page header, the column headings and a
    // cross-tab's header rows right below them) open every further sheet too.
    const double headingBottom = report.pageCount() > 0 ? report.pages[0].headingBottom : 0;
    bool headings = true;
    auto endHeadings = [&] {
        if (headings) sheet.endHeadings();
        headings = false;
    };
    sheet.beginHeadings();
    int row = 0;
    std::vector<FlowRow> flow;
    std::vector<Item> items, pageItems;
    for (int i = 0; i < report.pageCount() && book.ok(); ++i) {
        flow.clear();
        items.clear();
        pageItems.clear();
        std::map<int, size_t> lineOfTop; // band lines of this page by their top edge
        eachObject(
            i,
            [&](const PlacedObject& p, const CrossTabCellRef& cell) {
                Table& t = tables.at(cell.table);
                if (t.firstPage != i || t.written) return;
                t.written = true;
                FlowRow f;
                f.y = p.rect().top();
                f.table = cell.table;
                flow.push_back(f);
            },
            [&](const PlacedObject& p) {
                const int top = key(p.rect().top());
                auto it = lineOfTop.find(top);
                if (it == lineOfTop.end()) {
                    FlowRow f;
                    f.y = p.rect().top();
                    flow.push_back(f);
                    it = lineOfTop.emplace(top, flow.size() - 1).first;
                }
                pageItems.push_back({&p, it->second});
            });
        std::stable_sort(pageItems.begin(), pageItems.end(), [](const Item& a, const Item& b) { return a.line < b.line; });
        for (const Item& item : pageItems) {
            FlowRow& f = flow[item.line];
            if (f.count++ == 0) f.first = items.size();
            items.push_back(item);
        }
        std::stable_sort(flow.begin(), flow.end(), [](const FlowRow& a, const FlowRow& b) { return a.y < b.y - 1e-6; });

        for (auto& f : flow) {
            if (headings && (i > 0 || f.y > headingBottom + (f.table >= 0 ? 1e-6 : -1e-6))) endHeadings();
            if (f.table >= 0) {
                Table& t = tables.at(f.table);
                const auto& lefts = tableLefts.at(f.table);
                // A cross-tab right below the headings: its rows of header cells only are headings too.
                int headerRows = t.rows;
                for (const auto& [rc, cell] : t.cells)
                    if (!report.cellOf(*cell.placed)->header) {
                        headerRows = rc.first;
                        break;
                    }
                for (const auto& [rc, cell] : t.cells) {
                    const CrossTabCellRef& ref = *report.cellOf(*cell.placed);
                    if (headings && ref.row >= headerRows) endHeadings();
                    const int c0 = colOf(key(lefts[ref.col]));
                    const int c1 = lastColBefore(lefts[std::min(ref.col + ref.colSpan, t.cols)], c0);
                    put(row + ref.row, c0, row + ref.row + ref.rowSpan - 1, c1, static_cast<const Memo&>(*cell.placed->object),
                        cell.placed->rect(), cell.text);
                }
                row += t.rows;
                t.cells.clear(); // written: its texts are let go
                continue;
            }
            const auto line = items.begin() + static_cast<std::ptrdiff_t>(f.first);
            std::sort(line, line + static_cast<std::ptrdiff_t>(f.count), [](const Item& a, const Item& b) {
                return a.placed->rect().left() < b.placed->rect().left();
            });
            int nextFree = 0;
            for (size_t k = 0; k < f.count; ++k) {
                const PlacedObject& placed = *items[f.first + k].placed;
                const auto& m = static_cast<const Memo&>(*placed.object);
                const QRectF rect = placed.rect();
                const int c0 = std::max(nextFree, colOf(key(rect.left())));
                int c1 = lastColBefore(rect.right(), c0);
                if (k + 1 < f.count)
                    c1 = std::min(c1, std::max(c0, colOf(key(items[f.first + k + 1].placed->rect().left())) - 1));
                put(row, c0, row, c1, m, rect, textOf(placed));
                nextFree = c1 + 1;
            }
            ++row;
        }
        if (step && book.ok() && !step(i + 1)) book.fail(QStringLiteral("Запись прервана."));
    }
    // Charts: their values on a sheet of their own and a column chart of the spreadsheet's own
    // below the body (on the body's last sheet, or the next one when that is full), so the
    // workbook shows the bars and they follow the numbers.
    int chartNumber = 0;
    std::vector<std::unique_ptr<xlsx::SheetTable>> chartSheets;
    for (int i = 0; i < report.pageCount() && book.ok(); ++i)
        for (const auto& placed : report.pages[i].objects) {
            if (placed.object->kind != ObjectKind::Chart || !placed.object->visible || !book.ok()) continue;
            const auto& chart = static_cast<const BarChart&>(*placed.object);
            lxw_worksheet* below = sheet.sheetOf(row + 1);
            if (!below) break;
            ++chartNumber;
            const QString sheetName = QStringLiteral("Диаграмма") + QString::number(chartNumber);
            const QByteArray sheetNameUtf8 = sheetName.toUtf8();
            auto& data = *chartSheets.emplace_back(std::make_unique<xlsx::SheetTable>(book, sheetName));
            const int n = int(chart.categories.size());
            // Row by row: the series' names, then a category and its values in each row.
            for (size_t k = 0; k < chart.series.size(); ++k) data.writeString(0, int(k) + 1, chart.series[k].name, nullptr);
            for (int c = 0; c < n; ++c) {
                data.writeString(c + 1, 0, chart.categories.at(c), nullptr);
                for (size_t k = 0; k < chart.series.size(); ++k) {
                    const ChartSeries& series = chart.series[k];
                    data.writeNumber(c + 1, int(k) + 1, c < int(series.values.size()) ? series.values[size_t(c)] : 0.0, nullptr);
                }
            }
            lxw_chart* xc = workbook_add_chart(book.book(), LXW_CHART_COLUMN);
            if (!xc) {
                book.fail(QStringLiteral("Недостаточно памяти."));
                break;
            }
            for (size_t k = 0; k < chart.series.size() && n > 0; ++k) {
                const ChartSeries& series = chart.series[k];
                const lxw_col_t col = lxw_col_t(k + 1);
                lxw_chart_series* xs = chart_add_series(xc, nullptr, nullptr);
                if (!xs) {
                    book.fail(QStringLiteral("Недостаточно памяти."));
                    break;
                }
                chart_series_set_categories(xs, sheetNameUtf8.constData(), 1, 0, lxw_row_t(n), 0);
                chart_series_set_values(xs, sheetNameUtf8.constData(), 1, col, lxw_row_t(n), col);
                chart_series_set_name_range(xs, sheetNameUtf8.constData(), 0, col);
                lxw_chart_fill fill{};
                fill.color = series.color.rgb() & 0xFFFFFF;
                chart_series_set_fill(xs, &fill);
                if (chart.showValues) chart_series_set_labels(xs);
            }
            if (!chart.showLegend) chart_legend_set_position(xc, LXW_CHART_LEGEND_NONE);
            if (chart.labelRotation == 90) {
                lxw_chart_font font{};
                font.rotation = -90; // read upwards, as in the report
                chart_axis_set_num_font(xc->x_axis, &font);
            }
            // The chart's size in the report (mm) over the default chart of 480 x 288 pixels.
            lxw_chart_options options{};
            options.x_scale = std::max(0.2, chart.rect.width() * 96 / 25.4 / 480);
            options.y_scale = std::max(0.2, chart.rect.height() * 96 / 25.4 / 288);
            book.check(worksheet_insert_chart_opt(below, sheet.rowIn(row + 1), 0, xc, &options));
        }
    const QString why = book.commit();
    if (why.isEmpty()) return {};
    return writeFailed(path) + QStringLiteral(".\n") + why;
#else
    Q_UNUSED(report)
    Q_UNUSED(title)
    Q_UNUSED(rowsPerSheet)
    return QStringLiteral("Экспорт в Excel недоступен: файл ") + path + QStringLiteral(" не создан");
#endif
}

} // namespace vessar::report
