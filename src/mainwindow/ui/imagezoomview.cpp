/*
 * Shows a pixmap in a label that is resized to the zoomed size, while the scroll area provides the
 * scrolling. Zoom changes by wheel or by call go through setZoom, which limits the value, resizes
 * the label and reports the result.
 */
#include "mainwindow/ui/imagezoomview.h"

#include <QLabel>
#include <QWheelEvent>

namespace vessar::mainwindow {

ImageZoomView::ImageZoomView(QWidget* parent) : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    // Makes the label stretch the pixmap to its own size, which is what turns a resize into
    // zooming.
    m_label->setScaledContents(true);
    setWidget(m_label);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void ImageZoomView::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    m_label->setPixmap(picture);
    // Keeps the current zoom but refits the label to the new picture's size.
    setZoom(m_zoom);
}

void ImageZoomView::setZoom(double percent)
{
    m_zoom = qBound(5.0, percent, 3200.0);
    const QSize s = m_picture.size() * (m_zoom / 100.0);
    m_label->resize(s.isValid() ? s : QSize(0, 0));
    emit zoomChanged(m_zoom);
}

void ImageZoomView::zoomIn()
{
    setZoom(m_zoom * 1.25);
}

void ImageZoomView::zoomOut()
{
    setZoom(m_zoom / 1.25);
}

void ImageZoomView::wheelEvent(QWheelEvent* e)
{
    if (e->angleDelta().y() > 0)
        zoomIn();
    else if (e->angleDelta().y() < 0)
        zoomOut();
    // The base handler is not called, so the wheel zooms and does not scroll.
    e->accept();
}

} // namespace vessar::mainwindow
