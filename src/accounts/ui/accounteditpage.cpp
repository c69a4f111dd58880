/*
 * Fills the shared account form from one stored account and turns the form back into the edit to
 * be saved. Load resets the form first, then sets the fields, the type and the settings box that
 * type uses. ReadAccount goes the other way: the plain fields, then the type, then the rights
 * texts, which depend on that type.
 */
#include "accounts/ui/accounteditpage.h"

#include "accounts/accountactions.h"
#include "accounts/ui/accountscopelists.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/analystsettingsbox.h"
#include "accounts/ui/observersettingsbox.h"
#include "accounts/ui/personnelsettingsbox.h"
#include "accounts/ui/selectallonfocus.h"
#include "session/dbconnections.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace vessar::session;

namespace vessar::accounts {

AccountEditPage::AccountEditPage(const AccountsPageHost& host) : AccountFormPage(true, host)
{
    // The field is the filter's parent, so the filter is deleted together with it.
    passwordEdit->installEventFilter(new SelectAllOnFocus(passwordEdit));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    saveAccountButton = AccountsButton(QStringLiteral("AdvGlowButton9"), QStringLiteral("Сохранить изменения"), this);
    deleteAccountButton = AccountsButton(QStringLiteral("AdvGlowButton10"), QStringLiteral("Удалить"), this);
    buttons->addWidget(saveAccountButton);
    buttons->addWidget(deleteAccountButton);
    layOut(buttons);
}

void AccountEditPage::Load(const OperatorAccount& a)
{
    // For an observer "00" means status 0 and confirmation mode 0; for a personnel officer it
    // leaves loads allowed, since only "1" forbids them.
    const QString uSet = a.u_set.isEmpty() ? QStringLiteral("00") : a.u_set;

    // Every box back to its start, so nothing of a previously shown account stays behind.
    Reset();
    keyEdit->setText(a.u_key);
    // Both fields get the same text, so they still match when the operator leaves them alone.
    passwordEdit->setText(QString::fromUtf8(kOldPassPlaceholder));
    confirmationEdit->setText(QString::fromUtf8(kOldPassPlaceholder));
    loginEdit->setText(a.u_login);

    // A type the chooser does not offer shows no item; a save keeps it.
    typeChooser->setCurrentIndex(ChooserIndexForOperatorType(a.u_type));

    // Setting the chooser from code does not emit activated, so onTypeChanged has not run and each
    // branch shows its box itself.
    if (a.u_type == OperatorPersonnel || a.u_type == OperatorAnalyst) {
        const bool personnel = a.u_type == OperatorPersonnel;
        AccountScopeLists* lists = scopeLists(personnel);
        lists->LoadDevices(LoadAccountDeviceList(pFIBDatabase1(), a.u_login));
        lists->LoadDepartments(a.u_set2);
        if (personnel) {
            personnelBox->Load(uSet, a.u_set3);
            personnelBox->show();
        } else {
            analystBox->show();
        }
    } else if (a.u_type == OperatorObserver) {
        observerBox->Load(a.u_login, uSet, a.u_set2, a.u_set3);
        observerBox->show();
    }
}

AccountEdit AccountEditPage::ReadAccount(const QString& oldLogin) const
{
    AccountEdit e;
    e.oldLogin = oldLogin;
    readFields(e);
    const int index = typeChooser->currentIndex();
    // A loaded type 5 has no chooser item: the index is -1, the type becomes 0 and no rights are
    // composed. Type 50 is item 4 and goes through composeRights.
    e.type = index >= 0 ? OperatorTypeForChooserIndex(index) : 0;
    if (e.type > 0)
        composeRights(e);
    return e;
}

} // namespace vessar::accounts
