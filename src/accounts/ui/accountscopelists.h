#pragma once
// The departments and devices lists of the personnel officer's and the analyst's settings boxes,
// side by side in the box: "Подразделения:" with its "Все" box, "Добавить" (DepartmentPickerDialog)
// and "Удалить выбранное"; "Доступные устройства:" with its "Все" box and "Редактировать список"
// (DevicePickerDialog). Each list knows the picker mode that fills it.
#include <QObject>
#include <QString>

#include <tuple>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace vessar::accounts {

class AccountsPageHost;
struct AccountRightsBoxes;
enum class DepartmentPickerMode : quint8;
enum class DevicePickerMode : quint8;

class AccountScopeLists : public QObject {
    Q_OBJECT
public:
    // The lists that DepartmentPickerMode `list` names (AnalystAdd, AnalystEdit, PersonnelAdd or
    // PersonnelEdit), with their documented objectNames, laid out from firstRow of the box's grid.
    AccountScopeLists(QGroupBox* box, QGridLayout* grid, int firstRow, DepartmentPickerMode list,
                      const AccountsPageHost& host);

    void onAllDepartmentsClicked(); // the "Все" box of the departments
    void onAllDevicesClicked();     // the "Все" box of the devices
    void onAddDepartment();         // "Добавить"
    void onRemoveDepartment();      // "Удалить выбранное"
    void onEditDeviceList();        // "Редактировать список"

    // Both lists empty with their "Все" boxes ticked.
    void Reset();
    // The departments of an account's u_set2 ("Все" ticked when none is found).
    void LoadDepartments(const QString& uSet2);
    // The devices of an account's u_dlist ("Все" ticked when none is found).
    void LoadDevices(const QString& uDlist);
    // The department ids, the devices' "Все" box and the device ids.
    void ReadInto(AccountRightsBoxes& boxes) const;
    // Every control, in the order of the members below.
    auto widgets() const
    {
        return std::tuple(departments, departmentIds, allDepartments, departmentAdd, departmentRemove, devices,
                          allDevices, devicesEdit);
    }

    QListWidget* departments = nullptr;   // department names
    QListWidget* departmentIds = nullptr; // their ids (hidden)
    QCheckBox* allDepartments = nullptr;
    QPushButton* departmentAdd = nullptr;
    QPushButton* departmentRemove = nullptr;
    QListWidget* devices = nullptr;
    QString deviceIds; // the id list kept with it ("id," ...)
    QCheckBox* allDevices = nullptr;
    QPushButton* devicesEdit = nullptr;

private:
    QWidget* m_box;
    DepartmentPickerMode m_departmentMode;
    DevicePickerMode m_deviceMode;
    const AccountsPageHost& m_host;
};

} // namespace vessar::accounts
