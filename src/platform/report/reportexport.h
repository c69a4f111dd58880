#pragma once
// Output of a laid-out report: PDF (QPdfWriter), page pictures (PNG) and a spreadsheet
// (libxlsxwriter). Every file is written under a temporary name beside the chosen one and renamed
// only when complete: a failure leaves no half-written file and an older file of that name as it was.
#include "platform/report/preparedreport.h"
#include "platform/xlsx/workbookwriter.h"

#include <QDateTime>
#include <QImage>

namespace vessar::report {

// Each returns an empty text on success or a Russian message saying what failed.
QString ExportPdf(const PreparedReport& report, const QString& path, const QString& title = {});
QImage RenderPageImage(const PreparedReport& report, int index, double dpi = 150);
// One file per page: the path as given for a one-page report, else "name_N.png" beside it.
QString ExportPng(const PreparedReport& report, const QString& path, double dpi = 150);
// The report as one table of one sheet: the texts of each line of bands in a row, their columns
// from the left edges of the layout (a text spanning several columns is merged across them, and
// the columns are as wide as in the layout); a cross-tab put together again whole from the pages
// it was split over, its header cells merged across their span. Page footers, page numbers,
// repeated headers and the page headers after the first page are left out. Numbers go in as
// numbers with their shown decimals, dates (d.mm.yyyy, with a time) as dates, the rest as texts.
// The sheet is named after the report's title (SheetNameFromTitle); rows past a sheet's
// `rowsPerSheet` rows go on in the next sheet ("title (2)"...). The workbook is written row by
// row, its memory bounded whatever the report's length.
QString ExportXlsx(const PreparedReport& report, const QString& path, const QString& title = {},
                   int rowsPerSheet = xlsx::kRowsPerSheet);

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
