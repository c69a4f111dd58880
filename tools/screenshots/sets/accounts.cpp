// Pictures of the accounts section on the demo installation: the add page, the edit page of a
// personnel officer and of an observer, the three pickers and the section in the smallest main
// window.
#include "accounts/operatoraccounts.h"
#include "accounts/ui/accountspanel.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "demosession.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/grid.h"
#include "platform/ui/statusbar.h"
#include "shots.h"

#include <QComboBox>
#include <QDialog>

using namespace vessar::accounts;
using vessar::mainwindow::MainWindow;

namespace {

// Shows the first account of that type on the edit page; false when there is none.
bool selectFirstOfType(AccountsPanel* panel, const QVector<OperatorAccount>& accounts, int type)
{
    for (const OperatorAccount& a : accounts) {
        if (a.u_type != type)
            continue;
        const int row = panel->accountGrid->FindRow(AccountsPanel::ColLogin, a.u_login);
        panel->accountGrid->SetRow(row);
        panel->onAccountChosen(row);
        return true;
    }
    return false;
}

// Runs one handler of the panel that opens a picker, and takes the picker's picture.
template <class Open>
void shootPicker(AccountsPanel* panel, const QString& name, Open open)
{
    bool shown = false;
    panel->SetDialogRunner([name, &shown](QDialog* d) {
        shots::save(d, name);
        shown = true;
        d->reject();
        return d->result();
    });
    open();
    EXPECT_TRUE(shown) << name.toStdString();
}

} // namespace

TEST(Accounts, AddEditPickersAndSmallWindow)
{
    // The demo's accounts are the administrator and an observer: a personnel officer joins them.
    shots::DemoSession demo(QStringLiteral(
        "INSERT INTO FB_UZP (U_LOGIN, U_PASS, U_TYPE, U_SET, U_SET2, U_SET3, U_KEY, U_DLIST) "
        "VALUES ('kadry', '', 2, '', '', '', '', '');"));
    MainWindow window;
    window.statusPanels()->SetPanelText(7, QStringLiteral("admin"));
    auto* panel = new AccountsPanel(&window);
    window.setCentralWidget(panel);
    window.resize(1180, 760);
    window.show();
    panel->OpenSection();
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(vessar::session::pFIBDatabase1());
    ASSERT_FALSE(accounts.isEmpty());

    panel->addTypeChooser->setCurrentIndex(ChooserIndexForOperatorType(OperatorPersonnel));
    panel->onAddTypeChanged();
    shots::save(&window, QStringLiteral("accounts_add.png"));
    shootPicker(panel, QStringLiteral("devices.png"), [panel] { panel->onEditDeviceList(DevicePickerMode::PersonnelAdd); });
    shootPicker(panel, QStringLiteral("departments.png"),
                [panel] { panel->onAddDepartment(DepartmentPickerMode::PersonnelAdd); });

    ASSERT_TRUE(selectFirstOfType(panel, accounts, OperatorObserver)) << "the demo holds no observer";
    shots::save(&window, QStringLiteral("accounts_observer.png"));
    shootPicker(panel, QStringLiteral("rights.png"), [panel] { panel->onEditControllerRights(); });
    ASSERT_TRUE(selectFirstOfType(panel, accounts, OperatorPersonnel));
    shots::save(&window, QStringLiteral("accounts_edit.png"));

    // The smallest main window leaves the section about 820 x 640.
    window.resize(820, 640);
    shots::save(&window, QStringLiteral("accounts_small.png"));
}
