// The accounts section on the demo databases: the grid, adding, changing and deleting accounts
// with every check in its order, the rights texts that reach fb_uzp, the journal rows, the rename
// of the logged-in operator, and the pickers as the panel drives them.
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "accounts/ui/accountspanel.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "accounts/ui/controllerrightsdialog.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "platform/text/convert.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/ui/sectionregistry.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QComboBox>
#include <QDate>
#include <QDir>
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

using vessar::ui::Button;
using vessar::ui::Icon;
using vessar::ui::MessageScript;
namespace texts = accounttexts;

namespace {

const QString kAdminDigest = QStringLiteral("21232F297A57A5A743894A0E4A801FC3");
const QString kOperatorDigest = QStringLiteral("4B583376B2767B923C3E1DA60D10DE59");
const QString kPersonA = QStringLiteral("1690000000901");
const QString kPersonB = QStringLiteral("1690000000902");

QString digest(const QString& password) { return Md5DigestToHex(Md5OfText(password)); }
QString u8(const char* s) { return QString::fromUtf8(s); }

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
        SetAccountsPeoplePicker(nullptr);

        // The panel in the program's main window, whose status bar panel 7 shows the login.
        m_window = std::make_unique<MainWindow>();
        m_window->statusPanels()->SetPanelText(7, QStringLiteral("admin"));
        p = new AccountsPanel(m_window.get());
        m_window->setCentralWidget(p);
        m_window->resize(1180, 760);
        m_window->show();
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
        m_window.reset();
        CloseMainConnections();
    }

    static vessar::db::Session& db() { return pFIBDatabase1(); }
    static std::optional<OperatorAccount> account(const QString& login) { return FindOperatorAccount(db(), login); }
    static int accountCount() { return db().scalar(QStringLiteral("select count(*) from fb_uzp")).toInt(); }
    // Journal rows as "text|login|sync", oldest first.
    static QStringList journal()
    {
        const vessar::db::Result r = db().query(QStringLiteral("select evnt,usr,sync from fb_syl order by ev_t, evnt"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString() + QLatin1Char('|') + r.value(i, 1).toString() + QLatin1Char('|')
                    + r.value(i, 2).toString();
        return out;
    }
    int rowOf(const QString& login) const { return p->advStringGrid3->FindRow(AccountsPanel::ColLogin, login); }
    void select(const QString& login)
    {
        const int row = rowOf(login);
        ASSERT_GT(row, 0) << login.toStdString();
        p->advStringGrid3->SetRow(row);
        p->advStringGrid3SelectCell(row);
    }
    void chooseType(QComboBox* chooser, int item)
    {
        chooser->setCurrentIndex(item);
        chooser == p->ComboBox42 ? p->ComboBox42Change() : p->ComboBox43Change();
    }
    void untick(QCheckBox* box, void (AccountsPanel::*handler)())
    {
        box->setChecked(false);
        (p->*handler)();
    }
    // The department picker chooses the department of that name.
    void pickDepartment(int mode, const QString& name)
    {
        m_onDialog = [name](QDialog* d) {
            auto* w = qobject_cast<DepartmentPickerDialog*>(d);
            ASSERT_NE(w, nullptr);
            for (QTreeWidgetItemIterator it(w->TreeView3); *it; ++it)
                if ((*it)->text(0) == name) {
                    w->TreeView3->setCurrentItem(*it);
                    w->TreeView3DblClick();
                    return;
                }
            FAIL() << "no department " << name.toStdString();
        };
        p->DepartmentAddClick(mode);
        m_onDialog = nullptr;
    }
    // The device picker ticks exactly the controllers with these ids and applies.
    void pickDevices(const std::function<void()>& open, const QStringList& ids)
    {
        m_onDialog = [ids](QDialog* d) {
            auto* w = qobject_cast<DevicePickerDialog*>(d);
            ASSERT_NE(w, nullptr);
            w->UncheckAllClick();
            for (int i = 0; i < w->CheckListBox1->count(); ++i)
                if (ids.contains(RemoveColons(w->CheckListBox1->item(i)->text().mid(1, 17))))
                    w->CheckListBox1->item(i)->setCheckState(Qt::Checked);
            w->ApplyClick();
        };
        open();
        m_onDialog = nullptr;
    }
    // The rights window clears these boxes (controller id, column) and applies.
    void editRights(const std::function<void()>& open, const QVector<std::pair<QString, int>>& cleared)
    {
        m_onDialog = [cleared](QDialog* d) {
            auto* w = qobject_cast<ControllerRightsDialog*>(d);
            ASSERT_NE(w, nullptr);
            for (const auto& [id, col] : cleared)
                w->advStringGrid3->SetCheckBoxState(col, w->advStringGrid3->FindRow(ControllerRightsDialog::ColId, id), false);
            w->ApplyClick();
        };
        open();
        m_onDialog = nullptr;
    }
    void fillAddPage(const QString& login, const QString& password, const QString& confirmation, const QString& key = {})
    {
        p->Edit1->setText(login);
        p->Edit6->setText(password);
        p->Edit7->setText(confirmation);
        p->AdvEdit10->setText(key);
    }
    static void expectMessage(const MessageScript& s, const QString& text, const QString& caption, Icon icon)
    {
        ASSERT_EQ(s.records().size(), 1u) << s.texts().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(s.records()[0].text, text);
        EXPECT_EQ(s.records()[0].caption, caption);
        EXPECT_EQ(s.records()[0].icon, icon);
    }

    std::unique_ptr<MainWindow> m_window;
    AccountsPanel* p = nullptr;
    std::function<void(QDialog*)> m_onDialog;
    int m_dialogs = 0;
};

} // namespace

TEST_F(AccountsSection, OpeningTheSectionListsTheAccountsWithoutASelection)
{
    p->AdvOfficePager2->setCurrentIndex(1);
    p->OpenSection();
    EXPECT_EQ(p->AdvOfficePager2->currentIndex(), 0);
    EXPECT_EQ(p->AdvOfficePager2->tabText(0), QStringLiteral("Добавить учетную запись"));
    EXPECT_EQ(p->AdvOfficePager2->tabText(1), QStringLiteral("Изменить / удалить учетную запись"));
    ASSERT_EQ(p->advStringGrid3->DataRowCount(), 2);
    EXPECT_EQ(p->advStringGrid3->RowCells(1).mid(0, 3), (QStringList{"admin", "*********", "Администратор"}));
    EXPECT_EQ(p->advStringGrid3->RowCells(2).mid(0, 4), (QStringList{"operator", "*********", "Наблюдатель", "0000"}));
    EXPECT_EQ(p->advStringGrid3->VisibleColumns(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(p->advStringGrid3->Row(), -1);
    EXPECT_EQ(p->ComboBox42->currentText(), QStringLiteral("Администратор"));
    EXPECT_TRUE(p->dop2_new->isHidden() && p->dop3_new->isHidden() && p->dop4_new->isHidden());
    EXPECT_TRUE(p->AdvEdit10->isHidden());

    // Choosing a type shows only its box.
    chooseType(p->ComboBox42, 3);
    EXPECT_TRUE(p->dop4_new->isVisible());
    EXPECT_FALSE(p->dop2_new->isVisible() || p->dop3_new->isVisible());
    chooseType(p->ComboBox42, 4);
    EXPECT_FALSE(p->dop2_new->isVisible() || p->dop3_new->isVisible() || p->dop4_new->isVisible());
}

TEST_F(AccountsSection, AddChecksComeInTheirOrderAndWriteNothing)
{
    db().exec(QStringLiteral("update fb_uzp set u_key='123456' where u_login='admin'"));
    p->zapoln_grid3(QString());
    struct Case {
        const char* login;
        const char* password;
        const char* confirmation;
        const char* key;
        const char* text;
    };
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
        p->AdvGlowButton8Click();
        SCOPED_TRACE(c.login);
        expectMessage(script, u8(c.text), QStringLiteral("Ошибка"), Icon::Critical);
        EXPECT_EQ(p->Edit1->text(), u8(c.login)); // the page keeps what was typed
    }
    EXPECT_EQ(accountCount(), 2);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(AccountsSection, AddAPersonnelOfficerWithDepartmentsAndDevices)
{
    MessageScript script;
    fillAddPage(QStringLiteral("Кадровик_1"), QStringLiteral("Пароль_1"), QStringLiteral("Пароль_1"));
    chooseType(p->ComboBox42, 1);
    ASSERT_TRUE(p->dop2_new->isVisible());
    EXPECT_TRUE(p->CheckBox34->isChecked());
    EXPECT_FALSE(p->pod_kad_add->isEnabled());
    p->ComboBox65->setCurrentIndex(1); // "да": loads forbidden

    untick(p->CheckBox34, &AccountsPanel::CheckBox34Click);
    EXPECT_TRUE(p->pod_kad_add->isEnabled());
    pickDepartment(3, QStringLiteral("Бухгалтерия"));
    pickDepartment(3, QStringLiteral("Группа технической поддержки"));
    pickDepartment(3, QStringLiteral("Бухгалтерия")); // shown twice, stored once
    EXPECT_EQ(p->pod_kad_lb1->count(), 3);
    EXPECT_EQ(p->pod_kad_lb2->item(1)->text(), QStringLiteral("1690000000006"));

    untick(p->CheckBox66, &AccountsPanel::CheckBox66Click);
    pickDevices([this] { p->DeviceListEditClick(21); }, {"00003A1B2C01", "00003C1B2C03"});
    ASSERT_EQ(p->ListBox21->count(), 2);
    EXPECT_EQ(p->ListBox21->item(0)->text(), QStringLiteral("[00:00:3A:1B:2C:01] Главный вход"));
    EXPECT_EQ(p->ListBox21Ids, QStringLiteral("00003A1B2C01,00003C1B2C03,"));

    p->AdvGlowButton8Click();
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
    EXPECT_EQ(p->AdvOfficePager2->currentIndex(), 0);
    EXPECT_TRUE(p->Edit1->text().isEmpty() && p->Edit6->text().isEmpty() && p->Edit7->text().isEmpty());
    EXPECT_EQ(p->ComboBox42->currentIndex(), 0);
    EXPECT_EQ(p->ComboBox65->currentIndex(), 0);
    EXPECT_TRUE(p->dop2_new->isHidden());
    EXPECT_EQ(p->pod_kad_lb1->count(), 0);
    EXPECT_EQ(p->pod_kad_lb2->count(), 0);
    EXPECT_TRUE(p->CheckBox34->isChecked());
    EXPECT_FALSE(p->pod_kad_add->isEnabled());
    EXPECT_EQ(p->ListBox21->count(), 0);
    EXPECT_TRUE(p->ListBox21Ids.isEmpty());
    EXPECT_TRUE(p->CheckBox66->isChecked());
    EXPECT_FALSE(p->ListBox21Edit->isEnabled());

    // Switching to the edit page by its tab shows this account whole, and a save keeps its lists.
    script.clear();
    p->AdvOfficePager2->setCurrentIndex(1);
    EXPECT_EQ(p->Edit8->text(), QStringLiteral("Кадровик_1"));
    EXPECT_EQ(p->Edit9->text(), QStringLiteral("[oldpass]"));
    EXPECT_TRUE(p->dop2_edt->isVisibleTo(p));
    EXPECT_EQ(p->pod_ked_lb1->count(), 2);
    EXPECT_EQ(p->ListBox23->count(), 2);
    EXPECT_EQ(p->ComboBox66->currentIndex(), 1);
    p->ComboBox115->setCurrentIndex(2);
    p->AdvGlowButton9Click();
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
    chooseType(p->ComboBox42, 3); // analyst
    untick(p->CheckBox29, &AccountsPanel::CheckBox29Click);
    for (int i = 0; i < kMaxAccountDepartments; ++i) {
        p->pod_new_lb1->addItem(QStringLiteral("d%1").arg(i));
        p->pod_new_lb2->addItem(QStringLiteral("%1").arg(1690000000100 + i));
    }
    p->DepartmentAddClick(1); // a full list ignores "Добавить"
    EXPECT_EQ(m_dialogs, 0);

    // "Удалить выбранное" removes the name and the id at the same place; nothing without a selection.
    p->pod_new_lb1->clearSelection();
    p->DepartmentRemoveClick(1);
    EXPECT_EQ(p->pod_new_lb1->count(), 15);
    p->pod_new_lb1->setCurrentRow(3);
    p->DepartmentRemoveClick(1);
    EXPECT_EQ(p->pod_new_lb1->count(), 14);
    EXPECT_EQ(p->pod_new_lb2->item(3)->text(), QStringLiteral("1690000000104"));

    // Ticking "Все" empties both lists and disables them.
    p->CheckBox29->setChecked(true);
    p->CheckBox29Click();
    EXPECT_EQ(p->pod_new_lb1->count(), 0);
    EXPECT_EQ(p->pod_new_lb2->count(), 0);
    EXPECT_FALSE(p->pod_new_lb1->isEnabled() || p->pod_new_add->isEnabled() || p->pod_new_del->isEnabled());

    // Devices chosen and then "Все" ticked again: an empty u_dlist is stored.
    untick(p->CheckBox65, &AccountsPanel::CheckBox65Click);
    pickDevices([this] { p->DeviceListEditClick(20); }, {"00003A1B2C05"});
    EXPECT_EQ(p->ListBox20->count(), 1);
    // A cancelled picker changes nothing.
    m_onDialog = [](QDialog* d) { qobject_cast<DevicePickerDialog*>(d)->CheckAllClick(); };
    p->DeviceListEditClick(20);
    m_onDialog = nullptr;
    EXPECT_EQ(p->ListBox20Ids, QStringLiteral("00003A1B2C05,"));
    p->CheckBox65->setChecked(true);
    p->CheckBox65Click();
    EXPECT_TRUE(p->ListBox20Ids.isEmpty());
    EXPECT_EQ(p->ListBox20->count(), 0);

    MessageScript script;
    fillAddPage(QStringLiteral("analyst"), QStringLiteral("a1"), QStringLiteral("a1"));
    p->AdvGlowButton8Click();
    const auto a = account(QStringLiteral("analyst"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_type, 4);
    EXPECT_EQ(a->u_set, QString());
    EXPECT_EQ(a->u_set2, QString());
    EXPECT_EQ(a->u_dlist, QString());
}

TEST_F(AccountsSection, AddAnObserverWithScheduleScopeAndRights)
{
    // Until the people register supplies its picker, the people button stays disabled with a hint.
    chooseType(p->ComboBox42, 2);
    ASSERT_TRUE(p->dop3_new->isVisible());
    p->ComboBox68->setCurrentIndex(1);
    p->ComboBox68Change();
    EXPECT_FALSE(p->AdvGlowButton42->isEnabled());
    EXPECT_FALSE(p->AdvGlowButton42->toolTip().isEmpty());

    int picked = 0;
    SetAccountsPeoplePicker([&](const QString& mode, QWidget* panel) {
        ++picked;
        EXPECT_EQ(mode, QStringLiteral("dops3_add"));
        panel->findChild<QLineEdit*>(QStringLiteral("Edit83"))->setText(kPersonA + kPersonB);
        panel->findChild<QPushButton*>(QStringLiteral("AdvGlowButton42"))->setText(QStringLiteral("2"));
    });

    // Mode "показывать только в рабочее время графика": the schedule chooser appears.
    p->ComboBox45->setCurrentIndex(2);
    p->ComboBox45Change();
    ASSERT_TRUE(p->ComboBox69->isVisible());
    const int year = QDate::currentDate().year();
    ASSERT_EQ(p->ComboBox69->count(), 2);
    EXPECT_EQ(p->ComboBox69->itemText(0), QStringLiteral("[%1] Пятидневка %1").arg(year + 1));
    EXPECT_EQ(p->ComboBox69->currentIndex(), 0);
    p->ComboBox69->setCurrentIndex(1);
    EXPECT_TRUE(p->ComboBox68->isVisible());
    EXPECT_EQ(p->ComboBox68->currentIndex(), 0);
    EXPECT_FALSE(p->AdvGlowButton42->isEnabled());

    p->ComboBox68->setCurrentIndex(2);
    p->ComboBox68Change();
    EXPECT_TRUE(p->AdvGlowButton42->isEnabled());
    p->AdvGlowButton42Click();
    EXPECT_EQ(picked, 1);
    p->ComboBox84->setCurrentIndex(11);

    editRights([this] { p->AdvGlowButton253Click(); }, {{"00003C1B2C03", ControllerRightsDialog::ColFirstRight},
                                                        {"00003A1B2C05", ControllerRightsDialog::ColFirstRight + 5}});
    EXPECT_TRUE(p->Rights253Edited);
    EXPECT_EQ(p->Rights253Text, QStringLiteral("00003A1B2C05001F00003C1B2C03003E"));

    MessageScript script;
    fillAddPage(QStringLiteral("наблюдатель"), QStringLiteral("n1"), QStringLiteral("n1"));
    p->AdvGlowButton8Click();
    const auto a = account(QStringLiteral("наблюдатель"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_type, 3);
    EXPECT_EQ(a->u_set, QStringLiteral("0211"));
    EXPECT_EQ(a->u_set2, QStringLiteral("1690000000701"));
    EXPECT_EQ(a->u_set3, QStringLiteral("2|") + kPersonA + kPersonB);
    EXPECT_EQ(a->u_dlist, QString());
    EXPECT_EQ(a->u_dvsr, EncodeDeviceRights({{"00003A1B2C05", 0x1F}, {"00003C1B2C03", 0x3E}}));
    EXPECT_FALSE(p->Rights253Edited);
    EXPECT_TRUE(p->Rights253Text.isEmpty());
    EXPECT_EQ(p->AdvGlowButton42->text(), QStringLiteral("0"));
    EXPECT_TRUE(p->Edit83->text().isEmpty());
    EXPECT_TRUE(p->ComboBox69->isHidden());

    // Mode "не показывать" hides the scope; rights left untouched store no u_dvsr.
    chooseType(p->ComboBox42, 2);
    p->ComboBox45->setCurrentIndex(1);
    p->ComboBox45Change();
    EXPECT_FALSE(p->ComboBox68->isVisible() || p->AdvGlowButton42->isVisible() || p->ComboBox69->isVisible());
    editRights([this] { p->AdvGlowButton253Click(); }, {});
    fillAddPage(QStringLiteral("obs2"), QStringLiteral("n1"), QStringLiteral("n1"));
    p->AdvGlowButton8Click();
    const auto b = account(QStringLiteral("obs2"));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->u_set, QStringLiteral("0100"));
    EXPECT_EQ(b->u_set2, QString());
    EXPECT_EQ(b->u_set3, QString());
    EXPECT_TRUE(b->u_dvsr.isEmpty());
}

TEST_F(AccountsSection, ChangeWithAndWithoutANewPassword)
{
    select(QStringLiteral("operator"));
    EXPECT_EQ(p->AdvOfficePager2->currentIndex(), 1);
    EXPECT_EQ(p->Edit8->text(), QStringLiteral("operator"));
    EXPECT_EQ(p->Edit9->text(), QStringLiteral("[oldpass]"));
    EXPECT_EQ(p->Edit10->text(), QStringLiteral("[oldpass]"));
    EXPECT_EQ(p->ComboBox43->currentIndex(), 2);
    EXPECT_TRUE(p->dop3_edt->isVisible());

    MessageScript script;
    p->Edit8->setText(QStringLiteral("оператор_2"));
    p->ComboBox83->setCurrentIndex(4);
    p->AdvGlowButton9Click();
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
    p->Edit9->setText(QStringLiteral("новый_1"));
    p->AdvGlowButton9Click();
    expectMessage(script, u8(texts::kPasswordMismatch), QStringLiteral("Ошибка"), Icon::Critical);

    script.clear();
    p->Edit10->setText(QStringLiteral("новый_1"));
    p->AdvGlowButton9Click();
    a = account(QStringLiteral("оператор_2"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->u_pass, digest(QStringLiteral("новый_1")));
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
        select(QStringLiteral("operator"));
        MessageScript script;
        p->Edit8->setText(u8(c.login));
        p->Edit9->setText(u8(c.password));
        p->Edit10->setText(u8(c.confirmation));
        p->AdvEdit11->setText(u8(c.key));
        p->AdvGlowButton9Click();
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
    p->AdvGlowButton9Click();
    p->AdvGlowButton10Click();
    EXPECT_EQ(script.texts(), (QStringList{u8(texts::kNothingSelected), u8(texts::kNothingSelected)}));
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(AccountsSection, TheLastAdministratorAndTheAccountInUseStay)
{
    const QString lastAdmin = u8(texts::kNoAdministratorLeft);
    // Logged in as the observer: the only administrator may be neither retyped nor deleted.
    vessar::session::state().setOperatorLogin(QStringLiteral("operator"));
    select(QStringLiteral("admin"));
    chooseType(p->ComboBox43, 1);
    {
        MessageScript script;
        p->AdvGlowButton9Click();
        expectMessage(script, lastAdmin, QStringLiteral("Внимание"), Icon::Information);
    }
    {
        MessageScript script; // "No" ends without a word
        p->AdvGlowButton10Click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Вы действительно хотите удалить учетную запись \"admin\"?")});
        EXPECT_EQ(script.records()[0].caption, QStringLiteral("Удалить учетную запись"));
        EXPECT_EQ(script.records()[0].icon, Icon::Question);
    }
    {
        MessageScript script; // refused after the question
        script.answer(Button::Yes);
        p->AdvGlowButton10Click();
        ASSERT_EQ(script.records().size(), 2u);
        EXPECT_EQ(script.records()[1].text, lastAdmin);
        EXPECT_EQ(script.records()[1].caption, QStringLiteral("Внимание"));
    }
    EXPECT_EQ(account(QStringLiteral("admin"))->u_type, 1);

    // Logged in as admin with a second administrator: his own account is still neither demoted
    // nor deleted.
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type) values ('root',:p,1)"), {{"p", kAdminDigest}});
    p->zapoln_grid3(QString());
    vessar::session::state().setOperatorLogin(QStringLiteral("ADMIN"));
    select(QStringLiteral("admin"));
    chooseType(p->ComboBox43, 1);
    {
        MessageScript script;
        p->AdvGlowButton9Click();
        expectMessage(script, u8(texts::kOwnTypeChange), QStringLiteral("Внимание"), Icon::Information);
    }
    {
        MessageScript script;
        script.answer(Button::Yes);
        p->AdvGlowButton10Click();
        ASSERT_EQ(script.records().size(), 2u);
        EXPECT_EQ(script.records()[1].text, u8(texts::kOwnDelete));
    }
    EXPECT_EQ(account(QStringLiteral("admin"))->u_type, 1);
    EXPECT_TRUE(journal().isEmpty());

    // Another operator may demote it while root remains, and a non-administrator may be deleted.
    vessar::session::state().setOperatorLogin(QStringLiteral("root"));
    select(QStringLiteral("admin"));
    chooseType(p->ComboBox43, 3);
    {
        MessageScript script;
        p->AdvGlowButton9Click();
        EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    }
    EXPECT_EQ(account(QStringLiteral("admin"))->u_type, 4);
    select(QStringLiteral("operator"));
    {
        MessageScript script;
        script.answer(Button::Yes);
        p->AdvGlowButton10Click();
        EXPECT_EQ(script.records().size(), 1u);
    }
    EXPECT_FALSE(account(QStringLiteral("operator")).has_value());
    EXPECT_EQ(p->advStringGrid3->Row(), -1);
    EXPECT_EQ(rowOf(QStringLiteral("operator")), -1);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("Изменена учетная запись \"admin\" (старое имя \"admin\")|root|1"),
                                      QStringLiteral("Удалена учетная запись \"operator\"|root|1")}));
}

TEST_F(AccountsSection, RenamingTheLoggedInOperatorChangesTheSessionLogin)
{
    vessar::ui::StatusBar* bar = m_window->statusPanels();
    select(QStringLiteral("admin"));
    p->Edit8->setText(QStringLiteral("Главный<админ>"));
    {
        MessageScript script;
        p->AdvGlowButton9Click();
        expectMessage(script, u8(texts::kInvalidLoginOrPassword), QStringLiteral("Ошибка"), Icon::Critical);
    }
    p->Edit8->setText(QStringLiteral("Главный_админ"));
    {
        MessageScript script;
        p->AdvGlowButton9Click();
    }
    EXPECT_EQ(vessar::session::state().operatorLogin(), QStringLiteral("Главный_админ"));
    EXPECT_EQ(bar->PanelText(7), QStringLiteral("Главный_админ"));
    EXPECT_EQ(account(QStringLiteral("Главный_админ"))->u_pass, kAdminDigest);

    // Later entries carry the new login.
    select(QStringLiteral("operator"));
    {
        MessageScript script;
        script.answer(Button::Yes);
        p->AdvGlowButton10Click();
    }
    EXPECT_EQ(journal(),
              (QStringList{QStringLiteral("Изменена учетная запись \"Главный_админ\" (старое имя \"admin\")|admin|1"),
                           QStringLiteral("Удалена учетная запись \"operator\"|Главный_админ|1")}));

    // Renaming another account leaves the session login alone.
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type) values ('admin',:p,3)"), {{"p", kAdminDigest}});
    p->zapoln_grid3(QString());
    select(QStringLiteral("admin"));
    p->Edit8->setText(QStringLiteral("admin2"));
    {
        MessageScript script;
        p->AdvGlowButton9Click();
    }
    EXPECT_EQ(vessar::session::state().operatorLogin(), QStringLiteral("Главный_админ"));
}

TEST_F(AccountsSection, ObserverRowsLoadAsStored)
{
    const QString ids = kPersonA + kPersonB;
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
    EXPECT_EQ(p->ComboBox47->currentIndex(), 0);
    EXPECT_TRUE(p->ComboBox67->isHidden());
    EXPECT_EQ(p->ComboBox83->currentIndex(), 3);
    EXPECT_TRUE(p->ComboBox70->isVisible());
    EXPECT_EQ(p->AdvGlowButton68->text(), QStringLiteral("0"));

    select(QStringLiteral("obs_sched"));
    EXPECT_EQ(p->ComboBox47->currentIndex(), 3);
    EXPECT_TRUE(p->ComboBox67->isVisible());
    EXPECT_EQ(p->ComboBox67_2->itemText(p->ComboBox67->currentIndex()), QStringLiteral("1690000000701"));
    EXPECT_EQ(p->ComboBox83->currentIndex(), 12);
    EXPECT_EQ(p->ComboBox70->currentIndex(), 1);
    EXPECT_EQ(p->AdvGlowButton68->text(), QStringLiteral("2"));
    EXPECT_EQ(p->Edit84->text(), ids);

    select(QStringLiteral("obs_never")); // short u_set: the extra item is 0; mode 1 hides the scope
    EXPECT_EQ(p->ComboBox47->currentIndex(), 1);
    EXPECT_EQ(p->ComboBox83->currentIndex(), 0);
    EXPECT_FALSE(p->ComboBox70->isVisible() || p->ScopeLabel70->isVisible() || p->AdvGlowButton68->isVisible());
    EXPECT_TRUE(p->Edit84->text().isEmpty());

    // The hidden status is kept through a save; its list counts the commas of u_dlist.
    select(QStringLiteral("obs_status"));
    EXPECT_EQ(p->ComboBox46->currentIndex(), 2);
    EXPECT_EQ(p->StatusCount46->text(), QStringLiteral("2"));
    EXPECT_TRUE(p->StatusCount46->isEnabled());
    MessageScript script;
    p->AdvGlowButton9Click();
    EXPECT_EQ(account(QStringLiteral("obs_status"))->u_set, QStringLiteral("2005"));

    // Saving the schedule observer unchanged writes back what was read.
    select(QStringLiteral("obs_sched"));
    p->AdvGlowButton9Click();
    const auto s = account(QStringLiteral("obs_sched"));
    EXPECT_EQ(s->u_set, QStringLiteral("0312"));
    EXPECT_EQ(s->u_set2, QStringLiteral("1690000000701"));
    EXPECT_EQ(s->u_set3, QStringLiteral("1|") + ids);
}

TEST_F(AccountsSection, EditedRightsAreSavedOnlyForTheAccountTheyWereMadeFor)
{
    db().exec(QStringLiteral("update fb_uzp set u_dvsr=:d where u_login='operator'"),
              {{"d", DeviceRightsTextToBlob(QStringLiteral("00003A1B2C010000"))}});
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set) values ('kadr','',2,'0')"));
    p->zapoln_grid3(QString());

    // The rights window shows the stored rights of the selected account.
    select(QStringLiteral("operator"));
    m_onDialog = [](QDialog* d) {
        auto* w = qobject_cast<ControllerRightsDialog*>(d);
        EXPECT_EQ(w->RightsLogin, QStringLiteral("operator"));
        EXPECT_FALSE(w->ForNewAccount);
        const int row = w->advStringGrid3->FindRow(ControllerRightsDialog::ColId, QStringLiteral("00003A1B2C01"));
        for (int c = ControllerRightsDialog::ColFirstRight; c <= ControllerRightsDialog::ColLastRight; ++c)
            EXPECT_FALSE(w->advStringGrid3->GetCheckBoxState(c, row));
    };
    p->AdvGlowButton252Click(); // closed without "Применить": nothing changes
    m_onDialog = nullptr;
    EXPECT_FALSE(p->Rights252Edited);

    editRights([this] { p->AdvGlowButton252Click(); }, {{"00003B1B2C02", ControllerRightsDialog::ColFirstRight + 1}});
    EXPECT_TRUE(p->Rights252Edited);
    EXPECT_EQ(p->Rights252Text, QStringLiteral("00003A1B2C010000" "00003B1B2C02003D"));

    // Choosing another row drops the applied rights; retyping that account to observer keeps its u_dvsr null.
    select(QStringLiteral("kadr"));
    EXPECT_FALSE(p->Rights252Edited);
    chooseType(p->ComboBox43, 2);
    MessageScript script;
    p->AdvGlowButton9Click();
    EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены!"));
    EXPECT_TRUE(account(QStringLiteral("kadr"))->u_dvsr.isEmpty());
    EXPECT_EQ(account(QStringLiteral("kadr"))->u_type, 3);

    // Applied rights with every box ticked store null.
    select(QStringLiteral("operator"));
    m_onDialog = [](QDialog* d) {
        auto* w = qobject_cast<ControllerRightsDialog*>(d);
        w->advStringGrid3HeaderClick(ControllerRightsDialog::ColFirstRight);
        w->PopupMenu1->hide();
        w->CheckAllItem->trigger();
        for (int c = ControllerRightsDialog::ColFirstRight + 1; c <= ControllerRightsDialog::ColLastRight; ++c) {
            w->advStringGrid3HeaderClick(c);
            w->PopupMenu1->hide();
            w->CheckAllItem->trigger();
        }
        w->ApplyClick();
    };
    p->AdvGlowButton252Click();
    m_onDialog = nullptr;
    EXPECT_TRUE(p->Rights252Edited);
    EXPECT_TRUE(p->Rights252Text.isEmpty());
    p->AdvGlowButton9Click();
    EXPECT_TRUE(db().scalar(QStringLiteral("select u_dvsr from fb_uzp where u_login='operator'")).isNull());
}

TEST_F(AccountsSection, RightsAndTheRowAreWrittenTogetherOrNotAtAll)
{
    const QByteArray before = DeviceRightsTextToBlob(QStringLiteral("00003A1B2C010000"));
    db().exec(QStringLiteral("update fb_uzp set u_dvsr=:d where u_login='operator'"), {{"d", before}});

    AccountEdit e;
    e.oldLogin = QStringLiteral("operator");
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
    editRights([this] { p->AdvGlowButton252Click(); }, {{"00003B1B2C02", ControllerRightsDialog::ColFirstRight + 1}});
    EXPECT_EQ(p->Rights252Text, QStringLiteral("00003A1B2C010000" "00003B1B2C02003D"));
    p->Edit8->setMaxLength(200);
    p->Edit8->setText(QString(101, QLatin1Char('y')));
    MessageScript script;
    p->AdvGlowButton9Click();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(account(QStringLiteral("operator"))->u_dvsr, before);
    EXPECT_TRUE(journal().isEmpty());

    // An account deleted elsewhere meanwhile is not reported as saved or deleted.
    e.login = QStringLiteral("operator");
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
    EXPECT_EQ(p->advStringGrid3->Cells(AccountsPanel::ColType, rowOf(QStringLiteral("lib"))), QStringLiteral("Библиотекарь"));
    select(QStringLiteral("lib"));
    EXPECT_EQ(p->ComboBox43->currentIndex(), -1);
    EXPECT_EQ(p->AdvEdit11->text(), QStringLiteral("12345"));
    p->Edit8->setText(QStringLiteral("library"));
    MessageScript script;
    p->AdvGlowButton9Click();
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
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_set3,u_dlist) values "
                             "('kadr','',2,'1','1690000000005,1690000000077,1690000000099,abc,1690000000001','1',"
                             "'00003B1B2C06,FFFFFFFFFFFF,')"));
    p->zapoln_grid3(QString());
    select(QStringLiteral("kadr"));
    EXPECT_EQ(p->ComboBox43->currentIndex(), 1);
    EXPECT_TRUE(p->dop2_edt->isVisible());
    EXPECT_EQ(p->ComboBox66->currentIndex(), 1);
    EXPECT_EQ(p->ComboBox115->currentIndex(), 1);
    ASSERT_EQ(p->pod_ked_lb1->count(), 2);
    EXPECT_EQ(p->pod_ked_lb1->item(0)->text(), QStringLiteral("Служба безопасности"));
    EXPECT_EQ(p->pod_ked_lb2->item(1)->text(), QStringLiteral("1690000000001"));
    EXPECT_FALSE(p->CheckBox36->isChecked());
    EXPECT_TRUE(p->pod_ked_add->isEnabled());
    ASSERT_EQ(p->ListBox23->count(), 1);
    EXPECT_EQ(p->ListBox23->item(0)->text(), QStringLiteral("[00:00:3B:1B:2C:06] Въезд на парковку"));
    EXPECT_EQ(p->ListBox23Ids, QStringLiteral("00003B1B2C06,FFFFFFFFFFFF,"));
    EXPECT_TRUE(p->ListBox23Edit->isEnabled());

    // The device picker starts from the kept ids; "Все" on the edit page stores an empty u_dlist.
    m_onDialog = [](QDialog* d) {
        auto* w = qobject_cast<DevicePickerDialog*>(d);
        EXPECT_EQ(w->Mode, 23);
        EXPECT_EQ(w->CurrentDevices, QStringLiteral("00003B1B2C06,FFFFFFFFFFFF,"));
    };
    p->DeviceListEditClick(23);
    m_onDialog = nullptr;
    p->CheckBox68->setChecked(true);
    p->CheckBox68Click();
    MessageScript script;
    p->AdvGlowButton9Click();
    const auto a = account(QStringLiteral("kadr"));
    EXPECT_EQ(a->u_dlist, QString());
    EXPECT_EQ(a->u_set2, QStringLiteral("1690000000005,1690000000001"));
    EXPECT_EQ(a->u_set3, QStringLiteral("1"));
}

TEST_F(AccountsSection, RegisteredAsSectionTwo)
{
    sections::ClearRegistry();
    RegisterAccountsSection();
    const sections::Section* s = sections::RegisteredSection(2);
    ASSERT_NE(s, nullptr);
    QWidget host;
    QWidget* panel = s->createPanel(&host);
    ASSERT_NE(qobject_cast<AccountsPanel*>(panel), nullptr);
    s->load(panel);
    EXPECT_EQ(static_cast<AccountsPanel*>(panel)->advStringGrid3->DataRowCount(), 2);
    sections::ClearRegistry();
}

// With VESSAR_SCREENSHOT_DIR set, leaves pictures of the section for a look.
TEST_F(AccountsSection, Screenshot)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VESSAR_SCREENSHOT_DIR not set";
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type,u_set,u_set2,u_dlist) values "
                             "('Кадровик','',2,'0','1690000000002,1690000000003','00003A1B2C01,00003B1B2C02,')"));
    db().exec(QStringLiteral("insert into fb_uzp (u_login,u_pass,u_type) values ('Аналитик',:p,4)"), {{"p", kAdminDigest}});
    p->zapoln_grid3(QString());
    chooseType(p->ComboBox42, 2);
    QCoreApplication::processEvents();
    m_window->grab().save(QDir(dir).filePath(QStringLiteral("accounts_add.png")));
    select(QStringLiteral("Кадровик"));
    QCoreApplication::processEvents();
    m_window->grab().save(QDir(dir).filePath(QStringLiteral("accounts_edit.png")));
    select(QStringLiteral("operator"));
    QCoreApplication::processEvents();
    m_window->grab().save(QDir(dir).filePath(QStringLiteral("accounts_observer.png")));
    // The pickers as the operator sees them.
    auto shoot = [&](const QString& name) {
        m_onDialog = [dir, name](QDialog* d) {
            QCoreApplication::processEvents();
            d->grab().save(QDir(dir).filePath(name));
        };
    };
    shoot(QStringLiteral("rights.png"));
    p->AdvGlowButton252Click();
    select(QStringLiteral("Кадровик"));
    shoot(QStringLiteral("devices.png"));
    p->DeviceListEditClick(23);
    shoot(QStringLiteral("departments.png"));
    p->DepartmentAddClick(4);
    m_onDialog = nullptr;
    // The smallest main window leaves the section about 820 x 640.
    m_window->resize(820, 640);
    select(QStringLiteral("Кадровик"));
    QCoreApplication::processEvents();
    m_window->grab().save(QDir(dir).filePath(QStringLiteral("accounts_small.png")));
}
