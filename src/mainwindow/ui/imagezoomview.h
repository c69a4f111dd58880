#pragma once
#include <QPixmap>
#include <QScrollArea>

class QLabel;

namespace vessar::mainwindow {

// The image view of the viewer: the picture at a zoom factor, scrolled when larger than the view.
class ImageZoomView : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageZoomView(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }
    double zoom() const { return m_zoom; } // percent
    void setZoom(double percent);          // 5 .. 3200
    void zoomIn();
    void zoomOut();

signals:
    void zoomChanged(double percent);

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    QLabel* m_label;
    QPixmap m_picture;
    double m_zoom = 100.0;
};

} // namespace vessar::mainwindow
