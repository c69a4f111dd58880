/*
 * Defines the logging category that the module's database and photo warnings use.
 */
#include "people/log.h"

namespace vessar::people {
Q_LOGGING_CATEGORY(lcPeople, "vessar.people")
} // namespace vessar::people
