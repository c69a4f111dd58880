#pragma once
// The page "Добавить учетную запись" (AdvOfficePage3) of the accounts section: the fields and the
// settings boxes of AccountFormPage with "Добавить новую учетную запись" (AdvGlowButton8) under
// them. The panel composing the section does the add itself, since it refills the grid.
#include "accounts/ui/accountformpage.h"

namespace vessar::accounts {

class NewAccountPage : public AccountFormPage {
    Q_OBJECT
public:
    explicit NewAccountPage(const AccountsPageHost& host);

    // The account the page describes, for AddOperatorAccount.
    AccountEdit ReadAccount() const;

    QPushButton* addAccountButton = nullptr;
};

} // namespace vessar::accounts
