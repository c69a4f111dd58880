/*
 * Names the group box for its page, gives it a grid and leaves the content to AccountScopeLists,
 * whose picker mode tells the add page's department list from that of the edit page.
 */
#include "accounts/ui/analystsettingsbox.h"

#include "accounts/ui/accountscopelists.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/departmentpickerdialog.h"

#include <QGridLayout>

namespace vessar::accounts {

AnalystSettingsBox::AnalystSettingsBox(bool edit, const AccountsPageHost& host) : QGroupBox(AccountSettingsTitle())
{
    setObjectName(edit ? QStringLiteral("dop4_edt") : QStringLiteral("dop4_new"));
    auto* grid = new QGridLayout(this);

    lists = new AccountScopeLists(this, grid, 0,
                                  edit ? DepartmentPickerMode::AnalystEdit : DepartmentPickerMode::AnalystAdd, host);
}

} // namespace vessar::accounts
