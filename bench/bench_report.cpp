// The report layer beside the raw work of the same output:
// - a long list: 10 000 rows in 500 person groups, four framed columns, laid out and written to
//   PDF, against a loop drawing the same title, group headers (repeated on a new page), framed
//   rows and page footers ("Страница N из M") at the same places into QPdfWriter; the
//   time to the first preview page; the list as a spreadsheet against libxlsxwriter writing the
//   same cells directly (medians of four turns, of twelve for the spreadsheet, the first side
//   alternating);
// - the by-days cross-tab: 2 000 people x 31 days x 3 values with month and grand totals, laid
//   out, and written to PDF against a loop drawing its texts (turned ones turned) and frames
//   (the PDFs in turns, the first side alternating, medians);
// - the 24-bar chart of the pass statistics, laid out.
//
//   bench_report [--small] [rows]   (default 10000; --small or VESSAR_BENCH_SMALL=1: a few hundred)
#include "bench.h"
#include "platform/report/chart.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#ifdef VESSAR_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

using namespace vessar::report;

namespace {
constexpr int kPerPerson = 20;
const double kWidths[4] = {25, 60, 50, 45};

QString cell(int row, int col) {
    switch (col) {
    case 0: return QString::number(100000 + row);
    case 1: return QStringLiteral("Проход через турникет %1").arg(row % 37);
    case 2: return QStringLiteral("%1.%2.2024 08:%3").arg(1 + row % 28).arg(1 + row % 12, 2, 10, QLatin1Char('0')).arg(row % 60, 2, 10, QLatin1Char('0'));
    default: return QStringLiteral("Вход %1").arg(row % 5);
    }
}

Report buildReport(int rows, int& current) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"));
    Memo& title = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10).add<Memo>(QStringLiteral("Title"), {0, 0, 190, 10});
    title.text = QStringLiteral("Проходы сотрудников");
    title.font = Memo::defaultFont(16, true);
    Band& group = p.addBand(BandType::GroupHeader, QStringLiteral("GroupHeader1"), 7);
    group.reprintOnNewPage = true;
    group.add<Memo>(QStringLiteral("Person"), {0, 0, 180, 7}).text = QStringLiteral("Сотрудник [person]");
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    double x = 0;
    for (int c = 0; c < 4; ++c) {
        Memo& m = data.add<Memo>(QStringLiteral("Col%1").arg(c), {x, 0, kWidths[c], 5});
        m.text = QStringLiteral("[c%1]").arg(c);
        m.frame = Frame::all();
        x += kWidths[c];
    }
    p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 6)
        .add<Memo>(QStringLiteral("PageNo"), {0, 0, 180, 6}).text = QStringLiteral("Страница [Page#] из [TotalPages#]");
    r.getValue = [&current](const QString& name) -> QVariant {
        if (name == QLatin1String("person")) return QStringLiteral("№ %1").arg(current / kPerPerson + 1);
        return cell(current, name.mid(1).toInt());
    };
    r.manualBuild = [rows, &current](ReportEngine& e) {
        e.showBand(QStringLiteral("ReportTitle1"));
        for (current = 0; current < rows; ++current) {
            if (current % kPerPerson == 0) e.showBand(QStringLiteral("GroupHeader1"));
            e.showBand(QStringLiteral("MasterData1"));
        }
    };
    return r;
}

// A PDF writer and its painter in millimetres with the list's font and pen.
struct RawPdf {
    RawPdf(const QString& path, const QPageSize& size) : writer(path) {
        writer.setResolution(600);
        writer.setPageSize(size);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        painter.begin(&writer);
        const double dpmm = writer.resolution() / 25.4;
        painter.scale(dpmm, dpmm);
        font = QFont(QStringLiteral("Arial"));
        font.setPixelSize(3);
        titleFont = font;
        titleFont.setPixelSize(4);
        titleFont.setBold(true);
        painter.setFont(font);
        painter.setPen(QPen(Qt::black, 0.2));
    }
    // A text upright, or turned to read upwards (90 degrees counter-clockwise).
    void text(const QRectF& rc, const QString& t, int rotation = 0) {
        if (rotation == 0) {
            painter.drawText(rc.adjusted(0.5, 0.5, -0.5, -0.5), Qt::AlignLeft | Qt::AlignTop, t);
            return;
        }
        painter.save();
        painter.translate(rc.bottomLeft());
        painter.rotate(-90);
        painter.drawText(QRectF(0, 0, rc.height(), rc.width()).adjusted(0.5, 0.5, -0.5, -0.5), Qt::AlignLeft | Qt::AlignTop, t);
        painter.restore();
    }
    QPdfWriter writer;
    QPainter painter;
    QFont font, titleFont;
};

// The list's geometry as the layout has it: A4 with 10 mm margins, the title (10 mm) on the first
// page, a group header (7 mm) before each person's rows and again at the top of a page that
// continues a group, rows of 5 mm, the page footer (6 mm) at the foot of every page.
constexpr double kTop = 10, kFooterTop = 297 - 10 - 6, kTitle = 10, kGroup = 7, kRow = 5;

// Walks the list's places: `place(page, kind, y, row)` for the title (kind 0), a group header (1)
// and a row (2), and `pageDone(page)` as each page ends. Returns the pages.
int walkList(int rows, const std::function<void(int, int, double, int)>& place, const std::function<void(int)>& pageDone) {
    int page = 1;
    double y = kTop;
    place(page, 0, y, 0);
    y += kTitle;
    for (int row = 0; row < rows; ++row) {
        const bool opens = row % kPerPerson == 0;
        if (y + (opens ? kGroup : 0) + kRow > kFooterTop) {
            pageDone(page);
            ++page;
            y = kTop;
            if (!opens) {
                place(page, 1, y, row);
                y += kGroup;
            }
        }
        if (opens) {
            place(page, 1, y, row);
            y += kGroup;
        }
        place(page, 2, y, row);
        y += kRow;
    }
    pageDone(page);
    return page;
}

// The same texts and frames at the places the layout gives them, with no layout engine: the title,
// the group headers (repeated on a new page), the framed rows and "Страница N из M" at the foot of
// each page (the pages counted by a first walk, as the layout counts them before it prints).
int rawPdf(const QString& path, int rows) {
    RawPdf pdf(path, QPageSize(QPageSize::A4));
    QPainter& painter = pdf.painter;
    const int pages = walkList(rows, [](int, int, double, int) {}, [](int) {});
    const QString footer = QStringLiteral("Страница %1 из ") + QString::number(pages);
    walkList(
        rows,
        [&](int, int kind, double y, int row) {
            if (kind == 0) {
                painter.setFont(pdf.titleFont);
                pdf.text(QRectF(10, y, 190, kTitle), QStringLiteral("Проходы сотрудников"));
                painter.setFont(pdf.font);
            } else if (kind == 1) {
                pdf.text(QRectF(10, y, 180, kGroup), QStringLiteral("Сотрудник № %1").arg(row / kPerPerson + 1));
            } else {
                double x = 10;
                for (int c = 0; c < 4; ++c) {
                    const QRectF rc(x, y, kWidths[c], kRow);
                    painter.drawRect(rc);
                    pdf.text(rc, cell(row, c));
                    x += kWidths[c];
                }
            }
        },
        [&](int page) {
            pdf.text(QRectF(10, kFooterTop, 180, 6), footer.arg(page));
            if (page < pages)
                pdf.writer.newPage();
        });
    return pages;
}

// The spreadsheet of the list written cell by cell straight through libxlsxwriter.
bool rawXlsx(const QString& path, int rows) {
#ifdef VESSAR_HAVE_XLSXWRITER
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* border = workbook_add_format(wb);
    format_set_border(border, LXW_BORDER_THIN);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < 4; ++c) worksheet_write_string(ws, row, c, cell(row, c).toUtf8().constData(), border);
    return workbook_close(wb) == LXW_NO_ERROR;
#else
    Q_UNUSED(path)
    Q_UNUSED(rows)
    return false;
#endif
}

// The by-days shape: people by month and date with arrival, departure and hours per day.
Report crossTabReport(int people) {
    Report r;
    ReportPage& p = r.addPage(QStringLiteral("Page1"), {210, 297}, true);
    p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10)
        .add<Memo>(QStringLiteral("Title"), {0, 0, 277, 10}).text = QStringLiteral("Приход-уход (с разбивкой по дням)");
    Band& data = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    data.rowCount = 1;
    CrossTab& ct = *data.add<CrossTabObject>(QStringLiteral("Cross1"), {0, 0, 10, 5}).crossTab;
    ct.rowLevels = 2;
    ct.colLevels = 2;
    ct.values = {{QStringLiteral("приход"), Aggregate::None}, {QStringLiteral("уход"), Aggregate::None}, {QStringLiteral("часы"), Aggregate::Sum}};
    ct.colSubtotals = true;
    ct.colGrandTotal = true;
    ct.columnLevelRotation = {0, 90, 90};
    ct.cellFont = Memo::defaultFont(11);
    for (int person = 0; person < people; ++person)
        for (int d = 1; d <= 31; ++d)
            ct.addValues({100000 + person, QStringLiteral("Сотрудник %1").arg(person)},
                         {QStringLiteral("март 2024"), QStringLiteral("%1.03.2024").arg(d, 2, 10, QLatin1Char('0'))},
                         {QStringLiteral("8:%1").arg(d % 60, 2, 10, QLatin1Char('0')), QStringLiteral("17:30"), 8.5});
    return r;
}

// The texts and frames of the placed cross-tab drawn at their places, with no layout; a turned
// header drawn turned, as ours draws it.
void rawPlacedPdf(const QString& path, const PreparedReport& rep) {
    RawPdf pdf(path, QPageSize(rep.pages[0].size, QPageSize::Millimeter));
    QPdfWriter& writer = pdf.writer;
    QPainter& painter = pdf.painter;
    for (int i = 0; i < rep.pageCount(); ++i) {
        if (i > 0) writer.newPage();
        for (const auto& placed : rep.pages[i].objects) {
            const QRectF rc = placed.rect();
            painter.drawRect(rc);
            const int rotation = placed.object->kind == ObjectKind::Memo ? static_cast<const Memo&>(*placed.object).rotation : 0;
            if (!placed.textView().isEmpty()) pdf.text(rc, placed.text(), rotation);
        }
    }
}

void ratio(const char* what, double ms, double rawMs, const char* target) {
    std::printf("%-34s %6.1f ms / raw: %.2fx (%s)\n", what, ms, rawMs > 0 ? ms / rawMs : 0.0, target);
    bench::figure(what, ms, rawMs, 1.5);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bool small = qEnvironmentVariableIntValue("VESSAR_BENCH_SMALL") == 1;
    int rows = 10000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) small = true;
        else rows = std::atoi(argv[i]);
    }
    if (small) rows = 300;
    const int people = small ? 60 : 2000;
    QTemporaryDir dir;
    int current = 0;

    // The list.
    QElapsedTimer t;
    t.start();
    Report report = buildReport(rows, current);
    PreparedReport prepared = PrepareReport(report);
    const qint64 layoutMs = t.elapsed();
    QImage first = RenderPageImage(prepared, 0, 96);
    const qint64 firstPageMs = t.elapsed();
    const QString err = ExportPdf(prepared, dir.filePath(QStringLiteral("report.pdf")));
    if (!err.isEmpty() || first.isNull()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(err));
        return 1;
    }
    // Then the layout and PDF in turns with the raw PDF, the first side alternating (medians).
    QString pdfErr;
    int rawPages = 0;
    const bench::Pair pdfTurns = bench::medianInTurns(
        small ? 2 : 4,
        [&] {
            Report again = buildReport(rows, current);
            const QString e = ExportPdf(PrepareReport(again), dir.filePath(QStringLiteral("report.pdf")));
            if (!e.isEmpty())
                pdfErr = e;
        },
        [&] { rawPages = rawPdf(dir.filePath(QStringLiteral("raw.pdf")), rows); });
    if (!pdfErr.isEmpty() || rawPages != prepared.pageCount()) {
        std::fprintf(stderr, "list PDF: %s; ours has %d pages, the raw PDF %d\n", qPrintable(pdfErr), prepared.pageCount(), rawPages);
        return 1;
    }
    // The spreadsheets in turns, the first side alternating (medians of twelve: a turn takes
    // a tenth of a second, where one slow write of the disk weighs).
    QString xlsxErr;
    bool rawXlsxOk = true;
    const bench::Pair xlsxTurns = bench::medianInTurns(
        small ? 2 : 12,
        [&] {
            const QString e = ExportXlsx(prepared, dir.filePath(QStringLiteral("report.xlsx")));
            if (!e.isEmpty())
                xlsxErr = e;
        },
        [&] { rawXlsxOk = rawXlsx(dir.filePath(QStringLiteral("raw.xlsx")), rows) && rawXlsxOk; });
    const double xlsxMs = xlsxTurns.ours;
    const double rawXlsxMs = xlsxTurns.raw;

    // The cross-tab by days.
    Report crossReport = crossTabReport(people); // the values added, as a builder leaves them
    t.restart();
    PreparedReport crossPrepared = PrepareReport(crossReport);
    const qint64 crossLayoutMs = t.elapsed();
    QString crossErr;
    const bench::Pair crossTurns = bench::medianInTurns(
        small ? 2 : 4,
        [&] {
            const QString e = ExportPdf(crossPrepared, dir.filePath(QStringLiteral("cross.pdf")));
            if (!e.isEmpty())
                crossErr = e;
        },
        [&] { rawPlacedPdf(dir.filePath(QStringLiteral("crossraw.pdf")), crossPrepared); });
    const qint64 crossPdfMs = qint64(crossTurns.ours), crossRawMs = qint64(crossTurns.raw);

    // The chart of 24 bars (the best of a few runs: one layout is too short to time alone).
    std::vector<double> counts(24);
    for (int h = 0; h < 24; ++h) counts[h] = (h * 37) % 120;
    qint64 chartUs = -1;
    for (int run = 0; run < 5; ++run) {
        Report chartReport;
        ReportPage& page = chartReport.addPage(QStringLiteral("Page1"), {210, 297}, true);
        BarChart& chart = page.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 160).add<BarChart>(QStringLiteral("Chart1"), {0, 0, 277, 150});
        for (int h = 0; h < 24; ++h) chart.categories << QStringLiteral("%1:00-%1:59").arg(h, 2, 10, QLatin1Char('0'));
        chart.series.push_back({QStringLiteral("Проходы"), counts, Qt::red});
        chart.labelRotation = 90;
        QElapsedTimer ct;
        ct.start();
        const PreparedReport chartPrepared = PrepareReport(chartReport);
        const qint64 us = ct.nsecsElapsed() / 1000;
        if (chartPrepared.pageCount() != 1) return 1;
        chartUs = chartUs < 0 ? us : std::min(chartUs, us);
    }

    std::printf("list rows: %d, pages: %d (the raw PDF's: %d)\n", rows, prepared.pageCount(), rawPages);
    std::printf("list layout:                       %6lld ms (target 1000 ms)\n", static_cast<long long>(layoutMs));
    std::printf("first preview page:                %6lld ms (target 500 ms)\n", static_cast<long long>(firstPageMs));
    ratio("list layout + PDF", pdfTurns.ours, pdfTurns.raw, "target 1.5x");
    if (xlsxErr.isEmpty() && rawXlsxOk) ratio("list spreadsheet", xlsxMs, rawXlsxMs, "target 1.5x");
    else std::printf("list spreadsheet: not written (%s)\n", qPrintable(xlsxErr));
    std::printf("cross-tab: %d people x 31 days x 3 values, pages: %d\n", people, crossPrepared.pageCount());
    std::printf("cross-tab layout:                  %6lld ms (target 1000 ms)\n", static_cast<long long>(crossLayoutMs));
    if (crossErr.isEmpty()) ratio("cross-tab PDF", crossPdfMs, crossRawMs, "target 1.5x");
    std::printf("chart of 24 bars layout:           %6.2f ms (target 50 ms)\n", chartUs / 1000.0);
    return crossErr.isEmpty() && xlsxErr.isEmpty() ? 0 : 1;
}
