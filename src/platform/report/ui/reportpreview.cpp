/*
 * Lays the pages of a report out as rectangles on a canvas inside a scroll area, and prints the
 * same report without the widget. Whatever changes the zoom or the report ends in relayout(),
 * which rebuilds the canvas's pageRects; currentPage() and goToPage() then translate between
 * scroll position and page through those rectangles. The two fit flags exclude each other and make
 * resizeEvent() work the zoom out again. Printing is static and takes all it needs as arguments,
 * so it touches no state of the widget.
 */
#include "platform/report/ui/reportpreview.h"

#include "platform/report/reportexport.h"
#include "platform/report/ui/previewcanvas.h"
#include "platform/threadhandover.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QThreadPool>

#include <QFile>

#include <utility>

namespace vessar::report {

namespace {
constexpr int kGap = 12;

// A report of thousands of pages takes a while to free: the preview's last reference is let go
// on a worker of the pool, not on the window's thread.
void letGoAside(std::shared_ptr<const PreparedReport> report) {
    // A count of 1 means this parameter holds the last reference. With other holders left, for
    // example a running export, dropping ours frees nothing and needs no worker.
    if (report && report.use_count() == 1)
        QThreadPool::globalInstance()->start(
            vessar::platform::HandedOver([report = std::move(report)]() mutable { report.reset(); }));
}
} // namespace

ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent) {
    m_canvas = new PreviewCanvas(this);
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit pageChanged(currentPage()); });
}

ReportPreview::~ReportPreview() { letGoAside(std::move(m_report)); }

void ReportPreview::setReport(std::shared_ptr<const PreparedReport> report) {
    // The exchange puts the new report in place before the old one is let go, so m_report never
    // points at a report on its way out.
    letGoAside(std::exchange(m_report, std::move(report)));
    m_findFrom = 0;
    m_canvas->highlighted = -1;
    m_canvas->painted = 0;
    // Both fits return early for a missing or empty report, so the relayout() below is still
    // needed to clear the rectangles of the previous one.
    if (m_fitWidth) zoomToWidth();
    if (m_fitPage) zoomToPage();
    relayout();
    verticalScrollBar()->setValue(0);
    // The scroll bar signals only a changed value; when it stood at 0 already, this emit is what
    // tells listeners of the new report.
    emit pageChanged(0);
}

void ReportPreview::clear() { setReport(nullptr); }

void ReportPreview::setZoom(double zoom) {
    // A zoom set by hand ends both fitted modes, otherwise the next resize would overwrite it.
    m_fitWidth = false;
    m_fitPage = false;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    relayout();
}

void ReportPreview::zoomToWidth() {
    // The mode is set before the early return, so a fit asked for without a report takes effect
    // when setReport() brings one.
    m_fitWidth = true;
    m_fitPage = false;
    if (!m_report || m_report->pageCount() == 0) return;
    double widest = 0;
    for (const auto& p : m_report->pages) widest = std::max(widest, p.size.width());
    // Width in pixels at zoom 1: a 210 mm page at 96 dpi is about 794 px, so a viewport of 1000 px
    // gives (1000 - 24) / 794, a zoom of about 1.23.
    const double px = widest * m_canvas->logicalDpiX() / 25.4;
    m_zoom = std::clamp((viewport()->width() - 2 * kGap) / px, 0.1, 8.0);
    relayout();
}

void ReportPreview::zoomToPage() {
    m_fitWidth = false;
    m_fitPage = true;
    if (!m_report || m_report->pageCount() == 0) return;
    // Coming from setReport(), the page rectangles are still those of the previous report, so the
    // current page may lie beyond the new page count and has to be clamped.
    const QSizeF mm = m_report->pages[std::clamp(currentPage(), 0, m_report->pageCount() - 1)].size;
    const double dpmm = m_canvas->logicalDpiX() / 25.4;
    // The smaller of the two ratios lets the page fit in both directions.
    m_zoom = std::clamp(std::min((viewport()->width() - 2 * kGap) / (mm.width() * dpmm),
                                 (viewport()->height() - 2 * kGap) / (mm.height() * dpmm)),
                        0.1, 8.0);
    relayout();
}

void ReportPreview::relayout() {
    m_canvas->pageRects.clear();
    int y = kGap, width = 0;
    if (m_report) {
        // Pixels per millimetre at the current zoom. At zoom 1 and 96 dpi two pages of 210 x 297
        // mm become 794 x 1123 px, with their tops at 12 and 12 + 1123 + 12 = 1147.
        const double dpmm = m_zoom * m_canvas->logicalDpiX() / 25.4;
        for (const auto& p : m_report->pages) {
            const QSize s(qRound(p.size.width() * dpmm), qRound(p.size.height() * dpmm));
            m_canvas->pageRects.push_back(QRect(QPoint(kGap, y), s));
            y += s.height() + kGap;
            width = std::max(width, s.width());
        }
    }
    // Centre narrower pages.
    for (auto& r : m_canvas->pageRects) r.moveLeft(kGap + (width - r.width()) / 2);
    // y already counts the gap below the last page, while the width still needs its two side gaps;
    // the minimum of 10 keeps a canvas without pages from shrinking to nothing.
    m_canvas->resize(std::max(width + 2 * kGap, 10), std::max(y, 10));
    m_canvas->update();
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A fitted zoom follows the size of the view.
    if (m_fitWidth) zoomToWidth();
    if (m_fitPage) zoomToPage();
}

int ReportPreview::currentPage() const {
    // The gap is added because goToPage() scrolls to the page's top minus the gap; the page moved
    // to is then the one found here, as the page before it ends above that point.
    const int top = verticalScrollBar()->value() + kGap;
    for (size_t i = 0; i < m_canvas->pageRects.size(); ++i)
        if (m_canvas->pageRects[i].bottom() >= top) return static_cast<int>(i);
    return std::max(0, static_cast<int>(m_canvas->pageRects.size()) - 1);
}

void ReportPreview::goToPage(int index) {
    if (index < 0 || index >= static_cast<int>(m_canvas->pageRects.size())) return;
    // The scroll bar clamps its value, so a page near the end may not reach the top of the view.
    // The emit below still names the page asked for.
    verticalScrollBar()->setValue(m_canvas->pageRects[index].top() - kGap);
    emit pageChanged(index);
}

bool ReportPreview::find(const QString& text) {
    if (!m_report || text.isEmpty()) return false;
    int hit = m_report->findText(text, m_findFrom);
    if (hit < 0 && m_findFrom > 0) hit = m_report->findText(text, 0);
    if (hit < 0) return false;
    // The next search starts on the page after this hit, so repeated calls step from page to page;
    // the second findText() above does the wrapping.
    m_findFrom = hit + 1;
    m_canvas->highlighted = hit;
    goToPage(hit);
    m_canvas->update();
    return true;
}

int ReportPreview::paintedPages() const { return m_canvas->painted; }

std::pair<int, int> ReportPreview::printRange(const PreparedReport& report, const QPrinter& printer) {
    // The printer counts pages from 1 and uses 0 for "no range". Pages 3 to 50 of a report of 10
    // give {2, 9}.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), report.pageCount()) - 1 : report.pageCount() - 1;
    return {from, to};
}

bool ReportPreview::printTo(const PreparedReport& report, QPrinter& printer, const PageStep& step) {
    // Needed before print() reads pages[0] for the sheet size.
    if (report.pageCount() == 0) return false;
    const auto print = [&] {
        // With the full page on, the painter's origin is the corner of the sheet instead of the
        // corner of the printable area.
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(report.pages[0].size, QPageSize::Millimeter));
        printer.setPageOrientation(QPageLayout::Portrait);
        QPainter painter;
        if (!painter.begin(&printer)) return false;
        const auto [from, to] = printRange(report, printer);
        for (int i = from; i <= to; ++i) {
            if (i > from) {
                // Pages may differ in size, so the size is set before newPage() starts the next
                // sheet.
                printer.setPageSize(QPageSize(report.pages[i].size, QPageSize::Millimeter));
                if (!printer.newPage()) return false;
            }
            RenderPageScaled(painter, report, i, printer.resolution() / 25.4);
            // The count is relative to the range: printing pages 3 to 5 reports 1, 2, 3.
            if (step && !step(i - from + 1)) {
                printer.abort(); // a printer's job is withdrawn, not sent half
                return false;
            }
        }
        return painter.end();
    };
    const QString file = printer.outputFileName();
    if (file.isEmpty()) return print();
    // A print to a file is written under a temporary name and renamed when complete, as the exports
    // are: a stop or a failure leaves no half-written file and an older file of that name whole.
    const QString error = WriteReplacing(file, [&](QFile& temp) {
        // The printer opens the file by its name itself; the handle is closed first and only the
        // temporary name is used.
        temp.close();
        printer.setOutputFileName(temp.fileName());
        return print();
    });
    // The caller's printer gets its own file name back, after a failure as well.
    printer.setOutputFileName(file);
    return error.isEmpty();
}

} // namespace vessar::report
