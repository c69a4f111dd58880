#include "app/ui/application.h"
#include "platform/db/operatorerror.h"

#include "app/log.h"
#include "platform/dialogs/messages.h"

#include <QTimer>

#include <exception>

namespace vessar::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const vessar::db::DbError& e) {
        // A database error says in words what failed, then the server's own text.
        reportEscapedError(vessar::db::OperatorDbErrorText(e, QString()));
    } catch (const std::exception& e) {
        reportEscapedError(QString::fromUtf8(e.what()));
    } catch (...) {
        // Not a std::exception: there is no text to show, but the program goes on.
        reportEscapedError(QStringLiteral("неизвестная ошибка"));
    }
    return false;
}

QString Application::escapedErrorText(const QString& what)
{
    return QStringLiteral("Операция не выполнена из-за внутренней ошибки: %1").arg(what);
}

void Application::reportEscapedError(const QString& what)
{
    qCCritical(lcApp) << "exception escaped an event handler:" << what;
    // Shown after the failed event is done with, and never one box over another.
    if (m_reporting)
        return;
    m_reporting = true;
    QTimer::singleShot(0, this, [this, what] {
        vessar::ui::error(escapedErrorText(what));
        m_reporting = false;
    });
}

} // namespace vessar::app
