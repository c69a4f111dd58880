#pragma once
// Output of a laid-out report: PDF (QPdfWriter), page pictures (PNG) and a spreadsheet
// (libxlsxwriter). Every file is written under a temporary name beside the chosen one and renamed
// only when complete: a failure leaves no half-written file and an older file of that name as it was.
#include "platform/report/preparedreport.h"
#include "platform/xlsx/workbookwriter.h"

#include <QDateTime>
#include <QImage>

#include <functional>

class QFile;

namespace vessar::report {

// Called by an export after each page it has written with the number of pages done; false stops
// the export (it then fails as any failure does: no file under the chosen name, an older one kept).
// The exports only read the report, so one may run on a worker thread while the preview shows it.
using PageStep = std::function<bool(int pagesDone)>;

// Each returns an empty text on success or a Russian message saying what failed.
QString ExportPdf(const PreparedReport& report, const QString& path, const QString& title = {}, const PageStep& step = {});
QImage RenderPageImage(const PreparedReport& report, int index, double dpi = 150);
// One file per page: the path as given for a one-page report, else "name_N.png" beside it.
QString ExportPng(const PreparedReport& report, const QString& path, double dpi = 150, const PageStep& step = {});
// The report as one table of one sheet: the texts of each line of bands in a row, their columns
// from the left edges of the layout (a text spanning several columns is merged across them, and
// the columns are as wide as in the layout); a cross-tab put together again whole from the pages
// it was split over, its header cells merged across their span. Page footers, page numbers,
// repeated headers and the page headers after the first page are left out. Numbers go in as
// numbers with their shown decimals, dates (d.mm.yyyy, with a time) as dates, the rest as texts.
// The sheet is named after the report's title (SheetNameFromTitle); rows past a sheet's
// `rowsPerSheet` rows go on in the next sheet ("title (2)"...). The workbook is written row by
// row, its memory bounded whatever the report's length.
// `step` counts the pages as their rows are written.
QString ExportXlsx(const PreparedReport& report, const QString& path, const QString& title = {},
                   int rowsPerSheet = xlsx::kRowsPerSheet, const PageStep& step = {});

// Runs `write` on a temporary file beside `path` and puts it in place of `path` only when it
// succeeded (a writer that needs the file's name closes the file and writes by its name): empty
// on success, else "Не удалось записать файл " + path.
QString WriteReplacing(const QString& path, const std::function<bool(QFile& file)>& write);

// How a printed text goes into a spreadsheet cell (see ExportXlsx).
struct SheetValue {
    enum Kind { Text, Number, Date } kind = Text;
    QString text;
    double number = 0;
    int decimals = 0;
    QDateTime date;
    bool withTime = false, withSeconds = false;
};
SheetValue SpreadsheetValue(const QString& text);

// Draws a page into a painter whose device has `dotsPerMm` device pixels per mm.
void RenderPageScaled(QPainter& painter, const PreparedReport& report, int index, double dotsPerMm);

} // namespace vessar::report
