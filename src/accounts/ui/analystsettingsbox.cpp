#include "accounts/ui/analystsettingsbox.h"

#include "accounts/ui/accountscopelists.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"

#include <QGridLayout>

namespace vessar::accounts {

AnalystSettingsBox::AnalystSettingsBox(bool edit, const AccountsPageHost& host) : QGroupBox(AccountSettingsTitle())
{
    setObjectName(edit ? QStringLiteral("dop4_edt") : QStringLiteral("dop4_new"));
    auto* grid = new QGridLayout(this);

    const AccountScopeLists::Names names{edit ? QStringLiteral("pod_edt") : QStringLiteral("pod_new"),
                                         edit ? QStringLiteral("CheckBox30") : QStringLiteral("CheckBox29"),
                                         edit ? QStringLiteral("ListBox22") : QStringLiteral("ListBox20"),
                                         edit ? QStringLiteral("CheckBox67") : QStringLiteral("CheckBox65")};
    lists = new AccountScopeLists(this, grid, 0, names,
                                  edit ? DepartmentPickerMode::AnalystEdit : DepartmentPickerMode::AnalystAdd,
                                  edit ? DevicePickerMode::AnalystEdit : DevicePickerMode::AnalystAdd, host);
}

} // namespace vessar::accounts
