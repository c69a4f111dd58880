#pragma once
// The program's QApplication with a safety net: an exception that a handler let escape into the
// event loop is logged and shown to the operator instead of ending the program. Handlers still
// catch their own errors where they happen; this only keeps a missed one from taking the
// program down with the open windows and their unsaved work.
#include <QApplication>

namespace vessar::app {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The text shown for an exception that reached the event loop.
    static QString escapedErrorText(const QString& what);

private:
    void reportEscapedError(const QString& what);
    bool m_reporting = false;
};

} // namespace vessar::app
