#pragma once
// What the report tests share: reading PDFs and barcodes back with the command-line tools, and
// small report builders.
#include "platform/report/preparedreport.h"
#include "platform/report/reportmodel.h"

#include <QImage>
#include <QString>

namespace vessar::report::testing {

// A report of one page with one data band shown `rows` times.
Band& OneBandReport(Report& report, QSizeF paper, double bandHeight, int rows = 1);

// Where a test writes the files a person may want to look at: the folder named by
// VESSAR_REPORT_RENDERS when set, else the test's temporary folder.
QString RenderDir(const QString& tempDir);
// The text of a PDF as pdftotext lays it out; page breaks are form feeds.
// raw: in the order the text was drawn (turned texts come out whole).
QString PdfRawText(const QString& pdfPath);
QString PdfText(const QString& pdfPath);
// The pages of a PDF rasterised by pdftoppm (PNG files, in page order).
QStringList PdfPages(const QString& pdfPath, const QString& outDir, int dpi = 50);
// What zbarimg reads from a picture file ("" when nothing).
QString DecodeBarcodes(const QString& imagePath);
// The bounding box of the pixels darker than `threshold` inside `area`.
QRect InkBox(const QImage& image, const QRect& area, int threshold = 128);

} // namespace vessar::report::testing

#include <ostream>
// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
