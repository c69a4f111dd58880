/*
 * Paints the report pages that touch the exposed area, each with a shadow, and a frame round the
 * highlighted one. The page rectangles, the highlighted index and the paint counter are public
 * fields; the report and zoom are read from the preview at each paint.
 */
#include "platform/report/ui/previewcanvas.h"

#include "platform/report/reportexport.h"
#include "platform/report/ui/reportpreview.h"

#include <QPaintEvent>
#include <QPainter>

namespace vessar::report {

PreviewCanvas::PreviewCanvas(ReportPreview* preview) : QWidget(preview), m_preview(preview) {
    // Qt does not clear the background of an opaque widget, so paintEvent must fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    const auto report = m_preview->report();
    if (!report) return;
    // At zoom 1 and 96 dpi this is about 3.78 dots per millimetre.
    const double dotsPerMm = m_preview->zoom() * logicalDpiX() / 25.4;
    for (size_t i = 0; i < pageRects.size(); ++i) {
        const QRect& r = pageRects[i];
        if (!r.intersects(event->rect())) continue;
        painter.fillRect(r.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(r, Qt::white);
        painter.save();
        painter.translate(r.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), r.size()));
        RenderPageScaled(painter, *report, static_cast<int>(i), dotsPerMm);
        painter.restore();
        if (static_cast<int>(i) == highlighted) {
            painter.setPen(QPen(QColor(0, 120, 215), 2));
            painter.drawRect(r.adjusted(-1, -1, 1, 1));
        }
        ++painted;
    }
}

} // namespace vessar::report
