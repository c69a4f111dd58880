/*
 * Defines the logging category that code including log.h writes to.
 */
#include "biometrics/log.h"

namespace vessar::biometrics {
Q_LOGGING_CATEGORY(lcBiometrics, "vessar.biometrics")
} // namespace vessar::biometrics
