/*
 * Defines the logging category that the access module's sources share.
 */
#include "access/log.h"

namespace vessar::access {
Q_LOGGING_CATEGORY(lcAccess, "vessar.access")
} // namespace vessar::access
