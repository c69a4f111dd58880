#pragma once
#include <QTimer>
#include <QWidget>

namespace vessar::mainwindow {

// The animated "busy" picture of the wait panels: a ring of dots turning while started.
class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit BusyAnimation(QWidget* parent = nullptr);
    void start();
    void stop();
    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace vessar::mainwindow
