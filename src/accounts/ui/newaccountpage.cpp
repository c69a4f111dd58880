/*
 * Puts the add button under the shared form and reads that form into an AccountEdit. ReadAccount
 * takes the fields first, then the type from the chooser, and calls composeRights last, when the
 * account already holds both.
 */
#include "accounts/ui/newaccountpage.h"

#include "accounts/accountactions.h"
#include "accounts/ui/accountswidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace vessar::accounts {

NewAccountPage::NewAccountPage(const AccountsPageHost& host) : AccountFormPage(false, host)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addAccountButton
        = AccountsButton(QStringLiteral("AdvGlowButton8"), QStringLiteral("Добавить новую учетную запись"), this);
    buttons->addWidget(addAccountButton);
    layOut(buttons);
}

AccountEdit NewAccountPage::ReadAccount() const
{
    AccountEdit e;
    readFields(e);
    e.type = OperatorTypeForChooserIndex(typeChooser->currentIndex());
    composeRights(e);
    return e;
}

} // namespace vessar::accounts
