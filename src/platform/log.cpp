/*
 * Defines the logging category that warnings of the platform code go through.
 */
#include "platform/log.h"

namespace vessar::platform {
Q_LOGGING_CATEGORY(lcPlatform, "vessar.platform")
} // namespace vessar::platform
