#include "app/ui/terminationcloser.h"

#include "app/log.h"
#include "mainwindow/ui/mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace vessar::app {

namespace {

// How often a request that has to wait (a dialog that will not go yet, a nested loop still
// running) looks again.
constexpr int kRetryMs = 50;

// Dismisses the open modal windows as Cancel would; a dialog may refuse for now (the login
// window while its login runs).
void dismissModalWindows(QWidget* mainWindow)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w == mainWindow || !w->isVisible() || !w->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }
}

} // namespace

TerminationCloser::TerminationCloser(QObject* parent) : QObject(parent)
{
}

void TerminationCloser::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
    if (m_requested)
        proceedLater();
}

void TerminationCloser::request()
{
    if (m_requested)
        return;
    m_requested = true;
    qCInfo(lcApp) << "the program closes on a termination request";
    proceed();
}

void TerminationCloser::proceedLater()
{
    if (m_pending || m_closed)
        return;
    m_pending = true;
    QTimer::singleShot(kRetryMs, this, [this] {
        m_pending = false;
        proceed();
    });
}

void TerminationCloser::proceed()
{
    if (m_closed)
        return;
    dismissModalWindows(m_mainWindow);
    if (!m_mainWindow) {
        // Start-up: its own steps end the program once the dialogs are gone.
        if (QApplication::activeModalWidget())
            proceedLater();
        return;
    }
    // The shut-down runs from the main loop itself: a nested loop (a wait, a dialog's exec) is
    // let to return first, so that no handler goes on with a window that has been shut down.
    if (QThread::currentThread()->loopLevel() != 1 || QApplication::activeModalWidget()) {
        proceedLater();
        return;
    }
    m_closed = true;
    if (auto* frame = qobject_cast<vessar::mainwindow::MainWindow*>(m_mainWindow.data()))
        frame->shutDown();
    // A shut-down main window closes without the question.
    m_mainWindow->close();
    QCoreApplication::exit(0);
}

} // namespace vessar::app
