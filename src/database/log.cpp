/*
 * Defines the logging category shared by the database module's code.
 */
#include "database/log.h"

namespace vessar::database {
Q_LOGGING_CATEGORY(lcDatabase, "vessar.database")
} // namespace vessar::database
