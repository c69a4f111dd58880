#pragma once
// The logging category of the app module ("vessar.app"): QT_LOGGING_RULES="vessar.app.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::app {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace vessar::app
