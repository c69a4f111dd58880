#pragma once
// Output of a laid-out report: PDF (QPdfWriter), page pictures (PNG) and a spreadsheet of the
// texts (libxlsxwriter) for list and cross-tab reports.
#include "platform/report/preparedreport.h"

#include <QImage>

namespace vessar::report {

// Each returns an empty text on success or a Russian message saying what failed.
QString ExportPdf(const PreparedReport& report, const QString& path, const QString& title = {});
QImage RenderPageImage(const PreparedReport& report, int index, double dpi = 150);
// One file per page: the path as given for a one-page report, else "name_N.png" beside it.
QString ExportPng(const PreparedReport& report, const QString& path, double dpi = 150);
// The memo texts in cells: columns and rows follow the distinct left and top edges of the
// texts, pages one below the other.
QString ExportXlsx(const PreparedReport& report, const QString& path);

// Draws a page into a painter whose device has `dotsPerMm` device pixels per mm.
void RenderPageScaled(QPainter& painter, const PreparedReport& report, int index, double dotsPerMm);

} // namespace vessar::report
