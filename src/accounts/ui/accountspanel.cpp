/*
 * Joins the accounts grid to the add and edit pages and carries out the operator's add, save and
 * delete. The grid rows keep the account's settings in hidden columns, and choosing a row rebuilds
 * an account from them and loads it into the edit page. A write follows one path: read the page,
 * call the account action, show a refusal or a database error, then refill the grid. Two flags
 * separate the panel's own changes from the operator's: m_filling mutes row changes during a
 * refill, and m_loading mutes page changes made by code.
 */
#include "accounts/ui/accountspanel.h"

#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "accounts/ui/accounteditpage.h"
#include "accounts/ui/accountscopelists.h"
#include "accounts/ui/analystsettingsbox.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "accounts/ui/newaccountpage.h"
#include "accounts/ui/observersettingsbox.h"
#include "accounts/ui/personnelsettingsbox.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/ui/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <tuple>

using namespace vessar::session;

using vessar::db::DbError;
using namespace vessar::ui;

namespace vessar::accounts {

namespace {

// The password column shows this same text for every account, so neither the password nor its
// length reaches the grid.
const QString kPasswordMask = QStringLiteral("*********");

// The type number of a type name of the grid; 0 for an empty or unknown name.
int typeOfName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    // The grid holds only the type's name, so the number is found by comparing it with the name of
    // each type; the match has to be exact.
    for (int t : {OperatorAdministrator, OperatorPersonnel, OperatorObserver, OperatorAnalyst, OperatorLibrarian,
                  OperatorHeadTeacher, OperatorRepeater})
        if (OperatorTypeName(t) == name)
            return t;
    return 0;
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

AccountsPanel::AccountsPanel(QWidget* parent)
    : QWidget(parent), accountGrid(new StringGrid(this)), pager(new QTabWidget(this)),
      m_host(this, [this] { return SelectedLogin(); }), m_addPage(new NewAccountPage(m_host)),
      m_editPage(new AccountEditPage(m_host)),
      addPersonnelDeviceIds(m_addPage->personnelBox->lists->deviceIds),
      editPersonnelDeviceIds(m_editPage->personnelBox->lists->deviceIds),
      addAnalystDeviceIds(m_addPage->analystBox->lists->deviceIds),
      addRightsText(m_addPage->observerBox->rightsText), addRightsEdited(m_addPage->observerBox->rightsEdited),
      editRightsText(m_editPage->observerBox->rightsText), editRightsEdited(m_editPage->observerBox->rightsEdited)
{
    // The reference members are already bound here. Members are initialised in declaration order,
    // and the header declares m_host and both pages ahead of them; moving the pages below the
    // references would bind these through unset pointers.
    setObjectName(QStringLiteral("panel1_2"));

    accountGrid->setObjectName(QStringLiteral("advStringGrid3"));
    // The header order has to follow the Column enum and the cell order of AddRow in zapoln_grid3,
    // since cells are read back by column number.
    accountGrid->SetHeaders({QStringLiteral("Логин"), QStringLiteral("Пароль"), QStringLiteral("Тип учетной записи"),
                             QStringLiteral("u_set"), QStringLiteral("u_set2"), QStringLiteral("u_set3"),
                             QStringLiteral("u_key")});
    // Hidden but still filled: loadRow takes the account's settings and key from these columns.
    for (int c = ColSet; c <= ColKey; ++c)
        accountGrid->HideColumn(c);
    accountGrid->SetColWidth(ColLogin, 130);
    accountGrid->SetColWidth(ColPassword, 75);
    accountGrid->SetColWidth(ColType, 100);
    accountGrid->SetStretchLastColumn(true);
    accountGrid->setMinimumWidth(300);

    pager->setObjectName(QStringLiteral("AdvOfficePager2"));
    // The tab order matters: index 0 is the add page and index 1 the edit page, and OpenSection,
    // onAccountChosen and onPageChanged use these numbers.
    pager->addTab(m_addPage, QStringLiteral("Добавить учетную запись"));
    pager->addTab(m_editPage, QStringLiteral("Изменить / удалить учетную запись"));

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addWidget(accountGrid, 3);
    lay->addWidget(pager, 7);

    // The handlers are connected after both tabs are in, so the currentChanged that QTabWidget
    // emits for its first tab is not heard.
    nameControls();
    connectHandlers();
    m_addPage->Reset();
    m_editPage->Reset();
}

AccountsPanel::~AccountsPanel() = default;

void AccountsPanel::SetDialogRunner(std::function<int(QDialog*)> runner) { m_host.SetDialogRunner(std::move(runner)); }

// Copies pointers only; the pages keep the controls. A page that replaced a control later would
// leave the panel's pointer on the old one.
void AccountsPanel::nameControls()
{
    const NewAccountPage* a = m_addPage;
    const AccountEditPage* e = m_editPage;
    addLoginEdit = a->loginEdit;
    addPasswordEdit = a->passwordEdit;
    addConfirmationEdit = a->confirmationEdit;
    addTypeChooser = a->typeChooser;
    addKeyEdit = a->keyEdit;
    addPersonnelBox = a->personnelBox;
    addObserverBox = a->observerBox;
    addAnalystBox = a->analystBox;
    editLoginEdit = e->loginEdit;
    editPasswordEdit = e->passwordEdit;
    editConfirmationEdit = e->confirmationEdit;
    editTypeChooser = e->typeChooser;
    editKeyEdit = e->keyEdit;
    editPersonnelBox = e->personnelBox;
    editObserverBox = e->observerBox;

    addLoadProhibitionChooser = a->personnelBox->loadProhibitionChooser;
    editLoadProhibitionChooser = e->personnelBox->loadProhibitionChooser;
    editArchiveModeChooser = e->personnelBox->archiveModeChooser;
    // The order has to match the tuple of AccountScopeLists::widgets(). Several elements share a
    // type, so swapping, say, the names list and the ids list would still compile. The device id
    // text is not in the tuple; the constructor binds it as a reference.
    std::tie(addPersonnelDepartments, addPersonnelDepartmentIds, addPersonnelAllDepartments, addPersonnelDepartmentAdd,
             addPersonnelDepartmentRemove, addPersonnelDevices, addPersonnelAllDevices, addPersonnelDevicesEdit)
        = a->personnelBox->lists->widgets();
    std::tie(editPersonnelDepartments, editPersonnelDepartmentIds, editPersonnelAllDepartments,
             editPersonnelDepartmentAdd, editPersonnelDepartmentRemove, editPersonnelDevices, editPersonnelAllDevices,
             editPersonnelDevicesEdit)
        = e->personnelBox->lists->widgets();
    std::tie(addAnalystDepartments, addAnalystDepartmentIds, addAnalystAllDepartments, addAnalystDepartmentAdd,
             addAnalystDepartmentRemove, addAnalystDevices, addAnalystAllDevices, addAnalystDevicesEdit)
        = a->analystBox->lists->widgets();

    const ObserverSettingsBox* addObserver = a->observerBox;
    const ObserverSettingsBox* editObserver = e->observerBox;
    editStatusChooser = editObserver->statusChooser;
    editStatusCount = editObserver->statusCount;
    addConfirmModeChooser = addObserver->confirmModeChooser;
    editConfirmModeChooser = editObserver->confirmModeChooser;
    addScheduleChooser = addObserver->scheduleChooser;
    editScheduleChooser = editObserver->scheduleChooser;
    editScheduleIds = editObserver->scheduleIds;
    editScopeLabel = editObserver->scopeLabel;
    addScopeChooser = addObserver->scopeChooser;
    editScopeChooser = editObserver->scopeChooser;
    addPeopleButton = addObserver->peopleButton;
    editPeopleButton = editObserver->peopleButton;
    addPersonIds = addObserver->personIds;
    editPersonIds = editObserver->personIds;
    addExtraItemChooser = addObserver->extraItemChooser;
    editExtraItemChooser = editObserver->extraItemChooser;
}

void AccountsPanel::connectHandlers()
{
    // The operator's choice of a row: a click, or the keyboard (a mouse press is followed by the
    // click, which loads the row).
    connect(accountGrid, &StringGrid::cellClicked, this, [this](int, int row) { onAccountChosen(row); });
    connect(accountGrid, &StringGrid::rowChanged, this, [this](int row) {
        // m_filling drops the row change that a refill causes itself. The test row > 0 leaves out
        // the header row and the -1 that stands for no selection.
        if (!m_filling && row > 0 && QApplication::mouseButtons() == Qt::NoButton)
            onAccountChosen(row);
    });
    connect(pager, &QTabWidget::currentChanged, this, &AccountsPanel::onPageChanged);

    connect(m_addPage->addAccountButton, &QPushButton::clicked, this, &AccountsPanel::onAddAccount);
    connect(m_editPage->saveAccountButton, &QPushButton::clicked, this, &AccountsPanel::onSaveAccount);
    connect(m_editPage->deleteAccountButton, &QPushButton::clicked, this, &AccountsPanel::onDeleteAccount);
}

// ---- the grid and the edit page ----------------------------------------------------------------

void AccountsPanel::OpenSection()
{
    m_loading = true;
    pager->setCurrentIndex(0);
    m_loading = false;
    // A DbError from the read is not caught here and passes to the caller of OpenSection.
    zapoln_grid3(QString());
}

void AccountsPanel::zapoln_grid3(const QString& login)
{
    // Read before the grid is touched: if this throws, the old rows are still there and m_filling
    // has not been set.
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(pFIBDatabase1());
    m_filling = true;
    accountGrid->BeginUpdate();
    accountGrid->Clear();
    // Stays -1 when `login` is empty or not among the accounts, and then no row is selected.
    int selected = -1;
    for (const OperatorAccount& a : accounts) {
        const int row = accountGrid->AddRow(
            {a.u_login, kPasswordMask, OperatorTypeName(a.u_type), a.u_set, a.u_set2, a.u_set3, a.u_key});
        if (!login.isEmpty() && a.u_login == login)
            selected = row;
    }
    accountGrid->EndUpdate();
    // Runs while m_filling is still set, so selecting the row does not switch to the edit page.
    // After an add, the new account is selected but loaded only when the operator opens that page.
    accountGrid->SetRow(selected);
    if (selected < 0)
        accountGrid->selectionModel()->clearCurrentIndex();
    m_filling = false;
}

QString AccountsPanel::SelectedLogin() const
{
    const int row = accountGrid->Row();
    // Row 0 is the header, so accounts start at row 1.
    return row > 0 ? accountGrid->Cells(ColLogin, row) : QString();
}

void AccountsPanel::onAccountChosen(int row)
{
    if (row < 1 || accountGrid->Cells(ColLogin, row).isEmpty())
        return;
    // Without the flag, moving from the add page would make onPageChanged load the row, and the
    // call below would load it a second time.
    m_loading = true;
    pager->setCurrentIndex(1);
    m_loading = false;
    loadRow(row);
}

void AccountsPanel::onPageChanged(int page)
{
    // Only the operator's own switch to the edit page goes on from here.
    if (m_loading || page != 1)
        return;
    // The edit page always shows the whole selected account, so that a save never writes the
    // settings of another account that were left in its boxes.
    const int row = accountGrid->Row();
    if (row > 0 && !accountGrid->Cells(ColLogin, row).isEmpty())
        loadRow(row);
}

void AccountsPanel::loadRow(int row)
{
    try {
        // Set while the page is being filled and cleared on both ways out, after success and in
        // the DbError handler; left set, it would keep onPageChanged from loading accounts.
        m_loading = true;
        OperatorAccount a;
        // The account is put together from the grid's cells as last read, not from a new query.
        // The password column is passed over because it holds only the mask.
        a.u_login = accountGrid->Cells(ColLogin, row);
        a.u_type = typeOfName(accountGrid->Cells(ColType, row));
        a.u_set = accountGrid->Cells(ColSet, row);
        a.u_set2 = accountGrid->Cells(ColSet2, row);
        a.u_set3 = accountGrid->Cells(ColSet3, row);
        a.u_key = accountGrid->Cells(ColKey, row);
        m_editPage->Load(a);
        m_loading = false;
        // Gives the keyboard back to the grid, so the arrow keys can go on from row to row,
        // loading each account in turn.
        accountGrid->setFocus();
    } catch (const DbError& e) {
        m_loading = false;
        m_host.ShowDatabaseError(e, QStringLiteral("Учетная запись не прочитана"));
    }
}

// ---- add, save, delete -------------------------------------------------------------------------

bool AccountsPanel::showRefusalOf(const AccountWriteResult& r)
{
    // No refusal means the write went through, and the caller carries on with the refill.
    if (!r.refusal)
        return false;
    m_host.ShowRefusal(r.refusal->text, r.refusal->caption, r.refusal->information);
    return true;
}

// The page is emptied only at the very end, so after a refusal or an error the operator still has
// the typed values to correct.
void AccountsPanel::onAddAccount()
{
    const AccountEdit e = m_addPage->ReadAccount();
    try {
        const AccountWriteResult r = AddOperatorAccount(pFIBDatabase1(), e);
        if (showRefusalOf(r))
            return;
    } catch (const DbError& err) {
        m_host.ShowDatabaseError(err, QStringLiteral("Учетная запись не добавлена"));
        return;
    }
    // The account is already stored here. If the list can't be read again, refillAfterChange has
    // said so, and the success message and the reset are skipped.
    if (!refillAfterChange(e.login))
        return;
    message(QStringLiteral("Новая учетная запись успешно добавлена!"), QStringLiteral("Добавить новую учетную запись"),
            Icon::Information, {Button::Ok}, Button::Ok, this);
    m_addPage->Reset();
}

void AccountsPanel::onSaveAccount()
{
    // The selected login tells which account is being edited, apart from the login held by the
    // page; it is empty when no row is selected.
    const AccountEdit e = m_editPage->ReadAccount(SelectedLogin());
    try {
        const AccountWriteResult r = SaveOperatorAccount(pFIBDatabase1(), e);
        if (showRefusalOf(r))
            return;
        // Done before the refill, so the status bar shows the new login even if reading the list
        // fails afterwards.
        if (r.operatorRenamed)
            showOperatorLogin();
    } catch (const DbError& err) {
        m_host.ShowDatabaseError(err, QStringLiteral("Учетная запись не сохранена"));
        return;
    }
    // The row is looked up by the login of the edit, not by the one selected before the save.
    if (!refillAfterChange(e.login))
        return;
    message(QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Сохранение"), Icon::Information,
            {Button::Ok}, Button::Ok, this);
}

void AccountsPanel::onDeleteAccount()
{
    // Taken once, before the question, so the account named in the question is the one deleted.
    const QString login = SelectedLogin();
    if (login.isEmpty()) {
        m_host.ShowRefusal(QString::fromUtf8(texts::kNothingSelected), QString::fromUtf8(texts::kCaptionError), false);
        return;
    }
    // Anything but Yes ends the delete, including closing the box without an answer.
    if (message(QStringLiteral("Вы действительно хотите удалить учетную запись \"") + login + QStringLiteral("\"?"),
                QStringLiteral("Удалить учетную запись"), Icon::Question, {Button::Yes, Button::No}, Button::No, this)
        != Button::Yes)
        return;
    try {
        const AccountWriteResult r = DeleteOperatorAccount(pFIBDatabase1(), login);
        if (showRefusalOf(r))
            return;
    } catch (const DbError& err) {
        m_host.ShowDatabaseError(err, QStringLiteral("Учетная запись не удалена"));
        return;
    }
    // The deleted login can't be selected again, so the grid is left without a selection. The
    // result is ignored because nothing follows.
    refillAfterChange(QString());
}

// Meant for use after a successful write only, since its error text tells the operator that the
// changes are stored.
bool AccountsPanel::refillAfterChange(const QString& login)
{
    try {
        zapoln_grid3(login);
        return true;
    } catch (const DbError& err) {
        // The change is stored; only the list shows the old state.
        m_host.ShowDatabaseError(err, QStringLiteral("Изменения сохранены, но список учетных записей не перечитан"));
        return false;
    }
}

void AccountsPanel::showOperatorLogin()
{
    // The main window's status bar panel that shows the operator's login.
    constexpr int kOperatorPanel = 7;
    vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(this);
    StatusBar* bar = frame ? frame->statusPanels() : nullptr;
    // Panels are counted from 0, so index 7 needs at least eight of them. Without a main window or
    // that panel, the method does nothing.
    if (!bar || bar->PanelCount() <= kOperatorPanel)
        return;
    const QString login = vessar::session::state().operatorLogin();
    bar->SetPanelText(kOperatorPanel, login.toHtmlEscaped());
    if (QLabel* l = bar->Panel(kOperatorPanel)) {
        // The raw login is measured, not the escaped text, where one "<" becomes the four
        // characters "&lt;". With a frame width of 1, a 60-pixel login needs 60 + 2 + 8 = 70; a
        // 10-pixel one needs 20 and is raised to 50, and a 400-pixel one needs 410 and is cut to
        // 300.
        const int need = l->fontMetrics().horizontalAdvance(login) + 2 * l->frameWidth() + 8;
        bar->SetPanelWidth(kOperatorPanel, qBound(50, need, 300));
    }
}

// ---- the pages' handlers -----------------------------------------------------------------------

AccountScopeLists* AccountsPanel::scopeLists(DepartmentPickerMode list) const
{
    // The argument of the pages' scopeLists is true for the personnel lists and false for the
    // analyst lists. PersonnelEdit falls under default, the same fallback as in namesOf.
    switch (list) {
    case DepartmentPickerMode::AnalystAdd: return m_addPage->scopeLists(false);
    case DepartmentPickerMode::AnalystEdit: return m_editPage->scopeLists(false);
    case DepartmentPickerMode::PersonnelAdd: return m_addPage->scopeLists(true);
    default: return m_editPage->scopeLists(true);
    }
}

AccountScopeLists* AccountsPanel::scopeLists(DevicePickerMode list) const
{
    // Has to pair modes and boxes as the overload above does, so that the department and device
    // handlers of one box reach the same object.
    switch (list) {
    case DevicePickerMode::AnalystAdd: return m_addPage->scopeLists(false);
    case DevicePickerMode::PersonnelAdd: return m_addPage->scopeLists(true);
    case DevicePickerMode::AnalystEdit: return m_editPage->scopeLists(false);
    default: return m_editPage->scopeLists(true);
    }
}

void AccountsPanel::onAddTypeChanged() { m_addPage->onTypeChanged(); }
void AccountsPanel::onEditTypeChanged() { m_editPage->onTypeChanged(); }
// These forwarders call the slots that the lists' own widgets are connected to, but they do not
// change the check box first: the slot acts on the state it finds.
void AccountsPanel::onAllDepartmentsClicked(DepartmentPickerMode list) { scopeLists(list)->onAllDepartmentsClicked(); }
void AccountsPanel::onAllDevicesClicked(DevicePickerMode list) { scopeLists(list)->onAllDevicesClicked(); }
void AccountsPanel::onAddDepartment(DepartmentPickerMode list) { scopeLists(list)->onAddDepartment(); }
void AccountsPanel::onRemoveDepartment(DepartmentPickerMode list) { scopeLists(list)->onRemoveDepartment(); }
void AccountsPanel::onEditDeviceList(DevicePickerMode list) { scopeLists(list)->onEditDeviceList(); }
void AccountsPanel::onAddConfirmModeChanged() { m_addPage->observerBox->onConfirmModeChanged(); }
void AccountsPanel::onEditConfirmModeChanged() { m_editPage->observerBox->onConfirmModeChanged(); }
void AccountsPanel::onAddScopeChanged() { m_addPage->observerBox->onScopeChanged(); }
void AccountsPanel::onEditScopeChanged() { m_editPage->observerBox->onScopeChanged(); }
void AccountsPanel::onAddPickPeople() { m_addPage->observerBox->onPickPeople(); }
void AccountsPanel::onEditPickPeople() { m_editPage->observerBox->onPickPeople(); }
void AccountsPanel::onAddControllerRights() { m_addPage->observerBox->onControllerRights(); }
void AccountsPanel::onEditControllerRights() { m_editPage->observerBox->onControllerRights(); }

} // namespace vessar::accounts
