#pragma once
// The logging category of the accounts module ("vessar.accounts"): QT_LOGGING_RULES="vessar.accounts.debug=true"
// turns its debug lines on.
#include <QLoggingCategory>

namespace vessar::accounts {
Q_DECLARE_LOGGING_CATEGORY(lcAccounts)
} // namespace vessar::accounts
