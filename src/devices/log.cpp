/*
 * Defines the logging category that the devices module's code shares.
 */
#include "devices/log.h"

namespace vessar::devices {
Q_LOGGING_CATEGORY(lcDevices, "vessar.devices")
} // namespace vessar::devices
