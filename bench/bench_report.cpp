// The report layer on a long list: 10 000 rows in 500 person groups, four framed columns, laid
// out and written to PDF. Beside it the raw work: a loop drawing the same texts and frames at
// fixed positions straight into QPdfWriter. Also the time to the first preview page.
//
//   bench_report [rows]   (default 10000)
#include "bench.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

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

// The same texts and frames at fixed positions, 50 rows a page, no layout.
void rawPdf(const QString& path, int rows) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double dpmm = writer.resolution() / 25.4;
    painter.scale(dpmm, dpmm);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(3);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 0.2));
    int onPage = 0;
    for (int row = 0; row < rows; ++row) {
        if (onPage == 50) {
            writer.newPage();
            onPage = 0;
        }
        const double y = 10 + onPage * 5;
        double x = 10;
        for (int c = 0; c < 4; ++c) {
            const QRectF rc(x, y, kWidths[c], 5);
            painter.drawRect(rc);
            painter.drawText(rc.adjusted(0.5, 0.5, -0.5, -0.5), Qt::AlignLeft | Qt::AlignTop, cell(row, c));
            x += kWidths[c];
        }
        ++onPage;
    }
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = bench::intArg(argc, argv, 0, bench::sized(10000, 300));
    QTemporaryDir dir;
    int current = 0;

    QElapsedTimer t;
    t.start();
    Report report = buildReport(rows, current);
    PreparedReport prepared = PrepareReport(report);
    const qint64 layoutMs = t.elapsed();
    QImage first = RenderPageImage(prepared, 0, 96);
    const qint64 firstPageMs = t.elapsed();
    const QString err = ExportPdf(prepared, dir.filePath(QStringLiteral("report.pdf")));
    const qint64 totalMs = t.elapsed() - (firstPageMs - layoutMs);
    if (!err.isEmpty() || first.isNull()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(err));
        return 1;
    }
    t.restart();
    rawPdf(dir.filePath(QStringLiteral("raw.pdf")), rows);
    const qint64 rawMs = t.elapsed();

    std::printf("rows: %d, pages: %d\n", rows, prepared.pageCount());
    std::printf("layout:                     %lld ms (target 1000 ms)\n", static_cast<long long>(layoutMs));
    std::printf("first preview page:         %lld ms (target 500 ms)\n", static_cast<long long>(firstPageMs));
    std::printf("layout + PDF:               %lld ms\n", static_cast<long long>(totalMs));
    std::printf("raw PDF loop:               %lld ms\n", static_cast<long long>(rawMs));
    std::printf("layout + PDF / raw PDF:     %.2fx (target 2x)\n", rawMs > 0 ? double(totalMs) / rawMs : 0.0);
    return 0;
}
