#pragma once
// A slider with two handles choosing a range (a thermo sensor's warning range, a span of the day): the lower
// handle never passes the upper one. Drag a handle with the mouse, or move the focused handle
// with the arrow keys (Tab switches between them).
#include <QWidget>

namespace vessar::ui {

class RangeSlider : public QWidget {
    Q_OBJECT
public:
    explicit RangeSlider(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setValues(int lower, int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    QSize sizeHint() const override;

signals:
    void valuesChanged(int lower, int upper);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    int valueAt(int x) const;
    int xOf(int value) const;
    void moveHandle(int handle, int value);

    int m_min = -40;
    int m_max = 80;
    int m_lower = -40;
    int m_upper = 80;
    int m_active = 0;   // the handle the keys move: 0 lower, 1 upper
    int m_dragging = -1;
};

} // namespace vessar::ui
