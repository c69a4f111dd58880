/*
 * Defines the logging category that the report layer's messages go through.
 */
#include "platform/report/reportlog.h"

namespace vessar::report {
Q_LOGGING_CATEGORY(lcReport, "vessar.report")
} // namespace vessar::report
