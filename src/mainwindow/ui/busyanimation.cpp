/*
 * Paints a ring of twelve dots whose brightest one moves on a step at each timer tick, one turn
 * taking 12 x 80 = 960 ms. Stopping keeps the current step, so a restart goes on from there.
 */
#include "mainwindow/ui/busyanimation.h"

#include <QPainter>

#include <cmath>

namespace vessar::mainwindow {

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent)
{
    setFixedSize(32, 32);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void BusyAnimation::start()
{
    m_timer.start();
}

void BusyAnimation::stop()
{
    m_timer.stop();
}

void BusyAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        // Adding 12 keeps the remainder from going negative. At step 3, dot 3 has age 0 and alpha
        // 255, while dot 4 has age 11 and alpha 57, the faintest.
        const int age = (m_step - i + 12) % 12;
        QColor c(0x00, 0x80, 0xC0);
        c.setAlpha(255 - age * 18);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        const double a = i * 2 * M_PI / 12;
        p.drawEllipse(QPointF(11 * std::cos(a), 11 * std::sin(a)), 2.6, 2.6);
    }
}

} // namespace vessar::mainwindow
