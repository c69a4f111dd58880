/*
 * Keeps two values within a range and lets the mouse and the keys move them as handles. Both kinds
 * of input go through moveHandle(), which stops a handle at the other one, and on to setValues(),
 * where the values are stored and valuesChanged is emitted. xOf() and valueAt() convert between
 * values and pixels. Once a setter returns, m_min <= m_lower <= m_upper <= m_max holds.
 */
#include "platform/ui/rangeslider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace vessar::ui {

namespace {
// One more than the handle's radius, so a handle at either end of the track stays inside the
// widget's width.
constexpr int kMargin = 8;
constexpr int kHandle = 7;
} // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RangeSlider::sizeHint() const { return {240, 26}; }

void RangeSlider::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = qMax(minimum, maximum);
    // Fits the old values into the new range: with a range of 0 to 30, the values -40 and 80
    // become 0 and 30.
    setValues(m_lower, m_upper);
}

void RangeSlider::setValues(int lower, int upper)
{
    const int lo = qBound(m_min, lower, m_max);
    // The upper value is bounded by the new lower one, so 50 and 20 within -40 to 80 become 50 and
    // 50.
    const int hi = qBound(lo, upper, m_max);
    // No signal without a change, so a listener that sets the same values back does not start a
    // loop.
    if (lo == m_lower && hi == m_upper)
        return;
    m_lower = lo;
    m_upper = hi;
    update();
    emit valuesChanged(m_lower, m_upper);
}

int RangeSlider::xOf(int value) const
{
    // At least 1, since a range of a single value would divide by zero. For -40 to 80 at a width
    // of 240, value 20 lies at 8 + 224 * 60 / 120 = 120.
    const int span = qMax(1, m_max - m_min);
    return kMargin + (width() - 2 * kMargin) * (value - m_min) / span;
}

int RangeSlider::valueAt(int x) const
{
    const int track = qMax(1, width() - 2 * kMargin);
    const double f = double(x - kMargin) / track;
    return qBound(m_min, m_min + qRound(f * (m_max - m_min)), m_max);
}

void RangeSlider::moveHandle(int handle, int value)
{
    if (handle == 0)
        setValues(qMin(value, m_upper), m_upper);
    else
        setValues(m_lower, qMax(value, m_lower));
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int y = height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Mid));
    p.drawRoundedRect(QRect(kMargin, y - 2, width() - 2 * kMargin, 4), 2, 2);
    p.setBrush(palette().color(isEnabled() ? QPalette::Highlight : QPalette::Mid));
    p.drawRect(QRect(QPoint(xOf(m_lower), y - 2), QPoint(xOf(m_upper), y + 1)));
    for (int h = 0; h < 2; ++h) {
        const int x = xOf(h == 0 ? m_lower : m_upper);
        p.setPen(palette().color(hasFocus() && h == m_active ? QPalette::Highlight : QPalette::Dark));
        p.setBrush(palette().color(QPalette::Button));
        p.drawEllipse(QPoint(x, y), kHandle, kHandle);
    }
}

void RangeSlider::mousePressEvent(QMouseEvent* e)
{
    const int x = qRound(e->position().x());
    // With both handles at 120, a press at 100 is 20 away from each and takes the lower one; a
    // press at 130 takes the upper.
    const int dl = qAbs(x - xOf(m_lower));
    const int du = qAbs(x - xOf(m_upper));
    // Handles on top of each other: the side of the press decides which one moves.
    m_dragging = dl < du || (dl == du && x < xOf(m_lower)) ? 0 : 1;
    m_active = m_dragging;
    moveHandle(m_dragging, valueAt(x));
}

void RangeSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (m_dragging >= 0)
        moveHandle(m_dragging, valueAt(qRound(e->position().x())));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent*) { m_dragging = -1; }

void RangeSlider::keyPressEvent(QKeyEvent* e)
{
    const int value = m_active == 0 ? m_lower : m_upper;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: moveHandle(m_active, value - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Up: moveHandle(m_active, value + 1); break;
    case Qt::Key_Home: moveHandle(m_active, m_min); break;
    case Qt::Key_End: moveHandle(m_active, m_max); break;
    default: QWidget::keyPressEvent(e); return;
    }
    update();
}

bool RangeSlider::focusNextPrevChild(bool next)
{
    // Tab on the lower handle and Shift+Tab on the upper one stay inside the slider; otherwise the
    // focus moves on to another widget.
    if (hasFocus() && ((next && m_active == 0) || (!next && m_active == 1))) {
        m_active = next ? 1 : 0;
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace vessar::ui
