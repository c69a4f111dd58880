/*
 * Hands the main window two callbacks for the accounts section, one that builds the panel and one
 * that opens its content, with an empty beforeLeave.
 */
#include "accounts/ui/accountsregister.h"

#include "accounts/ui/accountspanel.h"
#include "mainwindow/ui/sectionregistry.h"

namespace vessar::accounts {

void RegisterAccountsSection()
{
    mainwindow::RegisterSection(mainwindow::Section::Accounts, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new AccountsPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<AccountsPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}

} // namespace vessar::accounts
