#pragma once
// A laid-out report: pages of placed object copies in millimetres, drawn on demand by any
// QPainter (preview, printer, PDF, PNG) from the same positions.
#include "platform/report/reportobjects.h"

#include <QSizeF>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;

namespace vessar::report {

// Where a placed object came from, for the exports that keep only the report's body (the
// spreadsheet leaves out page headers after the first page, footers and repeated headers).
enum class PlacedRole { Body, PageHeader, PageFooter, Repeated, Chart };

// A memo that is a cell of a cross-tab: which table of the report and which grid cell (the owner
// of a spanning cell, with its whole span, also on a piece of the table cut by a page break).
struct CrossTabCellRef {
    int table = -1; // -1: not a cross-tab cell; else the number of the cross-tab shown, from 0
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    double colWidth = 0; // mm, the width of the cell's first grid column
    bool header = false; // a key header, corner or caption
};

struct PlacedObject {
    std::shared_ptr<ReportObject> object; // a copy; its rect is absolute on the page (mm)
    QString text;                          // memos: the text as printed
    PlacedRole role = PlacedRole::Body;
    CrossTabCellRef cell;
    bool pageNumber = false;               // the text held [Page#] or [TotalPages#]
};

struct PreparedPage {
    QSizeF size; // mm
    std::vector<PlacedObject> objects;
};

class PreparedReport {
public:
    std::vector<PreparedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // Draws page `index`; the painter's units must be millimetres with the origin at the page's
    // top left corner.
    void renderPage(QPainter& painter, int index) const;
    // The memo texts of a page in placing order (search, tests, plain text export).
    QStringList pageTexts(int index) const;
    // The first page at or after `from` whose texts contain `text` (no regard to case), or -1.
    int findText(const QString& text, int from = 0) const;
    // Placed objects of that name on a page.
    std::vector<const PlacedObject*> objectsNamed(int index, const QString& name) const;
};

void RenderObject(QPainter& painter, const PlacedObject& placed);

} // namespace vessar::report
