/*
 * Holds the single definition of the logging category declared in log.h.
 */
#include "accounts/log.h"

namespace vessar::accounts {
Q_LOGGING_CATEGORY(lcAccounts, "vessar.accounts")
} // namespace vessar::accounts
