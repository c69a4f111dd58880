/*
 * Joins step and message as "step: message" for what(), and builds the longer operator text on
 * request.
 */
#include "mainwindow/creationerror.h"

namespace vessar::mainwindow {

CreationError::CreationError(const QString& step, const QString& message)
    : std::runtime_error((step + QStringLiteral(": ") + message).toStdString()), m_step(step), m_message(message)
{
}

QString CreationError::text() const
{
    // One arg() call fills both places, so a "%1" inside the message stays as it is.
    return QStringLiteral("Не удалось подготовить главное окно (%1):\r\n%2\r\nПриложение будет закрыто.")
        .arg(m_step, m_message.trimmed());
}

} // namespace vessar::mainwindow
