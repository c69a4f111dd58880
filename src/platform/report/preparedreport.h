#pragma once
// A laid-out report: pages of placed object copies in millimetres, drawn on demand by any
// QPainter (preview, printer, PDF, PNG) from the same positions.
#include "platform/report/reportobjects.h"

#include <QSizeF>
#include <QStringList>
#include <QStringView>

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

// One object on a page. Long reports place millions of objects and most of them differ from the
// one above only in their place and text, so a placement holds just these: the object it shows is
// a copy shared by every placement of the same look (its rect gives the left edge and the size, its
// top is 0), and the text lies in the report's own text store.
struct PlacedObject {
    const ReportObject* object = nullptr; // owned by the report, shared
    double y = 0;                         // mm, the top edge on the page

    QRectF rect() const { return {object->rect.x(), y, object->rect.width(), object->rect.height()}; }
    // Memos: the text as printed.
    QStringView textView() const { return {m_chars, qsizetype(m_length)}; }
    QString text() const { return textView().toString(); }
    PlacedRole role() const { return PlacedRole(m_role); }
    // The text held [Page#] or [TotalPages#].
    bool pageNumber() const { return m_pageNumber; }

private:
    friend class PreparedReport;
    const QChar* m_chars = nullptr;
    quint32 m_length = 0;
    qint32 m_cell = -1; // the cross-tab cell shown (PreparedReport::cellOf), -1 for none
    quint8 m_role = quint8(PlacedRole::Body);
    bool m_pageNumber = false;
};

struct PreparedPage {
    QSizeF size; // mm
    std::vector<PlacedObject> objects;
};

class PreparedReport {
public:
    PreparedReport();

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
    // The cross-tab cell a placed memo shows, or null.
    const CrossTabCellRef* cellOf(const PlacedObject& placed) const;

    // For the engine: a placement of `object` (kept by the report from now on, shared by the
    // placements given it) with its top at `y`, its text copied into the report.
    const ReportObject* keep(std::unique_ptr<ReportObject> object);
    PlacedObject placement(const ReportObject* object, double y, QStringView text, PlacedRole role = PlacedRole::Body,
                           bool pageNumber = false);
    // The same, the text kept as it stands when it is the shared object's own (no copy).
    PlacedObject placement(const Memo* memo, double y, const QString& text, bool pageNumber);
    void setText(PlacedObject& placed, QStringView text);
    void setCell(PlacedObject& placed, const CrossTabCellRef& cell);
    static void setRole(PlacedObject& placed, PlacedRole role) { placed.m_role = quint8(role); }

private:
    struct Store;
    // Shared by copies of the report: what its placements point into never changes once placed.
    std::shared_ptr<Store> m_store;
};

void RenderObject(QPainter& painter, const PlacedObject& placed);

} // namespace vessar::report
