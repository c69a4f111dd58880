#pragma once
// The logging category of the report layer ("vessar.report").
#include <QLoggingCategory>

namespace vessar::report {
Q_DECLARE_LOGGING_CATEGORY(lcReport)
} // namespace vessar::report
