#pragma once
// The logging category of the reports module ("vessar.reports"): QT_LOGGING_RULES="vessar.reports.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::reports {
Q_DECLARE_LOGGING_CATEGORY(lcReports)
} // namespace vessar::reports
