/*
 * Shows the progress of work that runs on the GUI thread. The caller brackets the work with
 * Begin() and Finish() and calls Step() in between. closeEvent() and reject() both consult
 * canCloseNow, so the user cannot dismiss the panel before Finish(). Begin() and Step() pump the
 * event queue, so other handlers can run inside these calls.
 */
#include "mainwindow/ui/progresspanel.h"

#include "mainwindow/ui/busyanimation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vessar::mainwindow {

ProgressPanel::ProgressPanel(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form21"));
    setFixedSize(320, 110);
    captionLabel = new QLabel(QStringLiteral("Выполнение"), this);
    captionLabel->setObjectName(QStringLiteral("Label1"));
    QFont f = captionLabel->font();
    f.setBold(true);
    captionLabel->setFont(f);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("AdvProgressBar1"));
    busyAnimation = new BusyAnimation(this);
    busyAnimation->setObjectName(QStringLiteral("RxGIFAnimator1"));
    auto* top = new QHBoxLayout;
    top->addWidget(busyAnimation);
    top->addWidget(captionLabel, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(progressBar);
    setStyleSheet(QStringLiteral("#Form21 { border: 1px solid #0080C0; background: white; }"));
}

ProgressPanel* ProgressPanel::instance(QWidget* owner)
{
    static QPointer<ProgressPanel> w;
    // QPointer turns null when the owner deletes the panel, so the next call builds a new one;
    // while a panel lives, the owner argument is ignored.
    if (!w)
        w = new ProgressPanel(owner);
    return w;
}

void ProgressPanel::Begin(int steps, QWidget* ownerToDisable)
{
    progressBar->setMaximum(qMax(0, steps));
    progressBar->setValue(0);
    show();
    canCloseNow = false;
    m_disabled = ownerToDisable;
    if (m_disabled)
        m_disabled->setEnabled(false);
    busyAnimation->start();
    // Override cursors form a stack: the flag keeps a repeated Begin() from pushing a second one
    // that the single restore in Finish() would leave behind.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    QApplication::processEvents();
}

void ProgressPanel::Step()
{
    // Surplus steps stay at the maximum: after Begin(3, ...), a fourth call sets min(4, 3) = 3.
    progressBar->setValue(qMin(progressBar->value() + 1, progressBar->maximum()));
    QApplication::processEvents();
}

void ProgressPanel::Finish()
{
    // Must precede close(), because closeEvent() ignores the event while this is false.
    canCloseNow = true;
    busyAnimation->stop();
    close();
    if (m_disabled)
        m_disabled->setEnabled(true);
    m_disabled = nullptr;
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

void ProgressPanel::closeEvent(QCloseEvent* e)
{
    if (!canCloseNow) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ProgressPanel::reject()
{
    // Esc: the same rule as the close box.
    if (canCloseNow)
        QDialog::reject();
}

} // namespace vessar::mainwindow
