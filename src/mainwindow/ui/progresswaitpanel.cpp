/*
 * Keeps a progress display in front during a long run. start() locks the panel by clearing
 * m_allowClose, setPosition() moves the bar, and finish() unlocks and hides it. reject(),
 * closeEvent() and changeEvent() all read that one flag, so dismissal is refused and lost
 * activation is reclaimed just between start() and finish().
 */
#include "mainwindow/ui/progresswaitpanel.h"

#include "mainwindow/ui/busyanimation.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::mainwindow {

ProgressWaitPanel::ProgressWaitPanel(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TForm19"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    animation = new BusyAnimation(this);
    animation->setObjectName(QStringLiteral("RxGIFAnimator1"));
    animation->setFixedSize(32, 32);
    row->addWidget(animation, 0, Qt::AlignVCenter);
    auto* lay = new QVBoxLayout;
    lay->setSpacing(4);
    textLabel = new QLabel(QString::fromUtf8("Подготовка данных для построения отчета"), this);
    textLabel->setObjectName(QStringLiteral("Label1"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("AdvProgressBar1"));
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(14);
    lay->addWidget(textLabel);
    lay->addWidget(progressBar);
    row->addLayout(lay, 1);
    // The height is tight: 63 less the two margins of 6 leaves 51, and the 4-pixel gap and
    // 14-pixel bar leave 33 for the caption.
    setFixedSize(359, 63);
    // The run disables the owner's window and with it this panel: the rules keep its active look.
    setStyleSheet(QStringLiteral(
        "QDialog#TForm19 { border: 1px solid #808080; background: white; }"
        "QLabel#Label1 { color: black; }"
        "QProgressBar#AdvProgressBar1 { border: 1px solid #A0A0A0; background: #F4F4F4; }"
        "QProgressBar#AdvProgressBar1::chunk { background: #4A90D9; }"));
}

void ProgressWaitPanel::start(const QString& text, int maximum)
{
    textLabel->setText(text);
    // A range of 0 to 0 would turn the bar into Qt's endless busy indicator, so a maximum of 0 or
    // below becomes 1.
    progressBar->setRange(0, std::max(1, maximum));
    progressBar->setValue(0);
    m_allowClose = false;
    show();
    raise();
    activateWindow();
    animation->start();
}

void ProgressWaitPanel::setPosition(int position)
{
    // QProgressBar ignores a value outside the range given to start(). No events are pumped here;
    // that is left to the caller.
    progressBar->setValue(position);
}

void ProgressWaitPanel::finish()
{
    animation->stop();
    // Set before hide(): hiding can deactivate the window, and changeEvent() must then see the run
    // as over and not reclaim the activation.
    m_allowClose = true;
    hide();
}

void ProgressWaitPanel::reject()
{
    // The run ends the panel; Escape would leave the run going unseen.
    if (m_allowClose)
        QDialog::reject();
}

void ProgressWaitPanel::closeEvent(QCloseEvent* e)
{
    if (m_allowClose)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void ProgressWaitPanel::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Another window took the activation during a run: take it back once the change is done.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !m_allowClose)
        QTimer::singleShot(0, this, [this] {
            // Checked again because finish() may have run between queuing this call and its
            // execution.
            if (isVisible() && !m_allowClose) {
                raise();
                activateWindow();
            }
        });
}

} // namespace vessar::mainwindow
