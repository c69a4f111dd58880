/*
 * Shows the course of a terminal task run in a modal dialog and keeps it open while the run lasts.
 * Each show clears the view and starts a one-shot timer, whose tick passes input to the runner.
 * From then on the runner's signals drive the stage line, log, progress and clock, and its
 * finished signal either closes the dialog or unlocks the close button. The caller must fill input
 * before showing the window.
 */
#include "biometrics/ui/terminalrunnerwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vessar::biometrics {

TerminalRunnerWindow::TerminalRunnerWindow(const TerminalFamily& family, QWidget* parent)
    : QDialog(parent), m_runner(MakeTerminalRunner(family, this))
{
    setObjectName(family.runnerObjectName);
    setWindowTitle(family.runnerCaption);
    setModal(true);
    resize(720, 460);

    stageLine = new QLabel(this);
    stageLine->setObjectName(QStringLiteral("Panel2"));
    stageLine->setAlignment(Qt::AlignCenter);
    stageLine->setFrameShape(QFrame::StyledPanel);
    stageLine->setMinimumHeight(28);
    QFont f = stageLine->font();
    f.setBold(true);
    stageLine->setFont(f);

    logView = new QPlainTextEdit(this);
    logView->setObjectName(QStringLiteral("Memo1"));
    logView->setReadOnly(true);
    logView->setLineWrapMode(QPlainTextEdit::NoWrap);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setTextVisible(false);

    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    connect(closeButton, &QPushButton::clicked, this, [this] { done(TerminalRunnerBase::Ok); });

    startTimer = new QTimer(this);
    startTimer->setObjectName(QStringLiteral("Timer1"));
    startTimer->setSingleShot(true);
    // The delay lets the show event finish and the window appear before the runner begins its
    // work.
    startTimer->setInterval(50);
    connect(startTimer, &QTimer::timeout, this, &TerminalRunnerWindow::onStart);

    auto* buttons = new QHBoxLayout;
    // Label and timer are made together or not at all, so a test of clockLabel covers both. The
    // window supplies the ticks, while the runner counts the time and says when to start and stop.
    if (family.runnerClock) {
        clockLabel = new QLabel(this);
        clockLabel->setObjectName(QStringLiteral("Label1"));
        clockTimer = new QTimer(this);
        clockTimer->setObjectName(QStringLiteral("Timer2"));
        clockTimer->setInterval(1000);
        connect(clockTimer, &QTimer::timeout, m_runner, &TerminalRunnerBase::tickElapsedClock);
        connect(m_runner, &TerminalRunnerBase::elapsedChanged, clockLabel, &QLabel::setText);
        connect(m_runner, &TerminalRunnerBase::elapsedRunningChanged, this, [this](bool running) {
            if (running)
                clockTimer->start();
            else
                clockTimer->stop();
        });
        buttons->addWidget(clockLabel);
    }
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stageLine);
    layout->addWidget(logView, 1);
    layout->addWidget(progressBar);
    layout->addLayout(buttons);

    connect(m_runner, &TerminalRunnerBase::stageChanged, stageLine, &QLabel::setText);
    // The signal brings the whole log, so the text is replaced rather than appended; moving the
    // cursor to the end keeps the newest line in view.
    connect(m_runner, &TerminalRunnerBase::logChanged, this, [this](const QStringList& lines) {
        logView->setPlainText(lines.join(QLatin1Char('\n')));
        logView->moveCursor(QTextCursor::End);
    });
    connect(m_runner, &TerminalRunnerBase::progressChanged, this, [this](int value, int maximum) {
        // Qt shows an endless busy bar when minimum and maximum are both 0, so a maximum of 0 is
        // raised to 1.
        progressBar->setMaximum(qMax(1, maximum));
        progressBar->setValue(value);
    });
    connect(m_runner, &TerminalRunnerBase::finished, this, &TerminalRunnerWindow::onFinished);
}

TerminalRunnerWindow::~TerminalRunnerWindow()
{
    // A window destroyed during a run would otherwise leave its wait cursor on the application's
    // stack.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

// Keeps one window per family command. The parent counts at creation alone; if that parent later
// deletes the window, the QPointer is null and the next call builds another.
TerminalRunnerWindow* TerminalRunnerWindow::instance(const TerminalFamily& family, QWidget* parent)
{
    static QHash<QString, QPointer<TerminalRunnerWindow>> windows;
    QPointer<TerminalRunnerWindow>& w = windows[family.command];
    if (!w)
        w = new TerminalRunnerWindow(family, parent);
    return w;
}

void TerminalRunnerWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance after minimising, and must not
    // clear the log or start the run again.
    if (e->spontaneous())
        return;
    closeButton->setEnabled(false);
    stageLine->clear();
    logView->clear();
    logView->setEnabled(false);
    // A first scale from the time limit, valid until the runner reports its own maximum.
    progressBar->setMaximum(qMax(1, input.timeoutMs));
    progressBar->setValue(0);
    if (clockLabel) {
        clockLabel->clear();
        clockTimer->stop();
    }
    startTimer->start();
}

void TerminalRunnerWindow::onStart()
{
    // The flag pairs each set cursor with one restore, whether the run ends in onFinished() or in
    // the destructor.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    m_runner->start(input);
}

void TerminalRunnerWindow::onFinished(int result, bool closeWindow)
{
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    logView->setEnabled(true);
    // With closeWindow the runner's result becomes the dialog's result. Without it the result is
    // dropped, and the operator's later close returns Ok.
    if (closeWindow) {
        done(result);
        return;
    }
    closeButton->setEnabled(true);
    closeButton->setFocus();
}

// The timer test covers the 50 ms between the show and the start, when the runner is not yet
// running. Ends with Ok, so exec() gives the same result for Escape as for the button.
void TerminalRunnerWindow::reject()
{
    // Escape is the close button: not while a run is going on.
    if (m_runner->isRunning() || startTimer->isActive())
        return;
    done(TerminalRunnerBase::Ok);
}

void TerminalRunnerWindow::closeEvent(QCloseEvent* e)
{
    if (m_runner->isRunning() || startTimer->isActive()) {
        e->ignore();
        return;
    }
    // The base handler calls reject() on a visible dialog, so the title bar's cross also ends with
    // Ok.
    QDialog::closeEvent(e);
}

} // namespace vessar::biometrics
