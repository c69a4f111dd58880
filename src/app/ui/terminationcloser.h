#pragma once
// What a termination request (SIGTERM, SIGINT) does to the running program: the same close as
// the operator's, without the "really close?" question, since nobody may be there to answer it.
// Open dialogs are dismissed; once the program is back in its main loop the main window runs its
// shut-down sequence (the subsystems' links closed, "bye" to the server, threads joined) and the
// loop ends with 0. Before the main window is handed over (the login, the start-up steps) a
// request dismisses the dialogs and is kept: the window handed over later closes at once.
#include <QObject>
#include <QPointer>

class QWidget;

namespace vessar::app {

class TerminationCloser : public QObject {
    Q_OBJECT
public:
    explicit TerminationCloser(QObject* parent = nullptr);

    // The window to close; the program hands it over when it enters its main loop.
    void setMainWindow(QWidget* window);

    // A termination request; later ones while the first is carried out change nothing.
    void request();
    bool requested() const { return m_requested; }
    // Whether the main window has been shut down and the loop told to end.
    bool closed() const { return m_closed; }

private:
    void proceed();
    void proceedLater();

    QPointer<QWidget> m_mainWindow;
    bool m_requested = false;
    bool m_closed = false;
    bool m_pending = false;
};

} // namespace vessar::app
