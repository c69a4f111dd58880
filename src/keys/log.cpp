/*
 * Defines the Qt category under which the keys code logs warnings.
 */
#include "keys/log.h"

namespace vessar::keys {
Q_LOGGING_CATEGORY(lcKeys, "vessar.keys")
} // namespace vessar::keys
