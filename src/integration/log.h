#pragma once
// The logging category of the integration module ("vessar.integration"):
// QT_LOGGING_RULES="vessar.integration.debug=true" turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::integration {
Q_DECLARE_LOGGING_CATEGORY(lcIntegration)
} // namespace vessar::integration
