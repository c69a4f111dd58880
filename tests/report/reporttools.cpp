/*
 * Runs command-line tools on files the tests wrote and hands back what they print, so that checks
 * rest on independent readers of the output. The tools must be on the machine; run turns a failed
 * start into a marker text, which then fails the caller's comparison.
 */
#include "reporttools.h"

#include "support/childprogram.h"

#include <QDir>

namespace vessar::report::testing {

namespace {
QString run(const QString& program, const QStringList& args) {
    const testsupport::ChildRun run = testsupport::RunChild(program, args);
    if (run.exitCode < 0) return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromUtf8(run.output);
}
} // namespace

// The band belongs to the report passed in, so the reference must not outlive it.
Band& OneBandReport(Report& report, QSizeF paper, double bandHeight, int rows) {
    ReportPage& p = report.addPage(QStringLiteral("Page1"), paper);
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), bandHeight);
    b.rowCount = rows;
    return b;
}

QString RenderDir(const QString& tempDir) {
    const QString keep = qEnvironmentVariable("VESSAR_REPORT_RENDERS");
    if (keep.isEmpty()) return tempDir;
    QDir().mkpath(keep);
    return keep;
}

QString PdfRawText(const QString& pdfPath) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdfPath, QStringLiteral("-")}); }

QString PdfText(const QString& pdfPath) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}); }

QStringList PdfPages(const QString& pdfPath, const QString& outDir, int dpi) {
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdfPath,
                                     QDir(outDir).filePath(QStringLiteral("page"))});
    // Files are picked up by name, so page pictures left in the folder by an earlier run would be
    // listed too. The tool pads page numbers, which keeps name order equal to page order.
    QStringList files = QDir(outDir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (auto& f : files) f = QDir(outDir).filePath(f);
    return files;
}

QString DecodeBarcodes(const QString& imagePath) {
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), imagePath}).trimmed();
}

QRect InkBox(const QImage& image, const QRect& area, int threshold) {
    QRect box;
    // Clipping keeps the pixel reads inside the image. Without a dark pixel the box stays null;
    // pixels at (3,4) and (6,5) give one 4 wide and 2 high.
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (qGray(image.pixel(x, y)) < threshold) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace vessar::report::testing
