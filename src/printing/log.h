#pragma once
// The logging category of the printing module ("vessar.printing").
#include <QLoggingCategory>

namespace vessar::printing {
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)
} // namespace vessar::printing
