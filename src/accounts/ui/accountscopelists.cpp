/*
 * Runs the departments list and the devices list of one settings box. A picker mode selects a row
 * of the names table, the constructor builds and wires the widgets from that row, and the matching
 * modes are later handed to the picker dialogs. Department names and ids sit in two list widgets
 * paired by row, while the device ids are one text string kept beside the visible items. The load
 * and reset code sets a "Все" box and then calls its click handler, which either clears and
 * disables the list or enables it. ReadInto passes the outcome to the caller.
 */
#include "accounts/ui/accountscopelists.h"

#include "accounts/accountactions.h"
#include "accounts/ui/accountspagehost.h"
#include "accounts/ui/accountswidgets.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace vessar::session;

namespace vessar::accounts {

namespace {

// The objectNames of a box's lists: `prefix`_lb1 (names), `prefix`_lb2 (their ids, hidden),
// `prefix`_add, `prefix`_del; the devices list `devices` and its button `devices`Edit.
struct ListNames {
    // The key of the lookup in namesOf; deviceList is the mode of the same box for the device
    // dialog.
    DepartmentPickerMode list;
    DevicePickerMode deviceList;
    const char* prefix;
    const char* allDepartments;
    const char* devices;
    const char* allDevices;
};

// Rows are found by mode, but the PersonnelEdit row has to stay at index 3, which namesOf uses as
// its fallback.
constexpr ListNames kLists[] = {
    {DepartmentPickerMode::AnalystAdd, DevicePickerMode::AnalystAdd, "pod_new", "CheckBox29", "ListBox20", "CheckBox65"},
    {DepartmentPickerMode::AnalystEdit, DevicePickerMode::AnalystEdit, "pod_edt", "CheckBox30", "ListBox22", "CheckBox67"},
    {DepartmentPickerMode::PersonnelAdd, DevicePickerMode::PersonnelAdd, "pod_kad", "CheckBox34", "ListBox21",
     "CheckBox66"},
    {DepartmentPickerMode::PersonnelEdit, DevicePickerMode::PersonnelEdit, "pod_ked", "CheckBox36", "ListBox23",
     "CheckBox68"},
};

// An unlisted mode gets the PersonnelEdit row, so the reference is valid for every argument. It
// points into static data and outlives the call.
const ListNames& namesOf(DepartmentPickerMode list)
{
    for (const ListNames& n : kLists)
        if (n.list == list)
            return n;
    return kLists[3];
}

} // namespace

// The box owns this object as its QObject parent. The host is kept as a reference and has to
// outlive it. The device mode is derived from `list`, so both dialogs work for the same box.
AccountScopeLists::AccountScopeLists(QGroupBox* box, QGridLayout* grid, int firstRow, DepartmentPickerMode list,
                                     const AccountsPageHost& host)
    : QObject(box), m_box(box), m_departmentMode(list), m_deviceMode(namesOf(list).deviceList), m_host(host)
{
    const ListNames& n = namesOf(list);
    const QString prefix = QLatin1String(n.prefix);
    const QString devicesName = QLatin1String(n.devices);
    // With PersonnelAdd, for example, the names come out as pod_kad_lb1, pod_kad_lb2, ListBox21
    // and ListBox21Edit.
    departments = AccountsListWidget(prefix + QStringLiteral("_lb1"), box);
    departmentIds = AccountsListWidget(prefix + QStringLiteral("_lb2"), box);
    departmentIds->hide();
    allDepartments = AccountsCheckBox(QLatin1String(n.allDepartments), QStringLiteral("Все"), box);
    departmentAdd = AccountsButton(prefix + QStringLiteral("_add"), QStringLiteral("Добавить"), box);
    departmentRemove = AccountsButton(prefix + QStringLiteral("_del"), QStringLiteral("Удалить выбранное"), box);
    devices = AccountsListWidget(devicesName, box);
    allDevices = AccountsCheckBox(QLatin1String(n.allDevices), QStringLiteral("Все"), box);
    devicesEdit = AccountsButton(devicesName + QStringLiteral("Edit"), QStringLiteral("Редактировать список"), box);

    auto* depHead = new QHBoxLayout;
    depHead->addWidget(AccountsLabel(QStringLiteral("Подразделения:"), box));
    depHead->addStretch(1);
    depHead->addWidget(allDepartments);
    auto* depButtons = new QHBoxLayout;
    depButtons->addWidget(departmentAdd);
    depButtons->addWidget(departmentRemove);
    depButtons->addStretch(1);
    auto* devHead = new QHBoxLayout;
    devHead->addWidget(AccountsLabel(QStringLiteral("Доступные устройства:"), box));
    devHead->addStretch(1);
    devHead->addWidget(allDevices);
    auto* devButtons = new QHBoxLayout;
    devButtons->addWidget(devicesEdit);
    devButtons->addStretch(1);

    // The block takes three grid rows: with firstRow 2 the heads are in row 2, the lists in row 3
    // and the buttons in row 4, so the next free row is firstRow + 3.
    grid->addLayout(depHead, firstRow, 0);
    grid->addWidget(departments, firstRow + 1, 0);
    grid->addLayout(depButtons, firstRow + 2, 0);
    grid->addLayout(devHead, firstRow, 1);
    grid->addWidget(devices, firstRow + 1, 1);
    grid->addLayout(devButtons, firstRow + 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // QCheckBox emits clicked for the operator's click but not for setChecked, so code that sets a
    // "Все" box has to call the handler itself.
    connect(allDepartments, &QCheckBox::clicked, this, &AccountScopeLists::onAllDepartmentsClicked);
    connect(departmentAdd, &QPushButton::clicked, this, &AccountScopeLists::onAddDepartment);
    connect(departmentRemove, &QPushButton::clicked, this, &AccountScopeLists::onRemoveDepartment);
    connect(allDevices, &QCheckBox::clicked, this, &AccountScopeLists::onAllDevicesClicked);
    connect(devicesEdit, &QPushButton::clicked, this, &AccountScopeLists::onEditDeviceList);
}

// Ticking discards the rows for good: unticking gives back an empty, enabled list. Names and ids
// are cleared together to keep them paired.
void AccountScopeLists::onAllDepartmentsClicked()
{
    const bool all = allDepartments->isChecked();
    if (all) {
        departments->clear();
        departmentIds->clear();
    }
    departments->setEnabled(!all);
    departmentAdd->setEnabled(!all);
    departmentRemove->setEnabled(!all);
}

void AccountScopeLists::onAllDevicesClicked()
{
    const bool all = allDevices->isChecked();
    if (all) {
        devices->clear();
        // The id text goes with the visible items, or ReadInto would still hand over the ids of a
        // list that shows nothing.
        deviceIds.clear();
    }
    devices->setEnabled(!all);
    devicesEdit->setEnabled(!all);
}

void AccountScopeLists::onAddDepartment()
{
    // At the limit the click does nothing and the dialog is not opened.
    if (departments->count() >= kMaxAccountDepartments)
        return;
    DepartmentPickerDialog* picker = DepartmentPickerDialog::instance(m_box->window());
    picker->mode = m_departmentMode;
    if (m_host.RunDialog(picker) != QDialog::Accepted || picker->chosenId.isEmpty())
        return;
    // Name and id are appended in the same step, so both get the same row number.
    departments->addItem(picker->chosenName);
    departmentIds->addItem(picker->chosenId);
}

void AccountScopeLists::onRemoveDepartment()
{
    const int row = departments->currentRow();
    // A list can have a current row that is not selected, so both are checked before anything is
    // removed.
    if (departments->count() == 0 || row < 0 || !departments->item(row)->isSelected())
        return;
    // takeItem gives up ownership, hence the delete. Taking the same row from the ids keeps later
    // pairs aligned: after row 1 of 3 is removed, the former row 2 is row 1 in both lists.
    delete departments->takeItem(row);
    if (row < departmentIds->count())
        delete departmentIds->takeItem(row);
}

void AccountScopeLists::onEditDeviceList()
{
    DevicePickerDialog* picker = DevicePickerDialog::instance(m_box->window());
    picker->mode = m_deviceMode;
    picker->currentDevices = deviceIds;
    if (m_host.RunDialog(picker) != QDialog::Accepted)
        return;
    // Reached only after the dialog is accepted, so cancelling leaves the items and the ids as
    // they were.
    devices->clear();
    devices->addItems(picker->resultItems);
    deviceIds = picker->resultText;
}

void AccountScopeLists::Reset()
{
    allDepartments->setChecked(true);
    onAllDepartmentsClicked();
    allDevices->setChecked(true);
    onAllDevicesClicked();
}

void AccountScopeLists::LoadDepartments(const QString& uSet2)
{
    departments->clear();
    departmentIds->clear();
    for (const DepartmentItem& d : LoadAccountDepartments(pFIBDatabase1(), uSet2)) {
        departmentIds->addItem(d.id);
        departments->addItem(d.name);
    }
    // Two departments found leave the box unticked and the handler enables the list; none found
    // ticks it and the handler disables the list.
    allDepartments->setChecked(departments->count() == 0);
    onAllDepartmentsClicked();
}

void AccountScopeLists::LoadDevices(const QString& uDlist)
{
    devices->clear();
    for (const ControllerItem& c : DeviceListItems(LoadControllerItems(pFIBDatabase1()), uDlist))
        devices->addItem(c.text);
    deviceIds = uDlist;
    // deviceIds is set before this point because the handler may empty it: if no controller
    // matches uDlist, the box is ticked and the id text is dropped.
    allDevices->setChecked(devices->count() == 0);
    onAllDevicesClicked();
}

void AccountScopeLists::ReadInto(AccountRightsBoxes& boxes) const
{
    // Ids are appended to what `boxes` already holds. A ticked departments box is not passed on
    // separately; it shows as no ids added.
    for (int i = 0; i < departmentIds->count(); ++i)
        boxes.departmentIds << departmentIds->item(i)->text();
    boxes.allDevices = allDevices->isChecked();
    boxes.deviceIds = deviceIds;
}

} // namespace vessar::accounts
