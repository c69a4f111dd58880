#include "devices/ui/controllersearchdialog.h"

#include "platform/dialogs/messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::devices {

ControllerSearchDialog::ControllerSearchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Поиск"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 16, 20, 16);
    stageLabel = new QLabel(QStringLiteral("Идет поиск контроллера"), this);
    QFont f = stageLabel->font();
    f.setBold(true);
    stageLabel->setFont(f);
    stageLabel->setAlignment(Qt::AlignCenter);
    progress = new QProgressBar(this);
    progress->setRange(0, 60);
    progress->setFormat(QStringLiteral("00:00"));
    progress->setMinimumWidth(320);
    abortButton = new QPushButton(QStringLiteral("Прервать поиск"), this);
    l->addWidget(stageLabel);
    l->addWidget(progress);
    l->addWidget(abortButton, 0, Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QDialog#TForm3 { border: 1px solid #808080; }"));

    run = new ControllerSearchRun(this);
    connect(abortButton, &QPushButton::clicked, run, &ControllerSearchRun::abort);
    connect(run, &ControllerSearchRun::elapsedChanged, this, [this](int seconds, const QString& text) {
        progress->setValue(qMin(seconds, progress->maximum()));
        progress->setFormat(text);
    });
    connect(run, &ControllerSearchRun::stageChanged, stageLabel, &QLabel::setText);
    connect(run, &ControllerSearchRun::finished, this, &ControllerSearchDialog::onFinished);
}

void ControllerSearchDialog::setTarget(const QString& address, int port)
{
    m_address = address;
    m_port = port;
}

void ControllerSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    stageLabel->setText(QStringLiteral("Идет поиск контроллера..."));
    progress->setValue(0);
    progress->setFormat(QStringLiteral("00:00"));
    abortButton->setEnabled(true);
    QTimer::singleShot(100, this, [this] {
        if (isVisible() && !run->isRunning())
            run->start(m_address, m_port);
    });
}

void ControllerSearchDialog::done(int result)
{
    progress->setValue(0);
    QDialog::done(result);
}

void ControllerSearchDialog::onFinished(SearchEnd end)
{
    if (end == SearchEnd::Failed)
        vessar::ui::message(run->message(), QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
    if (end == SearchEnd::Aborted)
        progress->setValue(0);
    done(end == SearchEnd::Found ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace vessar::devices
