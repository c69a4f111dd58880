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

// What a placement shows besides its object and place: its text, where it came from and the
// cross-tab cell it shows. Kept in the report's store, and the same record is shared by every
// placement with the same text, role and page-number mark (a long report repeats few texts many
// times: times, hours, names); a cross-tab cell's record is its own.
struct PlacedText {
    qint32 cell = -1; // the cross-tab cell shown (PreparedReport::cellOf), -1 for none
    quint32 length = 0;
    quint8 role = quint8(PlacedRole::Body);
    bool pageNumber = false;
    quint16 spare = 0;
    // The text's characters follow the record.
    const QChar* chars() const { return reinterpret_cast<const QChar*>(this + 1); }
};
static_assert(sizeof(PlacedText) == 12);

// One object on a page. Long reports place millions of objects and most of them differ from the
// one above only in their place and text, so a placement holds just these: the object it shows is
// a copy shared by every placement of the same look (its rect gives the left edge and the size, its
// top is 0), and the text with its marks is a record in the report's own store.
struct PlacedObject {
    const ReportObject* object = nullptr; // owned by the report, shared
    double y = 0;                         // mm, the top edge on the page

    QRectF rect() const { return {object->rect.x(), y, object->rect.width(), object->rect.height()}; }
    // Memos: the text as printed.
    QStringView textView() const { return m_text ? QStringView(m_text->chars(), qsizetype(m_text->length)) : QStringView(); }
    QString text() const { return textView().toString(); }
    PlacedRole role() const { return m_text ? PlacedRole(m_text->role) : PlacedRole::Body; }
    // The text held [Page#] or [TotalPages#].
    bool pageNumber() const { return m_text && m_text->pageNumber; }

private:
    friend class PreparedReport;
    const PlacedText* m_text = nullptr; // null: no text, a body object
};
static_assert(sizeof(PlacedObject) == 24);

struct PreparedPage {
    QSizeF size; // mm
    std::vector<PlacedObject> objects;
    // Where the rows the page opens with end (mm from its top): the report title, the page
    // header, and the column headings below them (repeated, or a repeating header shown first).
    double headingBottom = 0;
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
    // placements given it) with its top at `y`, its text kept in the report.
    const ReportObject* keep(std::unique_ptr<ReportObject> object);
    PlacedObject placement(const ReportObject* object, double y, QStringView text, PlacedRole role = PlacedRole::Body,
                           bool pageNumber = false);
    // A placement of a cross-tab cell.
    PlacedObject cellPlacement(const ReportObject* object, double y, QStringView text, const CrossTabCellRef& cell);
    void setText(PlacedObject& placed, QStringView text);
    void setRole(PlacedObject& placed, PlacedRole role);
    // The engine has placed everything: what it needed to find equal texts again is let go.
    void settle();

private:
    struct Store;
    // Shared by copies of the report: what its placements point into never changes once placed.
    std::shared_ptr<Store> m_store;
};

void RenderObject(QPainter& painter, const PlacedObject& placed);

} // namespace vessar::report
