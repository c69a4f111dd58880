#include "session/ui/controllerupdatedialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

ControllerUpdateDialog::ControllerUpdateDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Обновление контроллера"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Запись настроек в контроллер"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(ProgressBar1);
    setMinimumWidth(360);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &ControllerUpdateDialog::Timer1Timer);

    Wait = new PendingCommandWait(this);
    connect(Wait, &PendingCommandWait::progress, ProgressBar1, &QProgressBar::setValue);
    connect(Wait, &PendingCommandWait::finished, this, &ControllerUpdateDialog::onFinished);
}

void ControllerUpdateDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ProgressBar1->setValue(0);
    Timer1->start();
}

void ControllerUpdateDialog::Timer1Timer()
{
    const ControllerWaitTiming timing = controllerWaitTiming();
    ProgressBar1->setRange(0, timing.rounds);
    ProgressBar1->setValue(0);
    if (id == 0) {
        onFinished(false);
        return;
    }
    Wait->start(id, timing);
}

void ControllerUpdateDialog::onFinished(bool done)
{
    id = 0;
    done ? accept() : QDialog::reject();
}

void ControllerUpdateDialog::reject()
{
    // Esc and the window manager's close do not end the wait: the row must be settled first.
}

bool ControllerUpdateDialog::waitForController(qint64 id)
{
    static QPointer<ControllerUpdateDialog> shared;
    if (!shared) {
        shared = new ControllerUpdateDialog;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared, &QObject::deleteLater);
    }
    // A second wait while the shared window is in use gets a window of its own.
    ControllerUpdateDialog* w = shared->isVisible() ? new ControllerUpdateDialog : shared.data();
    w->id = id;
    const bool done = w->exec() == QDialog::Accepted;
    if (w != shared)
        delete w;
    return done;
}

void ControllerUpdateDialog::installAsWaiter()
{
    SetControllerWaiter(&ControllerUpdateDialog::waitForController);
}
