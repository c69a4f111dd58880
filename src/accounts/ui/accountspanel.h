#pragma once
// "Учетные записи" (main panel panel1_2, section 2): the operator accounts grid (advStringGrid3)
// and the pager (AdvOfficePager2) with the pages "Добавить учетную запись" (NewAccountPage) and
// "Изменить / удалить учетную запись" (AccountEditPage), each with the settings box of the chosen
// type (" Дополнительные настройки ": PersonnelSettingsBox, ObserverSettingsBox,
// AnalystSettingsBox). The panel composes them: it fills the grid, loads the chosen account into
// the edit page and does the add, the save and the delete (the checks and writes are in
// accountactions.h). The pickers are DepartmentPickerDialog (departments), DevicePickerDialog
// (devices), ControllerRightsDialog (per-controller rights) and the people picker of the people
// register (SetAccountsPeoplePicker).
#include "accounts/ui/accountspagehost.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::accounts {

class AccountEditPage;
class AccountScopeLists;
class NewAccountPage;
struct AccountWriteResult;
enum class DepartmentPickerMode : quint8;
enum class DevicePickerMode : quint8;

class AccountsPanel : public QWidget {
    Q_OBJECT
public:
    // Columns of accountGrid; 3 to 6 are hidden.
    enum Column { ColLogin = 0, ColPassword, ColType, ColSet, ColSet2, ColSet3, ColKey };

    explicit AccountsPanel(QWidget* parent = nullptr);
    ~AccountsPanel() override;

    // How the pickers are shown: by default dialog->exec(). Tests replace it (they show the dialog
    // without a nested loop, act on it and return its result).
    void SetDialogRunner(std::function<int(QDialog*)> runner);

    // ---- routines ------------------------------------------------------------------------
    // The section loader: the pager to its first page, the grid filled with no row chosen.
    void OpenSection();
    // Refills the grid from fb_uzp; the row whose login equals `login` exactly is selected.
    void zapoln_grid3(const QString& login);
    // The login of the selected row, empty while no row is selected.
    QString SelectedLogin() const;

    // ---- handlers ------------------------------------------------------------------------
    void onAccountChosen(int row); // the operator chose a row: edit page with its data
    void onPageChanged(int page);
    void onAddAccount();    // "Добавить новую учетную запись"
    void onSaveAccount();   // "Сохранить изменения"
    void onDeleteAccount(); // "Удалить"

    // ---- the pages' handlers, run as the operator runs them --------------------------------
    void onAddTypeChanged();  // type chooser, add page
    void onEditTypeChanged(); // type chooser, edit page
    // The "Все" box of a department list or of a device list (named by the picker mode that
    // fills the list).
    void onAllDepartmentsClicked(DepartmentPickerMode list);
    void onAllDevicesClicked(DevicePickerMode list);
    // Department "Добавить" (DepartmentPickerDialog for that list) and "Удалить выбранное".
    void onAddDepartment(DepartmentPickerMode list);
    void onRemoveDepartment(DepartmentPickerMode list);
    // "Редактировать список" (DevicePickerDialog for that list).
    void onEditDeviceList(DevicePickerMode list);
    // Observer box.
    void onAddConfirmModeChanged();
    void onEditConfirmModeChanged();
    void onAddScopeChanged();
    void onEditScopeChanged();
    void onAddPickPeople();
    void onEditPickPeople();
    void onAddControllerRights();  // "Настройка прав на контроллеры", add page
    void onEditControllerRights(); // the same, edit page

    // ---- components ----------------------------------------------------------------------
    vessar::ui::StringGrid* accountGrid = nullptr;
    QTabWidget* pager = nullptr;

private:
    AccountsPageHost m_host;
    NewAccountPage* m_addPage;
    AccountEditPage* m_editPage;

public:
    // ---- the pages' controls, also reachable under the panel's own names ------------------
    // add page
    QLineEdit* addLoginEdit = nullptr;
    QLineEdit* addPasswordEdit = nullptr;
    QLineEdit* addConfirmationEdit = nullptr;
    QComboBox* addTypeChooser = nullptr;
    QLineEdit* addKeyEdit = nullptr;
    QGroupBox* addPersonnelBox = nullptr;
    QGroupBox* addObserverBox = nullptr;
    QGroupBox* addAnalystBox = nullptr;
    // edit page
    QLineEdit* editLoginEdit = nullptr;
    QLineEdit* editPasswordEdit = nullptr;
    QLineEdit* editConfirmationEdit = nullptr;
    QComboBox* editTypeChooser = nullptr;
    QLineEdit* editKeyEdit = nullptr;
    QGroupBox* editPersonnelBox = nullptr;
    QGroupBox* editObserverBox = nullptr;

    // type 2 (personnel officer)
    QComboBox* addLoadProhibitionChooser = nullptr;
    QComboBox* editLoadProhibitionChooser = nullptr;
    QComboBox* editArchiveModeChooser = nullptr;
    QListWidget* addPersonnelDepartments = nullptr;
    QListWidget* addPersonnelDepartmentIds = nullptr;
    QCheckBox* addPersonnelAllDepartments = nullptr;
    QPushButton* addPersonnelDepartmentAdd = nullptr;
    QPushButton* addPersonnelDepartmentRemove = nullptr;
    QListWidget* editPersonnelDepartments = nullptr;
    QListWidget* editPersonnelDepartmentIds = nullptr;
    QCheckBox* editPersonnelAllDepartments = nullptr;
    QPushButton* editPersonnelDepartmentAdd = nullptr;
    QPushButton* editPersonnelDepartmentRemove = nullptr;
    QListWidget* addPersonnelDevices = nullptr;
    const QString& addPersonnelDeviceIds;
    QCheckBox* addPersonnelAllDevices = nullptr;
    QPushButton* addPersonnelDevicesEdit = nullptr;
    QListWidget* editPersonnelDevices = nullptr;
    const QString& editPersonnelDeviceIds;
    QCheckBox* editPersonnelAllDevices = nullptr;
    QPushButton* editPersonnelDevicesEdit = nullptr;

    // type 4 (analyst)
    QListWidget* addAnalystDepartments = nullptr;
    QListWidget* addAnalystDepartmentIds = nullptr;
    QCheckBox* addAnalystAllDepartments = nullptr;
    QPushButton* addAnalystDepartmentAdd = nullptr;
    QPushButton* addAnalystDepartmentRemove = nullptr;
    QListWidget* addAnalystDevices = nullptr;
    const QString& addAnalystDeviceIds;
    QCheckBox* addAnalystAllDevices = nullptr;
    QPushButton* addAnalystDevicesEdit = nullptr;

    // type 3 (observer)
    QComboBox* editStatusChooser = nullptr;
    QPushButton* editStatusCount = nullptr;
    QComboBox* addConfirmModeChooser = nullptr;
    QComboBox* editConfirmModeChooser = nullptr;
    QComboBox* addScheduleChooser = nullptr;
    QComboBox* editScheduleChooser = nullptr;
    QComboBox* editScheduleIds = nullptr;
    QLabel* editScopeLabel = nullptr;
    QComboBox* addScopeChooser = nullptr;
    QComboBox* editScopeChooser = nullptr;
    QPushButton* addPeopleButton = nullptr;
    QPushButton* editPeopleButton = nullptr;
    QLineEdit* addPersonIds = nullptr;
    QLineEdit* editPersonIds = nullptr;
    QComboBox* addExtraItemChooser = nullptr;
    QComboBox* editExtraItemChooser = nullptr;
    const QString& addRightsText;
    const bool& addRightsEdited;
    const QString& editRightsText;
    const bool& editRightsEdited;

private:
    void nameControls();
    void connectHandlers();
    AccountScopeLists* scopeLists(DepartmentPickerMode list) const;
    AccountScopeLists* scopeLists(DevicePickerMode list) const;
    void loadRow(int row);
    // Shows the refusal of a write, if it was refused; true when it was.
    bool showRefusalOf(const AccountWriteResult& r);
    // The grid read again after a stored change; false (and the error shown) when the read failed.
    bool refillAfterChange(const QString& login);
    void showOperatorLogin();

    bool m_filling = false;
    bool m_loading = false;
};

} // namespace vessar::accounts
