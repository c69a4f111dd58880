#pragma once
// A label that reports clicks (the caption of the menu-pin check box toggles the box).
#include <QLabel>

#include <functional>

namespace vessar::mainwindow {

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace vessar::mainwindow
