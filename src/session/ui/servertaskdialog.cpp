#include "session/ui/servertaskdialog.h"

#include "platform/dialogs/messages.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

ServerTaskDialog::ServerTaskDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm31"));
    setWindowTitle(QStringLiteral("Выполняется"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    AdvSmoothProgressBar1 = new QProgressBar(this);
    AdvSmoothProgressBar1->setObjectName(QStringLiteral("AdvSmoothProgressBar1"));
    AdvSmoothProgressBar1->setAlignment(Qt::AlignCenter);
    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setMinimumHeight(24);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(AdvSmoothProgressBar1);
    lay->addWidget(Panel2);
    setMinimumWidth(380);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &ServerTaskDialog::Timer1Timer);

    Runner = new TaskRunner(this);
    connect(Runner, &TaskRunner::statusChanged, Label1, &QLabel::setText);
    connect(Runner, &TaskRunner::stageChanged, Panel2, &QLabel::setText);
    connect(Runner, &TaskRunner::elapsedChanged, this, [this](int s, const QString& text) {
        AdvSmoothProgressBar1->setValue(qMin(s, AdvSmoothProgressBar1->maximum()));
        AdvSmoothProgressBar1->setFormat(text);
    });
    connect(Runner, &TaskRunner::finished, this, &ServerTaskDialog::onFinished);
}

void ServerTaskDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void ServerTaskDialog::hideEvent(QHideEvent* e)
{
    // However the window goes, the task is no longer followed.
    Timer1->stop();
    Runner->stop();
    QDialog::hideEvent(e);
}

void ServerTaskDialog::FormShow()
{
    Panel2->clear();
    result.clear();
    m_outcome = TaskOutcome{};
    AdvSmoothProgressBar1->setRange(0, qMax(timeout, 1));
    AdvSmoothProgressBar1->setValue(0);
    AdvSmoothProgressBar1->setFormat(QStringLiteral("00:00"));
    Label1->setText(QStringLiteral("Отправляем запрос"));
    Timer1->setInterval(taskTiming().startDelayMs);
    Timer1->start();
}

void ServerTaskDialog::Timer1Timer()
{
    Timer1->stop();
    Runner->start(command, timeout);
}

void ServerTaskDialog::onFinished(const TaskOutcome& outcome)
{
    m_outcome = outcome;
    if (outcome.kind == TaskOutcome::Kind::Rejected)
        vessar::ui::message(outcome.message, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
    if (outcome.ok()) {
        result = outcome.result;
        accept();
    } else {
        QDialog::reject();
    }
}

void ServerTaskDialog::reject()
{
    // Esc and the window manager's close do nothing: the window ends with the task.
}

TaskOutcome ServerTaskDialog::run(const QString& command, int timeoutSeconds)
{
    static QPointer<ServerTaskDialog> shared;
    if (!shared)
        shared = new ServerTaskDialog;
    ServerTaskDialog* w = shared->isVisible() ? new ServerTaskDialog : shared.data();
    w->command = command;
    w->timeout = timeoutSeconds;
    w->exec();
    const TaskOutcome outcome = w->outcome();
    if (w != shared)
        delete w;
    return outcome;
}
