#pragma once
// The logging category of the biometrics module ("vessar.biometrics"): QT_LOGGING_RULES="vessar.biometrics.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::biometrics {
Q_DECLARE_LOGGING_CATEGORY(lcBiometrics)
} // namespace vessar::biometrics
