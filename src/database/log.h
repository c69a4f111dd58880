#pragma once
// The logging category of the database module ("vessar.database"): QT_LOGGING_RULES="vessar.database.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::database {
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
} // namespace vessar::database
