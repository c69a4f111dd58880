// The accounts section on the demo databases: the grid, adding, changing and deleting accounts
// with every check in its order, the rights texts that reach fb_uzp, the journal rows, the rename
// of the logged-in operator, and the pickers as the panel drives them.
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "accounts/ui/accountspanel.h"
#include "accounts/ui/accountsregister.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "accounts/ui/controllerrightsdialog.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "platform/crypto/digests.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/ui/sectionregistry.h"
#include "support/fbfixture.h"
#include "support/linkfixture.h"
#include "support/shellfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include "mainwindow/ui/mainwindow.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vessar::session;
using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;
using vessar::text::RemoveColons;
using namespace vessar::accounts;
using vessar::ui::Button;
using vessar::ui::Icon;
using vessar::ui::MessageScript;

namespace {

const QString kAdminDigest = QStringLiteral("21232F297A57A5A743894A0E4A801FC3");
const QString kOperatorDigest = QStringLiteral("4B583376B2767B923C3E1DA60D10DE59");
// Person ids have 13 digits and are strung together without a separator, so a string of 26
// characters names two people.
const QString kPersonA = QStringLiteral("1690000000901");
const QString kPersonB = QStringLiteral("1690000000902");

// A new password is expected in u_pass as the hex text of its MD5 digest, the same form as the two
// constants above.
QString digest(const QString& password) { return Md5DigestToHex(Md5OfText(password)); }
QString u8(const char* s) { return QString::fromUtf8(s); }

// Each test starts with two accounts, the administrator admin (type 1) and the observer operator
// (type 3), with admin logged in, an empty journal and the section open. The helpers set a control
// and then call the panel's handler themselves, in place of the operator's click. A test that adds
// an account to fb_uzp behind the panel has to reload the grid with zapoln_grid3 before it can
// choose the new row.
class AccountsSection : public testsupport::DemoDatabasesSuite {
protected:
    void SetUp() override
    {
        OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
        db().exec(QStringLiteral("delete from fb_uzp"));
        db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_key,u_dlist) "
                                 "values ('admin',:p,1,'','','','','')"),
                  {{"p", kAdminDigest}});
        db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_key,u_dlist) "
                                 "values ('operator',:p,3,'0000','','','','')"),
                  {{"p", kOperatorDigest}});
        db().exec(QStringLiteral("delete from fb_syl"));
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        // The picker is a global hook. It is cleared here and in TearDown, since some tests
        // install lambdas that refer to their own local variables and must not be called once the
        // test has ended.
        SetAccountsPeoplePicker(nullptr);

        // The panel in the program's main window, whose status bar panel 7 shows the login.
        m_window = std::make_unique<vessar::mainwindow::MainWindow>();
        m_window->statusPanels()->SetPanelText(7, QStringLiteral("admin"));
        p = new AccountsPanel(m_window.get());
        m_window->setCentralWidget(p);
        m_window->resize(1180, 760);
        m_window->show();
        // Dialogs run without waiting for an operator: the window is shown, m_onDialog acts on it,
        // and if it is still open afterwards it is rejected. A script that does not apply
        // therefore stands for closing the window without a change. m_dialogs counts the windows,
        // so a test can tell that none was opened.
        p->SetDialogRunner([this](QDialog* d) {
            ++m_dialogs;
            d->show();
            if (m_onDialog)
                m_onDialog(d);
            if (d->isVisible())
                d->reject();
            return d->result();
        });
        p->OpenSection();
    }
    void TearDown() override
    {
        SetAccountsPeoplePicker(nullptr);
        // The window is destroyed before the connections close, as its panel works through them.
        // The panel belongs to the window, so p dangles from here on.
        m_window.reset();
        CloseMainConnections();
    }

    static vessar::db::Session& db() { return pFIBDatabase1(); }
    static std::optional<OperatorAccount> account(const QString& login) { return FindOperatorAccount(db(), login); }
    static int accountCount() { return db().scalar(QStringLiteral("select count(*) from fb_uzp")).toInt(); }
    // Journal rows as "text|login|sync", oldest first.
    static QStringList journal()
    {
        // Entries with the same time are put in order by their text, which keeps the result fixed
        // when two carry the same stamp.
        const vessar::db::Result r = db().query(QStringLiteral("select evnt,usr,sync from fb_syl order by ev_t, evnt"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString() + QLatin1Char('|') + r.value(i, 1).toString() + QLatin1Char('|')
                    + r.value(i, 2).toString();
        return out;
    }
    int rowOf(const QString& login) const { return p->accountGrid->FindRow(AccountsPanel::ColLogin, login); }
    // Row 0 is the header and a missing login gives -1, so a valid row is above 0. A failed
    // assertion leaves only this helper; the test itself goes on. Choosing the row also brings the
    // edit page forward and loads the account into it.
    void select(const QString& login)
    {
        const int row = rowOf(login);
        ASSERT_GT(row, 0) << login.toStdString();
        p->accountGrid->SetRow(row);
        p->onAccountChosen(row);
    }
    // Item numbers are one less than the stored type: item 1 is saved as u_type 2, item 2 as 3 and
    // item 3 as 4. A chooser other than that of the add page is taken for the one of the edit
    // page.
    void chooseType(QComboBox* chooser, int item)
    {
        chooser->setCurrentIndex(item);
        chooser == p->addTypeChooser ? p->onAddTypeChanged() : p->onEditTypeChanged();
    }
    // The operator unticks the "Все" box of a department or device list.
    void untick(QCheckBox* box, DepartmentPickerMode list)
    {
        box->setChecked(false);
        p->onAllDepartmentsClicked(list);
    }
    void untick(QCheckBox* box, DevicePickerMode list)
    {
        box->setChecked(false);
        p->onAllDevicesClicked(list);
    }
    // The department picker chooses the department of that name.
    void pickDepartment(DepartmentPickerMode list, const QString& name)
    {
        // The name is captured by value, and the first department that bears it is chosen. A FAIL
        // inside the lambda leaves only the lambda; the runner then rejects the window.
        m_onDialog = [name](QDialog* d) {
            auto* w = qobject_cast<DepartmentPickerDialog*>(d);
            ASSERT_NE(w, nullptr);
            for (QTreeWidgetItemIterator it(w->departmentTree); *it; ++it)
                if ((*it)->text(0) == name) {
                    w->departmentTree->setCurrentItem(*it);
                    w->onDepartmentDoubleClicked();
                    return;
                }
            FAIL() << "no department " << name.toStdString();
        };
        p->onAddDepartment(list);
        m_onDialog = nullptr;
    }
    // The device picker ticks exactly the controllers with these ids and applies.
    void pickDevices(const std::function<void()>& open, const QStringList& ids)
    {
        // Everything is unticked first, so that the result does not depend on what the list held
        // before. An item reads "[00:00:3A:1B:2C:01] Главный вход": the 17 characters after the
        // bracket are the address, which without colons is the id 00003A1B2C01.
        m_onDialog = [ids](QDialog* d) {
            auto* w = qobject_cast<DevicePickerDialog*>(d);
            ASSERT_NE(w, nullptr);
            w->onUncheckAll();
            for (int i = 0; i < w->deviceList->count(); ++i)
                if (ids.contains(RemoveColons(w->deviceList->item(i)->text().mid(1, 17))))
                    w->deviceList->item(i)->setCheckState(Qt::Checked);
            w->onApply();
        };
        open();
        m_onDialog = nullptr;
    }
    // The rights window clears these boxes (controller id, column) and applies.
    void editRights(const std::function<void()>& open, const QVector<std::pair<QString, int>>& cleared)
    {
        // Only the named boxes are cleared. The others keep the state in which the window opened:
        // ticked where no rights are stored, otherwise as stored.
        m_onDialog = [cleared](QDialog* d) {
            auto* w = qobject_cast<ControllerRightsDialog*>(d);
            ASSERT_NE(w, nullptr);
            for (const auto& [id, col] : cleared)
                w->rightsGrid->SetCheckBoxState(col, w->rightsGrid->FindRow(ControllerRightsDialog::ColId, id), false);
            w->onApply();
        };
        open();
        m_onDialog = nullptr;
    }
    void fillAddPage(const QString& login, const QString& password, const QString& confirmation, const QString& key = {})
    {
        p->addLoginEdit->setText(login);
        p->addPasswordEdit->setText(password);
        p->addConfirmationEdit->setText(confirmation);
        p->addKeyEdit->setText(key);
    }
    static void expectMessage(const MessageScript& s, const QString& text, const QString& caption, Icon icon)
    {
        // Exactly one message may have been shown. The assertion on the count also keeps the lines
        // below from reading a record that does not exist.
        ASSERT_EQ(s.records().size(), 1u) << s.texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(s.records()[0].text, text);
        EXPECT_EQ(s.records()[0].caption, caption);
        EXPECT_EQ(s.records()[0].icon, icon);
    }

    std::unique_ptr<vessar::mainwindow::MainWindow> m_window;
    AccountsPanel* p = nullptr;
    std::function<void(QDialog*)> m_onDialog;
    int m_dialogs = 0;
};

} // namespace

TEST_F(AccountsSection, OpeningTheSectionListsTheAccountsWithoutASelection)
{
    // With the edit page in front beforehand, the check shows that OpenSection itself returns to
    // the first tab.
    p->pager->setCurrentIndex(1);
    p->OpenSection();
    EXPECT_EQ(p->pager->currentIndex(), 0);
    EXPECT_EQ(p->pager->tabText(0), QStringLiteral("Добавить учетную запись"));
    EXPECT_EQ(p->pager->tabText(1), QStringLiteral("Изменить / удалить учетную запись"));
    ASSERT_EQ(p->accountGrid->DataRowCount(), 2);
    EXPECT_EQ(p->accountGrid->RowCells(1).mid(0, 3), (QStringList{"admin", "*********", "Администратор"}));
    EXPECT_EQ(p->accountGrid->RowCells(2).mid(0, 4), (QStringList{"operator", "*********", "Наблюдатель", "0000"}));
    // The grid rows carry more than is shown: column 3 holds u_set, "0000" for the observer, but
    // only the columns 0 to 2 are visible, and the password column shows asterisks instead of the
    // digest.
    EXPECT_EQ(p->accountGrid->VisibleColumns(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(p->accountGrid->Row(), -1);
    EXPECT_EQ(p->addTypeChooser->currentText(), QStringLiteral("Администратор"));
    EXPECT_TRUE(p->addPersonnelBox->isHidden() && p->addObserverBox->isHidden() && p->addAnalystBox->isHidden());
    EXPECT_TRUE(p->addKeyEdit->isHidden());

    // Choosing a type shows only its box.
    chooseType(p->addTypeChooser, 3);
    EXPECT_TRUE(p->addAnalystBox->isVisible());
    EXPECT_FALSE(p->addPersonnelBox->isVisible() || p->addObserverBox->isVisible());
    chooseType(p->addTypeChooser, 4);
    EXPECT_FALSE(p->addPersonnelBox->isVisible() || p->addObserverBox->isVisible() || p->addAnalystBox->isVisible());
}

TEST_F(AccountsSection, AddChecksComeInTheirOrderAndWriteNothing)
{
    // This gives admin a key, so that the case with 123456 collides. The key field is hidden on
    // the add page, yet what it holds is checked all the same.
    db().exec(QStringLiteral("update fb_uzp set u_key='123456' where u_login='admin'"));
    p->zapoln_grid3(QString());
    struct Case {
        const char* login;
        const char* password;
        const char* confirmation;
        const char* key;
        const char* text;
    };
    // Several cases break more than one rule at once, and the expected text is that of the rule
    // checked first. In the first case the login is empty, the passwords differ and the key is too
    // short, yet only the login is named. A change in the order of the checks therefore shows up
    // here, even if each check still works by itself.
    const Case cases[] = {
        {"", "x", "y", "1", texts::kEmptyLogin},
        {"ADMIN", "x", "y", "1", texts::kLoginTaken},          // letter case does not matter
        {"OpErAtOr", "x", "x", "", texts::kLoginTaken},
        {"new 1", "x", "y", "123", texts::kKeyTooShort},       // the key before the passwords
        {"new 1", "x", "y", "123456", texts::kKeyTaken},
        {"new 1", "x", "y", "", texts::kPasswordMismatch},     // the passwords before the login's characters
        {"new 1", "x", "x", "", texts::kInvalidLogin},
        {"new.1", "x", "x", "", texts::kInvalidLogin},
        {"new1", "x y", "x y", "", texts::kInvalidLoginOrPassword},
        {"new1", "пароль-1", "пароль-1", "", texts::kInvalidLoginOrPassword},
        {"new1", "", "", "", texts::kEmptyPassword},
        {"new1", "Secret", "secret", "", texts::kPasswordMismatch}, // case-sensitive
    };
    for (const Case& c : cases) {
        MessageScript script;
        fillAddPage(u8(c.login), u8(c.password), u8(c.confirmation), u8(c.key));
        p->onAddAccount();
        SCOPED_TRACE(c.login);
        expectMessage(script, u8(c.text), QStringLiteral("Ошибка"), Icon::Critical);
        EXPECT_EQ(p->addLoginEdit->text(), u8(c.login)); // the page keeps what was typed
    }
    EXPECT_EQ(accountCount(), 2);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(AccountsSection, AddAPersonnelOfficerWithDepartmentsAndDevices)
{
    MessageScript script;
    fillAddPage(QStringLiteral("Кадровик_1"), QStringLiteral("Пароль_1"), QStringLiteral("Пароль_1"));
    chooseType(p->addTypeChooser, 1);
    ASSERT_TRUE(p->addPersonnelBox->isVisible());
    EXPECT_TRUE(p->addPersonnelAllDepartments->isChecked());
    EXPECT_FALSE(p->addPersonnelDepartmentAdd->isEnabled());
    p->addLoadProhibitionChooser->setCurrentIndex(1); // "да": loads forbidden

    untick(p->addPersonnelAllDepartments, DepartmentPickerMode::PersonnelAdd);
    EXPECT_TRUE(p->addPersonnelDepartmentAdd->isEnabled());
    pickDepartment(DepartmentPickerMode::PersonnelAdd, QStringLiteral("Бухгалтерия"));
    pickDepartment(DepartmentPickerMode::PersonnelAdd, QStringLiteral("Группа технической поддержки"));
    pickDepartment(DepartmentPickerMode::PersonnelAdd, QStringLiteral("Бухгалтерия")); // shown twice, stored once
    EXPECT_EQ(p->addPersonnelDepartments->count(), 3);
    EXPECT_EQ(p->addPersonnelDepartmentIds->item(1)->text(), QStringLiteral("1690000000006"));

    untick(p->addPersonnelAllDevices, DevicePickerMode::PersonnelAdd);
    pickDevices([this] { p->onEditDeviceList(DevicePickerMode::PersonnelAdd); }, {"00003A1B2C01", "00003C1B2C03"});
    ASSERT_EQ(p->addPersonnelDevices->count(), 2);
    EXPECT_EQ(p->addPersonnelDevices->item(0)->text(), QStringLiteral("[00:00:3A:1B:2C:01] Главный вход"));
    // The ids are kept as one string with a comma after each, the last included, and this form
    // goes to u_dlist unchanged. The department ids in u_set2 are joined without a trailing comma,
    // and the one chosen twice, 1690000000002, appears once.
    EXPECT_EQ(p->addPersonnelDeviceIds, QStringLiteral("00003A1B2C01,00003C1B2C03,"));

    p->onAddAccount();
    expectMessage(script, QStringLiteral("Новая учетная запись успешно добавлена!"),
                  QStringLiteral("Добавить новую учетную запись"), Icon::Information);
    const auto a = account(QStringLiteral("Кадровик_1"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_pass, digest(QStringLiteral("Пароль_1")));
    EXPECT_EQ(a->u_type, 2);
    EXPECT_EQ(a->u_set, QStringLiteral("1"));
    EXPECT_EQ(a->u_set2, QStringLiteral("1690000000002,1690000000006"));
    EXPECT_EQ(a->u_set3, QString()); // a new personnel officer is always asked before archiving
    EXPECT_EQ(a->u_dlist, QStringLiteral("00003A1B2C01,00003C1B2C03,"));
    EXPECT_TRUE(a->u_dvsr.isEmpty());
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Добавлена новая учетная запись \"Кадровик_1\"|admin|1")});

    // The grid shows the new account selected; the add page is back at its start.
    EXPECT_EQ(p->SelectedLogin(), QStringLiteral("Кадровик_1"));
    // The new account is selected in the grid without bringing the edit page forward, which
    // choosing its row would have done.
    EXPECT_EQ(p->pager->currentIndex(), 0);
    EXPECT_TRUE(p->addLoginEdit->text().isEmpty() && p->addPasswordEdit->text().isEmpty() && p->addConfirmationEdit->text().isEmpty());
    EXPECT_EQ(p->addTypeChooser->currentIndex(), 0);
    EXPECT_EQ(p->addLoadProhibitionChooser->currentIndex(), 0);
    EXPECT_TRUE(p->addPersonnelBox->isHidden());
    EXPECT_EQ(p->addPersonnelDepartments->count(), 0);
    EXPECT_EQ(p->addPersonnelDepartmentIds->count(), 0);
    EXPECT_TRUE(p->addPersonnelAllDepartments->isChecked());
    EXPECT_FALSE(p->addPersonnelDepartmentAdd->isEnabled());
    EXPECT_EQ(p->addPersonnelDevices->count(), 0);
    EXPECT_TRUE(p->addPersonnelDeviceIds.isEmpty());
    EXPECT_TRUE(p->addPersonnelAllDevices->isChecked());
    EXPECT_FALSE(p->addPersonnelDevicesEdit->isEnabled());

    // Switching to the edit page by its tab shows this account whole, and a save keeps its lists.
    script.clear();
    p->pager->setCurrentIndex(1);
    EXPECT_EQ(p->editLoginEdit->text(), QStringLiteral("Кадровик_1"));
    EXPECT_EQ(p->editPasswordEdit->text(), QStringLiteral("[oldpass]"));
    EXPECT_TRUE(p->editPersonnelBox->isVisibleTo(p));
    EXPECT_EQ(p->editPersonnelDepartments->count(), 2);
    EXPECT_EQ(p->editPersonnelDevices->count(), 2);
    EXPECT_EQ(p->editLoadProhibitionChooser->currentIndex(), 1);
    // The archive mode goes to u_set3 by its item number, as the load prohibition goes to u_set.
    // The password fields still hold "[oldpass]", which means unchanged, so u_pass has to stay the
    // same through this save.
    p->editArchiveModeChooser->setCurrentIndex(2);
    p->onSaveAccount();
    expectMessage(script, QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Сохранение"), Icon::Information);
    const auto saved = account(QStringLiteral("Кадровик_1"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->u_set2, a->u_set2);
    EXPECT_EQ(saved->u_dlist, a->u_dlist);
    EXPECT_EQ(saved->u_set, QStringLiteral("1"));
    EXPECT_EQ(saved->u_set3, QStringLiteral("2"));
    EXPECT_EQ(saved->u_pass, a->u_pass);
}

TEST_F(AccountsSection, DepartmentAndDeviceListEditors)
{
    chooseType(p->addTypeChooser, 3); // analyst
    untick(p->addAnalystAllDepartments, DepartmentPickerMode::AnalystAdd);
    // Names and ids are held in two lists matched by position, so both are filled up to the limit.
    // At the limit the picker is not even opened, which m_dialogs shows.
    for (int i = 0; i < kMaxAccountDepartments; ++i) {
        p->addAnalystDepartments->addItem(QStringLiteral("d%1").arg(i));
        p->addAnalystDepartmentIds->addItem(QStringLiteral("%1").arg(1690000000100 + i));
    }
    p->onAddDepartment(DepartmentPickerMode::AnalystAdd); // a full list ignores "Добавить"
    EXPECT_EQ(m_dialogs, 0);

    // "Удалить выбранное" removes the name and the id at the same place; nothing without a selection.
    p->addAnalystDepartments->clearSelection();
    p->onRemoveDepartment(DepartmentPickerMode::AnalystAdd);
    EXPECT_EQ(p->addAnalystDepartments->count(), 15);
    p->addAnalystDepartments->setCurrentRow(3);
    p->onRemoveDepartment(DepartmentPickerMode::AnalystAdd);
    EXPECT_EQ(p->addAnalystDepartments->count(), 14);
    // Removing row 3 took the id ending in 103 out of the id list as well, so 104 has moved up
    // into its place. If only one list were shortened, the later names would stand beside the ids
    // of their neighbours.
    EXPECT_EQ(p->addAnalystDepartmentIds->item(3)->text(), QStringLiteral("1690000000104"));

    // Ticking "Все" empties both lists and disables them.
    p->addAnalystAllDepartments->setChecked(true);
    p->onAllDepartmentsClicked(DepartmentPickerMode::AnalystAdd);
    EXPECT_EQ(p->addAnalystDepartments->count(), 0);
    EXPECT_EQ(p->addAnalystDepartmentIds->count(), 0);
    EXPECT_FALSE(p->addAnalystDepartments->isEnabled() || p->addAnalystDepartmentAdd->isEnabled() || p->addAnalystDepartmentRemove->isEnabled());

    // Devices chosen and then "Все" ticked again: an empty u_dlist is stored.
    untick(p->addAnalystAllDevices, DevicePickerMode::AnalystAdd);
    pickDevices([this] { p->onEditDeviceList(DevicePickerMode::AnalystAdd); }, {"00003A1B2C05"});
    EXPECT_EQ(p->addAnalystDevices->count(), 1);
    // A cancelled picker changes nothing.
    m_onDialog = [](QDialog* d) { qobject_cast<DevicePickerDialog*>(d)->onCheckAll(); };
    // The script ticks every controller but does not apply, so the runner rejects the window and
    // the one controller chosen earlier must remain.
    p->onEditDeviceList(DevicePickerMode::AnalystAdd);
    m_onDialog = nullptr;
    EXPECT_EQ(p->addAnalystDeviceIds, QStringLiteral("00003A1B2C05,"));
    p->addAnalystAllDevices->setChecked(true);
    p->onAllDevicesClicked(DevicePickerMode::AnalystAdd);
    EXPECT_TRUE(p->addAnalystDeviceIds.isEmpty());
    EXPECT_EQ(p->addAnalystDevices->count(), 0);

    MessageScript script;
    fillAddPage(QStringLiteral("analyst"), QStringLiteral("a1"), QStringLiteral("a1"));
    p->onAddAccount();
    const auto a = account(QStringLiteral("analyst"));
    ASSERT_TRUE(a.has_value());
    // With "Все" ticked for both lists, u_set2 and u_dlist are stored empty: an empty list stands
    // for no restriction, not for no access.
    EXPECT_EQ(a->u_type, 4);
    EXPECT_EQ(a->u_set, QString());
    EXPECT_EQ(a->u_set2, QString());
    EXPECT_EQ(a->u_dlist, QString());
}

TEST_F(AccountsSection, AddAnObserverWithScheduleScopeAndRights)
{
    // Until the people register supplies its picker, the people button stays disabled with a hint.
    chooseType(p->addTypeChooser, 2);
    ASSERT_TRUE(p->addObserverBox->isVisible());
    p->addScopeChooser->setCurrentIndex(1);
    p->onAddScopeChanged();
    EXPECT_FALSE(p->addPeopleButton->isEnabled());
    EXPECT_FALSE(p->addPeopleButton->toolTip().isEmpty());

    int picked = 0;
    // This picker gets the mode of the page, the panel, the ids chosen so far and a callback. It
    // answers through the callback with the ids in one string and their number; the panel puts the
    // ids into addPersonIds and shows the number on the button.
    SetAccountsPeoplePicker([&](const QString& mode, QWidget* panel, const QString& personIds, const auto& apply) {
        ++picked;
        EXPECT_EQ(mode, QStringLiteral("dops3_add"));
        EXPECT_EQ(panel, p);
        EXPECT_TRUE(personIds.isEmpty());
        apply(kPersonA + kPersonB, 2);
    });

    // Mode "показывать только в рабочее время графика": the schedule chooser appears.
    p->addConfirmModeChooser->setCurrentIndex(2);
    p->onAddConfirmModeChanged();
    ASSERT_TRUE(p->addScheduleChooser->isVisible());
    const int year = QDate::currentDate().year();
    // Next year's schedule stands first, and the second item is the one whose id 1690000000701
    // ends up in u_set2. The pattern below has %1 twice, and arg() puts the year into both places.
    ASSERT_EQ(p->addScheduleChooser->count(), 2);
    EXPECT_EQ(p->addScheduleChooser->itemText(0), QStringLiteral("[%1] Пятидневка %1").arg(year + 1));
    EXPECT_EQ(p->addScheduleChooser->currentIndex(), 0);
    p->addScheduleChooser->setCurrentIndex(1);
    EXPECT_TRUE(p->addScopeChooser->isVisible());
    // Switching to this mode puts the scope back to 0, although 1 was chosen above, and the people
    // button is disabled with it. The scope therefore has to be chosen after the mode.
    EXPECT_EQ(p->addScopeChooser->currentIndex(), 0);
    EXPECT_FALSE(p->addPeopleButton->isEnabled());

    p->addScopeChooser->setCurrentIndex(2);
    p->onAddScopeChanged();
    EXPECT_TRUE(p->addPeopleButton->isEnabled());
    p->onAddPickPeople();
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(p->addPersonIds->text(), kPersonA + kPersonB);
    EXPECT_EQ(p->addPeopleButton->text(), QStringLiteral("2"));
    p->addExtraItemChooser->setCurrentIndex(11);

    // Each right is one bit, the first column the lowest, and all six make 3F. Clearing the first
    // gives 3F - 01 = 3E, clearing the sixth 3F - 20 = 1F. The text holds 12 characters of id and
    // four hex digits for each controller that lacks a right, and its order does not follow the
    // order of clearing.
    editRights([this] { p->onAddControllerRights(); }, {{"00003C1B2C03", ControllerRightsDialog::ColFirstRight},
                                                        {"00003A1B2C05", ControllerRightsDialog::ColFirstRight + 5}});
    EXPECT_TRUE(p->addRightsEdited);
    EXPECT_EQ(p->addRightsText, QStringLiteral("00003A1B2C05001F00003C1B2C03003E"));

    MessageScript script;
    fillAddPage(QStringLiteral("наблюдатель"), QStringLiteral("n1"), QStringLiteral("n1"));
    p->onAddAccount();
    const auto a = account(QStringLiteral("наблюдатель"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_type, 3);
    // u_set is read by position: status 0, confirmation mode 2 and extra item 11 in two digits.
    // u_set2 is the id of the schedule, and u_set3 is the scope, a bar and the joined person ids.
    EXPECT_EQ(a->u_set, QStringLiteral("0211"));
    EXPECT_EQ(a->u_set2, QStringLiteral("1690000000701"));
    EXPECT_EQ(a->u_set3, QStringLiteral("2|") + kPersonA + kPersonB);
    EXPECT_EQ(a->u_dlist, QString());
    EXPECT_EQ(a->u_dvsr, EncodeDeviceRights({{"00003A1B2C05", 0x1F}, {"00003C1B2C03", 0x3E}}));
    // What was entered for this account is reset after the add, or the rights and people of this
    // observer would pass to the next one added.
    EXPECT_FALSE(p->addRightsEdited);
    EXPECT_TRUE(p->addRightsText.isEmpty());
    EXPECT_EQ(p->addPeopleButton->text(), QStringLiteral("0"));
    EXPECT_TRUE(p->addPersonIds->text().isEmpty());
    EXPECT_TRUE(p->addScheduleChooser->isHidden());

    // Mode "не показывать" hides the scope; rights left untouched store no u_dvsr.
    chooseType(p->addTypeChooser, 2);
    p->addConfirmModeChooser->setCurrentIndex(1);
    p->onAddConfirmModeChanged();
    EXPECT_FALSE(p->addScopeChooser->isVisible() || p->addPeopleButton->isVisible() || p->addScheduleChooser->isVisible());
    // The window is applied without clearing a box. With every right granted there is nothing to
    // record, so u_dvsr stays empty.
    editRights([this] { p->onAddControllerRights(); }, {});
    fillAddPage(QStringLiteral("obs2"), QStringLiteral("n1"), QStringLiteral("n1"));
    p->onAddAccount();
    const auto b = account(QStringLiteral("obs2"));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->u_set, QStringLiteral("0100"));
    EXPECT_EQ(b->u_set2, QString());
    EXPECT_EQ(b->u_set3, QString());
    EXPECT_TRUE(b->u_dvsr.isEmpty());
}

// "только для выбранных" with nobody chosen would be stored as "для всех пользователей": refused
// until people are chosen, on both pages; the other scopes and the mode "не показывать" need nobody.
TEST_F(AccountsSection, WindowOnlyForChosenPeopleNeedsPeopleChosen)
{
    SetAccountsPeoplePicker([](const QString&, QWidget*, const QString&, const auto& apply) { apply(kPersonA, 1); });
    struct Case {
        int mode;
        int scope;
        bool pick;
        const char* refusal; // nullptr: saved
        QString uSet3;
    };
    const Case cases[] = {
        {0, 2, false, texts::kNoPersonsChosen, {}},
        {4, 2, false, texts::kNoPersonsChosen, {}},
        {0, 2, true, nullptr, QStringLiteral("2|") + kPersonA},
        {0, 1, false, nullptr, {}}, // everybody but nobody: everybody
        {0, 0, false, nullptr, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool edit : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " scope " << c.scope << " pick " << c.pick
                                            << (edit ? " edit" : " add"));
            // Every case runs on both pages under a login of its own, so that a row left by an
            // earlier case cannot pass for the result of this one. On the edit page it is the row
            // operator that gets the new login.
            const QString login = QStringLiteral("obs") + QString::number(++n);
            if (edit) {
                select(QStringLiteral("operator"));
                chooseType(p->editTypeChooser, 2);
                p->editLoginEdit->setText(login);
                p->editConfirmModeChooser->setCurrentIndex(c.mode);
                p->onEditConfirmModeChanged();
                p->editScopeChooser->setCurrentIndex(c.scope);
                p->onEditScopeChanged();
                if (c.pick)
                    p->onEditPickPeople();
            } else {
                chooseType(p->addTypeChooser, 2);
                p->addConfirmModeChooser->setCurrentIndex(c.mode);
                p->onAddConfirmModeChanged();
                p->addScopeChooser->setCurrentIndex(c.scope);
                p->onAddScopeChanged();
                if (c.pick)
                    p->onAddPickPeople();
                fillAddPage(login, QStringLiteral("n1"), QStringLiteral("n1"));
            }
            MessageScript script;
            edit ? p->onSaveAccount() : p->onAddAccount();
            // After a refusal no row may bear the new login. The operator row has then kept its
            // name, so the next edit case finds it without the renaming done further down.
            if (c.refusal) {
                expectMessage(script, u8(c.refusal), QStringLiteral("Ошибка"), Icon::Critical);
                EXPECT_FALSE(account(login).has_value());
                EXPECT_EQ((edit ? p->editScopeChooser : p->addScopeChooser)->currentIndex(), c.scope);
                continue;
            }
            const auto a = account(login);
            ASSERT_TRUE(a.has_value());
            EXPECT_EQ(a->u_set3, c.uSet3);
            if (edit) { // back to the name the next case selects
                db().exec(QStringLiteral("update fb_uzp set u_login='operator' where u_login=:l"), {{"l", login}});
                p->zapoln_grid3(QString());
            }
        }
    }

    // With the mode "не показывать" the hidden scope plays no part.
    chooseType(p->addTypeChooser, 2);
    // The order is reversed here: scope 2 is chosen first and the mode then hides it. Nobody has
    // been picked, and the save still goes through with an empty u_set3.
    p->addScopeChooser->setCurrentIndex(2);
    p->addConfirmModeChooser->setCurrentIndex(1);
    p->onAddConfirmModeChanged();
    fillAddPage(QStringLiteral("obs_never"), QStringLiteral("n1"), QStringLiteral("n1"));
    MessageScript script;
    p->onAddAccount();
    ASSERT_TRUE(account(QStringLiteral("obs_never")).has_value());
    EXPECT_EQ(account(QStringLiteral("obs_never"))->u_set3, QString());
}

// A schedule mode whose schedules cannot be read: the error is shown where it happened and the
// box stays as it was.
TEST_F(AccountsSection, ADatabaseFailureWhileChoosingAScheduleModeIsShown)
{
    chooseType(p->addTypeChooser, 2);
    MessageScript script;
    // With the connections closed the handler cannot read the schedules. The error must not escape
    // from onAddConfirmModeChanged, and the schedule chooser stays hidden instead of appearing
    // empty. TearDown closes the connections once more, so a second close has to be tolerated.
    CloseMainConnections();
    p->addConfirmModeChooser->setCurrentIndex(2);
    EXPECT_NO_THROW(p->onAddConfirmModeChanged());
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(script.records()[0].icon, Icon::Critical);
    EXPECT_TRUE(p->addScheduleChooser->isHidden());
}

TEST_F(AccountsSection, ChangeWithAndWithoutANewPassword)
{
    select(QStringLiteral("operator"));
    EXPECT_EQ(p->pager->currentIndex(), 1);
    EXPECT_EQ(p->editLoginEdit->text(), QStringLiteral("operator"));
    EXPECT_EQ(p->editPasswordEdit->text(), QStringLiteral("[oldpass]"));
    EXPECT_EQ(p->editConfirmationEdit->text(), QStringLiteral("[oldpass]"));
    EXPECT_EQ(p->editTypeChooser->currentIndex(), 2);
    EXPECT_TRUE(p->editObserverBox->isVisible());

    MessageScript script;
    // Login and extra item change while both password fields keep "[oldpass]"; the digest must
    // then stay as it is rather than become that of the placeholder.
    p->editLoginEdit->setText(QStringLiteral("оператор_2"));
    p->editExtraItemChooser->setCurrentIndex(4);
    p->onSaveAccount();
    expectMessage(script, QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Сохранение"), Icon::Information);
    EXPECT_FALSE(account(QStringLiteral("operator")).has_value());
    auto a = account(QStringLiteral("оператор_2"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_pass, kOperatorDigest);
    EXPECT_EQ(a->u_set, QStringLiteral("0004"));
    EXPECT_EQ(p->SelectedLogin(), QStringLiteral("оператор_2"));
    EXPECT_EQ(vessar::session::state().operatorLogin(), QStringLiteral("admin"));

    // A new password with "[oldpass]" left in the confirmation is a mismatch.
    script.clear();
    p->editPasswordEdit->setText(QStringLiteral("новый_1"));
    p->onSaveAccount();
    expectMessage(script, u8(texts::kPasswordMismatch), QStringLiteral("Ошибка"), Icon::Critical);

    script.clear();
    p->editConfirmationEdit->setText(QStringLiteral("новый_1"));
    p->onSaveAccount();
    a = account(QStringLiteral("оператор_2"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_pass, digest(QStringLiteral("новый_1")));
    // The refused save left no entry. In the second entry the old name equals the new one, as only
    // the password changed in that save.
    EXPECT_EQ(journal(), (QStringList{
                             QStringLiteral("Изменена учетная запись \"оператор_2\" (старое имя \"operator\")|admin|1"),
                             QStringLiteral("Изменена учетная запись \"оператор_2\" (старое имя \"оператор_2\")|admin|1"),
                         }));
}

TEST_F(AccountsSection, SaveChecksComeInTheirOrder)
{
    db().exec(QStringLiteral("update fb_uzp set u_key='123456' where u_login='admin'"));
    db().exec(QStringLiteral("update fb_uzp set u_key='654321' where u_login='operator'"));
    p->zapoln_grid3(QString());
    struct Case {
        const char* login;
        const char* password;
        const char* confirmation;
        const char* key;
        const char* text;
    };
    // As on the add page, the first broken rule gives the text, but a login with a space is
    // reported here with the text for login or password. The last case saves with "[oldpass]" in
    // both fields, so the placeholder passes the password checks. It also shows that an account
    // does not collide with its own login or its own key, and that a change of letter case alone
    // is stored.
    const Case cases[] = {
        {"", "a", "b", "1", texts::kEmptyLogin},
        {"Admin", "a", "b", "1", texts::kLoginTaken},
        {"op 1", "a", "b", "12", texts::kKeyTooShort},
        {"op 1", "a", "b", "123456", texts::kKeyTaken},
        {"op 1", "a", "b", "", texts::kPasswordMismatch},
        {"op 1", "[oldpass]", "[oldpass]", "", texts::kInvalidLoginOrPassword},
        {"op1", "a b", "a b", "", texts::kInvalidLoginOrPassword},
        {"op1", "", "", "", texts::kEmptyPassword},
        {"OPERATOR", "[oldpass]", "[oldpass]", "654321", nullptr}, // its own login in another case, its own key
    };
    for (const Case& c : cases) {
        // Choosing the row again loads the stored values, which wipes out what the refused case
        // before it left in the fields.
        select(QStringLiteral("operator"));
        MessageScript script;
        p->editLoginEdit->setText(u8(c.login));
        p->editPasswordEdit->setText(u8(c.password));
        p->editConfirmationEdit->setText(u8(c.confirmation));
        p->editKeyEdit->setText(u8(c.key));
        p->onSaveAccount();
        SCOPED_TRACE(c.login);
        if (c.text)
            expectMessage(script, u8(c.text), QStringLiteral("Ошибка"), Icon::Critical);
        else
            expectMessage(script, QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Сохранение"),
                          Icon::Information);
    }
    EXPECT_EQ(journal().size(), 1);
    const auto a = account(QStringLiteral("operator"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_login, QStringLiteral("OPERATOR"));
    EXPECT_EQ(a->u_pass, kOperatorDigest);
    EXPECT_EQ(a->u_key, QStringLiteral("654321"));

    // With no row chosen there is nothing to save or delete.
    p->zapoln_grid3(QString());
    MessageScript script;
    p->onSaveAccount();
    p->onDeleteAccount();
    EXPECT_EQ(script.texts(), (QStringList{u8(texts::kNothingSelected), u8(texts::kNothingSelected)}));
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(AccountsSection, TheLastAdministratorAndTheAccountInUseStay)
{
    const QString lastAdmin = u8(texts::kNoAdministratorLeft);
    // Logged in as the observer: the only administrator may be neither retyped nor deleted.
    vessar::session::state().setOperatorLogin(QStringLiteral("operator"));
    select(QStringLiteral("admin"));
    // Item 1 would make the administrator a personnel officer and leave no account of type 1. The
    // refusal comes under the caption "Внимание" with the information icon, not as an error, and
    // the stored type remains 1.
    chooseType(p->editTypeChooser, 1);
    {
        MessageScript script;
        p->onSaveAccount();
        expectMessage(script, lastAdmin, QStringLiteral("Внимание"), Icon::Information);
    }
    {
        MessageScript script; // "No" ends without a word
        p->onDeleteAccount();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Вы действительно хотите удалить учетную запись \"admin\"?")});
        EXPECT_EQ(script.records()[0].caption, QStringLiteral("Удалить учетную запись"));
        EXPECT_EQ(script.records()[0].icon, Icon::Question);
    }
    {
        MessageScript script; // refused after the question
        // The prepared answer is used up by the question. The rule is checked only after Yes, so
        // the question is the first record and the refusal the second.
        script.answer(Button::Yes);
        p->onDeleteAccount();
        ASSERT_EQ(script.records().size(), 2u);
        EXPECT_EQ(script.records()[1].text, lastAdmin);
        EXPECT_EQ(script.records()[1].caption, QStringLiteral("Внимание"));
    }
    EXPECT_EQ(account(QStringLiteral("admin"))->u_type, 1);

    // Logged in as admin with a second administrator: his own account is still neither demoted
    // nor deleted.
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type) values ('root',:p,1)"), {{"p", kAdminDigest}});
    p->zapoln_grid3(QString());
    // The session login is written in another letter case than the row's, and the operator's own
    // account has to be recognised all the same. With root present the rule about the last
    // administrator no longer holds the change back, so the refusal must come from the rule about
    // the own account.
    vessar::session::state().setOperatorLogin(QStringLiteral("ADMIN"));
    select(QStringLiteral("admin"));
    chooseType(p->editTypeChooser, 1);
    {
        MessageScript script;
        p->onSaveAccount();
        expectMessage(script, u8(texts::kOwnTypeChange), QStringLiteral("Внимание"), Icon::Information);
    }
    {
        MessageScript script;
        script.answer(Button::Yes);
        p->onDeleteAccount();
        ASSERT_EQ(script.records().size(), 2u);
        EXPECT_EQ(script.records()[1].text, u8(texts::kOwnDelete));
    }
    EXPECT_EQ(account(QStringLiteral("admin"))->u_type, 1);
    EXPECT_TRUE(journal().isEmpty());

    // Another operator may demote it while root remains, and a non-administrator may be deleted.
    vessar::session::state().setOperatorLogin(QStringLiteral("root"));
    select(QStringLiteral("admin"));
    // Item 3 is stored as type 4. Root stays an administrator and is the one logged in, so neither
    // rule stands in the way any more.
    chooseType(p->editTypeChooser, 3);
    {
        MessageScript script;
        p->onSaveAccount();
        EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    }
    EXPECT_EQ(account(QStringLiteral("admin"))->u_type, 4);
    select(QStringLiteral("operator"));
    {
        MessageScript script;
        script.answer(Button::Yes);
        p->onDeleteAccount();
        // A deletion that succeeds shows no message of its own: the question is the only record.
        EXPECT_EQ(script.records().size(), 1u);
    }
    EXPECT_FALSE(account(QStringLiteral("operator")).has_value());
    EXPECT_EQ(p->accountGrid->Row(), -1);
    EXPECT_EQ(rowOf(QStringLiteral("operator")), -1);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("Изменена учетная запись \"admin\" (старое имя \"admin\")|root|1"),
                                      QStringLiteral("Удалена учетная запись \"operator\"|root|1")}));
}

TEST_F(AccountsSection, RenamingTheLoggedInOperatorChangesTheSessionLogin)
{
    vessar::ui::StatusBar* bar = m_window->statusPanels();
    select(QStringLiteral("admin"));
    p->editLoginEdit->setText(QStringLiteral("Главный<админ>"));
    {
        MessageScript script;
        p->onSaveAccount();
        expectMessage(script, u8(texts::kInvalidLoginOrPassword), QStringLiteral("Ошибка"), Icon::Critical);
    }
    p->editLoginEdit->setText(QStringLiteral("Главный_админ"));
    {
        MessageScript script;
        p->onSaveAccount();
    }
    // Renaming the own account has to reach three places: the row, the session state and panel 7
    // of the status bar. The journal entry of the rename itself still bears the old login, and
    // entries written later bear the new one.
    EXPECT_EQ(vessar::session::state().operatorLogin(), QStringLiteral("Главный_админ"));
    EXPECT_EQ(bar->PanelText(7), QStringLiteral("Главный_админ"));
    EXPECT_EQ(account(QStringLiteral("Главный_админ"))->u_pass, kAdminDigest);

    // Later entries carry the new login.
    select(QStringLiteral("operator"));
    {
        MessageScript script;
        script.answer(Button::Yes);
        p->onDeleteAccount();
    }
    EXPECT_EQ(journal(),
              (QStringList{QStringLiteral("Изменена учетная запись \"Главный_админ\" (старое имя \"admin\")|admin|1"),
                           QStringLiteral("Удалена учетная запись \"operator\"|Главный_админ|1")}));

    // Renaming another account leaves the session login alone.
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type) values ('admin',:p,3)"), {{"p", kAdminDigest}});
    // This new account has the login that the session used to have. Editing it is no longer
    // editing the own account, so the session login must not follow it.
    p->zapoln_grid3(QString());
    select(QStringLiteral("admin"));
    p->editLoginEdit->setText(QStringLiteral("admin2"));
    {
        MessageScript script;
        p->onSaveAccount();
    }
    EXPECT_EQ(vessar::session::state().operatorLogin(), QStringLiteral("Главный_админ"));
}

TEST_F(AccountsSection, ANewOwnPasswordIsTheOneTheSessionLogsInWith)
{
    // A server that checks operators against fb_uzp, the session logged in as admin.
    auto sim = linktest::startLoggedIn(s_dbs->location(), testsupport::fbPassword());
    vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    // Login and digest of the session are set to those of the admin row, since a forced login
    // sends these to the server.
    vessar::session::state().setOperatorPassHash(kAdminDigest);
    // A command after the server forgot the session's access key logs in again with the session's
    // login and digest (as the keep-alive and the event link do) and is then sent once more.
    auto forcedRelogin = [] {
        // The lambda returns the error text of the command, so an empty string means that the
        // server accepted the session's present login and digest.
        vessar::session::state().setServerAccessKey(QStringLiteral("forgotten"));
        jsonansw a;
        ExecServerCommand(QStringLiteral("beep|1"), false, QString(), a, 0);
        return a.error;
    };

    struct Case {
        const char* account;
        const char* newLogin;
        const char* password; // nullptr: unchanged
        const char* sessionLogin;
        QString sessionDigest;
    };
    // The cases build on one another and cannot be reordered: the third renames admin to главный,
    // and the fourth starts from that login and expects the digest that the third has set.
    const Case cases[] = {
        // Another account's new password leaves the session alone.
        {"operator", "operator", "чужой_1", "admin", kAdminDigest},
        // Own login unchanged, new password.
        {"admin", "admin", "новый_1", "admin", digest(QStringLiteral("новый_1"))},
        // Own login and password changed in one save.
        {"admin", "главный", "новый_2", "главный", digest(QStringLiteral("новый_2"))},
        // Renamed, password kept: the digest stays the one logged in with.
        {"главный", "админ", nullptr, "админ", digest(QStringLiteral("новый_2"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newLogin);
        select(u8(c.account));
        p->editLoginEdit->setText(u8(c.newLogin));
        // Without a password in the case both fields keep the "[oldpass]" loaded with the row, so
        // the stored digest is left alone.
        if (c.password) {
            p->editPasswordEdit->setText(u8(c.password));
            p->editConfirmationEdit->setText(u8(c.password));
        }
        {
            MessageScript script;
            p->onSaveAccount();
            EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
        }
        EXPECT_EQ(vessar::session::state().operatorLogin(), u8(c.sessionLogin));
        EXPECT_EQ(vessar::session::state().operatorPassHash(), c.sessionDigest);
        EXPECT_EQ(forcedRelogin(), QString());
    }

    // The digest held before the change is refused now.
    vessar::session::state().setOperatorPassHash(kAdminDigest);
    // The same relogin has to fail with the old digest, which shows that the successes above
    // depended on the session digest following each save.
    EXPECT_FALSE(forcedRelogin().isEmpty());
    linktest::resetLink();
}

TEST_F(AccountsSection, ObserverRowsLoadAsStored)
{
    const QString ids = kPersonA + kPersonB;
    // The rows differ by the positions in u_set: 0203 is mode 2 and extra item 3 but without a
    // schedule in u_set2, 0312 is mode 3 and item 12 with one, 01 ends after the mode, and 2005
    // has status 2, mode 0 and item 5.
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_dlist) values "
                             "('obs_nosched','',3,'0203','','','')"));
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_dlist) values "
                             "('obs_sched','',3,'0312','1690000000701',:s3,'')"),
              {{"s3", QStringLiteral("1|") + ids}});
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_dlist) values "
                             "('obs_never','',3,'01','','2|1690000000901','')"));
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_dlist) values "
                             "('obs_status','',3,'2005','','','00003A1B2C01,00003A1B2C05,')"));
    p->zapoln_grid3(QString());

    select(QStringLiteral("obs_nosched")); // modes 2 and 3 without a schedule show mode 0
    EXPECT_EQ(p->editConfirmModeChooser->currentIndex(), 0);
    EXPECT_TRUE(p->editScheduleChooser->isHidden());
    EXPECT_EQ(p->editExtraItemChooser->currentIndex(), 3);
    EXPECT_TRUE(p->editScopeChooser->isVisible());
    EXPECT_EQ(p->editPeopleButton->text(), QStringLiteral("0"));

    select(QStringLiteral("obs_sched"));
    EXPECT_EQ(p->editConfirmModeChooser->currentIndex(), 3);
    EXPECT_TRUE(p->editScheduleChooser->isVisible());
    // Texts and ids of the schedules are held in two controls matched by position, so the chosen
    // index leads to the id.
    EXPECT_EQ(p->editScheduleIds->itemText(p->editScheduleChooser->currentIndex()), QStringLiteral("1690000000701"));
    EXPECT_EQ(p->editExtraItemChooser->currentIndex(), 12);
    EXPECT_EQ(p->editScopeChooser->currentIndex(), 1);
    // The stored string has 26 characters, two ids of 13 digits, hence the 2 on the button.
    EXPECT_EQ(p->editPeopleButton->text(), QStringLiteral("2"));
    EXPECT_EQ(p->editPersonIds->text(), ids);

    select(QStringLiteral("obs_never")); // short u_set: the extra item is 0; mode 1 hides the scope
    EXPECT_EQ(p->editConfirmModeChooser->currentIndex(), 1);
    EXPECT_EQ(p->editExtraItemChooser->currentIndex(), 0);
    EXPECT_FALSE(p->editScopeChooser->isVisible() || p->editScopeLabel->isVisible() || p->editPeopleButton->isVisible());
    // u_set3 of this row does name a person, but mode 1 has no use for people, so the id is not
    // carried into the page.
    EXPECT_TRUE(p->editPersonIds->text().isEmpty());

    // The hidden status is kept through a save; its list counts the commas of u_dlist.
    select(QStringLiteral("obs_status"));
    EXPECT_EQ(p->editStatusChooser->currentIndex(), 2);
    EXPECT_EQ(p->editStatusCount->text(), QStringLiteral("2"));
    EXPECT_TRUE(p->editStatusCount->isEnabled());
    MessageScript script;
    p->onSaveAccount();
    EXPECT_EQ(account(QStringLiteral("obs_status"))->u_set, QStringLiteral("2005"));

    // Saving the schedule observer unchanged writes back what was read.
    select(QStringLiteral("obs_sched"));
    p->onSaveAccount();
    const auto s = account(QStringLiteral("obs_sched"));
    EXPECT_EQ(s->u_set, QStringLiteral("0312"));
    EXPECT_EQ(s->u_set2, QStringLiteral("1690000000701"));
    EXPECT_EQ(s->u_set3, QStringLiteral("1|") + ids);

    // The people picker of the edit page starts from the stored ids; what it applies is saved.
    SetAccountsPeoplePicker([&](const QString& mode, QWidget*, const QString& personIds, const auto& apply) {
        EXPECT_EQ(mode, QStringLiteral("dops3_change"));
        EXPECT_EQ(personIds, ids);
        apply(kPersonB, 1);
    });
    p->onEditPickPeople();
    EXPECT_EQ(p->editPeopleButton->text(), QStringLiteral("1"));
    p->onSaveAccount();
    // Only the ids are replaced; the scope 1 in front of the bar stays as it was stored.
    EXPECT_EQ(account(QStringLiteral("obs_sched"))->u_set3, QStringLiteral("1|") + kPersonB);
}

TEST_F(AccountsSection, EditedRightsAreSavedOnlyForTheAccountTheyWereMadeFor)
{
    // The text names controller 00003A1B2C01 with 0000, so none of its rights is set and every box
    // in its row must come up unticked.
    db().exec(QStringLiteral("update fb_uzp set u_dvsr=:d where u_login='operator'"),
              {{"d", DeviceRightsTextToBlob(QStringLiteral("00003A1B2C010000"))}});
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set) values ('kadr','',2,'0')"));
    p->zapoln_grid3(QString());

    // The rights window shows the stored rights of the selected account.
    select(QStringLiteral("operator"));
    m_onDialog = [](QDialog* d) {
        auto* w = qobject_cast<ControllerRightsDialog*>(d);
        EXPECT_EQ(w->rightsLogin, QStringLiteral("operator"));
        EXPECT_FALSE(w->forNewAccount);
        const int row = w->rightsGrid->FindRow(ControllerRightsDialog::ColId, QStringLiteral("00003A1B2C01"));
        for (int c = ControllerRightsDialog::ColFirstRight; c <= ControllerRightsDialog::ColLastRight; ++c)
            EXPECT_FALSE(w->rightsGrid->GetCheckBoxState(c, row));
    };
    p->onEditControllerRights(); // closed without "Применить": nothing changes
    m_onDialog = nullptr;
    EXPECT_FALSE(p->editRightsEdited);

    // The new entry joins the stored one: 0000 is kept for the first controller, and the second
    // lacks the right with the value 02, so 3F - 02 = 3D.
    editRights([this] { p->onEditControllerRights(); }, {{"00003B1B2C02", ControllerRightsDialog::ColFirstRight + 1}});
    EXPECT_TRUE(p->editRightsEdited);
    EXPECT_EQ(p->editRightsText, QStringLiteral("00003A1B2C010000" "00003B1B2C02003D"));

    // Choosing another row drops the applied rights; retyping that account to observer keeps its u_dvsr null.
    select(QStringLiteral("kadr"));
    // Without this reset the rights applied for operator would be written to kadr by the next
    // save.
    EXPECT_FALSE(p->editRightsEdited);
    chooseType(p->editTypeChooser, 2);
    MessageScript script;
    p->onSaveAccount();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_TRUE(account(QStringLiteral("kadr"))->u_dvsr.isEmpty());
    EXPECT_EQ(account(QStringLiteral("kadr"))->u_type, 3);

    // Applied rights with every box ticked store null.
    select(QStringLiteral("operator"));
    // Each column is ticked through its header menu. The menu is hidden at once and its action
    // triggered directly, so that no popup stays open.
    m_onDialog = [](QDialog* d) {
        auto* w = qobject_cast<ControllerRightsDialog*>(d);
        w->onHeaderClicked(ControllerRightsDialog::ColFirstRight);
        w->columnMenu->hide();
        w->checkAllAction->trigger();
        for (int c = ControllerRightsDialog::ColFirstRight + 1; c <= ControllerRightsDialog::ColLastRight; ++c) {
            w->onHeaderClicked(c);
            w->columnMenu->hide();
            w->checkAllAction->trigger();
        }
        w->onApply();
    };
    p->onEditControllerRights();
    m_onDialog = nullptr;
    // An empty text with the flag set means that every right is granted, so the stored 0000 entry
    // has to be removed and not merely left alone. The column itself is read after the save,
    // because null is what has to be there.
    EXPECT_TRUE(p->editRightsEdited);
    EXPECT_TRUE(p->editRightsText.isEmpty());
    p->onSaveAccount();
    EXPECT_TRUE(db().scalar(QStringLiteral("select u_dvsr from fb_uzp where u_login='operator'")).isNull());
}

TEST_F(AccountsSection, RightsAndTheRowAreWrittenTogetherOrNotAtAll)
{
    const QByteArray before = DeviceRightsTextToBlob(QStringLiteral("00003A1B2C010000"));
    db().exec(QStringLiteral("update fb_uzp set u_dvsr=:d where u_login='operator'"), {{"d", before}});

    AccountEdit e;
    e.oldLogin = QStringLiteral("operator");
    // The save is called directly with valid rights and a row that cannot be written. u_dvsr must
    // then still hold its old value, which shows that the rights do not go in without the rest of
    // the row.
    e.login = QString(101, QLatin1Char('x')); // longer than the column: the row's update fails
    e.password = e.confirmation = QString::fromUtf8(kOldPassPlaceholder);
    e.type = OperatorObserver;
    e.rights.u_set = QStringLiteral("0000");
    e.rightsEdited = true;
    e.rightsText = QStringLiteral("00003B1B2C02003D");
    EXPECT_THROW(SaveOperatorAccount(db(), e), vessar::db::DbError);
    EXPECT_EQ(account(QStringLiteral("operator"))->u_dvsr, before);
    EXPECT_TRUE(journal().isEmpty());

    // The same through the panel: the error is shown, nothing is saved.
    select(QStringLiteral("operator"));
    editRights([this] { p->onEditControllerRights(); }, {{"00003B1B2C02", ControllerRightsDialog::ColFirstRight + 1}});
    EXPECT_EQ(p->editRightsText, QStringLiteral("00003A1B2C010000" "00003B1B2C02003D"));
    // The limit of the field is raised so that the overlong login reaches the save instead of
    // being cut off on entry.
    p->editLoginEdit->setMaxLength(200);
    p->editLoginEdit->setText(QString(101, QLatin1Char('y')));
    MessageScript script;
    p->onSaveAccount();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(account(QStringLiteral("operator"))->u_dvsr, before);
    EXPECT_TRUE(journal().isEmpty());

    // An account deleted elsewhere meanwhile is not reported as saved or deleted.
    e.login = QStringLiteral("operator");
    // The login is valid again, so the missing row is the only obstacle left. It comes back as a
    // refusal in the result and not as an exception, and neither call writes a journal entry.
    db().exec(QStringLiteral("delete from fb_uzp where u_login='operator'"));
    const AccountWriteResult saved = SaveOperatorAccount(db(), e);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.refusal->text, AccountNotFoundText(QStringLiteral("operator")));
    const AccountWriteResult deleted = DeleteOperatorAccount(db(), QStringLiteral("operator"));
    ASSERT_FALSE(deleted.ok());
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(AccountsSection, AnAccountOfATypeTheChooserDoesNotOfferKeepsItsTypeAndSettings)
{
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_key,u_dlist) "
                             "values ('lib',:p,5,'7','x','y','12345','00003A1B2C01,')"),
              {{"p", kAdminDigest}});
    p->zapoln_grid3(QString());
    EXPECT_EQ(p->accountGrid->Cells(AccountsPanel::ColType, rowOf(QStringLiteral("lib"))), QStringLiteral("Библиотекарь"));
    select(QStringLiteral("lib"));
    // The chooser has no item for type 5 and so shows none. A save in this state must leave the
    // type and the settings that belong to it alone: only the login changes, while the three
    // settings, the key and the device list read the same afterwards.
    EXPECT_EQ(p->editTypeChooser->currentIndex(), -1);
    EXPECT_EQ(p->editKeyEdit->text(), QStringLiteral("12345"));
    p->editLoginEdit->setText(QStringLiteral("library"));
    MessageScript script;
    p->onSaveAccount();
    const auto a = account(QStringLiteral("library"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_type, 5);
    EXPECT_EQ(a->u_set, QStringLiteral("7"));
    EXPECT_EQ(a->u_set2, QStringLiteral("x"));
    EXPECT_EQ(a->u_set3, QStringLiteral("y"));
    EXPECT_EQ(a->u_key, QStringLiteral("12345"));
    EXPECT_EQ(a->u_dlist, QStringLiteral("00003A1B2C01,"));
}

TEST_F(AccountsSection, PersonnelOfficerRowLoadsItsListsFromTheDatabase)
{
    // The department list leaves out ids without a department or without a name.
    db().exec(QStringLiteral("insert into fb_pod (id,parent,name) values (1690000000077,1001,'')"));
    // Of the five department ids two survive: 077 has an empty name, 099 has no department and abc
    // is no number. The second controller in the device list, FFFFFFFFFFFF, has no row to take a
    // name from.
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_dlist) values "
                             "('kadr','',2,'1','1690000000005,1690000000077,1690000000099,abc,1690000000001','1',"
                             "'00003B1B2C06,FFFFFFFFFFFF,')"));
    p->zapoln_grid3(QString());
    select(QStringLiteral("kadr"));
    EXPECT_EQ(p->editTypeChooser->currentIndex(), 1);
    EXPECT_TRUE(p->editPersonnelBox->isVisible());
    EXPECT_EQ(p->editLoadProhibitionChooser->currentIndex(), 1);
    EXPECT_EQ(p->editArchiveModeChooser->currentIndex(), 1);
    ASSERT_EQ(p->editPersonnelDepartments->count(), 2);
    EXPECT_EQ(p->editPersonnelDepartments->item(0)->text(), QStringLiteral("Служба безопасности"));
    EXPECT_EQ(p->editPersonnelDepartmentIds->item(1)->text(), QStringLiteral("1690000000001"));
    EXPECT_FALSE(p->editPersonnelAllDepartments->isChecked());
    EXPECT_TRUE(p->editPersonnelDepartmentAdd->isEnabled());
    ASSERT_EQ(p->editPersonnelDevices->count(), 1);
    EXPECT_EQ(p->editPersonnelDevices->item(0)->text(), QStringLiteral("[00:00:3B:1B:2C:06] Въезд на парковку"));
    // Unknown controllers are treated otherwise than unknown departments: the visible list shows
    // one device, but the id string keeps both, and the picker below is handed both.
    EXPECT_EQ(p->editPersonnelDeviceIds, QStringLiteral("00003B1B2C06,FFFFFFFFFFFF,"));
    EXPECT_TRUE(p->editPersonnelDevicesEdit->isEnabled());

    // The device picker starts from the kept ids; "Все" on the edit page stores an empty u_dlist.
    m_onDialog = [](QDialog* d) {
        auto* w = qobject_cast<DevicePickerDialog*>(d);
        EXPECT_EQ(w->mode, DevicePickerMode::PersonnelEdit);
        EXPECT_EQ(w->currentDevices, QStringLiteral("00003B1B2C06,FFFFFFFFFFFF,"));
    };
    p->onEditDeviceList(DevicePickerMode::PersonnelEdit);
    m_onDialog = nullptr;
    p->editPersonnelAllDevices->setChecked(true);
    p->onAllDevicesClicked(DevicePickerMode::PersonnelEdit);
    MessageScript script;
    p->onSaveAccount();
    const auto a = account(QStringLiteral("kadr"));
    EXPECT_EQ(a->u_dlist, QString());
    // The department ids left out on loading are gone after the save, and the remaining two keep
    // their stored order.
    EXPECT_EQ(a->u_set2, QStringLiteral("1690000000005,1690000000001"));
    EXPECT_EQ(a->u_set3, QStringLiteral("1"));
}

TEST_F(AccountsSection, RegisteredAsSectionTwo)
{
    // The registry is shared by the whole program. It is cleared first, so that only this
    // registration can be found, and again at the end, so that the section does not carry over
    // into other tests.
    vessar::mainwindow::ClearRegistry();
    RegisterAccountsSection();
    const vessar::mainwindow::SectionHandlers* s = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::Accounts);
    ASSERT_NE(s, nullptr);
    QWidget host;
    // createPanel makes the panel under the given parent, and load then gets it back as a plain
    // QWidget. The two account rows show that load filled the grid, so it has to recognise the
    // panel behind the base pointer.
    QWidget* panel = s->createPanel(&host);
    ASSERT_NE(qobject_cast<AccountsPanel*>(panel), nullptr);
    s->load(panel);
    EXPECT_EQ(static_cast<AccountsPanel*>(panel)->accountGrid->DataRowCount(), 2);
    vessar::mainwindow::ClearRegistry();
}

// The controller and report schedule lists of the account windows read in the Russian order:
// Latin first, then case-blind with Ё as Е, not the server's binary order.
TEST_F(AccountsSection, ListsComeInTheRussianOrder)
{
    // With Ё counted as Е the letters decide: ж comes before л, then к before о before ь, which
    // gives Ёж, Елка, ёлочный, ель. By Unicode value ё would come after all the other small
    // letters, and ёлочный would end up behind ель.
    const QStringList names = {"ель", "Zeta", "ёлочный", "Ёж", "Елка"};
    const QStringList russian = {"Zeta", "Ёж", "Елка", "ёлочный", "ель"};
    for (int i = 0; i < names.size(); ++i) {
        db().exec(QStringLiteral("INSERT INTO FB_DVS (ID, NAME, STAT, VTYPE, TPN, REL) VALUES (:dvs, :name, 0, 0, 0, 0)"),
                  {{"dvs", QStringLiteral("0000CD00000%1").arg(i)}, {"name", names[i]}});
        // The id needs 64 bits, hence the qint64. The year 2041 marks the rows of this test: the
        // list shows it as the prefix "[2041] " of seven characters, which is checked below and
        // then cut off.
        db().exec(QStringLiteral("INSERT INTO FB_GRA_R (ID, NAME, VYEAR) VALUES (:id, :name, 2041)"),
                  {{"id", qint64(1990000000701 + i)}, {"name", names[i]}});
    }
    QStringList controllers, schedules;
    for (const ControllerItem& c : LoadControllerItems(db()))
        if (c.id.startsWith(QLatin1String("0000CD")))
            controllers << c.name;
    for (const ScheduleItem& s : LoadReportSchedules(db()))
        if (s.text.startsWith(QLatin1String("[2041] ")))
            schedules << s.text.mid(7);
    // SetUp does not empty these two tables, so the rows are removed here, before the comparisons,
    // and do not reach later tests.
    db().exec(QStringLiteral("DELETE FROM FB_DVS WHERE ID STARTING WITH '0000CD'"));
    db().exec(QStringLiteral("DELETE FROM FB_GRA_R WHERE VYEAR=2041"));
    EXPECT_EQ(controllers, russian);
    EXPECT_EQ(schedules, russian);
}
