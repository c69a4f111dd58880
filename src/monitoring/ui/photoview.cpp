/*
 * Draws one image, whole and centred, in whatever area the layout gives it. The image and the id
 * of its owner are replaced or cleared together, and each change asks for a repaint.
 */
#include "monitoring/ui/photoview.h"

#include <QPainter>

namespace vessar::monitoring {

PhotoView::PhotoView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageEnView1"));
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void PhotoView::setPicture(const QImage& image, const QString& shownId)
{
    m_image = image;
    m_shownId = shownId;
    update();
}

void PhotoView::clearPicture()
{
    m_image = QImage();
    m_shownId.clear();
    update();
}

void PhotoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 400x300 image in a 200x200 view is drawn as 200x150 at (0, 25).
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

} // namespace vessar::monitoring
