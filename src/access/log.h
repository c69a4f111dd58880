#pragma once
// The logging category of the access module ("vessar.access"): QT_LOGGING_RULES="vessar.access.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::access {
Q_DECLARE_LOGGING_CATEGORY(lcAccess)
} // namespace vessar::access
