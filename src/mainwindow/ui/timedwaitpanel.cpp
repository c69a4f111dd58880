#include "mainwindow/ui/timedwaitpanel.h"

#include "mainwindow/ui/busyanimation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

TimedWaitPanel::TimedWaitPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form38"));
    setFixedSize(240, 64);
    Label1 = new QLabel(QStringLiteral("Выполнение"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    RxGIFAnimator1 = new BusyAnimation(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(RxGIFAnimator1);
    lay->addWidget(Label1, 1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TimedWaitPanel::Timer1Timer);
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
    w->CloseAfterTicks = ticks;
    w->exec();
}

void TimedWaitPanel::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TimedWaitPanel::FormShow()
{
    TickCount = 0;
    RxGIFAnimator1->start();
    Timer1->start();
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

void TimedWaitPanel::Timer1Timer()
{
    ++TickCount;
    // A count of 0 or below would never be reached; the panel then closes after one tick.
    if (TickCount >= qMax(1, CloseAfterTicks)) {
        Timer1->stop();
        RxGIFAnimator1->stop();
        accept();
    }
}

void TimedWaitPanel::hideEvent(QHideEvent* e)
{
    Timer1->stop();
    RxGIFAnimator1->stop();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    QDialog::hideEvent(e);
}

void TimedWaitPanel::reject()
{
    // Esc does not end the wait early; the panel closes itself.
}
