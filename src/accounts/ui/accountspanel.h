#pragma once
// "Учетные записи" (main panel panel1_2, section 2): the operator accounts grid (advStringGrid3)
// and the pager (AdvOfficePager2) with the pages "Добавить учетную запись" and "Изменить / удалить
// учетную запись", each with the settings box of the chosen type (" Дополнительные настройки ":
// personnel officer, observer, analyst). The checks and writes are in accountactions.h; the
// pickers are DepartmentPickerDialog (departments), DevicePickerDialog (devices),
// ControllerRightsDialog (per-controller rights) and the people picker of the people register.
#include <QString>
#include <QWidget>

#include <functional>
#include <tuple>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vessar::db { class DbError; }
namespace vessar::ui { class StringGrid; }

namespace vessar::accounts {

struct AccountRightsBoxes;
struct AccountWriteResult;
enum class DepartmentPickerMode : quint8;
enum class DevicePickerMode : quint8;

// The people picker in the modes "dops3_add" (add page) and "dops3_change" (edit page), supplied
// by the people register. It starts from the page's person ids (13-character ids one after
// another) and on "Применить" hands the chosen ids, in the same form, and their number to
// `apply`: the page keeps the ids and shows the number on its people button. Until a picker is
// set, the people buttons stay disabled.
using AccountsPeoplePicker =
    std::function<void(const QString& mode, QWidget* accountsPanel, const QString& personIds,
                       const std::function<void(const QString& chosenIds, int count)>& apply)>;
void SetAccountsPeoplePicker(AccountsPeoplePicker picker);
bool HasAccountsPeoplePicker();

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
    void onAddTypeChanged();  // type chooser, add page
    void onEditTypeChanged(); // type chooser, edit page
    void onAddAccount();      // "Добавить новую учетную запись"
    void onSaveAccount();     // "Сохранить изменения"
    void onDeleteAccount();   // "Удалить"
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
    void onEditStatusChanged();    // hidden status chooser, edit page
    void onEditStatusDevices();    // its hidden count button: DevicePickerDialog for the status list
    void onAddControllerRights();  // "Настройка прав на контроллеры", add page
    void onEditControllerRights(); // the same, edit page
    void onAddKeyClear();          // key clear buttons
    void onEditKeyClear();

    // ---- components ----------------------------------------------------------------------
    vessar::ui::StringGrid* accountGrid = nullptr;
    QTabWidget* pager = nullptr;

    // add page
    QLineEdit* addLoginEdit = nullptr;        // "Логин:"
    QLineEdit* addPasswordEdit = nullptr;     // "Пароль:"
    QLineEdit* addConfirmationEdit = nullptr; // "Подтверждение пароля:"
    QComboBox* addTypeChooser = nullptr;      // "Тип учетной записи:"
    QLabel* addKeyLabel = nullptr;            // "Авторизация по ключу:" (hidden)
    QLineEdit* addKeyEdit = nullptr;          // key (hidden)
    QPushButton* addKeyClearButton = nullptr; // (hidden)
    QGroupBox* addPersonnelBox = nullptr;
    QGroupBox* addObserverBox = nullptr;
    QGroupBox* addAnalystBox = nullptr;
    QPushButton* addAccountButton = nullptr;
    // edit page
    QLineEdit* editLoginEdit = nullptr;
    QLineEdit* editPasswordEdit = nullptr; // "Новый пароль:"
    QLineEdit* editConfirmationEdit = nullptr;
    QComboBox* editTypeChooser = nullptr;
    QLabel* editKeyLabel = nullptr;
    QLineEdit* editKeyEdit = nullptr;
    QPushButton* editKeyClearButton = nullptr;
    QGroupBox* editPersonnelBox = nullptr;
    QGroupBox* editObserverBox = nullptr;
    QGroupBox* editAnalystBox = nullptr;
    QPushButton* saveAccountButton = nullptr;
    QPushButton* deleteAccountButton = nullptr;

    // type 2 (personnel officer)
    QComboBox* addLoadProhibitionChooser = nullptr;   // load prohibition, add page
    QComboBox* editLoadProhibitionChooser = nullptr;  // edit page
    QListWidget* addPersonnelDepartments = nullptr;   // department names, add page
    QListWidget* addPersonnelDepartmentIds = nullptr; // their ids (hidden)
    QCheckBox* addPersonnelAllDepartments = nullptr;
    QPushButton* addPersonnelDepartmentAdd = nullptr;
    QPushButton* addPersonnelDepartmentRemove = nullptr;
    QListWidget* editPersonnelDepartments = nullptr; // edit page
    QListWidget* editPersonnelDepartmentIds = nullptr;
    QCheckBox* editPersonnelAllDepartments = nullptr;
    QPushButton* editPersonnelDepartmentAdd = nullptr;
    QPushButton* editPersonnelDepartmentRemove = nullptr;
    QListWidget* addPersonnelDevices = nullptr; // devices, add page
    QString addPersonnelDeviceIds;              // the id list kept with it ("id," ...)
    QCheckBox* addPersonnelAllDevices = nullptr;
    QPushButton* addPersonnelDevicesEdit = nullptr;
    QListWidget* editPersonnelDevices = nullptr; // edit page
    QString editPersonnelDeviceIds;
    QCheckBox* editPersonnelAllDevices = nullptr;
    QPushButton* editPersonnelDevicesEdit = nullptr;
    QComboBox* editArchiveModeChooser = nullptr; // archiving on deletion, edit page only

    // type 4 (analyst)
    QListWidget* addAnalystDepartments = nullptr;
    QListWidget* addAnalystDepartmentIds = nullptr;
    QCheckBox* addAnalystAllDepartments = nullptr;
    QPushButton* addAnalystDepartmentAdd = nullptr;
    QPushButton* addAnalystDepartmentRemove = nullptr;
    QListWidget* editAnalystDepartments = nullptr;
    QListWidget* editAnalystDepartmentIds = nullptr;
    QCheckBox* editAnalystAllDepartments = nullptr;
    QPushButton* editAnalystDepartmentAdd = nullptr;
    QPushButton* editAnalystDepartmentRemove = nullptr;
    QListWidget* addAnalystDevices = nullptr;
    QString addAnalystDeviceIds;
    QCheckBox* addAnalystAllDevices = nullptr;
    QPushButton* addAnalystDevicesEdit = nullptr;
    QListWidget* editAnalystDevices = nullptr;
    QString editAnalystDeviceIds;
    QCheckBox* editAnalystAllDevices = nullptr;
    QPushButton* editAnalystDevicesEdit = nullptr;

    // type 3 (observer)
    QComboBox* addStatusChooser = nullptr;       // status, add page (hidden)
    QPushButton* addStatusCount = nullptr;       // (hidden)
    QComboBox* editStatusChooser = nullptr;      // status, edit page (hidden)
    QPushButton* editStatusCount = nullptr;      // (hidden)
    QString editStatusDeviceIds;                 // its id list
    QComboBox* addConfirmModeChooser = nullptr;  // confirmation mode, add page
    QComboBox* editConfirmModeChooser = nullptr; // edit page
    QLabel* addScheduleLabel = nullptr;
    QComboBox* addScheduleChooser = nullptr; // schedule, add page
    QComboBox* addScheduleIds = nullptr;     // its ids (hidden)
    QLabel* editScheduleLabel = nullptr;
    QComboBox* editScheduleChooser = nullptr; // edit page
    QComboBox* editScheduleIds = nullptr;
    QLabel* addScopeLabel = nullptr;
    QComboBox* addScopeChooser = nullptr; // scope, add page
    QLabel* editScopeLabel = nullptr;
    QComboBox* editScopeChooser = nullptr;     // edit page
    QPushButton* addPeopleButton = nullptr;    // people count, add page
    QPushButton* editPeopleButton = nullptr;   // edit page
    QLineEdit* addPersonIds = nullptr;         // person ids, add page (hidden)
    QLineEdit* editPersonIds = nullptr;        // edit page (hidden)
    QComboBox* addExtraItemChooser = nullptr;  // extra item, add page
    QComboBox* editExtraItemChooser = nullptr; // edit page
    QPushButton* addRightsButton = nullptr;    // rights, add page
    QString addRightsText;                     // what the rights window applied
    bool addRightsEdited = false;
    QPushButton* editRightsButton = nullptr; // rights, edit page
    QString editRightsText;
    bool editRightsEdited = false;

private:
    struct DepartmentList {
        QListWidget* names;
        QListWidget* ids;
        QCheckBox* all;
        QPushButton* add;
        QPushButton* remove;
    };
    struct DeviceList {
        QListWidget* list;
        QString* ids;
        QCheckBox* all;
        QPushButton* edit;
    };

    struct ScopeLists {
        QListWidget* names;
        QListWidget* ids;
        QCheckBox* allDeps;
        QPushButton* add;
        QPushButton* remove;
        QListWidget* devices;
        QCheckBox* allDevices;
        QPushButton* editList;
        // All of them, for keeping them in the members of one box.
        auto widgets() const { return std::tuple(names, ids, allDeps, add, remove, devices, allDevices, editList); }
    };

    QWidget* buildPage(bool edit);
    ScopeLists buildScopeLists(QGroupBox* box, QGridLayout* grid, int firstRow, const QString& prefix,
                               const QString& allDepsName, const QString& devicesName, const QString& allDevicesName);
    QGroupBox* buildPersonnelBox(bool edit);
    QGroupBox* buildObserverBox(bool edit);
    QGroupBox* buildAnalystBox(bool edit);
    void connectHandlers();

    DepartmentList departmentList(DepartmentPickerMode list);
    DeviceList deviceList(DevicePickerMode list);
    void departmentAllClicked(const DepartmentList& l);
    void deviceAllClicked(const DeviceList& l);
    void resetDepartmentList(const DepartmentList& l);
    void resetDeviceList(const DeviceList& l);
    void loadDepartments(const DepartmentList& l, const QString& uSet2);
    void loadDevices(const DeviceList& l, const QString& uDlist);
    void showTypeBox(bool edit);
    void confirmModeChanged(bool edit);
    void scopeChanged(bool edit);
    void pickPeople(bool edit);
    void fillSchedules(QComboBox* names, QComboBox* ids);
    void updatePeopleButton(QPushButton* button, bool enabled);
    void resetAddPage();
    void resetEditPage();
    void loadRow(int row);
    AccountRightsBoxes readBoxes(bool edit) const;
    void openRights(bool edit);
    int runDialog(QDialog* dialog);
    void showRefusal(const QString& text, const QString& caption, bool information);
    // Logs a database error and shows it as an error refusal.
    void showDatabaseError(const vessar::db::DbError& e);
    // Shows the refusal of a write, if it was refused; true when it was.
    bool showRefusalOf(const AccountWriteResult& r);
    void showOperatorLogin();

    std::function<int(QDialog*)> m_runner;
    QChar m_editStatus = QLatin1Char('0'); // observer c1 of the loaded row, kept through a save
    bool m_filling = false;
    bool m_loading = false;
};

} // namespace vessar::accounts
