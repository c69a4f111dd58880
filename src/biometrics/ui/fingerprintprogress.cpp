/*
 * Shows the progress of a fingerprint enrolment and closes itself with a result code. While the
 * window is visible a timer drains pollOnce, and the event handlers count placings or end the
 * enrolment. The first handler to end it sets m_ended, after which later events are ignored until
 * the window is shown again. The counter and the template live in the labels' texts, so the labels
 * are the state and not just its display.
 */
#include "biometrics/ui/fingerprintprogress.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::biometrics {

FingerprintProgress::FingerprintProgress(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    // The style sheet in setFrameStyle selects the window by this name; a different name loses the
    // border and background.
    setObjectName(QStringLiteral("TForm53"));
    setFrameStyle();
    auto* v = new QVBoxLayout(this);
    promptLabel = new QLabel(QStringLiteral("Приложите палец к выбранному считыватель 3 раза"), this);
    promptLabel->setObjectName(QStringLiteral("Label1"));
    promptLabel->setAlignment(Qt::AlignCenter);
    counterLabel = new QLabel(QStringLiteral("0"), this);
    counterLabel->setObjectName(QStringLiteral("Label2"));
    counterLabel->setAlignment(Qt::AlignCenter);
    QFont big = counterLabel->font();
    big.setPointSize(48);
    big.setBold(true);
    counterLabel->setFont(big);
    templLabel = new QLabel(this);
    templLabel->setObjectName(QStringLiteral("Label3"));
    // This label is not in the layout. It stays hidden and merely carries the template to
    // capturedTemplate.
    templLabel->hide();
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    v->addWidget(promptLabel);
    v->addWidget(counterLabel, 1);
    v->addWidget(cancelButton, 0, Qt::AlignHCenter);
    timer = new QTimer(this);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, &FingerprintProgress::pollEvents);
    connect(cancelButton, &QPushButton::clicked, this, &FingerprintProgress::onCancel);
    resize(380, 220);
}

void FingerprintProgress::setFrameStyle()
{
    setStyleSheet(QStringLiteral("QDialog#TForm53 { border: 1px solid #808080; background: white; }"));
}

// Each showing starts from zero, so the same window can serve several enrolments without an old
// count or template.
void FingerprintProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    counterLabel->setText(QStringLiteral("0"));
    templLabel->clear();
    m_ended = false;
    timer->start();
}

void FingerprintProgress::pollEvents()
{
    // m_ended is tested before every poll, so the event that ends the window is also the last one
    // fetched. Without a source set the tick does nothing.
    while (!m_ended && pollOnce && pollOnce()) {
    }
}

int FingerprintProgress::counter() const { return counterLabel->text().toInt(); }
QString FingerprintProgress::capturedTemplate() const { return templLabel->text(); }

void FingerprintProgress::count() { counterLabel->setText(QString::number(counter() + 1)); }

// The first result wins: a cancel after a capture, or the reverse, changes nothing.
void FingerprintProgress::end(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    timer->stop();
    done(result);
}

void FingerprintProgress::onReaderFeature()
{
    if (m_ended)
        return;
    count();
    // The first and second placing leave the window open; the third ends it as captured.
    if (counter() == 3 || counter() == 6)
        end(Captured);
}

void FingerprintProgress::onReaderEnrolled(int actionResult)
{
    if (!m_ended)
        end(actionResult == 0 ? Captured : Failed);
}

void FingerprintProgress::onScannerTouching()
{
    if (!m_ended)
        count();
}

void FingerprintProgress::onScannerEnrolled(bool ok, const QString& templ)
{
    if (m_ended)
        return;
    // The template must be in place before end closes the window, since the caller may read it as
    // soon as the dialog returns.
    if (ok)
        templLabel->setText(templ);
    end(ok ? Captured : Failed);
}

void FingerprintProgress::onCancel() { end(Cancelled); }

// QDialog's own reject would finish with 0, which is none of the Result values; this way the
// caller gets 2.
void FingerprintProgress::reject() { onCancel(); }

} // namespace vessar::biometrics
