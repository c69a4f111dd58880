/*
 * Defines the logging category through which the pass statement builder warns about skipped
 * archive tables.
 */
#include "reports/log.h"

namespace vessar::reports {
Q_LOGGING_CATEGORY(lcReports, "vessar.reports")
} // namespace vessar::reports
