#include "accounts/ui/accountspanel.h"

#include "platform/db/db.h"
#include "platform/db/operatorerror.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "accounts/ui/controllerrightsdialog.h"
#include "accounts/ui/selectallonfocus.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "accounts/log.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/ui/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

using namespace vessar::session;

using vessar::db::DbError;
using namespace vessar::ui;

namespace vessar::accounts {

namespace {

AccountsPeoplePicker& peoplePicker()
{
    static AccountsPeoplePicker picker;
    return picker;
}

const QString kPasswordMask = QStringLiteral("*********");
const QString kSettingsTitle = QStringLiteral(" Дополнительные настройки ");
const QString kNoPeoplePickerHint = QStringLiteral("Выбор пользователей пока недоступен");

// The lists of the settings boxes, by the picker mode that fills each.
constexpr DepartmentPickerMode kDepartmentLists[]
    = {DepartmentPickerMode::AnalystAdd, DepartmentPickerMode::AnalystEdit, DepartmentPickerMode::PersonnelAdd,
       DepartmentPickerMode::PersonnelEdit};
constexpr DevicePickerMode kDeviceLists[] = {DevicePickerMode::AnalystAdd, DevicePickerMode::PersonnelAdd,
                                             DevicePickerMode::AnalystEdit, DevicePickerMode::PersonnelEdit};

QLabel* label(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A long caption that wraps when the section is narrow.
QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    QLabel* l = label(text, parent);
    l->setWordWrap(true);
    l->setMinimumWidth(160);
    return l;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox* comboBox(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

QListWidget* listWidget(const QString& name, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setMinimumHeight(90);
    return l;
}

QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(true);
    return c;
}

// The type number of a type name of the grid; 0 for an empty or unknown name.
int typeOfName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (int t : {OperatorAdministrator, OperatorPersonnel, OperatorObserver, OperatorAnalyst, OperatorLibrarian,
                  OperatorHeadTeacher, OperatorRepeater})
        if (OperatorTypeName(t) == name)
            return t;
    return 0;
}

QStringList listTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

void SetAccountsPeoplePicker(AccountsPeoplePicker picker) { peoplePicker() = std::move(picker); }

bool HasAccountsPeoplePicker() { return bool(peoplePicker()); }

// ---- construction ------------------------------------------------------------------------------

AccountsPanel::AccountsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panel1_2"));

    accountGrid = new StringGrid(this);
    accountGrid->setObjectName(QStringLiteral("advStringGrid3"));
    accountGrid->SetHeaders({QStringLiteral("Логин"), QStringLiteral("Пароль"), QStringLiteral("Тип учетной записи"),
                             QStringLiteral("u_set"), QStringLiteral("u_set2"), QStringLiteral("u_set3"),
                             QStringLiteral("u_key")});
    for (int c = ColSet; c <= ColKey; ++c)
        accountGrid->HideColumn(c);
    accountGrid->SetColWidth(ColLogin, 130);
    accountGrid->SetColWidth(ColPassword, 75);
    accountGrid->SetColWidth(ColType, 100);
    accountGrid->SetStretchLastColumn(true);
    accountGrid->setMinimumWidth(300);

    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("AdvOfficePager2"));
    pager->addTab(buildPage(false), QStringLiteral("Добавить учетную запись"));
    pager->addTab(buildPage(true), QStringLiteral("Изменить / удалить учетную запись"));

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addWidget(accountGrid, 3);
    lay->addWidget(pager, 7);

    connectHandlers();
    resetAddPage();
    resetEditPage();
}

AccountsPanel::~AccountsPanel() = default;

void AccountsPanel::SetDialogRunner(std::function<int(QDialog*)> runner) { m_runner = std::move(runner); }

QWidget* AccountsPanel::buildPage(bool edit)
{
    auto* page = new QWidget;
    page->setObjectName(edit ? QStringLiteral("AdvOfficePage4") : QStringLiteral("AdvOfficePage3"));
    auto* top = new QGridLayout;
    top->setColumnStretch(1, 1);

    QLineEdit* login = lineEdit(edit ? QStringLiteral("Edit8") : QStringLiteral("Edit1"), page);
    QLineEdit* password = lineEdit(edit ? QStringLiteral("Edit9") : QStringLiteral("Edit6"), page);
    QLineEdit* confirm = lineEdit(edit ? QStringLiteral("Edit10") : QStringLiteral("Edit7"), page);
    password->setEchoMode(QLineEdit::Password);
    confirm->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {login, password, confirm})
        e->setMaxLength(100);
    QComboBox* type = comboBox(edit ? QStringLiteral("ComboBox43") : QStringLiteral("ComboBox42"),
                               OperatorTypeChooserItems(), page);

    top->addWidget(label(QStringLiteral("Логин:"), page), 0, 0);
    top->addWidget(login, 0, 1);
    top->addWidget(label(edit ? QStringLiteral("Новый пароль:") : QStringLiteral("Пароль:"), page), 1, 0);
    top->addWidget(password, 1, 1);
    top->addWidget(label(QStringLiteral("Подтверждение пароля:"), page), 2, 0);
    top->addWidget(confirm, 2, 1);
    top->addWidget(label(QStringLiteral("Тип учетной записи:"), page), 3, 0);
    top->addWidget(type, 3, 1);

    // The key field is kept hidden with its label and clear button; its text is carried unchanged.
    QLabel* keyLabel = label(QStringLiteral("Авторизация по ключу:"), page,
                             edit ? QStringLiteral("KeyLabel11") : QStringLiteral("KeyLabel10"));
    QLineEdit* key = lineEdit(edit ? QStringLiteral("AdvEdit11") : QStringLiteral("AdvEdit10"), page);
    key->setMaxLength(19);
    key->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), key));
    QPushButton* keyClear = button(edit ? QStringLiteral("KeyClear11") : QStringLiteral("KeyClear10"),
                                   QStringLiteral("×"), page);
    keyLabel->hide();
    key->hide();
    keyClear->hide();

    if (edit) {
        editLoginEdit = login;
        editPasswordEdit = password;
        editConfirmationEdit = confirm;
        editTypeChooser = type;
        editKeyLabel = keyLabel;
        editKeyEdit = key;
        editKeyClearButton = keyClear;
        editPasswordEdit->installEventFilter(new SelectAllOnFocus(editPasswordEdit));
    } else {
        addLoginEdit = login;
        addPasswordEdit = password;
        addConfirmationEdit = confirm;
        addTypeChooser = type;
        addKeyLabel = keyLabel;
        addKeyEdit = key;
        addKeyClearButton = keyClear;
    }

    QGroupBox* personnelBox = buildPersonnelBox(edit);
    QGroupBox* observerBox = buildObserverBox(edit);
    QGroupBox* analystBox = buildAnalystBox(edit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (edit) {
        saveAccountButton = button(QStringLiteral("AdvGlowButton9"), QStringLiteral("Сохранить изменения"), page);
        deleteAccountButton = button(QStringLiteral("AdvGlowButton10"), QStringLiteral("Удалить"), page);
        buttons->addWidget(saveAccountButton);
        buttons->addWidget(deleteAccountButton);
    } else {
        addAccountButton
            = button(QStringLiteral("AdvGlowButton8"), QStringLiteral("Добавить новую учетную запись"), page);
        buttons->addWidget(addAccountButton);
    }

    // The boxes can be taller than a small window: they scroll, the buttons stay in view.
    auto* body = new QWidget;
    auto* bodyLay = new QVBoxLayout(body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    bodyLay->addLayout(top);
    bodyLay->addWidget(personnelBox);
    bodyLay->addWidget(observerBox);
    bodyLay->addWidget(analystBox);
    bodyLay->addStretch(1);
    auto* scroll = new QScrollArea(page);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto* pageLay = new QVBoxLayout(page);
    pageLay->addWidget(scroll, 1);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(key, 1);
    keyRow->addWidget(keyClear);
    pageLay->addLayout(keyRow);
    pageLay->addLayout(buttons);
    return page;
}

// The departments and devices lists shared by the personnel and analyst boxes, laid out side by
// side from firstRow of the box's grid.
AccountsPanel::ScopeLists AccountsPanel::buildScopeLists(QGroupBox* box, QGridLayout* grid, int firstRow,
                                                         const QString& prefix, const QString& allDepsName,
                                                         const QString& devicesName, const QString& allDevicesName)
{
    ScopeLists l;
    l.names = listWidget(prefix + QStringLiteral("_lb1"), box);
    l.ids = listWidget(prefix + QStringLiteral("_lb2"), box);
    l.ids->hide();
    l.allDeps = checkBox(allDepsName, QStringLiteral("Все"), box);
    l.add = button(prefix + QStringLiteral("_add"), QStringLiteral("Добавить"), box);
    l.remove = button(prefix + QStringLiteral("_del"), QStringLiteral("Удалить выбранное"), box);
    l.devices = listWidget(devicesName, box);
    l.allDevices = checkBox(allDevicesName, QStringLiteral("Все"), box);
    l.editList = button(devicesName + QStringLiteral("Edit"), QStringLiteral("Редактировать список"), box);

    auto* depHead = new QHBoxLayout;
    depHead->addWidget(label(QStringLiteral("Подразделения:"), box));
    depHead->addStretch(1);
    depHead->addWidget(l.allDeps);
    auto* depButtons = new QHBoxLayout;
    depButtons->addWidget(l.add);
    depButtons->addWidget(l.remove);
    depButtons->addStretch(1);
    auto* devHead = new QHBoxLayout;
    devHead->addWidget(label(QStringLiteral("Доступные устройства:"), box));
    devHead->addStretch(1);
    devHead->addWidget(l.allDevices);
    auto* devButtons = new QHBoxLayout;
    devButtons->addWidget(l.editList);
    devButtons->addStretch(1);

    grid->addLayout(depHead, firstRow, 0);
    grid->addWidget(l.names, firstRow + 1, 0);
    grid->addLayout(depButtons, firstRow + 2, 0);
    grid->addLayout(devHead, firstRow, 1);
    grid->addWidget(l.devices, firstRow + 1, 1);
    grid->addLayout(devButtons, firstRow + 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return l;
}

QGroupBox* AccountsPanel::buildPersonnelBox(bool edit)
{
    auto* box = new QGroupBox(kSettingsTitle);
    box->setObjectName(edit ? QStringLiteral("dop2_edt") : QStringLiteral("dop2_new"));
    auto* grid = new QGridLayout(box);

    QComboBox* loads = comboBox(edit ? QStringLiteral("ComboBox66") : QStringLiteral("ComboBox65"),
                                {QStringLiteral("нет"), QStringLiteral("да")}, box);
    auto* form = new QGridLayout;
    form->setColumnStretch(0, 1);
    form->setColumnStretch(1, 1);
    form->addWidget(wrappedLabel(QStringLiteral("Запретить загрузку данных в контроллеры:"), box), 0, 0);
    form->addWidget(loads, 0, 1);
    if (edit) {
        editArchiveModeChooser = comboBox(
            QStringLiteral("ComboBox115"),
            {QStringLiteral("спрашивать"), QStringLiteral("всегда \"да\""), QStringLiteral("всегда \"нет\"")}, box);
        form->addWidget(wrappedLabel(QStringLiteral("Перемещать пользователей в архивную таблицу при удалении:"), box), 1, 0);
        form->addWidget(editArchiveModeChooser, 1, 1);
    }
    grid->addLayout(form, 0, 0, 1, 2);

    const ScopeLists l = buildScopeLists(box, grid, 1, edit ? QStringLiteral("pod_ked") : QStringLiteral("pod_kad"),
                                         edit ? QStringLiteral("CheckBox36") : QStringLiteral("CheckBox34"),
                                         edit ? QStringLiteral("ListBox23") : QStringLiteral("ListBox21"),
                                         edit ? QStringLiteral("CheckBox68") : QStringLiteral("CheckBox66"));

    if (edit) {
        editPersonnelBox = box;
        editLoadProhibitionChooser = loads;
        std::tie(editPersonnelDepartments, editPersonnelDepartmentIds, editPersonnelAllDepartments,
                 editPersonnelDepartmentAdd, editPersonnelDepartmentRemove, editPersonnelDevices,
                 editPersonnelAllDevices, editPersonnelDevicesEdit)
            = l.widgets();
    } else {
        addPersonnelBox = box;
        addLoadProhibitionChooser = loads;
        std::tie(addPersonnelDepartments, addPersonnelDepartmentIds, addPersonnelAllDepartments,
                 addPersonnelDepartmentAdd, addPersonnelDepartmentRemove, addPersonnelDevices, addPersonnelAllDevices,
                 addPersonnelDevicesEdit)
            = l.widgets();
    }
    return box;
}

QGroupBox* AccountsPanel::buildAnalystBox(bool edit)
{
    auto* box = new QGroupBox(kSettingsTitle);
    box->setObjectName(edit ? QStringLiteral("dop4_edt") : QStringLiteral("dop4_new"));
    auto* grid = new QGridLayout(box);

    const ScopeLists l = buildScopeLists(box, grid, 0, edit ? QStringLiteral("pod_edt") : QStringLiteral("pod_new"),
                                         edit ? QStringLiteral("CheckBox30") : QStringLiteral("CheckBox29"),
                                         edit ? QStringLiteral("ListBox22") : QStringLiteral("ListBox20"),
                                         edit ? QStringLiteral("CheckBox67") : QStringLiteral("CheckBox65"));

    if (edit) {
        editAnalystBox = box;
        std::tie(editAnalystDepartments, editAnalystDepartmentIds, editAnalystAllDepartments, editAnalystDepartmentAdd,
                 editAnalystDepartmentRemove, editAnalystDevices, editAnalystAllDevices, editAnalystDevicesEdit)
            = l.widgets();
    } else {
        addAnalystBox = box;
        std::tie(addAnalystDepartments, addAnalystDepartmentIds, addAnalystAllDepartments, addAnalystDepartmentAdd,
                 addAnalystDepartmentRemove, addAnalystDevices, addAnalystAllDevices, addAnalystDevicesEdit)
            = l.widgets();
    }
    return box;
}

QGroupBox* AccountsPanel::buildObserverBox(bool edit)
{
    auto* box = new QGroupBox(kSettingsTitle);
    box->setObjectName(edit ? QStringLiteral("dop3_edt") : QStringLiteral("dop3_new"));
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The status chooser and its count button are kept hidden (the status is carried unchanged).
    QComboBox* status =
        edit ? comboBox(QStringLiteral("ComboBox46"),
                        {QStringLiteral("да для всех"), QStringLiteral("нет для всех"), QStringLiteral("да для выбранных"),
                         QStringLiteral("нет для выбранных")},
                        box)
             : comboBox(QStringLiteral("ComboBox44"), {QStringLiteral("да"), QStringLiteral("нет")}, box);
    QPushButton* statusCount = button(edit ? QStringLiteral("StatusCount46") : QStringLiteral("StatusCount44"),
                                      QStringLiteral("0"), box);
    status->hide();
    statusCount->hide();
    statusCount->setEnabled(false);

    QComboBox* mode = comboBox(edit ? QStringLiteral("ComboBox47") : QStringLiteral("ComboBox45"), ConfirmModeTexts(), box);
    QLabel* scheduleLabel =
        label(QStringLiteral("График:"), box, edit ? QStringLiteral("ScheduleLabel67") : QStringLiteral("ScheduleLabel69"));
    QComboBox* schedule = comboBox(edit ? QStringLiteral("ComboBox67") : QStringLiteral("ComboBox69"), {}, box);
    QComboBox* scheduleIds = comboBox(edit ? QStringLiteral("ComboBox67_2") : QStringLiteral("ComboBox69_2"), {}, box);
    scheduleIds->hide();
    QLabel* scopeLabel = label(QStringLiteral("Область действия:"), box,
                               edit ? QStringLiteral("ScopeLabel70") : QStringLiteral("ScopeLabel68"));
    QComboBox* scope = comboBox(edit ? QStringLiteral("ComboBox70") : QStringLiteral("ComboBox68"), ObserverScopeTexts(), box);
    QPushButton* people = button(edit ? QStringLiteral("AdvGlowButton68") : QStringLiteral("AdvGlowButton42"),
                                 QStringLiteral("0"), box);
    people->setMinimumWidth(48);
    QLineEdit* personIds = lineEdit(edit ? QStringLiteral("Edit84") : QStringLiteral("Edit83"), box);
    personIds->hide();
    QComboBox* extra = comboBox(edit ? QStringLiteral("ComboBox83") : QStringLiteral("ComboBox84"),
                                ObserverExtraItemTexts(), box);
    QPushButton* rights = button(edit ? QStringLiteral("AdvGlowButton252") : QStringLiteral("AdvGlowButton253"),
                                 QStringLiteral("Настройка прав на контроллеры"), box);

    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(scope, 1);
    scopeRow->addWidget(people);
    auto* rightsRow = new QHBoxLayout;
    rightsRow->addWidget(rights);
    rightsRow->addStretch(1);

    grid->addWidget(wrappedLabel(QStringLiteral("Показывать окно подтверждения доступа:"), box), 0, 0);
    grid->addWidget(mode, 0, 1);
    grid->addWidget(scheduleLabel, 1, 0);
    grid->addWidget(schedule, 1, 1);
    grid->addWidget(scopeLabel, 2, 0);
    grid->addLayout(scopeRow, 2, 1);
    grid->addWidget(wrappedLabel(QStringLiteral("Дополнительно выводить в окно подтверждения доступа:"), box), 3, 0);
    grid->addWidget(extra, 3, 1);
    grid->addLayout(rightsRow, 4, 0, 1, 2);

    if (edit) {
        editObserverBox = box;
        editStatusChooser = status;
        editStatusCount = statusCount;
        editConfirmModeChooser = mode;
        editScheduleLabel = scheduleLabel;
        editScheduleChooser = schedule;
        editScheduleIds = scheduleIds;
        editScopeLabel = scopeLabel;
        editScopeChooser = scope;
        editPeopleButton = people;
        editPersonIds = personIds;
        editExtraItemChooser = extra;
        editRightsButton = rights;
    } else {
        addObserverBox = box;
        addStatusChooser = status;
        addStatusCount = statusCount;
        addConfirmModeChooser = mode;
        addScheduleLabel = scheduleLabel;
        addScheduleChooser = schedule;
        addScheduleIds = scheduleIds;
        addScopeLabel = scopeLabel;
        addScopeChooser = scope;
        addPeopleButton = people;
        addPersonIds = personIds;
        addExtraItemChooser = extra;
        addRightsButton = rights;
    }
    return box;
}

void AccountsPanel::connectHandlers()
{
    // The operator's choice of a row: a click, or the keyboard (a mouse press is followed by the
    // click, which loads the row).
    connect(accountGrid, &StringGrid::cellClicked, this, [this](int, int row) { onAccountChosen(row); });
    connect(accountGrid, &StringGrid::rowChanged, this, [this](int row) {
        if (!m_filling && row > 0 && QApplication::mouseButtons() == Qt::NoButton)
            onAccountChosen(row);
    });
    connect(pager, &QTabWidget::currentChanged, this, &AccountsPanel::onPageChanged);

    // Choosers react to the operator only (activated), not to values set by the panel.
    connect(addTypeChooser, &QComboBox::activated, this, &AccountsPanel::onAddTypeChanged);
    connect(editTypeChooser, &QComboBox::activated, this, &AccountsPanel::onEditTypeChanged);
    connect(addConfirmModeChooser, &QComboBox::activated, this, &AccountsPanel::onAddConfirmModeChanged);
    connect(editConfirmModeChooser, &QComboBox::activated, this, &AccountsPanel::onEditConfirmModeChanged);
    connect(addScopeChooser, &QComboBox::activated, this, &AccountsPanel::onAddScopeChanged);
    connect(editScopeChooser, &QComboBox::activated, this, &AccountsPanel::onEditScopeChanged);
    connect(editStatusChooser, &QComboBox::activated, this, &AccountsPanel::onEditStatusChanged);

    connect(addAccountButton, &QPushButton::clicked, this, &AccountsPanel::onAddAccount);
    connect(saveAccountButton, &QPushButton::clicked, this, &AccountsPanel::onSaveAccount);
    connect(deleteAccountButton, &QPushButton::clicked, this, &AccountsPanel::onDeleteAccount);
    connect(addKeyClearButton, &QPushButton::clicked, this, &AccountsPanel::onAddKeyClear);
    connect(editKeyClearButton, &QPushButton::clicked, this, &AccountsPanel::onEditKeyClear);

    for (DepartmentPickerMode list : kDepartmentLists) {
        const DepartmentList l = departmentList(list);
        connect(l.all, &QCheckBox::clicked, this, [this, list] { onAllDepartmentsClicked(list); });
        connect(l.add, &QPushButton::clicked, this, [this, list] { onAddDepartment(list); });
        connect(l.remove, &QPushButton::clicked, this, [this, list] { onRemoveDepartment(list); });
    }
    for (DevicePickerMode list : kDeviceLists) {
        const DeviceList l = deviceList(list);
        connect(l.all, &QCheckBox::clicked, this, [this, list] { onAllDevicesClicked(list); });
        connect(l.edit, &QPushButton::clicked, this, [this, list] { onEditDeviceList(list); });
    }
    connect(editStatusCount, &QPushButton::clicked, this, &AccountsPanel::onEditStatusDevices);
    connect(addPeopleButton, &QPushButton::clicked, this, &AccountsPanel::onAddPickPeople);
    connect(editPeopleButton, &QPushButton::clicked, this, &AccountsPanel::onEditPickPeople);
    connect(addRightsButton, &QPushButton::clicked, this, &AccountsPanel::onAddControllerRights);
    connect(editRightsButton, &QPushButton::clicked, this, &AccountsPanel::onEditControllerRights);
}

// ---- lists of the settings boxes -----------------------------------------------------------------

AccountsPanel::DepartmentList AccountsPanel::departmentList(DepartmentPickerMode list)
{
    switch (list) {
    case DepartmentPickerMode::AnalystAdd:
        return {addAnalystDepartments, addAnalystDepartmentIds, addAnalystAllDepartments, addAnalystDepartmentAdd,
                addAnalystDepartmentRemove};
    case DepartmentPickerMode::AnalystEdit:
        return {editAnalystDepartments, editAnalystDepartmentIds, editAnalystAllDepartments, editAnalystDepartmentAdd,
                editAnalystDepartmentRemove};
    case DepartmentPickerMode::PersonnelAdd:
        return {addPersonnelDepartments, addPersonnelDepartmentIds, addPersonnelAllDepartments,
                addPersonnelDepartmentAdd, addPersonnelDepartmentRemove};
    default:
        return {editPersonnelDepartments, editPersonnelDepartmentIds, editPersonnelAllDepartments,
                editPersonnelDepartmentAdd, editPersonnelDepartmentRemove};
    }
}

AccountsPanel::DeviceList AccountsPanel::deviceList(DevicePickerMode list)
{
    switch (list) {
    case DevicePickerMode::AnalystAdd:
        return {addAnalystDevices, &addAnalystDeviceIds, addAnalystAllDevices, addAnalystDevicesEdit};
    case DevicePickerMode::PersonnelAdd:
        return {addPersonnelDevices, &addPersonnelDeviceIds, addPersonnelAllDevices, addPersonnelDevicesEdit};
    case DevicePickerMode::AnalystEdit:
        return {editAnalystDevices, &editAnalystDeviceIds, editAnalystAllDevices, editAnalystDevicesEdit};
    default: return {editPersonnelDevices, &editPersonnelDeviceIds, editPersonnelAllDevices, editPersonnelDevicesEdit};
    }
}

void AccountsPanel::departmentAllClicked(const DepartmentList& l)
{
    const bool all = l.all->isChecked();
    if (all) {
        l.names->clear();
        l.ids->clear();
    }
    l.names->setEnabled(!all);
    l.add->setEnabled(!all);
    l.remove->setEnabled(!all);
}

void AccountsPanel::deviceAllClicked(const DeviceList& l)
{
    const bool all = l.all->isChecked();
    if (all) {
        l.list->clear();
        l.ids->clear();
    }
    l.list->setEnabled(!all);
    l.edit->setEnabled(!all);
}

void AccountsPanel::resetDepartmentList(const DepartmentList& l)
{
    l.all->setChecked(true);
    departmentAllClicked(l);
}

void AccountsPanel::resetDeviceList(const DeviceList& l)
{
    l.all->setChecked(true);
    deviceAllClicked(l);
}

void AccountsPanel::loadDepartments(const DepartmentList& l, const QString& uSet2)
{
    l.names->clear();
    l.ids->clear();
    for (const DepartmentItem& d : LoadAccountDepartments(pFIBDatabase1(), uSet2)) {
        l.ids->addItem(d.id);
        l.names->addItem(d.name);
    }
    l.all->setChecked(l.names->count() == 0);
    departmentAllClicked(l);
}

void AccountsPanel::loadDevices(const DeviceList& l, const QString& uDlist)
{
    l.list->clear();
    for (const ControllerItem& c : DeviceListItems(LoadControllerItems(pFIBDatabase1()), uDlist))
        l.list->addItem(c.text);
    *l.ids = uDlist;
    const bool all = l.list->count() == 0;
    l.all->setChecked(all);
    if (all)
        l.ids->clear();
    l.list->setEnabled(!all);
    l.edit->setEnabled(!all);
}

void AccountsPanel::onAllDepartmentsClicked(DepartmentPickerMode list) { departmentAllClicked(departmentList(list)); }
void AccountsPanel::onAllDevicesClicked(DevicePickerMode list) { deviceAllClicked(deviceList(list)); }

void AccountsPanel::onAddDepartment(DepartmentPickerMode list)
{
    const DepartmentList l = departmentList(list);
    if (l.names->count() >= kMaxAccountDepartments)
        return;
    DepartmentPickerDialog* picker = DepartmentPickerDialog::instance(window());
    picker->mode = list;
    if (runDialog(picker) != QDialog::Accepted || picker->chosenId.isEmpty())
        return;
    l.names->addItem(picker->chosenName);
    l.ids->addItem(picker->chosenId);
}

void AccountsPanel::onRemoveDepartment(DepartmentPickerMode list)
{
    const DepartmentList l = departmentList(list);
    const int row = l.names->currentRow();
    if (l.names->count() == 0 || row < 0 || !l.names->item(row)->isSelected())
        return;
    delete l.names->takeItem(row);
    if (row < l.ids->count())
        delete l.ids->takeItem(row);
}

void AccountsPanel::onEditDeviceList(DevicePickerMode list)
{
    const DeviceList l = deviceList(list);
    DevicePickerDialog* picker = DevicePickerDialog::instance(window());
    picker->mode = list;
    picker->currentDevices = *l.ids;
    if (runDialog(picker) != QDialog::Accepted)
        return;
    l.list->clear();
    l.list->addItems(picker->resultItems);
    *l.ids = picker->resultText;
}

void AccountsPanel::onEditStatusDevices()
{
    DevicePickerDialog* picker = DevicePickerDialog::instance(window());
    picker->mode = DevicePickerMode::ObserverStatus;
    picker->currentDevices = editStatusDeviceIds;
    if (runDialog(picker) != QDialog::Accepted)
        return;
    editStatusCount->setText(QString::number(picker->resultCount));
    editStatusDeviceIds = picker->resultText;
}

// ---- observer box ------------------------------------------------------------------------------

void AccountsPanel::fillSchedules(QComboBox* names, QComboBox* ids)
{
    names->clear();
    ids->clear();
    for (const ScheduleItem& s : LoadReportSchedules(pFIBDatabase1())) {
        names->addItem(s.text);
        ids->addItem(s.id);
    }
}

void AccountsPanel::updatePeopleButton(QPushButton* b, bool enabled)
{
    const bool available = HasAccountsPeoplePicker();
    b->setEnabled(enabled && available);
    b->setToolTip(available ? QString() : kNoPeoplePickerHint);
}

void AccountsPanel::confirmModeChanged(bool edit)
{
    QComboBox* mode = edit ? editConfirmModeChooser : addConfirmModeChooser;
    QComboBox* schedule = edit ? editScheduleChooser : addScheduleChooser;
    QComboBox* scheduleIds = edit ? editScheduleIds : addScheduleIds;
    QLabel* scheduleLabel = edit ? editScheduleLabel : addScheduleLabel;
    QComboBox* scope = edit ? editScopeChooser : addScopeChooser;
    QLabel* scopeLabel = edit ? editScopeLabel : addScopeLabel;
    QPushButton* people = edit ? editPeopleButton : addPeopleButton;
    QLineEdit* personIds = edit ? editPersonIds : addPersonIds;

    const int m = mode->currentIndex();
    if (ConfirmModeUsesSchedule(m)) {
        try {
            fillSchedules(schedule, scheduleIds);
        } catch (const DbError& e) {
            // Without the schedules the mode cannot be set up: the box stays as it was.
            showDatabaseError(e);
            return;
        }
        if (schedule->count() > 0) {
            schedule->setCurrentIndex(0);
            scheduleIds->setCurrentIndex(0);
        }
        schedule->show();
        scheduleLabel->show();
    } else {
        schedule->hide();
        scheduleLabel->hide();
    }
    people->setText(QStringLiteral("0"));
    if (m == int(ConfirmMode::Never)) {
        scope->hide();
        scopeLabel->hide();
        people->hide();
    } else {
        scope->show();
        scopeLabel->show();
        people->show();
        scope->setCurrentIndex(0);
        updatePeopleButton(people, false);
    }
    personIds->clear();
}

void AccountsPanel::onAddConfirmModeChanged() { confirmModeChanged(false); }
void AccountsPanel::onEditConfirmModeChanged() { confirmModeChanged(true); }

void AccountsPanel::scopeChanged(bool edit)
{
    const int scope = (edit ? editScopeChooser : addScopeChooser)->currentIndex();
    updatePeopleButton(edit ? editPeopleButton : addPeopleButton, ObserverScopeNamesPersons(scope));
}

void AccountsPanel::onAddScopeChanged() { scopeChanged(false); }
void AccountsPanel::onEditScopeChanged() { scopeChanged(true); }

void AccountsPanel::pickPeople(bool edit)
{
    const int scope = (edit ? editScopeChooser : addScopeChooser)->currentIndex();
    if (!HasAccountsPeoplePicker() || !ObserverScopeNamesPersons(scope))
        return;
    try {
        // The people register names its picker's modes for the accounts section this way.
        QLineEdit* personIds = edit ? editPersonIds : addPersonIds;
        QPushButton* people = edit ? editPeopleButton : addPeopleButton;
        peoplePicker()(edit ? QStringLiteral("dops3_change") : QStringLiteral("dops3_add"), this, personIds->text(),
                       [personIds, people](const QString& chosenIds, int count) {
                           personIds->setText(chosenIds);
                           people->setText(QString::number(count));
                       });
    } catch (const DbError& e) {
        showDatabaseError(e);
    }
}

void AccountsPanel::onAddPickPeople() { pickPeople(false); }
void AccountsPanel::onEditPickPeople() { pickPeople(true); }

void AccountsPanel::onEditStatusChanged()
{
    const int i = editStatusChooser->currentIndex();
    if (i == 2 || i == 3) {
        editStatusCount->setEnabled(true);
        editStatusCount->setText(QString::number(CountCommas(editStatusDeviceIds)));
    } else {
        editStatusCount->setText(QStringLiteral("0"));
        editStatusCount->setEnabled(false);
    }
}

void AccountsPanel::openRights(bool edit)
{
    ControllerRightsDialog* w = ControllerRightsDialog::instance(window());
    w->rightsLogin = edit ? SelectedLogin() : QString();
    w->forNewAccount = !edit;
    if (runDialog(w) != QDialog::Accepted)
        return;
    if (edit) {
        editRightsText = w->resultText;
        editRightsEdited = true;
    } else {
        addRightsText = w->resultText;
        addRightsEdited = true;
    }
}

void AccountsPanel::onAddControllerRights() { openRights(false); }
void AccountsPanel::onEditControllerRights() { openRights(true); }

void AccountsPanel::onAddKeyClear()
{
    addKeyEdit->clear();
    addKeyEdit->setFocus();
}

void AccountsPanel::onEditKeyClear()
{
    editKeyEdit->clear();
    editKeyEdit->setFocus();
}

// ---- types and pages ---------------------------------------------------------------------------

void AccountsPanel::showTypeBox(bool edit)
{
    const int type = OperatorTypeForChooserIndex((edit ? editTypeChooser : addTypeChooser)->currentIndex());
    (edit ? editPersonnelBox : addPersonnelBox)->setVisible(type == OperatorPersonnel);
    (edit ? editObserverBox : addObserverBox)->setVisible(type == OperatorObserver);
    (edit ? editAnalystBox : addAnalystBox)->setVisible(type == OperatorAnalyst);
}

void AccountsPanel::onAddTypeChanged() { showTypeBox(false); }
void AccountsPanel::onEditTypeChanged() { showTypeBox(true); }

void AccountsPanel::resetAddPage()
{
    addLoginEdit->clear();
    addKeyEdit->clear();
    addPasswordEdit->clear();
    addConfirmationEdit->clear();
    addTypeChooser->setCurrentIndex(0);
    addRightsEdited = false;
    addRightsText.clear();
    for (QComboBox* c :
         {addStatusChooser, addConfirmModeChooser, addScopeChooser, addExtraItemChooser, addLoadProhibitionChooser})
        c->setCurrentIndex(0);
    addScheduleChooser->clear();
    addScheduleIds->clear();
    addScheduleChooser->hide();
    addScheduleLabel->hide();
    addPersonnelBox->hide();
    addObserverBox->hide();
    addAnalystBox->hide();
    addScopeChooser->show();
    addScopeLabel->show();
    addPeopleButton->show();
    addPeopleButton->setText(QStringLiteral("0"));
    updatePeopleButton(addPeopleButton, false);
    addPersonIds->clear();
    for (DepartmentPickerMode list : {DepartmentPickerMode::AnalystAdd, DepartmentPickerMode::PersonnelAdd})
        resetDepartmentList(departmentList(list));
    for (DevicePickerMode list : {DevicePickerMode::AnalystAdd, DevicePickerMode::PersonnelAdd})
        resetDeviceList(deviceList(list));
}

void AccountsPanel::resetEditPage()
{
    editLoginEdit->clear();
    editPasswordEdit->clear();
    editConfirmationEdit->clear();
    editKeyEdit->clear();
    editTypeChooser->setCurrentIndex(0);
    editPersonnelBox->hide();
    editObserverBox->hide();
    editAnalystBox->hide();
    for (QComboBox* c : {editLoadProhibitionChooser, editArchiveModeChooser, editStatusChooser, editConfirmModeChooser,
                         editScopeChooser, editExtraItemChooser})
        c->setCurrentIndex(0);
    editScheduleChooser->clear();
    editScheduleIds->clear();
    editScheduleChooser->hide();
    editScheduleLabel->hide();
    editScopeChooser->show();
    editScopeLabel->show();
    editPeopleButton->show();
    editPeopleButton->setText(QStringLiteral("0"));
    updatePeopleButton(editPeopleButton, false);
    editPersonIds->clear();
    editStatusCount->setText(QStringLiteral("0"));
    editStatusCount->setEnabled(false);
    editStatusDeviceIds.clear();
    m_editStatus = QLatin1Char('0');
    editRightsEdited = false;
    editRightsText.clear();
    for (DepartmentPickerMode list : {DepartmentPickerMode::AnalystEdit, DepartmentPickerMode::PersonnelEdit})
        resetDepartmentList(departmentList(list));
    for (DevicePickerMode list : {DevicePickerMode::AnalystEdit, DevicePickerMode::PersonnelEdit})
        resetDeviceList(deviceList(list));
}

void AccountsPanel::OpenSection()
{
    m_loading = true;
    pager->setCurrentIndex(0);
    m_loading = false;
    zapoln_grid3(QString());
}

void AccountsPanel::zapoln_grid3(const QString& login)
{
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(pFIBDatabase1());
    m_filling = true;
    accountGrid->BeginUpdate();
    accountGrid->Clear();
    int selected = -1;
    for (const OperatorAccount& a : accounts) {
        const int row = accountGrid->AddRow(
            {a.u_login, kPasswordMask, OperatorTypeName(a.u_type), a.u_set, a.u_set2, a.u_set3, a.u_key});
        if (!login.isEmpty() && a.u_login == login)
            selected = row;
    }
    accountGrid->EndUpdate();
    accountGrid->SetRow(selected);
    if (selected < 0)
        accountGrid->selectionModel()->clearCurrentIndex();
    m_filling = false;
}

QString AccountsPanel::SelectedLogin() const
{
    const int row = accountGrid->Row();
    return row > 0 ? accountGrid->Cells(ColLogin, row) : QString();
}

void AccountsPanel::onAccountChosen(int row)
{
    if (row < 1 || accountGrid->Cells(ColLogin, row).isEmpty())
        return;
    m_loading = true;
    pager->setCurrentIndex(1);
    m_loading = false;
    loadRow(row);
}

void AccountsPanel::onPageChanged(int page)
{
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
        m_loading = true;
        const QString login = accountGrid->Cells(ColLogin, row);
        const QString typeName = accountGrid->Cells(ColType, row);
        const QString uSetStored = accountGrid->Cells(ColSet, row);
        const QString uSet = uSetStored.isEmpty() ? QStringLiteral("00") : uSetStored;
        const QString uSet2 = accountGrid->Cells(ColSet2, row);
        const QString uSet3 = accountGrid->Cells(ColSet3, row);

        // Every box back to its start, so nothing of a previously shown account stays behind.
        resetEditPage();
        editKeyEdit->setText(accountGrid->Cells(ColKey, row));
        editPasswordEdit->setText(QString::fromUtf8(kOldPassPlaceholder));
        editConfirmationEdit->setText(QString::fromUtf8(kOldPassPlaceholder));
        editLoginEdit->setText(login);

        const int type = typeOfName(typeName);
        // A type the chooser does not offer shows no item; a save keeps it.
        editTypeChooser->setCurrentIndex(ChooserIndexForOperatorType(type));

        if (type == OperatorPersonnel || type == OperatorAnalyst) {
            const bool personnel = type == OperatorPersonnel;
            loadDevices(deviceList(personnel ? DevicePickerMode::PersonnelEdit : DevicePickerMode::AnalystEdit),
                        LoadAccountDeviceList(pFIBDatabase1(), login));
            loadDepartments(
                departmentList(personnel ? DepartmentPickerMode::PersonnelEdit : DepartmentPickerMode::AnalystEdit),
                uSet2);
            if (personnel) {
                editLoadProhibitionChooser->setCurrentIndex(DecodeLoadsForbidden(uSet) ? 1 : 0);
                const int mode = uSet3.section(QLatin1Char('|'), 0, 0).toInt();
                editArchiveModeChooser->setCurrentIndex(mode >= 0 && mode < 3 ? mode : 0);
                editPersonnelBox->show();
            } else {
                editAnalystBox->show();
            }
        } else if (type == OperatorObserver) {
            const ObserverSettings s = DecodeObserverSettings(uSet);
            m_editStatus = s.status;
            const int status = s.status.digitValue();
            editStatusChooser->setCurrentIndex(status >= 0 && status <= 3 ? status : -1);
            if (status == 2 || status == 3) {
                editStatusDeviceIds = LoadAccountDeviceList(pFIBDatabase1(), login);
                editStatusCount->setText(QString::number(CountCommas(editStatusDeviceIds)));
                editStatusCount->setEnabled(true);
            }
            int mode = s.confirmMode;
            editExtraItemChooser->setCurrentIndex(s.extraItem);
            if (ConfirmModeUsesSchedule(mode)) {
                fillSchedules(editScheduleChooser, editScheduleIds);
                const int found = uSet2.isEmpty() ? -1 : editScheduleIds->findText(uSet2);
                if (found >= 0) {
                    editScheduleChooser->setCurrentIndex(found);
                    editScheduleIds->setCurrentIndex(found);
                    editScheduleChooser->show();
                    editScheduleLabel->show();
                } else {
                    mode = int(ConfirmMode::Always);
                }
            }
            editConfirmModeChooser->setCurrentIndex(mode);
            if (mode == int(ConfirmMode::Never)) {
                editScopeChooser->hide();
                editScopeLabel->hide();
                editPeopleButton->hide();
            } else if (uSet3.size() >= 3) {
                editPersonIds->setText(uSet3.mid(2));
                const int scope = uSet3.at(0).digitValue();
                editScopeChooser->setCurrentIndex(scope >= 0 && scope <= 2 ? scope : 0);
                editPeopleButton->setText(QString::number(std::lround((uSet3.size() - 2) / double(kPersonIdLength))));
                updatePeopleButton(editPeopleButton, true);
            }
            editObserverBox->show();
        }
        m_loading = false;
        accountGrid->setFocus();
    } catch (const DbError& e) {
        m_loading = false;
        showDatabaseError(e);
    }
}

// ---- add, save, delete -------------------------------------------------------------------------

AccountRightsBoxes AccountsPanel::readBoxes(bool edit) const
{
    const int type = OperatorTypeForChooserIndex((edit ? editTypeChooser : addTypeChooser)->currentIndex());
    AccountsPanel* self = const_cast<AccountsPanel*>(this);
    AccountRightsBoxes b;
    if (type == OperatorPersonnel || type == OperatorAnalyst) {
        const bool personnel = type == OperatorPersonnel;
        const DepartmentList deps = self->departmentList(
            personnel ? (edit ? DepartmentPickerMode::PersonnelEdit : DepartmentPickerMode::PersonnelAdd)
                      : (edit ? DepartmentPickerMode::AnalystEdit : DepartmentPickerMode::AnalystAdd));
        const DeviceList devs
            = self->deviceList(personnel ? (edit ? DevicePickerMode::PersonnelEdit : DevicePickerMode::PersonnelAdd)
                                         : (edit ? DevicePickerMode::AnalystEdit : DevicePickerMode::AnalystAdd));
        b.departmentIds = listTexts(deps.ids);
        b.allDevices = devs.all->isChecked();
        b.deviceIds = *devs.ids;
        b.loadProhibition = (edit ? editLoadProhibitionChooser : addLoadProhibitionChooser)->currentIndex();
        b.deleteMode = edit ? editArchiveModeChooser->currentIndex() : 0;
    } else if (type == OperatorObserver) {
        if (edit) {
            const int status = editStatusChooser->currentIndex();
            b.status = status >= 0 && status <= 3 ? QChar(u'0' + status) : m_editStatus;
        } else {
            b.status = addStatusChooser->currentIndex() == 1 ? QLatin1Char('1') : QLatin1Char('0');
        }
        b.confirmMode = (edit ? editConfirmModeChooser : addConfirmModeChooser)->currentIndex();
        b.extraItem = (edit ? editExtraItemChooser : addExtraItemChooser)->currentIndex();
        QComboBox* schedule = edit ? editScheduleChooser : addScheduleChooser;
        QComboBox* scheduleIds = edit ? editScheduleIds : addScheduleIds;
        if (schedule->count() > 0 && schedule->currentIndex() >= 0)
            b.scheduleId = scheduleIds->itemText(schedule->currentIndex());
        b.scope = (edit ? editScopeChooser : addScopeChooser)->currentIndex();
        b.personIds = (edit ? editPersonIds : addPersonIds)->text();
    }
    return b;
}

void AccountsPanel::showRefusal(const QString& text, const QString& caption, bool information)
{
    message(text, caption, information ? Icon::Information : Icon::Critical, {Button::Ok}, Button::Ok, this);
}

void AccountsPanel::showDatabaseError(const DbError& e)
{
    qCWarning(lcAccounts) << "accounts section:" << e.message();
    showRefusal(vessar::db::OperatorDbErrorText(e), QString::fromUtf8(texts::kCaptionError), false);
}

bool AccountsPanel::showRefusalOf(const AccountWriteResult& r)
{
    if (!r.refusal)
        return false;
    showRefusal(r.refusal->text, r.refusal->caption, r.refusal->information);
    return true;
}

void AccountsPanel::onAddAccount()
{
    AccountEdit e;
    e.login = addLoginEdit->text();
    e.password = addPasswordEdit->text();
    e.confirmation = addConfirmationEdit->text();
    e.key = addKeyEdit->text();
    e.type = OperatorTypeForChooserIndex(addTypeChooser->currentIndex());
    const AccountRightsBoxes boxes = readBoxes(false);
    e.rights = ComposeAccountRights(e.type, boxes, false);
    e.scopeLacksPersons = e.type == OperatorObserver && ObserverScopeLacksPersons(boxes);
    e.rightsEdited = addRightsEdited;
    e.rightsText = addRightsText;
    try {
        const AccountWriteResult r = AddOperatorAccount(pFIBDatabase1(), e);
        if (showRefusalOf(r))
            return;
        zapoln_grid3(e.login);
    } catch (const DbError& err) {
        showDatabaseError(err);
        return;
    }
    message(QStringLiteral("Новая учетная запись успешно добавлена!"), QStringLiteral("Добавить новую учетную запись"),
            Icon::Information, {Button::Ok}, Button::Ok, this);
    resetAddPage();
}

void AccountsPanel::onSaveAccount()
{
    AccountEdit e;
    e.oldLogin = SelectedLogin();
    e.login = editLoginEdit->text();
    e.password = editPasswordEdit->text();
    e.confirmation = editConfirmationEdit->text();
    e.key = editKeyEdit->text();
    const int index = editTypeChooser->currentIndex();
    e.type = index >= 0 ? OperatorTypeForChooserIndex(index) : 0;
    if (e.type > 0) {
        const AccountRightsBoxes boxes = readBoxes(true);
        e.rights = ComposeAccountRights(e.type, boxes, true);
        e.scopeLacksPersons = e.type == OperatorObserver && ObserverScopeLacksPersons(boxes);
    }
    e.rightsEdited = editRightsEdited;
    e.rightsText = editRightsText;
    try {
        const AccountWriteResult r = SaveOperatorAccount(pFIBDatabase1(), e);
        if (showRefusalOf(r))
            return;
        if (r.operatorRenamed)
            showOperatorLogin();
        zapoln_grid3(e.login);
    } catch (const DbError& err) {
        showDatabaseError(err);
        return;
    }
    message(QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Сохранение"), Icon::Information,
            {Button::Ok}, Button::Ok, this);
}

void AccountsPanel::onDeleteAccount()
{
    const QString login = SelectedLogin();
    if (login.isEmpty()) {
        showRefusal(QString::fromUtf8(texts::kNothingSelected), QString::fromUtf8(texts::kCaptionError),
                    false);
        return;
    }
    if (message(QStringLiteral("Вы действительно хотите удалить учетную запись \"") + login + QStringLiteral("\"?"),
                QStringLiteral("Удалить учетную запись"), Icon::Question, {Button::Yes, Button::No}, Button::No, this)
        != Button::Yes)
        return;
    try {
        const AccountWriteResult r = DeleteOperatorAccount(pFIBDatabase1(), login);
        if (showRefusalOf(r))
            return;
        zapoln_grid3(QString());
    } catch (const DbError& err) {
        showDatabaseError(err);
    }
}

void AccountsPanel::showOperatorLogin()
{
    // The main window's status bar panel that shows the operator's login.
    constexpr int kOperatorPanel = 7;
    vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(this);
    StatusBar* bar = frame ? frame->statusPanels() : nullptr;
    if (!bar || bar->PanelCount() <= kOperatorPanel)
        return;
    const QString login = vessar::session::state().operatorLogin();
    bar->SetPanelText(kOperatorPanel, login.toHtmlEscaped());
    if (QLabel* l = bar->Panel(kOperatorPanel)) {
        const int need = l->fontMetrics().horizontalAdvance(login) + 2 * l->frameWidth() + 8;
        bar->SetPanelWidth(kOperatorPanel, qBound(50, need, 300));
    }
}

int AccountsPanel::runDialog(QDialog* dialog)
{
    return m_runner ? m_runner(dialog) : dialog->exec();
}

} // namespace vessar::accounts
