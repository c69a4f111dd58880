#include "mainwindow/ui/progresswaitpanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vessar::mainwindow {

ProgressWaitPanel::ProgressWaitPanel(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TForm19"));
    auto* lay = new QVBoxLayout(this);
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("Label1"));
    textLabel->setAlignment(Qt::AlignCenter);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("Gauge1"));
    lay->addWidget(textLabel);
    lay->addWidget(progressBar);
    setFixedSize(360, 90);
    setStyleSheet(QStringLiteral("QDialog#TForm19 { border: 1px solid #808080; background: white; }"));
}

void ProgressWaitPanel::start(const QString& text, int maximum)
{
    textLabel->setText(text);
    progressBar->setRange(0, std::max(1, maximum));
    progressBar->setValue(0);
    m_running = true;
    if (QWidget* owner = parentWidget()) {
        const QPoint c = owner->mapToGlobal(owner->rect().center());
        move(c - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void ProgressWaitPanel::setPosition(int position)
{
    progressBar->setValue(position);
}

void ProgressWaitPanel::finish()
{
    m_running = false;
    hide();
}

void ProgressWaitPanel::reject()
{
    // The run ends the panel; Escape or a close request would leave it running
    // unseen.
    if (!m_running)
        QDialog::reject();
}

} // namespace vessar::mainwindow
