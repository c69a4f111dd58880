/*
 * Blocks the caller for a number of seconds while the event loop keeps running. Wait() stores the
 * tick count and enters exec(); the resulting show event resets the counter and starts the timer,
 * and onTick() accepts the dialog when the count is reached. Hiding then stops the timer and
 * animation and restores the cursor, so each show starts afresh.
 */
#include "mainwindow/ui/timedwaitpanel.h"

#include "mainwindow/ui/busyanimation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

namespace vessar::mainwindow {

TimedWaitPanel::TimedWaitPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form38"));
    setFixedSize(240, 64);
    captionLabel = new QLabel(QStringLiteral("Выполнение"), this);
    captionLabel->setObjectName(QStringLiteral("Label1"));
    QFont f = captionLabel->font();
    f.setBold(true);
    captionLabel->setFont(f);
    busyAnimation = new BusyAnimation(this);
    busyAnimation->setObjectName(QStringLiteral("RxGIFAnimator1"));
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(busyAnimation);
    lay->addWidget(captionLabel, 1);
    tickTimer = new QTimer(this);
    tickTimer->setObjectName(QStringLiteral("Timer1"));
    tickTimer->setInterval(1000);
    connect(tickTimer, &QTimer::timeout, this, &TimedWaitPanel::onTick);
    setCursor(Qt::WaitCursor);
    setStyleSheet(QStringLiteral("#Form38 { border: 1px solid #0080C0; background: white; }"));
}

TimedWaitPanel* TimedWaitPanel::instance(QWidget* owner)
{
    static QPointer<TimedWaitPanel> w;
    if (!w)
        w = new TimedWaitPanel(owner);
    return w;
}

void TimedWaitPanel::Wait(int ticks, QWidget* owner)
{
    TimedWaitPanel* w = instance(owner);
    w->closeAfterTicks = ticks;
    w->exec();
}

void TimedWaitPanel::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they must not reset the count of a wait in progress.
    if (!e->spontaneous())
        onShow();
}

void TimedWaitPanel::onShow()
{
    tickCount = 0;
    busyAnimation->start();
    tickTimer->start();
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

void TimedWaitPanel::onTick()
{
    // With closeAfterTicks = 3 the ticks count 1, 2, 3 and the third closes the panel, about three
    // seconds after it was shown.
    ++tickCount;
    // A count of 0 or below would never be reached; the panel then closes after one tick.
    if (tickCount >= qMax(1, closeAfterTicks)) {
        tickTimer->stop();
        busyAnimation->stop();
        accept();
    }
}

void TimedWaitPanel::hideEvent(QHideEvent* e)
{
    // Cleanup sits here so that it also runs when the panel is hidden by something other than
    // onTick(); stopping a stopped timer does no harm.
    tickTimer->stop();
    busyAnimation->stop();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    QDialog::hideEvent(e);
}

// QDialog's close event also goes through reject() and is ignored if the dialog is still visible
// afterwards, so a close request from the window system is refused too.
void TimedWaitPanel::reject()
{
    // Esc does not end the wait early; the panel closes itself.
}

} // namespace vessar::mainwindow
