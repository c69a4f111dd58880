#pragma once
// The logging category of the platform module ("vessar.platform"): QT_LOGGING_RULES="vessar.platform.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::platform {
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
} // namespace vessar::platform
