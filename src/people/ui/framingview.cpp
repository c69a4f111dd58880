/*
 * Draws a picture inside a fixed frame and turns mouse input into changes of a framing object that
 * it shares with its creator. Zoom and offset live in that object, which is held by reference and
 * must outlive the view. Drags and wheel turns repaint and then emit viewChanged; in fill mode
 * both are ignored.
 */
#include "people/ui/framingview.h"

#include "people/photoframing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vessar::people {

FramingView::FramingView(PhotoFraming& framing, QWidget* parent)
    : QWidget(parent)
    , m_framing(framing)
{
    setFixedSize(PhotoFraming::kFrameWidth, PhotoFraming::kFrameHeight);
    setCursor(Qt::OpenHandCursor);
}

void FramingView::setFillMode(bool fill)
{
    m_fill = fill;
    setCursor(fill ? Qt::ArrowCursor : Qt::OpenHandCursor);
    update();
}

void FramingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The chessboard shows where the picture would leave the frame empty.
    const int cell = 10;
    // x and y are multiples of the cell size, so the parity of their sum in cells alternates:
    // (0,0) is white, (10,0) and (0,10) are grey, (10,10) is white again.
    for (int y = 0; y < height(); y += cell)
        for (int x = 0; x < width(); x += cell)
            p.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(204, 204, 204) : Qt::white);
    if (m_framing.picture().isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_fill) {
        p.drawImage(rect(), m_framing.picture());
        return;
    }
    // The zoom is a percentage: at 50, a picture 400 pixels wide is drawn 200 wide. The offset is
    // in frame pixels and negated, so a larger offset shows parts further right and down.
    const double scale = m_framing.zoom() / 100.0;
    const QSizeF shown(m_framing.picture().width() * scale, m_framing.picture().height() * scale);
    p.drawImage(QRectF(-m_framing.offset(), shown), m_framing.picture());
}

void FramingView::mousePressEvent(QMouseEvent* e)
{
    m_last = e->position().toPoint();
}

void FramingView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_fill || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint now = e->position().toPoint();
    // The difference is old minus new: dragging 5 pixels to the right scrolls by -5, so the
    // picture follows the pointer.
    m_framing.scrollBy(QPointF(m_last - now));
    m_last = now;
    update();
    emit viewChanged();
}

void FramingView::wheelEvent(QWheelEvent* e)
{
    if (m_fill)
        return;
    // The factors are reciprocal, so a step in and a step out cancel, unless the framing limits
    // the zoom: 100 to 110 and back to 100.
    const double step = e->angleDelta().y() > 0 ? 1.1 : 1 / 1.1;
    m_framing.zoomAt(m_framing.zoom() * step, e->position());
    update();
    emit viewChanged();
}

} // namespace vessar::people
