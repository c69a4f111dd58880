#pragma once
// The interactive view of the framing window: the picture over a chessboard at the framing's
// zoom and offset; the mouse drags it and the wheel zooms it about the pointer.
#include <QWidget>

namespace vessar::people {

class PhotoFraming;

class FramingView : public QWidget {
    Q_OBJECT
public:
    explicit FramingView(PhotoFraming& framing, QWidget* parent = nullptr);
    // Stretches the whole picture to the frame instead of showing the framing ("Заполнить").
    void setFillMode(bool fill);

signals:
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    PhotoFraming& m_framing;
    QPoint m_last;
    bool m_fill = false;
};

} // namespace vessar::people
