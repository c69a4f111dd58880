/*
 * Holds a picture with a zoom and an offset, and keeps a 400 x 534 frame inside the zoomed
 * picture. Changes of zoom or picture end in cover(), which raises the zoom where needed and then
 * calls clampOffset(); plain moves need only clampOffset(). Rendering divides the offset and frame
 * by the zoom to find the matching part of the picture.
 */
#include "people/photoframing.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace vessar::people {

// The size factor is forced into 1..3, so 0 becomes 1 and 5 becomes 3. The zoom starts at 100
// without a call of cover(), so a small picture covers the frame only after one of the fitting or
// zooming calls.
PhotoFraming::PhotoFraming(const QImage& picture, int sizeFactor)
    : m_picture(picture.convertToFormat(QImage::Format_RGB888))
    , m_n(std::clamp(sizeFactor, 1, 3))
{
}

void PhotoFraming::setZoom(double percent)
{
    m_zoom = std::max(0.0, percent);
    cover();
}

void PhotoFraming::zoomAt(double percent, QPointF framePoint)
{
    // An empty picture can leave the zoom at 0, since cover() returns early for it; the division
    // below needs a positive zoom.
    if (m_zoom <= 0) {
        setZoom(percent);
        return;
    }
    // With offset 100, frame point 50 and zoom 100 the spot is 150; at zoom 200 the offset becomes
    // 300 - 50 = 250. If cover() has to raise the zoom or clamp the offset, the spot moves.
    const QPointF pictureSpot = (m_offset + framePoint) / (m_zoom / 100.0);
    m_zoom = std::max(0.0, percent);
    m_offset = pictureSpot * (m_zoom / 100.0) - framePoint;
    cover();
}

void PhotoFraming::scrollBy(QPointF delta)
{
    m_offset += delta;
    clampOffset();
}

void PhotoFraming::setOffset(QPointF offset)
{
    m_offset = offset;
    clampOffset();
}

void PhotoFraming::fitForOpening()
{
    const int W = m_picture.width(), H = m_picture.height();
    if (W <= 0 || H <= 0)
        return;
    if (W < m_n * kFrameWidth || H < m_n * kFrameHeight) {
        // The side that lacks fewer pixels sets the zoom. For n = 2 and a 700 x 1000 picture, 68
        // are missing in height and 100 in width, so the width is fitted: 40000 / 700 = 57.1
        // percent.
        if (m_n * kFrameHeight - H < m_n * kFrameWidth - W)
            m_zoom = 100.0 * kFrameWidth / W;
        else
            m_zoom = 100.0 * kFrameHeight / H;
    }
    cover();
}

void PhotoFraming::startShowing()
{
    // Gives 100, 50 and 0 percent for n = 1, 2 and 3; the 0 relies on cover() to raise it to the
    // smallest zoom that fills the frame.
    m_zoom = 150.0 - 50.0 * m_n;
    cover();
}

void PhotoFraming::cover()
{
    const int W = m_picture.width(), H = m_picture.height();
    if (W <= 0 || H <= 0)
        return;
    // The height test must see the zoom already raised here. An 800 x 600 picture at 10 percent
    // goes to 50 for the width, then to 89 for the height; the second step only enlarges, so the
    // width stays covered.
    if (W * m_zoom / 100.0 < kFrameWidth)
        m_zoom = 100.0 * kFrameWidth / W;
    if (H * m_zoom / 100.0 < kFrameHeight)
        m_zoom = 100.0 * kFrameHeight / H;
    clampOffset();
}

void PhotoFraming::clampOffset()
{
    // Rounding can put the zoomed size a hair under the frame; the floor of 0 keeps the upper
    // bound valid for std::clamp.
    const double maxX = std::max(0.0, m_picture.width() * m_zoom / 100.0 - kFrameWidth);
    const double maxY = std::max(0.0, m_picture.height() * m_zoom / 100.0 - kFrameHeight);
    m_offset.setX(std::clamp(m_offset.x(), 0.0, maxX));
    m_offset.setY(std::clamp(m_offset.y(), 0.0, maxY));
}

void PhotoFraming::turn()
{
    m_picture = m_picture.transformed(QTransform().rotate(90));
    // Width and height have swapped, so the old zoom may no longer cover. The offset keeps its
    // numbers and is only clamped, so another part of the picture may come into the frame.
    cover();
}

void PhotoFraming::mirror()
{
    m_picture = m_picture.mirrored(true, false);
    cover();
}

QImage PhotoFraming::render(QSize size) const
{
    if (m_picture.isNull() || size.isEmpty())
        return {};
    if (mode == Mode::Fill)
        return m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The frame's part of the picture, in picture pixels.
    const double scale = m_zoom / 100.0;
    // At zoom 50 and offset (100, 0) the source starts at x = 200 and measures 800 x 1068 picture
    // pixels.
    const QRectF source(m_offset / scale, QSizeF(kFrameWidth / scale, kFrameHeight / scale));
    QImage out(size, QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_picture, source);
    return out;
}

QImage PhotoFraming::renderCard() const
{
    return render(QSize(m_n * kFrameWidth, m_n * kFrameHeight));
}

QImage PhotoFraming::renderFace() const
{
    if (mode == Mode::Fill)
        return render(QSize(480, 640));
    // 400:534 is almost 3:4, so ignoring the aspect ratio here stretches the face by about a tenth
    // of a percent.
    return render(QSize(kFrameWidth, kFrameHeight)).scaled(480, 640, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace vessar::people
