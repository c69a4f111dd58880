#pragma once
// The logging category of the monitoring module ("vessar.monitoring"): QT_LOGGING_RULES="vessar.monitoring.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::monitoring {
Q_DECLARE_LOGGING_CATEGORY(lcMonitoring)
} // namespace vessar::monitoring
