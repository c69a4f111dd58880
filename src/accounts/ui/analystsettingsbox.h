#pragma once
// The settings box of an analyst (dop4_new on the add page, dop4_edt on the edit page): the
// departments and devices lists.
#include <QGroupBox>

namespace vessar::accounts {

class AccountScopeLists;
class AccountsPageHost;

class AnalystSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    AnalystSettingsBox(bool edit, const AccountsPageHost& host);

    AccountScopeLists* lists = nullptr;
};

} // namespace vessar::accounts
