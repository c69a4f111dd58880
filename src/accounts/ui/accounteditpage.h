#pragma once
// The page "Изменить / удалить учетную запись" (AdvOfficePage4) of the accounts section: the
// fields and the settings boxes of AccountFormPage filled from the account chosen in the grid,
// with "Сохранить изменения" (AdvGlowButton9) and "Удалить" (AdvGlowButton10) under them. The
// panel composing the section does the save and the delete itself, since they refill the grid.
#include "accounts/ui/accountformpage.h"

namespace vessar::accounts {

struct OperatorAccount;

class AccountEditPage : public AccountFormPage {
    Q_OBJECT
public:
    explicit AccountEditPage(const AccountsPageHost& host);

    // Shows an account: every box back to its start, then the account's data (u_type 0 for a
    // type the grid does not name). Reads its devices, departments and schedules; a DbError
    // reaches the caller.
    void Load(const OperatorAccount& account);
    // The account the page describes, for SaveOperatorAccount; `oldLogin` is the selected row's.
    AccountEdit ReadAccount(const QString& oldLogin) const;

    QPushButton* saveAccountButton = nullptr;
    QPushButton* deleteAccountButton = nullptr;
};

} // namespace vessar::accounts
