#pragma once
// The logging category of the keys module ("vessar.keys"): QT_LOGGING_RULES="vessar.keys.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::keys {
Q_DECLARE_LOGGING_CATEGORY(lcKeys)
} // namespace vessar::keys
