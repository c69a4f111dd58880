#pragma once
// The logging category of the session module ("vessar.session"): QT_LOGGING_RULES="vessar.session.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::session {
Q_DECLARE_LOGGING_CATEGORY(lcSession)
} // namespace vessar::session
