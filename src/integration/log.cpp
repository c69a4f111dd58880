/*
 * Defines the category once; the header only declares it.
 */
#include "integration/log.h"

namespace vessar::integration {
Q_LOGGING_CATEGORY(lcIntegration, "vessar.integration")
} // namespace vessar::integration
