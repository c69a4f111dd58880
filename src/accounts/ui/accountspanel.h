#pragma once
// "Учетные записи" (main panel panel1_2, section 2): the operator accounts grid advStringGrid3 and
// the pager AdvOfficePager2 with the pages "Добавить учетную запись" and "Изменить / удалить
// учетную запись", each with the settings box of the chosen type (" Дополнительные настройки ":
// personnel officer, observer, analyst). The checks and writes are in accountsactions.h; the
// pickers are DepartmentPickerDialog (departments), DevicePickerDialog (devices), ControllerRightsDialog (per-controller rights) and the
// people picker of the people register.
#include <QString>
#include <QWidget>

#include <functional>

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

namespace vessar::ui { class StringGrid; }
struct AccountRightsBoxes;
struct AccountWriteResult;

// The people picker in the modes "dops3_add" (add page) and "dops3_change" (edit page), supplied
// by the people register. It starts from the panel's id text (Edit83 / Edit84), and on
// "Применить" writes the chosen person ids one after another into that text and their number as
// the caption of the count button (AdvGlowButton42 / AdvGlowButton68); it reaches them by
// objectName under `accountsPanel`. Until a picker is set, the people buttons stay disabled.
using AccountsPeoplePicker = std::function<void(const QString& mode, QWidget* accountsPanel)>;
void SetAccountsPeoplePicker(AccountsPeoplePicker picker);
bool HasAccountsPeoplePicker();

class AccountsPanel : public QWidget {
    Q_OBJECT
public:
    // Columns of advStringGrid3; 3 to 6 are hidden.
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
    void advStringGrid3SelectCell(int row);   // the operator chose a row: edit page with its data
    void AdvOfficePager2Change(int page);
    void ComboBox42Change();                  // type chooser, add page
    void ComboBox43Change();                  // type chooser, edit page
    void AdvGlowButton8Click();               // "Добавить новую учетную запись"
    void AdvGlowButton9Click();               // "Сохранить изменения"
    void AdvGlowButton10Click();              // "Удалить"
    // "Все" boxes of the department lists (type 2: CheckBox34 add, CheckBox36 edit; type 4:
    // CheckBox29 add, CheckBox30 edit) and of the device lists (type 2: CheckBox66, CheckBox68;
    // type 4: CheckBox65, CheckBox67).
    void CheckBox34Click();
    void CheckBox36Click();
    void CheckBox29Click();
    void CheckBox30Click();
    void CheckBox66Click();
    void CheckBox68Click();
    void CheckBox65Click();
    void CheckBox67Click();
    // Department "Добавить" (DepartmentPickerDialog in mode 1 type-4 add, 2 type-4 edit, 3 type-2 add, 4 type-2
    // edit) and "Удалить выбранное".
    void DepartmentAddClick(int pickerMode);
    void DepartmentRemoveClick(int pickerMode);
    // "Редактировать список" (DevicePickerDialog in mode 20 type-4 add, 21 type-2 add, 22 type-4 edit, 23
    // type-2 edit).
    void DeviceListEditClick(int pickerMode);
    // Observer box.
    void ComboBox45Change();                  // confirmation mode, add page
    void ComboBox47Change();                  // confirmation mode, edit page
    void ComboBox68Change();                  // scope, add page
    void ComboBox70Change();                  // scope, edit page
    void AdvGlowButton42Click();              // people, add page
    void AdvGlowButton68Click();              // people, edit page
    void ComboBox46Change();                  // hidden status chooser, edit page
    void StatusCount46Click();                // its hidden count button: DevicePickerDialog in mode 24
    void AdvGlowButton253Click();             // "Настройка прав на контроллеры", add page
    void AdvGlowButton252Click();             // the same, edit page
    void KeyClear10Click();                   // key clear buttons
    void KeyClear11Click();

    // ---- components ----------------------------------------------------------------------
    vessar::ui::StringGrid* advStringGrid3 = nullptr;
    QTabWidget* AdvOfficePager2 = nullptr;

    // add page
    QLineEdit* Edit1 = nullptr;        // "Логин:"
    QLineEdit* Edit6 = nullptr;        // "Пароль:"
    QLineEdit* Edit7 = nullptr;        // "Подтверждение пароля:"
    QComboBox* ComboBox42 = nullptr;   // "Тип учетной записи:"
    QLabel* KeyLabel10 = nullptr;      // "Авторизация по ключу:" (hidden)
    QLineEdit* AdvEdit10 = nullptr;    // key (hidden)
    QPushButton* KeyClear10 = nullptr; // (hidden)
    QGroupBox* dop2_new = nullptr;
    QGroupBox* dop3_new = nullptr;
    QGroupBox* dop4_new = nullptr;
    QPushButton* AdvGlowButton8 = nullptr;
    // edit page
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;        // "Новый пароль:"
    QLineEdit* Edit10 = nullptr;
    QComboBox* ComboBox43 = nullptr;
    QLabel* KeyLabel11 = nullptr;
    QLineEdit* AdvEdit11 = nullptr;
    QPushButton* KeyClear11 = nullptr;
    QGroupBox* dop2_edt = nullptr;
    QGroupBox* dop3_edt = nullptr;
    QGroupBox* dop4_edt = nullptr;
    QPushButton* AdvGlowButton9 = nullptr;
    QPushButton* AdvGlowButton10 = nullptr;

    // type 2 (personnel officer)
    QComboBox* ComboBox65 = nullptr;   // load prohibition, add page
    QComboBox* ComboBox66 = nullptr;   // edit page
    QListWidget* pod_kad_lb1 = nullptr; // department names, add page
    QListWidget* pod_kad_lb2 = nullptr; // their ids (hidden)
    QCheckBox* CheckBox34 = nullptr;
    QPushButton* pod_kad_add = nullptr;
    QPushButton* pod_kad_del = nullptr;
    QListWidget* pod_ked_lb1 = nullptr; // edit page
    QListWidget* pod_ked_lb2 = nullptr;
    QCheckBox* CheckBox36 = nullptr;
    QPushButton* pod_ked_add = nullptr;
    QPushButton* pod_ked_del = nullptr;
    QListWidget* ListBox21 = nullptr;  // devices, add page
    QString ListBox21Ids;              // the id list kept with it ("id," ...)
    QCheckBox* CheckBox66 = nullptr;
    QPushButton* ListBox21Edit = nullptr;
    QListWidget* ListBox23 = nullptr;  // edit page
    QString ListBox23Ids;
    QCheckBox* CheckBox68 = nullptr;
    QPushButton* ListBox23Edit = nullptr;
    QComboBox* ComboBox115 = nullptr;  // deletion mode, edit page only

    // type 4 (analyst)
    QListWidget* pod_new_lb1 = nullptr;
    QListWidget* pod_new_lb2 = nullptr;
    QCheckBox* CheckBox29 = nullptr;
    QPushButton* pod_new_add = nullptr;
    QPushButton* pod_new_del = nullptr;
    QListWidget* pod_edt_lb1 = nullptr;
    QListWidget* pod_edt_lb2 = nullptr;
    QCheckBox* CheckBox30 = nullptr;
    QPushButton* pod_edt_add = nullptr;
    QPushButton* pod_edt_del = nullptr;
    QListWidget* ListBox20 = nullptr;
    QString ListBox20Ids;
    QCheckBox* CheckBox65 = nullptr;
    QPushButton* ListBox20Edit = nullptr;
    QListWidget* ListBox22 = nullptr;
    QString ListBox22Ids;
    QCheckBox* CheckBox67 = nullptr;
    QPushButton* ListBox22Edit = nullptr;

    // type 3 (observer)
    QComboBox* ComboBox44 = nullptr;   // status, add page (hidden)
    QPushButton* StatusCount44 = nullptr; // (hidden)
    QComboBox* ComboBox46 = nullptr;   // status, edit page (hidden)
    QPushButton* StatusCount46 = nullptr; // (hidden)
    QString StatusCount46Ids;          // its id list
    QComboBox* ComboBox45 = nullptr;   // confirmation mode, add page
    QComboBox* ComboBox47 = nullptr;   // edit page
    QLabel* ScheduleLabel69 = nullptr;
    QComboBox* ComboBox69 = nullptr;   // schedule, add page
    QComboBox* ComboBox69_2 = nullptr; // its ids (hidden)
    QLabel* ScheduleLabel67 = nullptr;
    QComboBox* ComboBox67 = nullptr;   // edit page
    QComboBox* ComboBox67_2 = nullptr;
    QLabel* ScopeLabel68 = nullptr;
    QComboBox* ComboBox68 = nullptr;   // scope, add page
    QLabel* ScopeLabel70 = nullptr;
    QComboBox* ComboBox70 = nullptr;   // edit page
    QPushButton* AdvGlowButton42 = nullptr; // people count, add page
    QPushButton* AdvGlowButton68 = nullptr; // edit page
    QLineEdit* Edit83 = nullptr;       // person ids, add page (hidden)
    QLineEdit* Edit84 = nullptr;       // edit page (hidden)
    QComboBox* ComboBox84 = nullptr;   // extra item, add page
    QComboBox* ComboBox83 = nullptr;   // edit page
    QPushButton* AdvGlowButton253 = nullptr; // rights, add page
    QString Rights253Text;             // what the rights window applied
    bool Rights253Edited = false;
    QPushButton* AdvGlowButton252 = nullptr; // rights, edit page
    QString Rights252Text;
    bool Rights252Edited = false;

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
    };

    QWidget* buildPage(bool edit);
    ScopeLists buildScopeLists(QGroupBox* box, QGridLayout* grid, int firstRow, const QString& prefix,
                               const QString& allDepsName, const QString& devicesName, const QString& allDevicesName);
    QGroupBox* buildPersonnelBox(bool edit);
    QGroupBox* buildObserverBox(bool edit);
    QGroupBox* buildAnalystBox(bool edit);
    void connectHandlers();

    DepartmentList departmentList(int pickerMode);
    DeviceList deviceList(int pickerMode);
    void departmentAllClicked(const DepartmentList& l);
    void deviceAllClicked(const DeviceList& l);
    void resetDepartmentList(const DepartmentList& l);
    void resetDeviceList(const DeviceList& l);
    void loadDepartments(const DepartmentList& l, const QString& uSet2);
    void loadDevices(const DeviceList& l, const QString& uDlist);
    void showTypeBox(bool edit);
    void confirmModeChanged(bool edit);
    void scopeChanged(bool edit);
    void fillSchedules(QComboBox* names, QComboBox* ids);
    void updatePeopleButton(QPushButton* button, bool enabled);
    void resetAddPage();
    void resetEditPage();
    void loadRow(int row);
    AccountRightsBoxes readBoxes(bool edit) const;
    void openRights(bool edit);
    int runDialog(QDialog* dialog);
    void showRefusal(const QString& text, const QString& caption, bool information);
    // Shows the refusal of a write, if it was refused; true when it was.
    bool showRefusalOf(const AccountWriteResult& r);
    void showOperatorLogin();

    std::function<int(QDialog*)> m_runner;
    QChar m_editStatus = QLatin1Char('0'); // observer c1 of the loaded row, kept through a save
    bool m_filling = false;
    bool m_loading = false;
};
