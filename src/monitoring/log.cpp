/*
 * Defines the module's logging category once, for the declaration in the header.
 */
#include "monitoring/log.h"

namespace vessar::monitoring {
Q_LOGGING_CATEGORY(lcMonitoring, "vessar.monitoring")
} // namespace vessar::monitoring
