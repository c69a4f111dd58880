#include "mainwindow/ui/progresspanel.h"

#include "mainwindow/ui/busyanimation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressPanel::ProgressPanel(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form21"));
    setFixedSize(320, 110);
    Label1 = new QLabel(QStringLiteral("Выполнение"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    AdvProgressBar1 = new QProgressBar(this);
    AdvProgressBar1->setObjectName(QStringLiteral("AdvProgressBar1"));
    RxGIFAnimator1 = new BusyAnimation(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    auto* top = new QHBoxLayout;
    top->addWidget(RxGIFAnimator1);
    top->addWidget(Label1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(AdvProgressBar1);
    setStyleSheet(QStringLiteral("#Form21 { border: 1px solid #0080C0; background: white; }"));
}

ProgressPanel* ProgressPanel::instance(QWidget* owner)
{
    static QPointer<ProgressPanel> w;
    if (!w)
        w = new ProgressPanel(owner);
    return w;
}

void ProgressPanel::Begin(int steps, QWidget* ownerToDisable)
{
    AdvProgressBar1->setMaximum(qMax(0, steps));
    AdvProgressBar1->setValue(0);
    if (QWidget* p = parentWidget()) // centred on the main window
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    show();
    CanCloseNow = false;
    m_disabled = ownerToDisable;
    if (m_disabled)
        m_disabled->setEnabled(false);
    RxGIFAnimator1->start();
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    QApplication::processEvents();
}

void ProgressPanel::Step()
{
    AdvProgressBar1->setValue(qMin(AdvProgressBar1->value() + 1, AdvProgressBar1->maximum()));
    QApplication::processEvents();
}

void ProgressPanel::Finish()
{
    CanCloseNow = true;
    RxGIFAnimator1->stop();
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
    if (!CanCloseNow) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ProgressPanel::reject()
{
    // Esc: the same rule as the close box.
    if (CanCloseNow)
        QDialog::reject();
}
