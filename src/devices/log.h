#pragma once
// The logging category of the devices module ("vessar.devices"): QT_LOGGING_RULES="vessar.devices.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::devices {
Q_DECLARE_LOGGING_CATEGORY(lcDevices)
} // namespace vessar::devices
