#include "accounts/ui/accountspanel.h"

#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "accounts/ui/departmentpickerdialog.h"
#include "accounts/ui/devicepickerdialog.h"
#include "accounts/ui/controllerrightsdialog.h"
#include "accounts/operatoraccounts.h"
#include "accounts/accountactions.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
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
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace vessar::session;

using vessar::db::DbError;
using namespace vessar::ui;

namespace {

AccountsPeoplePicker& peoplePicker()
{
    static AccountsPeoplePicker picker;
    return picker;
}

const QString kPasswordMask = QStringLiteral("*********");
const QString kSettingsTitle = QStringLiteral(" Дополнительные настройки ");
const QString kNoPeoplePickerHint = QStringLiteral("Выбор пользователей пока недоступен");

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
    for (int t : {1, 2, 3, 4, 5, 6, 50})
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

// Selects the whole text of a line edit whenever the operator clicks or tabs into it.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
        return false;
    }
};

} // namespace

void SetAccountsPeoplePicker(AccountsPeoplePicker picker) { peoplePicker() = std::move(picker); }

bool HasAccountsPeoplePicker() { return bool(peoplePicker()); }

// ---- construction ------------------------------------------------------------------------------

AccountsPanel::AccountsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panel1_2"));

    advStringGrid3 = new StringGrid(this);
    advStringGrid3->setObjectName(QStringLiteral("advStringGrid3"));
    advStringGrid3->SetHeaders({QStringLiteral("Логин"), QStringLiteral("Пароль"), QStringLiteral("Тип учетной записи"),
                                QStringLiteral("u_set"), QStringLiteral("u_set2"), QStringLiteral("u_set3"),
                                QStringLiteral("u_key")});
    for (int c = ColSet; c <= ColKey; ++c)
        advStringGrid3->HideColumn(c);
    advStringGrid3->SetColWidth(ColLogin, 130);
    advStringGrid3->SetColWidth(ColPassword, 75);
    advStringGrid3->SetColWidth(ColType, 100);
    advStringGrid3->SetStretchLastColumn(true);
    advStringGrid3->setMinimumWidth(300);

    AdvOfficePager2 = new QTabWidget(this);
    AdvOfficePager2->setObjectName(QStringLiteral("AdvOfficePager2"));
    AdvOfficePager2->addTab(buildPage(false), QStringLiteral("Добавить учетную запись"));
    AdvOfficePager2->addTab(buildPage(true), QStringLiteral("Изменить / удалить учетную запись"));

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->addWidget(advStringGrid3, 3);
    lay->addWidget(AdvOfficePager2, 7);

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
        Edit8 = login;
        Edit9 = password;
        Edit10 = confirm;
        ComboBox43 = type;
        KeyLabel11 = keyLabel;
        AdvEdit11 = key;
        KeyClear11 = keyClear;
        Edit9->installEventFilter(new SelectAllOnFocus(Edit9));
    } else {
        Edit1 = login;
        Edit6 = password;
        Edit7 = confirm;
        ComboBox42 = type;
        KeyLabel10 = keyLabel;
        AdvEdit10 = key;
        KeyClear10 = keyClear;
    }

    QGroupBox* dop2 = buildPersonnelBox(edit);
    QGroupBox* dop3 = buildObserverBox(edit);
    QGroupBox* dop4 = buildAnalystBox(edit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (edit) {
        AdvGlowButton9 = button(QStringLiteral("AdvGlowButton9"), QStringLiteral("Сохранить изменения"), page);
        AdvGlowButton10 = button(QStringLiteral("AdvGlowButton10"), QStringLiteral("Удалить"), page);
        buttons->addWidget(AdvGlowButton9);
        buttons->addWidget(AdvGlowButton10);
    } else {
        AdvGlowButton8 = button(QStringLiteral("AdvGlowButton8"), QStringLiteral("Добавить новую учетную запись"), page);
        buttons->addWidget(AdvGlowButton8);
    }

    // The boxes can be taller than a small window: they scroll, the buttons stay in view.
    auto* body = new QWidget;
    auto* bodyLay = new QVBoxLayout(body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    bodyLay->addLayout(top);
    bodyLay->addWidget(dop2);
    bodyLay->addWidget(dop3);
    bodyLay->addWidget(dop4);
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
        ComboBox115 = comboBox(QStringLiteral("ComboBox115"),
                               {QStringLiteral("спрашивать"), QStringLiteral("всегда \"да\""),
                                QStringLiteral("всегда \"нет\"")},
                               box);
        form->addWidget(wrappedLabel(QStringLiteral("Перемещать пользователей в архивную таблицу при удалении:"), box), 1, 0);
        form->addWidget(ComboBox115, 1, 1);
    }
    grid->addLayout(form, 0, 0, 1, 2);

    const ScopeLists l = buildScopeLists(box, grid, 1, edit ? QStringLiteral("pod_ked") : QStringLiteral("pod_kad"),
                                         edit ? QStringLiteral("CheckBox36") : QStringLiteral("CheckBox34"),
                                         edit ? QStringLiteral("ListBox23") : QStringLiteral("ListBox21"),
                                         edit ? QStringLiteral("CheckBox68") : QStringLiteral("CheckBox66"));

    if (edit) {
        dop2_edt = box;
        ComboBox66 = loads;
        pod_ked_lb1 = l.names;
        pod_ked_lb2 = l.ids;
        CheckBox36 = l.allDeps;
        pod_ked_add = l.add;
        pod_ked_del = l.remove;
        ListBox23 = l.devices;
        CheckBox68 = l.allDevices;
        ListBox23Edit = l.editList;
    } else {
        dop2_new = box;
        ComboBox65 = loads;
        pod_kad_lb1 = l.names;
        pod_kad_lb2 = l.ids;
        CheckBox34 = l.allDeps;
        pod_kad_add = l.add;
        pod_kad_del = l.remove;
        ListBox21 = l.devices;
        CheckBox66 = l.allDevices;
        ListBox21Edit = l.editList;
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
        dop4_edt = box;
        pod_edt_lb1 = l.names;
        pod_edt_lb2 = l.ids;
        CheckBox30 = l.allDeps;
        pod_edt_add = l.add;
        pod_edt_del = l.remove;
        ListBox22 = l.devices;
        CheckBox67 = l.allDevices;
        ListBox22Edit = l.editList;
    } else {
        dop4_new = box;
        pod_new_lb1 = l.names;
        pod_new_lb2 = l.ids;
        CheckBox29 = l.allDeps;
        pod_new_add = l.add;
        pod_new_del = l.remove;
        ListBox20 = l.devices;
        CheckBox65 = l.allDevices;
        ListBox20Edit = l.editList;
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
        dop3_edt = box;
        ComboBox46 = status;
        StatusCount46 = statusCount;
        ComboBox47 = mode;
        ScheduleLabel67 = scheduleLabel;
        ComboBox67 = schedule;
        ComboBox67_2 = scheduleIds;
        ScopeLabel70 = scopeLabel;
        ComboBox70 = scope;
        AdvGlowButton68 = people;
        Edit84 = personIds;
        ComboBox83 = extra;
        AdvGlowButton252 = rights;
    } else {
        dop3_new = box;
        ComboBox44 = status;
        StatusCount44 = statusCount;
        ComboBox45 = mode;
        ScheduleLabel69 = scheduleLabel;
        ComboBox69 = schedule;
        ComboBox69_2 = scheduleIds;
        ScopeLabel68 = scopeLabel;
        ComboBox68 = scope;
        AdvGlowButton42 = people;
        Edit83 = personIds;
        ComboBox84 = extra;
        AdvGlowButton253 = rights;
    }
    return box;
}

void AccountsPanel::connectHandlers()
{
    // The operator's choice of a row: a click, or the keyboard (a mouse press is followed by the
    // click, which loads the row).
    connect(advStringGrid3, &StringGrid::cellClicked, this, [this](int, int row) { advStringGrid3SelectCell(row); });
    connect(advStringGrid3, &StringGrid::rowChanged, this, [this](int row) {
        if (!m_filling && row > 0 && QApplication::mouseButtons() == Qt::NoButton)
            advStringGrid3SelectCell(row);
    });
    connect(AdvOfficePager2, &QTabWidget::currentChanged, this, &AccountsPanel::AdvOfficePager2Change);

    // Choosers react to the operator only (activated), not to values set by the panel.
    connect(ComboBox42, &QComboBox::activated, this, &AccountsPanel::ComboBox42Change);
    connect(ComboBox43, &QComboBox::activated, this, &AccountsPanel::ComboBox43Change);
    connect(ComboBox45, &QComboBox::activated, this, &AccountsPanel::ComboBox45Change);
    connect(ComboBox47, &QComboBox::activated, this, &AccountsPanel::ComboBox47Change);
    connect(ComboBox68, &QComboBox::activated, this, &AccountsPanel::ComboBox68Change);
    connect(ComboBox70, &QComboBox::activated, this, &AccountsPanel::ComboBox70Change);
    connect(ComboBox46, &QComboBox::activated, this, &AccountsPanel::ComboBox46Change);

    connect(AdvGlowButton8, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton8Click);
    connect(AdvGlowButton9, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton9Click);
    connect(AdvGlowButton10, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton10Click);
    connect(KeyClear10, &QPushButton::clicked, this, &AccountsPanel::KeyClear10Click);
    connect(KeyClear11, &QPushButton::clicked, this, &AccountsPanel::KeyClear11Click);

    connect(CheckBox34, &QCheckBox::clicked, this, &AccountsPanel::CheckBox34Click);
    connect(CheckBox36, &QCheckBox::clicked, this, &AccountsPanel::CheckBox36Click);
    connect(CheckBox29, &QCheckBox::clicked, this, &AccountsPanel::CheckBox29Click);
    connect(CheckBox30, &QCheckBox::clicked, this, &AccountsPanel::CheckBox30Click);
    connect(CheckBox66, &QCheckBox::clicked, this, &AccountsPanel::CheckBox66Click);
    connect(CheckBox68, &QCheckBox::clicked, this, &AccountsPanel::CheckBox68Click);
    connect(CheckBox65, &QCheckBox::clicked, this, &AccountsPanel::CheckBox65Click);
    connect(CheckBox67, &QCheckBox::clicked, this, &AccountsPanel::CheckBox67Click);

    for (int mode : {1, 2, 3, 4}) {
        const DepartmentList l = departmentList(mode);
        connect(l.add, &QPushButton::clicked, this, [this, mode] { DepartmentAddClick(mode); });
        connect(l.remove, &QPushButton::clicked, this, [this, mode] { DepartmentRemoveClick(mode); });
    }
    for (int mode : {20, 21, 22, 23}) {
        const DeviceList l = deviceList(mode);
        connect(l.edit, &QPushButton::clicked, this, [this, mode] { DeviceListEditClick(mode); });
    }
    connect(StatusCount46, &QPushButton::clicked, this, &AccountsPanel::StatusCount46Click);
    connect(AdvGlowButton42, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton42Click);
    connect(AdvGlowButton68, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton68Click);
    connect(AdvGlowButton253, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton253Click);
    connect(AdvGlowButton252, &QPushButton::clicked, this, &AccountsPanel::AdvGlowButton252Click);
}

// ---- lists of the settings boxes -----------------------------------------------------------------

AccountsPanel::DepartmentList AccountsPanel::departmentList(int pickerMode)
{
    switch (pickerMode) {
    case 1: return {pod_new_lb1, pod_new_lb2, CheckBox29, pod_new_add, pod_new_del};
    case 2: return {pod_edt_lb1, pod_edt_lb2, CheckBox30, pod_edt_add, pod_edt_del};
    case 3: return {pod_kad_lb1, pod_kad_lb2, CheckBox34, pod_kad_add, pod_kad_del};
    default: return {pod_ked_lb1, pod_ked_lb2, CheckBox36, pod_ked_add, pod_ked_del};
    }
}

AccountsPanel::DeviceList AccountsPanel::deviceList(int pickerMode)
{
    switch (pickerMode) {
    case 20: return {ListBox20, &ListBox20Ids, CheckBox65, ListBox20Edit};
    case 21: return {ListBox21, &ListBox21Ids, CheckBox66, ListBox21Edit};
    case 22: return {ListBox22, &ListBox22Ids, CheckBox67, ListBox22Edit};
    default: return {ListBox23, &ListBox23Ids, CheckBox68, ListBox23Edit};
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

void AccountsPanel::CheckBox34Click() { departmentAllClicked(departmentList(3)); }
void AccountsPanel::CheckBox36Click() { departmentAllClicked(departmentList(4)); }
void AccountsPanel::CheckBox29Click() { departmentAllClicked(departmentList(1)); }
void AccountsPanel::CheckBox30Click() { departmentAllClicked(departmentList(2)); }
void AccountsPanel::CheckBox66Click() { deviceAllClicked(deviceList(21)); }
void AccountsPanel::CheckBox68Click() { deviceAllClicked(deviceList(23)); }
void AccountsPanel::CheckBox65Click() { deviceAllClicked(deviceList(20)); }
void AccountsPanel::CheckBox67Click() { deviceAllClicked(deviceList(22)); }

void AccountsPanel::DepartmentAddClick(int pickerMode)
{
    const DepartmentList l = departmentList(pickerMode);
    if (l.names->count() >= kMaxAccountDepartments)
        return;
    DepartmentPickerDialog* picker = DepartmentPickerDialog::instance(window());
    picker->Mode = quint8(pickerMode);
    if (runDialog(picker) != QDialog::Accepted || picker->ChosenId.isEmpty())
        return;
    l.names->addItem(picker->ChosenName);
    l.ids->addItem(picker->ChosenId);
}

void AccountsPanel::DepartmentRemoveClick(int pickerMode)
{
    const DepartmentList l = departmentList(pickerMode);
    const int row = l.names->currentRow();
    if (l.names->count() == 0 || row < 0 || !l.names->item(row)->isSelected())
        return;
    delete l.names->takeItem(row);
    if (row < l.ids->count())
        delete l.ids->takeItem(row);
}

void AccountsPanel::DeviceListEditClick(int pickerMode)
{
    const DeviceList l = deviceList(pickerMode);
    DevicePickerDialog* picker = DevicePickerDialog::instance(window());
    picker->Mode = quint8(pickerMode);
    picker->CurrentDevices = *l.ids;
    if (runDialog(picker) != QDialog::Accepted)
        return;
    l.list->clear();
    l.list->addItems(picker->ResultItems);
    *l.ids = picker->ResultText;
}

void AccountsPanel::StatusCount46Click()
{
    DevicePickerDialog* picker = DevicePickerDialog::instance(window());
    picker->Mode = 24;
    picker->CurrentDevices = StatusCount46Ids;
    if (runDialog(picker) != QDialog::Accepted)
        return;
    StatusCount46->setText(QString::number(picker->ResultCount));
    StatusCount46Ids = picker->ResultText;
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
    QComboBox* mode = edit ? ComboBox47 : ComboBox45;
    QComboBox* schedule = edit ? ComboBox67 : ComboBox69;
    QComboBox* scheduleIds = edit ? ComboBox67_2 : ComboBox69_2;
    QLabel* scheduleLabel = edit ? ScheduleLabel67 : ScheduleLabel69;
    QComboBox* scope = edit ? ComboBox70 : ComboBox68;
    QLabel* scopeLabel = edit ? ScopeLabel70 : ScopeLabel68;
    QPushButton* people = edit ? AdvGlowButton68 : AdvGlowButton42;
    QLineEdit* personIds = edit ? Edit84 : Edit83;

    const int m = mode->currentIndex();
    if (m == 2 || m == 3) {
        fillSchedules(schedule, scheduleIds);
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
    if (m == 1) {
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

void AccountsPanel::ComboBox45Change() { confirmModeChanged(false); }
void AccountsPanel::ComboBox47Change() { confirmModeChanged(true); }

void AccountsPanel::scopeChanged(bool edit)
{
    QComboBox* scope = edit ? ComboBox70 : ComboBox68;
    updatePeopleButton(edit ? AdvGlowButton68 : AdvGlowButton42, scope->currentIndex() == 1 || scope->currentIndex() == 2);
}

void AccountsPanel::ComboBox68Change() { scopeChanged(false); }
void AccountsPanel::ComboBox70Change() { scopeChanged(true); }

void AccountsPanel::AdvGlowButton42Click()
{
    if (HasAccountsPeoplePicker() && (ComboBox68->currentIndex() == 1 || ComboBox68->currentIndex() == 2))
        peoplePicker()(QStringLiteral("dops3_add"), this);
}

void AccountsPanel::AdvGlowButton68Click()
{
    if (HasAccountsPeoplePicker() && (ComboBox70->currentIndex() == 1 || ComboBox70->currentIndex() == 2))
        peoplePicker()(QStringLiteral("dops3_change"), this);
}

void AccountsPanel::ComboBox46Change()
{
    const int i = ComboBox46->currentIndex();
    if (i == 2 || i == 3) {
        StatusCount46->setEnabled(true);
        StatusCount46->setText(QString::number(CountCommas(StatusCount46Ids)));
    } else {
        StatusCount46->setText(QStringLiteral("0"));
        StatusCount46->setEnabled(false);
    }
}

void AccountsPanel::openRights(bool edit)
{
    ControllerRightsDialog* w = ControllerRightsDialog::instance(window());
    w->RightsLogin = edit ? SelectedLogin() : QString();
    w->ForNewAccount = !edit;
    if (runDialog(w) != QDialog::Accepted)
        return;
    if (edit) {
        Rights252Text = w->ResultText;
        Rights252Edited = true;
    } else {
        Rights253Text = w->ResultText;
        Rights253Edited = true;
    }
}

void AccountsPanel::AdvGlowButton253Click() { openRights(false); }
void AccountsPanel::AdvGlowButton252Click() { openRights(true); }

void AccountsPanel::KeyClear10Click()
{
    AdvEdit10->clear();
    AdvEdit10->setFocus();
}

void AccountsPanel::KeyClear11Click()
{
    AdvEdit11->clear();
    AdvEdit11->setFocus();
}

// ---- types and pages ---------------------------------------------------------------------------

void AccountsPanel::showTypeBox(bool edit)
{
    const int type = OperatorTypeForChooserIndex((edit ? ComboBox43 : ComboBox42)->currentIndex());
    (edit ? dop2_edt : dop2_new)->setVisible(type == OperatorPersonnel);
    (edit ? dop3_edt : dop3_new)->setVisible(type == OperatorObserver);
    (edit ? dop4_edt : dop4_new)->setVisible(type == OperatorAnalyst);
}

void AccountsPanel::ComboBox42Change() { showTypeBox(false); }
void AccountsPanel::ComboBox43Change() { showTypeBox(true); }

void AccountsPanel::resetAddPage()
{
    Edit1->clear();
    AdvEdit10->clear();
    Edit6->clear();
    Edit7->clear();
    ComboBox42->setCurrentIndex(0);
    Rights253Edited = false;
    Rights253Text.clear();
    for (QComboBox* c : {ComboBox44, ComboBox45, ComboBox68, ComboBox84, ComboBox65})
        c->setCurrentIndex(0);
    ComboBox69->clear();
    ComboBox69_2->clear();
    ComboBox69->hide();
    ScheduleLabel69->hide();
    dop2_new->hide();
    dop3_new->hide();
    dop4_new->hide();
    ComboBox68->show();
    ScopeLabel68->show();
    AdvGlowButton42->show();
    AdvGlowButton42->setText(QStringLiteral("0"));
    updatePeopleButton(AdvGlowButton42, false);
    Edit83->clear();
    for (int mode : {1, 3})
        resetDepartmentList(departmentList(mode));
    for (int mode : {20, 21})
        resetDeviceList(deviceList(mode));
}

void AccountsPanel::resetEditPage()
{
    Edit8->clear();
    Edit9->clear();
    Edit10->clear();
    AdvEdit11->clear();
    ComboBox43->setCurrentIndex(0);
    dop2_edt->hide();
    dop3_edt->hide();
    dop4_edt->hide();
    for (QComboBox* c : {ComboBox66, ComboBox115, ComboBox46, ComboBox47, ComboBox70, ComboBox83})
        c->setCurrentIndex(0);
    ComboBox67->clear();
    ComboBox67_2->clear();
    ComboBox67->hide();
    ScheduleLabel67->hide();
    ComboBox70->show();
    ScopeLabel70->show();
    AdvGlowButton68->show();
    AdvGlowButton68->setText(QStringLiteral("0"));
    updatePeopleButton(AdvGlowButton68, false);
    Edit84->clear();
    StatusCount46->setText(QStringLiteral("0"));
    StatusCount46->setEnabled(false);
    StatusCount46Ids.clear();
    m_editStatus = QLatin1Char('0');
    Rights252Edited = false;
    Rights252Text.clear();
    for (int mode : {2, 4})
        resetDepartmentList(departmentList(mode));
    for (int mode : {22, 23})
        resetDeviceList(deviceList(mode));
}

void AccountsPanel::OpenSection()
{
    m_loading = true;
    AdvOfficePager2->setCurrentIndex(0);
    m_loading = false;
    zapoln_grid3(QString());
}

void AccountsPanel::zapoln_grid3(const QString& login)
{
    const QVector<OperatorAccount> accounts = LoadOperatorAccounts(pFIBDatabase1());
    m_filling = true;
    advStringGrid3->BeginUpdate();
    advStringGrid3->Clear();
    int selected = -1;
    for (const OperatorAccount& a : accounts) {
        const int row = advStringGrid3->AddRow({a.u_login, kPasswordMask, OperatorTypeName(a.u_type), a.u_set, a.u_set2,
                                                a.u_set3, a.u_key});
        if (!login.isEmpty() && a.u_login == login)
            selected = row;
    }
    advStringGrid3->EndUpdate();
    advStringGrid3->SetRow(selected);
    if (selected < 0)
        advStringGrid3->selectionModel()->clearCurrentIndex();
    m_filling = false;
}

QString AccountsPanel::SelectedLogin() const
{
    const int row = advStringGrid3->Row();
    return row > 0 ? advStringGrid3->Cells(ColLogin, row) : QString();
}

void AccountsPanel::advStringGrid3SelectCell(int row)
{
    if (row < 1 || advStringGrid3->Cells(ColLogin, row).isEmpty())
        return;
    m_loading = true;
    AdvOfficePager2->setCurrentIndex(1);
    m_loading = false;
    loadRow(row);
}

void AccountsPanel::AdvOfficePager2Change(int page)
{
    if (m_loading || page != 1)
        return;
    // The edit page always shows the whole selected account, so that a save never writes the
    // settings of another account that were left in its boxes.
    const int row = advStringGrid3->Row();
    if (row > 0 && !advStringGrid3->Cells(ColLogin, row).isEmpty())
        loadRow(row);
}

void AccountsPanel::loadRow(int row)
{
    try {
        m_loading = true;
        const QString login = advStringGrid3->Cells(ColLogin, row);
        const QString typeName = advStringGrid3->Cells(ColType, row);
        const QString uSetStored = advStringGrid3->Cells(ColSet, row);
        const QString uSet = uSetStored.isEmpty() ? QStringLiteral("00") : uSetStored;
        const QString uSet2 = advStringGrid3->Cells(ColSet2, row);
        const QString uSet3 = advStringGrid3->Cells(ColSet3, row);

        // Every box back to its start, so nothing of a previously shown account stays behind.
        resetEditPage();
        AdvEdit11->setText(advStringGrid3->Cells(ColKey, row));
        Edit9->setText(QString::fromUtf8(kOldPassPlaceholder));
        Edit10->setText(QString::fromUtf8(kOldPassPlaceholder));
        Edit8->setText(login);

        const int type = typeOfName(typeName);
        // A type the chooser does not offer shows no item; a save keeps it.
        ComboBox43->setCurrentIndex(ChooserIndexForOperatorType(type));

        if (type == OperatorPersonnel || type == OperatorAnalyst) {
            const bool personnel = type == OperatorPersonnel;
            loadDevices(deviceList(personnel ? 23 : 22), LoadAccountDeviceList(pFIBDatabase1(), login));
            loadDepartments(departmentList(personnel ? 4 : 2), uSet2);
            if (personnel) {
                ComboBox66->setCurrentIndex(DecodeLoadsForbidden(uSet) ? 1 : 0);
                const int mode = uSet3.section(QLatin1Char('|'), 0, 0).toInt();
                ComboBox115->setCurrentIndex(mode >= 0 && mode < 3 ? mode : 0);
                dop2_edt->show();
            } else {
                dop4_edt->show();
            }
        } else if (type == OperatorObserver) {
            const ObserverSettings s = DecodeObserverSettings(uSet);
            m_editStatus = s.status;
            const int status = s.status.digitValue();
            ComboBox46->setCurrentIndex(status >= 0 && status <= 3 ? status : -1);
            if (status == 2 || status == 3) {
                StatusCount46Ids = LoadAccountDeviceList(pFIBDatabase1(), login);
                StatusCount46->setText(QString::number(CountCommas(StatusCount46Ids)));
                StatusCount46->setEnabled(true);
            }
            int mode = s.confirmMode;
            ComboBox83->setCurrentIndex(s.extraItem);
            if (mode == 2 || mode == 3) {
                fillSchedules(ComboBox67, ComboBox67_2);
                const int found = uSet2.isEmpty() ? -1 : ComboBox67_2->findText(uSet2);
                if (found >= 0) {
                    ComboBox67->setCurrentIndex(found);
                    ComboBox67_2->setCurrentIndex(found);
                    ComboBox67->show();
                    ScheduleLabel67->show();
                } else {
                    mode = 0;
                }
            }
            ComboBox47->setCurrentIndex(mode);
            if (mode == 1) {
                ComboBox70->hide();
                ScopeLabel70->hide();
                AdvGlowButton68->hide();
            } else if (uSet3.size() >= 3) {
                Edit84->setText(uSet3.mid(2));
                const int scope = uSet3.at(0).digitValue();
                ComboBox70->setCurrentIndex(scope >= 0 && scope <= 2 ? scope : 0);
                AdvGlowButton68->setText(QString::number(std::lround((uSet3.size() - 2) / double(kPersonIdLength))));
                updatePeopleButton(AdvGlowButton68, true);
            }
            dop3_edt->show();
        }
        m_loading = false;
        advStringGrid3->setFocus();
    } catch (const DbError& e) {
        m_loading = false;
        showRefusal(e.message(), QString::fromUtf8(accounttexts::kCaptionError), false);
    }
}

// ---- add, save, delete -------------------------------------------------------------------------

AccountRightsBoxes AccountsPanel::readBoxes(bool edit) const
{
    const int type = OperatorTypeForChooserIndex((edit ? ComboBox43 : ComboBox42)->currentIndex());
    AccountsPanel* self = const_cast<AccountsPanel*>(this);
    AccountRightsBoxes b;
    if (type == OperatorPersonnel || type == OperatorAnalyst) {
        const bool personnel = type == OperatorPersonnel;
        const DepartmentList deps = self->departmentList(personnel ? (edit ? 4 : 3) : (edit ? 2 : 1));
        const DeviceList devs = self->deviceList(personnel ? (edit ? 23 : 21) : (edit ? 22 : 20));
        b.departmentIds = listTexts(deps.ids);
        b.allDevices = devs.all->isChecked();
        b.deviceIds = *devs.ids;
        b.loadProhibition = (edit ? ComboBox66 : ComboBox65)->currentIndex();
        b.deleteMode = edit ? ComboBox115->currentIndex() : 0;
    } else if (type == OperatorObserver) {
        if (edit) {
            const int status = ComboBox46->currentIndex();
            b.status = status >= 0 && status <= 3 ? QChar(u'0' + status) : m_editStatus;
        } else {
            b.status = ComboBox44->currentIndex() == 1 ? QLatin1Char('1') : QLatin1Char('0');
        }
        b.confirmMode = (edit ? ComboBox47 : ComboBox45)->currentIndex();
        b.extraItem = (edit ? ComboBox83 : ComboBox84)->currentIndex();
        QComboBox* schedule = edit ? ComboBox67 : ComboBox69;
        QComboBox* scheduleIds = edit ? ComboBox67_2 : ComboBox69_2;
        if (schedule->count() > 0 && schedule->currentIndex() >= 0)
            b.scheduleId = scheduleIds->itemText(schedule->currentIndex());
        b.scope = (edit ? ComboBox70 : ComboBox68)->currentIndex();
        b.personIds = (edit ? Edit84 : Edit83)->text();
    }
    return b;
}

void AccountsPanel::showRefusal(const QString& text, const QString& caption, bool information)
{
    message(text, caption, information ? Icon::Information : Icon::Critical, {Button::Ok}, Button::Ok, this);
}

bool AccountsPanel::showRefusalOf(const AccountWriteResult& r)
{
    if (!r.refusal)
        return false;
    showRefusal(r.refusal->text, r.refusal->caption, r.refusal->information);
    return true;
}

void AccountsPanel::AdvGlowButton8Click()
{
    AccountEdit e;
    e.login = Edit1->text();
    e.password = Edit6->text();
    e.confirmation = Edit7->text();
    e.key = AdvEdit10->text();
    e.type = OperatorTypeForChooserIndex(ComboBox42->currentIndex());
    e.rights = ComposeAccountRights(e.type, readBoxes(false), false);
    e.rightsEdited = Rights253Edited;
    e.rightsText = Rights253Text;
    try {
        const AccountWriteResult r = AddOperatorAccount(pFIBDatabase1(), e);
        if (showRefusalOf(r))
            return;
        zapoln_grid3(e.login);
    } catch (const DbError& err) {
        showRefusal(err.message(), QString::fromUtf8(accounttexts::kCaptionError), false);
        return;
    }
    message(QStringLiteral("Новая учетная запись успешно добавлена!"), QStringLiteral("Добавить новую учетную запись"),
            Icon::Information, {Button::Ok}, Button::Ok, this);
    resetAddPage();
}

void AccountsPanel::AdvGlowButton9Click()
{
    AccountEdit e;
    e.oldLogin = SelectedLogin();
    e.login = Edit8->text();
    e.password = Edit9->text();
    e.confirmation = Edit10->text();
    e.key = AdvEdit11->text();
    const int index = ComboBox43->currentIndex();
    e.type = index >= 0 ? OperatorTypeForChooserIndex(index) : 0;
    if (e.type > 0)
        e.rights = ComposeAccountRights(e.type, readBoxes(true), true);
    e.rightsEdited = Rights252Edited;
    e.rightsText = Rights252Text;
    try {
        const AccountWriteResult r = SaveOperatorAccount(pFIBDatabase1(), e);
        if (showRefusalOf(r))
            return;
        if (r.operatorRenamed)
            showOperatorLogin();
        zapoln_grid3(e.login);
    } catch (const DbError& err) {
        showRefusal(err.message(), QString::fromUtf8(accounttexts::kCaptionError), false);
        return;
    }
    message(QStringLiteral("Изменения успешно сохранены!"), QStringLiteral("Сохранение"), Icon::Information,
            {Button::Ok}, Button::Ok, this);
}

void AccountsPanel::AdvGlowButton10Click()
{
    const QString login = SelectedLogin();
    if (login.isEmpty()) {
        showRefusal(QString::fromUtf8(accounttexts::kNothingSelected), QString::fromUtf8(accounttexts::kCaptionError),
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
        showRefusal(err.message(), QString::fromUtf8(accounttexts::kCaptionError), false);
    }
}

void AccountsPanel::showOperatorLogin()
{
    MainWindow* frame = MainWindow::of(this);
    StatusBar* bar = frame ? frame->statusPanels() : nullptr;
    if (!bar || bar->PanelCount() <= 7)
        return;
    bar->SetPanelText(7, vessar::session::state().operatorLogin().toHtmlEscaped());
    if (QLabel* l = bar->Panel(7)) {
        const int need = l->fontMetrics().horizontalAdvance(vessar::session::state().operatorLogin()) + 2 * l->frameWidth() + 8;
        bar->SetPanelWidth(7, qBound(50, need, 300));
    }
}

int AccountsPanel::runDialog(QDialog* dialog)
{
    return m_runner ? m_runner(dialog) : dialog->exec();
}

// ---- registration ------------------------------------------------------------------------------

void RegisterAccountsSection()
{
    sections::RegisterSection(2, {
        .createPanel = [](QWidget* parent) -> QWidget* { return new AccountsPanel(parent); },
        .load = [](QWidget* panel) {
            if (auto* p = qobject_cast<AccountsPanel*>(panel))
                p->OpenSection();
        },
        .beforeLeave = {},
    });
}
