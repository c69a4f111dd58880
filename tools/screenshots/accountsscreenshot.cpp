// Pictures of the accounts section for a look at its layout: the add page, the edit page of a
// personnel officer and of an observer, the three pickers and the section in the smallest main
// window. Reads the databases given on the command line and writes nothing to them.
//
//   accountsscreenshot <host:folder> <output folder>
//
// <host:folder> is the server's folder holding CBASE.FDB and GBASE.FDB (e.g. the demo databases
// made from schema/); the SYSDBA password is taken from VESSAR_FB_PASSWORD ("masterkey" without
// it). Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "accounts/operatoraccounts.h"
#include "accounts/ui/accountspanel.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/statusbar.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "screenshotdatabases.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QTextStream>

#include <optional>

using namespace vessar::session;

using namespace vessar::accounts;
using vessar::mainwindow::MainWindow;

namespace {

struct Shooter {
    MainWindow* window;
    AccountsPanel* panel;
    QDir dir;

    void shootWindow(const QString& name) const
    {
        QCoreApplication::processEvents();
        save(window->grab(), name);
    }
    // Runs one handler of the panel that opens a picker, and takes the picker's picture.
    template <class Open>
    void shootPicker(const QString& name, Open open) const
    {
        panel->SetDialogRunner([this, name](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            save(d->grab(), name);
            d->reject();
            return d->result();
        });
        open();
    }
    void save(const QPixmap& picture, const QString& name) const
    {
        const QString path = dir.filePath(name);
        if (!picture.save(path))
            QTextStream(stderr) << "cannot write " << path << '\n';
    }
    // Shows the first account of that type on the edit page; false when there is none.
    bool selectFirstOfType(const QVector<OperatorAccount>& accounts, int type) const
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
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    QDir dir;
    if (const auto failed = OpenScreenshotDatabases(argc, argv, "accountsscreenshot", dir))
        return *failed;

    QVector<OperatorAccount> accounts;
    {
        MainWindow window;
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        window.statusPanels()->SetPanelText(7, QStringLiteral("admin"));
        auto* panel = new AccountsPanel(&window);
        window.setCentralWidget(panel);
        window.resize(1180, 760);
        window.show();
        const Shooter shooter{&window, panel, dir};
        try {
            panel->OpenSection();
            accounts = LoadOperatorAccounts(pFIBDatabase1());
        } catch (const vessar::db::DbError& e) {
            err << "cannot read the accounts: " << e.message() << '\n';
            CloseMainConnections();
            return 1;
        }

        panel->addTypeChooser->setCurrentIndex(ChooserIndexForOperatorType(OperatorPersonnel));
        panel->onAddTypeChanged();
        shooter.shootWindow(QStringLiteral("accounts_add.png"));
        shooter.shootPicker(QStringLiteral("devices.png"),
                            [panel] { panel->onEditDeviceList(DevicePickerMode::PersonnelAdd); });
        shooter.shootPicker(QStringLiteral("departments.png"),
                            [panel] { panel->onAddDepartment(DepartmentPickerMode::PersonnelAdd); });

        if (shooter.selectFirstOfType(accounts, OperatorObserver)) {
            shooter.shootWindow(QStringLiteral("accounts_observer.png"));
            shooter.shootPicker(QStringLiteral("rights.png"), [panel] { panel->onEditControllerRights(); });
        }
        if (shooter.selectFirstOfType(accounts, OperatorPersonnel))
            shooter.shootWindow(QStringLiteral("accounts_edit.png"));

        // The smallest main window leaves the section about 820 x 640.
        window.resize(820, 640);
        shooter.shootWindow(QStringLiteral("accounts_small.png"));
    }
    CloseMainConnections();
    return 0;
}
