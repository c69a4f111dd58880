#include "devices/ui/controllersettingspage.h"

#include "devices/cancommand.h"
#include "devices/controllerexport.h"
#include "devices/controllerpagehooks.h"
#include "devices/log.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "platform/ui/rangeslider.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/ui/servertaskdialog.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vessar::devices {

namespace ui = vessar::ui;

namespace {

const char* const kPageProperty = "vessarSettingsPage";

QComboBox* makeCombo(QWidget* parent, std::initializer_list<const char*> items, const char* name = nullptr)
{
    auto* c = new QComboBox(parent);
    for (const char* s : items)
        c->addItem(QString::fromUtf8(s));
    if (name)
        c->setObjectName(QLatin1String(name));
    return c;
}

QSpinBox* makeSpin(QWidget* parent, int lo, int hi, const char* name = nullptr)
{
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    if (name)
        s->setObjectName(QLatin1String(name));
    return s;
}

void setIndex(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0); }

// A control and its caption switched together.
void enableWithLabel(QWidget* w, bool on)
{
    w->setEnabled(on);
    if (auto* form = qobject_cast<QFormLayout*>(w->parentWidget() ? w->parentWidget()->layout() : nullptr))
        if (QWidget* label = form->labelForField(w))
            label->setEnabled(on);
}

vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }

QString tr8(const char* s) { return QString::fromUtf8(s); }

} // namespace

ControllerSettingsPage::ControllerSettingsPage(DevicePropertyPager* pager)
    : QWidget(pager->page(DevicePage::Edit)), m_pager(pager)
{
    setObjectName(QStringLiteral("ControllerSettingsPage"));
    pager->setProperty(kPageProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    settingsArea = new QWidget(this);
    auto* sl = new QVBoxLayout(settingsArea);
    sl->setContentsMargins(0, 0, 0, 0);
    settingsTabs = new QTabWidget(settingsArea);
    settingsTabs->setObjectName(QStringLiteral("AdvOfficePager11"));
    // All tabs stay in sight: their captions shorten rather than scroll away.
    settingsTabs->setUsesScrollButtons(false);
    settingsTabs->setElideMode(Qt::ElideRight);
    sl->addWidget(settingsTabs);
    buildMainTab();
    buildExtraTab();
    buildConfirmTab();
    buildFireTab();
    buildExtra2Tab();
    buildThermoTab();
    buildGuardTab();
    buildReadersTab();
    buildGsmTab();
    lay->addWidget(settingsArea, 1);
    buildCanPage();
    lay->addWidget(canPage, 1);
    canPage->hide();

    auto* buttons = new QHBoxLayout;
    saveButton = new QPushButton(QStringLiteral("Изменить"), this);
    saveButton->setObjectName(QStringLiteral("Button3"));
    exportButton = new QPushButton(QStringLiteral("Экспорт параметров"), this);
    exportButton->setObjectName(QStringLiteral("AdvGlowButton144"));
    keyCountButton = new QPushButton(QStringLiteral("Количество ключей *"), this);
    keyCountButton->setObjectName(QStringLiteral("AdvGlowButton143"));
    buttons->addWidget(saveButton);
    buttons->addWidget(exportButton);
    buttons->addWidget(keyCountButton);
    buttons->addStretch(1);
    lay->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &ControllerSettingsPage::onSave);
    connect(exportButton, &QPushButton::clicked, this, &ControllerSettingsPage::onExport);
    connect(keyCountButton, &QPushButton::clicked, this, &ControllerSettingsPage::onKeyCounts);

    auto* host = qobject_cast<QVBoxLayout*>(pager->page(DevicePage::Edit)->layout());
    host->insertWidget(host->count() - 1, this, 1);
    host->setStretch(host->count() - 1, 0);

    buildSlots();
    connect(pager, &QTabWidget::currentChanged, this, &ControllerSettingsPage::AdvOfficePager1Change);
    pager->loadPagesHook = [this](const QString& id) { loadController(id); };
    pager->addressEditorsHook = [this](bool on) { EnableAddressEditors(on); };
    setEnabled(false);
}

ControllerSettingsPage* ControllerSettingsPage::of(DevicePropertyPager* pager)
{
    return pager ? qobject_cast<ControllerSettingsPage*>(pager->property(kPageProperty).value<QObject*>()) : nullptr;
}

// ---- building ----------------------------------------------------------------------------------

void ControllerSettingsPage::buildMainTab()
{
    tabMain = new QWidget(settingsTabs);
    auto* f = new QFormLayout(tabMain);
    typeCombo = new QComboBox(tabMain);
    typeCombo->setObjectName(QStringLiteral("dvstypecombobox"));
    orientationCombo = makeCombo(tabMain, {"сч.1 - вход, сч.2 - выход", "сч.2 - вход, сч.1 - выход"});
    exitButtonCombo = makeCombo(tabMain, {"не используется", "используется"});
    doorSensorCombo = makeCombo(tabMain, {"не используется", "нормально-замкнутый", "нормально-разомкнутый"}, "ComboBox12");
    impulseSpin = new QDoubleSpinBox(tabMain);
    impulseSpin->setDecimals(1);
    impulseSpin->setRange(0, 25);
    impulseSpin->setSingleStep(0.1);
    openWaitSpin = makeSpin(tabMain, 0, 120);
    closeWaitSpin = makeSpin(tabMain, 0, 120);
    f->addRow(QStringLiteral("Тип точки прохода:"), typeCombo);
    f->addRow(QStringLiteral("Ориентация считывателей:"), orientationCombo);
    f->addRow(QStringLiteral("Кнопка открытия замка:"), exitButtonCombo);
    f->addRow(QStringLiteral("Геркон:"), doorSensorCombo);
    f->addRow(QStringLiteral("Длительность управляющего импульса (секунд):"), impulseSpin);
    f->addRow(QStringLiteral("Длительность ожидания открытия двери (секунд):"), openWaitSpin);
    f->addRow(QStringLiteral("Длительность ожидания закрытия двери (cекунд):"), closeWaitSpin);
    settingsTabs->addTab(tabMain, QStringLiteral("Основные параметры"));
    connect(typeCombo, &QComboBox::activated, this, &ControllerSettingsPage::dvstypecomboboxSelect);
    connect(doorSensorCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            onDoorSensorChanged();
    });
    connect(orientationCombo, &QComboBox::currentIndexChanged, this, [this] {
        updateConfirmHeads();
        showReaders();
    });
}

void ControllerSettingsPage::buildExtraTab()
{
    tabExtra = new QWidget(settingsTabs);
    auto* f = new QFormLayout(tabExtra);
    repeatPassCombo = makeCombo(tabExtra, {"разрешен", "запрещен (ANTIPASSBACK)"});
    passesOpenCombo = makeCombo(tabExtra, {"не фиксировать", "фиксировать"});
    keyLimitCombo = makeCombo(tabExtra, {"списывать на входе и выходе", "списывать только на входе", "списывать только на выходе"});
    oneTimeExitCombo = makeCombo(tabExtra, {"разрешен", "запрещен"});
    outOfScheduleCombo = makeCombo(tabExtra, {"запрещен", "разрешен"});
    peopleSpin = makeSpin(tabExtra, 0, 10000);
    controlKeyCombo = makeCombo(tabExtra, {"не использовать", "только на вход", "только на выход", "на вход и выход"});
    pinGroup = new QGroupBox(QStringLiteral(" Контрольные ключи "), tabExtra);
    auto* pl = new QHBoxLayout(pinGroup);
    for (int i = 0; i < 3; ++i) {
        pinChecks[i] = new QCheckBox(QStringLiteral("PIN%1").arg(i + 1), pinGroup);
        pl->addWidget(pinChecks[i]);
        connect(pinChecks[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (on && controlKeyCombo->currentIndex() == 0)
                pinChecks[i]->setChecked(false);
        });
    }
    pinGroup->hide();
    soundCombo = makeCombo(tabExtra, {"отключить ВСЁ", "включить ВСЁ", "включить только ВЗЛОМ"});
    doorOpenMinutesSpin = makeSpin(tabExtra, 2, 30);
    timeOffsetCombo = new QComboBox(tabExtra);
    for (int h = -9; h <= 9; ++h)
        timeOffsetCombo->addItem(h == 0 ? QStringLiteral("0") : QStringLiteral("%1%2 ч.").arg(h > 0 ? "+" : "").arg(h));
    summerTimeCombo = makeCombo(tabExtra, {"отключить", "включить"});
    summerTimeCombo->hide();
    f->addRow(QStringLiteral("Повторный проход:"), repeatPassCombo);
    f->addRow(QStringLiteral("Проходы при открытой двери:"), passesOpenCombo);
    f->addRow(QStringLiteral("Лимит проходов ключей:"), keyLimitCombo);
    f->addRow(QStringLiteral("Одноразовым ключам выход:"), oneTimeExitCombo);
    f->addRow(QStringLiteral("Выход вне графика:"), outOfScheduleCombo);
    f->addRow(QStringLiteral("Максимальное число пользователей внутри точки прохода:\r\n(0 - без ограничений)"), peopleSpin);
    f->addRow(QStringLiteral("Контрольные ключи:"), controlKeyCombo);
    f->addRow(QStringLiteral("Звуковая индикация:"), soundCombo);
    f->addRow(QStringLiteral("Сообщать о герконе разомкнутом более чем на (минут):"), doorOpenMinutesSpin);
    f->addRow(QStringLiteral("Смещение времени относительно времени сервера:"), timeOffsetCombo);
    settingsTabs->addTab(tabExtra, QStringLiteral("Дополнительные параметры"));
    connect(peopleSpin, &QSpinBox::valueChanged, this, &ControllerSettingsPage::onPeopleChanged);
    connect(doorOpenMinutesSpin, &QSpinBox::valueChanged, this, &ControllerSettingsPage::onPeopleChanged);
    connect(controlKeyCombo, &QComboBox::currentIndexChanged, this, &ControllerSettingsPage::onControlKeyChanged);
}

void ControllerSettingsPage::buildConfirmTab()
{
    tabConfirm = new QWidget(settingsTabs);
    auto* g = new QGridLayout(tabConfirm);
    const char* captions[] = {"Время ожидания подтверждения  (секунд):", "Ожидать подтверждение для:",
                              "По окончании ожидания (таймаут):", "Кнопка во время ожидания:",
                              "Термодатчик во время ожидания:", "Отправлять запрос на UDP-порт:"};
    for (int row = 0; row < 6; ++row)
        g->addWidget(new QLabel(QString::fromUtf8(captions[row]), tabConfirm), row + 1, 0);
    for (int r = 0; r < 2; ++r) {
        const int col = r + 1;
        confirmHeads[r] = new QLabel(tabConfirm);
        g->addWidget(confirmHeads[r], 0, col);
        auto* waitRow = new QHBoxLayout;
        waitSpins[r] = makeSpin(tabConfirm, 0, 600);
        waitOffLinks[r] = new QLabel(QStringLiteral("0 = <a href=\"off\">отключить</a>"), tabConfirm);
        waitRow->addWidget(waitSpins[r]);
        waitRow->addWidget(waitOffLinks[r]);
        g->addLayout(waitRow, 1, col);
        filterCombos[r] = makeCombo(tabConfirm, {"всех ключей", "изымаемых ключей", "не изымаемых ключей", "неизвестных ключей"});
        timeoutCombos[r] = makeCombo(tabConfirm, {"доступ разрешить", "доступ запретить"});
        buttonCombos[r] = makeCombo(tabConfirm, {"не используется", "используется для разрешения", "используется для запрета"});
        thermoCombos[r] = makeCombo(tabConfirm, {"не используется", "используется"});
        g->addWidget(filterCombos[r], 2, col);
        g->addWidget(timeoutCombos[r], 3, col);
        g->addWidget(buttonCombos[r], 4, col);
        g->addWidget(thermoCombos[r], 5, col);
        auto* udpRow = new QHBoxLayout;
        udpChecks[r] = new QCheckBox(tabConfirm);
        udpPortSpins[r] = makeSpin(tabConfirm, 6000, 7999);
        udpRow->addWidget(udpChecks[r]);
        udpRow->addWidget(udpPortSpins[r], 1);
        g->addLayout(udpRow, 6, col);
        connect(waitOffLinks[r], &QLabel::linkActivated, this, [this, r] { waitSpins[r]->setValue(0); });
        connect(waitSpins[r], &QSpinBox::valueChanged, this, [this, r] { onWaitChanged(r); });
        connect(udpChecks[r], &QCheckBox::toggled, this, [this, r](bool on) {
            udpPortSpins[r]->setEnabled(on && waitSpins[r]->value() > 0);
        });
        connect(thermoCombos[r], &QComboBox::activated, this, [this, r] { onThermoChosen(r); });
    }
    confirmTypeCombo = makeCombo(tabConfirm, {"диалоговое окно"});
    confirmTypeCombo->hide();
    g->setRowStretch(7, 1);
    settingsTabs->addTab(tabConfirm, QStringLiteral("Подтверждение доступа"));
}

void ControllerSettingsPage::buildFireTab()
{
    tabFire = new QWidget(settingsTabs);
    auto* v = new QVBoxLayout(tabFire);
    auto* f = new QFormLayout;
    fireTriggerCombo = new QComboBox(tabFire);
    f->addRow(QStringLiteral("Срабатывание пожарной тревоги:"), fireTriggerCombo);
    v->addLayout(f);
    fireLinksCaption = new QLabel(QStringLiteral("Уведомлять о пожарной тревоге другие контроллеры:"), tabFire);
    fireLinksList = new QListWidget(tabFire);
    v->addWidget(fireLinksCaption);
    v->addWidget(fireLinksList, 1);
    settingsTabs->addTab(tabFire, QStringLiteral("Пожарная тревога"));
    connect(fireTriggerCombo, &QComboBox::activated, this, &ControllerSettingsPage::onFireTriggerChanged);
}

void ControllerSettingsPage::buildExtra2Tab()
{
    tabExtra2 = new QWidget(settingsTabs);
    auto* v = new QVBoxLayout(tabExtra2);
    auto* f = new QFormLayout;
    passThroughCombo = makeCombo(tabExtra2, {"отключить", "включить"});
    f->addRow(QStringLiteral("Сквозной проход:"), passThroughCombo);
    v->addLayout(f);
    ownerGroup = new QGroupBox(QStringLiteral(" Хозяин помещения "), tabExtra2);
    auto* og = new QFormLayout(ownerGroup);
    ownerOnCheck = new QCheckBox(QStringLiteral("Включить режим"), ownerGroup);
    ownerEntryCombo = makeCombo(ownerGroup, {"контроль", "открыт", "закрыт"});
    ownerExitCombo = makeCombo(ownerGroup, {"контроль", "открыт", "закрыт"});
    ownerUsersCombo = makeCombo(ownerGroup, {"все пользователи", "выбранные пользователи"});
    auto* countRow = new QHBoxLayout;
    ownerCountEdit = new QLineEdit(QStringLiteral("0"), ownerGroup);
    ownerCountEdit->setReadOnly(true);
    ownerPickButton = new QPushButton(QStringLiteral("..."), ownerGroup);
    countRow->addWidget(ownerCountEdit);
    countRow->addWidget(ownerPickButton);
    og->addRow(ownerOnCheck);
    og->addRow(QStringLiteral("Вход:"), ownerEntryCombo);
    og->addRow(QStringLiteral("Выход:"), ownerExitCombo);
    og->addRow(QStringLiteral("Хозяин:"), ownerUsersCombo);
    og->addRow(QString(), countRow);
    v->addWidget(ownerGroup);
    ownerGroup->hide();
    mmacoffCheck = new QCheckBox(tabExtra2);
    mmacoffCheck->hide();
    v->addStretch(1);
    settingsTabs->addTab(tabExtra2, QStringLiteral(" Дополнительные параметры 2 "));
    connect(ownerOnCheck, &QCheckBox::toggled, this, &ControllerSettingsPage::onOwnerOnToggled);
    connect(ownerUsersCombo, &QComboBox::currentIndexChanged, this, &ControllerSettingsPage::onOwnerUsersChanged);
    connect(ownerPickButton, &QPushButton::clicked, this, &ControllerSettingsPage::onOwnerPick);
}

void ControllerSettingsPage::buildThermoTab()
{
    tabThermo = new QWidget(settingsTabs);
    auto* v = new QVBoxLayout(tabThermo);
    auto* f = new QFormLayout;
    thermoPeriodSpin = makeSpin(tabThermo, 1, 1440);
    f->addRow(QStringLiteral("Частота отправки значений температуры (минут):"), thermoPeriodSpin);
    auto* stepRow = new QHBoxLayout;
    thermoStepSpin = makeSpin(tabThermo, 0, 50);
    stepRow->addWidget(thermoStepSpin);
    stepRow->addWidget(new QLabel(QStringLiteral("градусов."), tabThermo));
    stepRow->addStretch(1);
    f->addRow(QStringLiteral("Досрочная отправка температуры при изменении более чем на"), stepRow);
    v->addLayout(f);
    v->addWidget(new QLabel(QStringLiteral("Отправлять предупреждение при выходе температуры за пределы:"), tabThermo));
    thermoRange = new vessar::ui::RangeSlider(tabThermo);
    thermoRange->setRange(-40, 80);
    thermoRangeLabel = new QLabel(tabThermo);
    v->addWidget(thermoRange);
    v->addWidget(thermoRangeLabel);
    v->addStretch(1);
    settingsTabs->addTab(tabThermo, QStringLiteral(" Параметры термодатчиков "));
    connect(thermoRange, &vessar::ui::RangeSlider::valuesChanged, this, &ControllerSettingsPage::updateRangeLabel);
    updateRangeLabel();
}

void ControllerSettingsPage::buildGuardTab()
{
    tabGuard = new QWidget(settingsTabs);
    auto* v = new QVBoxLayout(tabGuard);
    auto* f = new QFormLayout;
    alarmInput3Combo = makeCombo(tabGuard, {"не используется", "нормально-замкнутый", "нормально-разомкнутый"});
    alarmInput4Combo = makeCombo(tabGuard, {"не используется", "нормально-замкнутый", "нормально-разомкнутый"});
    alarmOutputCombo = makeCombo(tabGuard, {"сирена 1", "сирена 2", "индикатор 1", "индикатор 2"});
    f->addRow(QStringLiteral("Тревожный вход №3:"), alarmInput3Combo);
    f->addRow(QStringLiteral("Тревожный вход №4:"), alarmInput4Combo);
    f->addRow(QStringLiteral("Тревожный выход:"), alarmOutputCombo);
    v->addLayout(f);
    afterAlarmGroup = new QGroupBox(QStringLiteral("Активность тревожного выхода после нормализации шлейфа"), tabGuard);
    auto* gl = new QHBoxLayout(afterAlarmGroup);
    afterAlarmMinutesSpin = makeSpin(afterAlarmGroup, 0, 60);
    untilDisarmedCheck = new QCheckBox(QStringLiteral("до снятия с охраны"), afterAlarmGroup);
    gl->addWidget(afterAlarmMinutesSpin);
    gl->addWidget(new QLabel(QStringLiteral("минут"), afterAlarmGroup));
    gl->addWidget(untilDisarmedCheck);
    gl->addStretch(1);
    v->addWidget(afterAlarmGroup);
    v->addStretch(1);
    settingsTabs->addTab(tabGuard, QStringLiteral(" Охранные функции"));
    connect(alarmOutputCombo, &QComboBox::currentIndexChanged, this, &ControllerSettingsPage::onAlarmOutputChanged);
    connect(untilDisarmedCheck, &QCheckBox::toggled, this, [this](bool on) { afterAlarmMinutesSpin->setEnabled(!on); });
}

void ControllerSettingsPage::buildReadersTab()
{
    tabReaders = new QWidget(settingsTabs);
    auto* h = new QHBoxLayout(tabReaders);
    const char* typeNames[] = {"ComboBox88", "ComboBox89"};
    const char* shiftNames[] = {"SpinEdit25", "SpinEdit27"};
    const char* bitsNames[] = {"SpinEdit31", "SpinEdit32"};
    for (int r = 0; r < 2; ++r) {
        readerGroups[r] = new QGroupBox(tabReaders);
        auto* f = new QFormLayout(readerGroups[r]);
        readerTypeCombos[r] = new QComboBox(readerGroups[r]);
        readerTypeCombos[r]->setObjectName(QLatin1String(typeNames[r]));
        readerCrcChecks[r] = new QCheckBox(QStringLiteral("Использовать контрольную сумму CRC"), readerGroups[r]);
        readerShiftSpins[r] = makeSpin(readerGroups[r], 0, 63, shiftNames[r]);
        readerBitsSpins[r] = makeSpin(readerGroups[r], 0, 64, bitsNames[r]);
        readerReverseChecks[r] = new QCheckBox(QStringLiteral("Обратный порядок байт"), readerGroups[r]);
        readerShiftLabels[r] = new QLabel(QStringLiteral("Битовый сдвиг вправо:"), readerGroups[r]);
        readerBitsLabels[r] = new QLabel(QStringLiteral("Число значимых бит после сдвига:"), readerGroups[r]);
        f->addRow(QStringLiteral("Тип считывателя:"), readerTypeCombos[r]);
        f->addRow(readerCrcChecks[r]);
        f->addRow(readerShiftLabels[r], readerShiftSpins[r]);
        f->addRow(readerBitsLabels[r], readerBitsSpins[r]);
        f->addRow(readerReverseChecks[r]);
        h->addWidget(readerGroups[r]);
        connect(readerShiftSpins[r], &QSpinBox::valueChanged, this, [this, r] { onShiftChanged(r); });
        connect(readerBitsSpins[r], &QSpinBox::valueChanged, this, [this, r] { onBitsChanged(r); });
        connect(readerCrcChecks[r], &QCheckBox::toggled, this, [this, r](bool on) {
            (r == 0 ? m_readers.reader1 : m_readers.reader2).settings.crc = on;
        });
        connect(readerReverseChecks[r], &QCheckBox::toggled, this, [this, r](bool on) {
            (r == 0 ? m_readers.reader1 : m_readers.reader2).settings.reverse = on;
        });
    }
    bitCalculatorButton = new QPushButton(QStringLiteral("Битовый калькулятор"), readerGroups[0]);
    static_cast<QFormLayout*>(readerGroups[0]->layout())->addRow(bitCalculatorButton);
    connect(bitCalculatorButton, &QPushButton::clicked, this, [this] {
        if (controllerPageHooks().bitCalculator)
            controllerPageHooks().bitCalculator(this);
    });
    connect(readerTypeCombos[0], &QComboBox::activated, this, [this](int index) { onReaderTypeChosen(1, index); });
    connect(readerTypeCombos[1], &QComboBox::activated, this, [this](int index) { onReaderTypeChosen(2, index); });
    settingsTabs->addTab(tabReaders, QStringLiteral("Считыватели"));
}

void ControllerSettingsPage::buildGsmTab()
{
    tabGsm = new QWidget(settingsTabs);
    auto* f = new QFormLayout(tabGsm);
    gsmAddressEdit = new QLineEdit(tabGsm);
    gsmChannelCombo = new QComboBox(tabGsm);
    gsmChannelCombo->addItem(QString());
    f->addRow(QStringLiteral("IP-адрес сервера:"), gsmAddressEdit);
    f->addRow(QStringLiteral("Канал связи:"), gsmChannelCombo);
    settingsTabs->addTab(tabGsm, QStringLiteral(" GSM настройки "));
    connect(settingsTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (settingsTabs->widget(index) == tabGsm) {
            gsmAddressEdit->clear();
            gsmChannelCombo->setCurrentIndex(0);
        }
    });
}

void ControllerSettingsPage::buildCanPage()
{
    canPage = new QWidget(this);
    canPage->setObjectName(QStringLiteral("CanPage"));
    auto* grid = new QGridLayout(canPage);
    auto* nameForm = new QFormLayout;
    canNameEdit = new QLineEdit(canPage);
    canNameEdit->setMaxLength(255);
    nameForm->addRow(QStringLiteral("Наименование контроллера:"), canNameEdit);
    grid->addLayout(nameForm, 0, 0, 1, 2);
    const char* captions[CanListCount] = {"Тип замка:", "Звуковая индикация встроенная:", "Звуковая индикация внешняя:",
                                          "Режим считывателя:", "Wiegand CRC:", "Геркон:", "Кнопка открытия замка:",
                                          "Световая индикация внешняя:", "Режим пожарного входа:",
                                          "Режим автодобавления ключей:", "Ориентация считывателей:"};
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    canWiegandLengthSpin = makeSpin(canPage, 26, 66);
    for (int l = 0; l < CanListCount; ++l) {
        canLists[l] = new QComboBox(canPage);
        canLists[l]->setObjectName(QStringLiteral("CAN_ComboBox%1").arg(l + 1));
        canLists[l]->addItems(CanListEntries(l));
        QFormLayout* form = l < 6 ? left : right;
        form->addRow(QString::fromUtf8(captions[l]), canLists[l]);
        if (l == CanReaderMode)
            left->addRow(QStringLiteral("Длина Wiegand:"), canWiegandLengthSpin);
    }
    const auto seconds = [this](double hi) {
        auto* s = new QDoubleSpinBox(canPage);
        s->setDecimals(2);
        s->setRange(0, hi);
        s->setSingleStep(0.1);
        s->setSuffix(QStringLiteral(" секунды"));
        return s;
    };
    canImpulseSpin = seconds(600);
    canCloseWaitSpin = seconds(25);
    canFireGroupSpin = makeSpin(canPage, 0, 255);
    right->addRow(QStringLiteral("Длина управляющего импульса:"), canImpulseSpin);
    right->addRow(QStringLiteral("Время ожидания закрытия:"), canCloseWaitSpin);
    right->addRow(QStringLiteral("Номер пожарной группы:"), canFireGroupSpin);
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    auto* buttons = new QHBoxLayout;
    canReadButton = new QPushButton(QStringLiteral("Считать настройки"), canPage);
    canReadButton->setObjectName(QStringLiteral("AdvGlowButton254"));
    canStandardButton = new QPushButton(QStringLiteral("Показать стандартные настройки"), canPage);
    canStandardButton->setObjectName(QStringLiteral("AdvGlowButton255"));
    buttons->addWidget(canReadButton);
    buttons->addWidget(canStandardButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    connect(canReadButton, &QPushButton::clicked, this, &ControllerSettingsPage::onCanRead);
    connect(canStandardButton, &QPushButton::clicked, this, &ControllerSettingsPage::onCanStandard);
    connect(canLists[CanReaderMode], &QComboBox::currentIndexChanged, this, &ControllerSettingsPage::CAN_ComboBox4Change);
}

void ControllerSettingsPage::buildSlots()
{
    const std::pair<DevicePage, ControllerPageSlot ControllerPageHooks::*> pages[] = {
        {DevicePage::LiniaVideo, &ControllerPageHooks::liniaVideo},
        {DevicePage::Biometric, &ControllerPageHooks::biometric},
        {DevicePage::TrassirVideo, &ControllerPageHooks::trassirVideo},
        {DevicePage::Schemes, &ControllerPageHooks::schemes},
    };
    for (const auto& [page, member] : pages) {
        const ControllerPageSlot& slot = controllerPageHooks().*member;
        if (!slot.make)
            continue;
        QWidget* host = m_pager->page(page);
        QWidget* content = slot.make(host);
        content->setProperty("vessarSlot", true);
        auto* lay = qobject_cast<QVBoxLayout*>(host->layout());
        lay->insertWidget(lay->count() - 1, content, 1);
        m_slots.insert(static_cast<int>(page), content);
    }
}

void ControllerSettingsPage::AdvOfficePager1Change(int page)
{
    const QString id = m_pager->shownId();
    if (id.isEmpty())
        return;
    switch (static_cast<DevicePage>(page)) {
    case DevicePage::Edit:
        if (!canShown())
            settingsTabs->setCurrentIndex(0);
        loadController(id);
        break;
    case DevicePage::LiniaVideo:
    case DevicePage::Biometric:
    case DevicePage::TrassirVideo:
    case DevicePage::Schemes: {
        const ControllerPageSlot* slot = page == static_cast<int>(DevicePage::LiniaVideo) ? &controllerPageHooks().liniaVideo
            : page == static_cast<int>(DevicePage::Biometric)                             ? &controllerPageHooks().biometric
            : page == static_cast<int>(DevicePage::TrassirVideo)                          ? &controllerPageHooks().trassirVideo
                                                                                           : &controllerPageHooks().schemes;
        if (QWidget* content = m_slots.value(page); content && slot->load)
            slot->load(content, id);
        break;
    }
    default: break;
    }
}

void ControllerSettingsPage::setPagerNameShown(bool shown)
{
    // The CAN page has a name field of its own.
    QLayout* lay = m_pager->page(DevicePage::Edit)->layout();
    for (int i = 0; i < lay->count(); ++i)
        if (auto* form = qobject_cast<QFormLayout*>(lay->itemAt(i)->layout()); form && form->indexOf(m_pager->nameEdit) >= 0)
            form->setRowVisible(m_pager->nameEdit, shown);
}

// ---- tabs --------------------------------------------------------------------------------------

void ControllerSettingsPage::setTab(QWidget* tab, bool shown) { settingsTabs->setTabVisible(settingsTabs->indexOf(tab), shown); }

bool ControllerSettingsPage::tabShown(QWidget* tab) const { return settingsTabs->isTabVisible(settingsTabs->indexOf(tab)); }

bool ControllerSettingsPage::canShown() const { return !canPage->isHidden(); }

int ControllerSettingsPage::typeValue() const { return typeCombo->currentData().isValid() ? typeCombo->currentData().toInt() : 0; }

void ControllerSettingsPage::resetTabs(bool picked)
{
    const bool model3C = IsModel3C(m_row.id);
    setTab(tabExtra, true);
    setTab(tabConfirm, true);
    setTab(tabFire, picked || m_class != 3);
    setTab(tabThermo, false);
    setTab(tabGsm, m_row.id.mid(4, 2) == QLatin1String("3D"));
    if (picked) {
        setTab(tabReaders, !model3C);
        setTab(tabExtra2, !model3C && m_class != 3);
    } else {
        setTab(tabReaders, m_class >= 2 && m_class <= 4);
        setTab(tabExtra2, m_class >= 2 && m_class <= 4);
    }
    decideGuardTab();
}

void ControllerSettingsPage::decideGuardTab()
{
    const int v = typeValue();
    const bool shown = !IsModel3C(m_row.id) && (v == 0 || v == 1 || v == 6) && m_row.tpn == 0;
    if (!shown) {
        alarmInput3Combo->setCurrentIndex(0);
        alarmInput4Combo->setCurrentIndex(0);
        alarmOutputCombo->setCurrentIndex(0);
        afterAlarmGroup->setEnabled(false);
        afterAlarmMinutesSpin->setValue(0);
        untilDisarmedCheck->setChecked(false);
    }
    setTab(tabGuard, shown);
}

// ---- load --------------------------------------------------------------------------------------

void ControllerSettingsPage::loadController(const QString& id)
{
    DvsRow row;
    try {
        row = LoadControllerForPages(db(), id);
        if (row.id.isEmpty())
            return;
        m_partner = LoadPartnerPoint(db(), id, row.tpn);
    } catch (const std::exception& e) {
        qCWarning(lcDevices) << "controller pages not loaded:" << e.what();
        ui::message(vessar::db::OperatorErrorText(e, QStringLiteral("Настройки контроллера не загружены.")),
                    QStringLiteral("Ошибка"), ui::Icon::Critical);
        return;
    }
    m_loading = true;
    m_row = row;
    m_class = ControllerModelClass(id);
    setEnabled(true);
    m_fireSummary.clear();
    typeCombo->clear();
    for (int v : PassagePointTypeValues(m_class, row.tpn))
        typeCombo->addItem(PassagePointTypeText(v + 1), v);

    setPagerNameShown(m_class != 5);
    if (m_class == 5) {
        showCanConfig(ClearedCanConfig());
        canNameEdit->setText(row.name);
        settingsArea->hide();
        canPage->show();
        exportButton->hide();
        keyCountButton->show();
        saveButton->setEnabled(true);
        m_loading = false;
        return;
    }
    canPage->hide();
    settingsArea->show();
    exportButton->show();
    keyCountButton->show();
    if (row.vtype == 8 || row.vtype == 11 || row.vtype == 13)
        m_pager->showPage(DevicePage::Edit);
    fillSettings();
    m_loading = false;
}

void ControllerSettingsPage::fillSettings()
{
    const DvsRow& r = m_row;
    if (settingsTabs->currentWidget() == tabThermo && r.vtype != 13)
        settingsTabs->setCurrentIndex(0);
    setIndex(typeCombo, SelectComboByObject(PassagePointTypeValues(m_class, r.tpn), r.vtype));
    setIndex(orientationCombo, r.vor == 2 ? 1 : 0);
    setIndex(exitButtonCombo, r.vbt);
    setIndex(doorSensorCombo, DoorSensorEntry(r.vgk, r.flag2));
    impulseSpin->setValue(r.vti / 10.0);
    openWaitSpin->setValue(r.vto);
    closeWaitSpin->setValue(r.vtc);
    for (QWidget* w : {static_cast<QWidget*>(typeCombo), static_cast<QWidget*>(orientationCombo),
                       static_cast<QWidget*>(exitButtonCombo), static_cast<QWidget*>(doorSensorCombo),
                       static_cast<QWidget*>(impulseSpin), static_cast<QWidget*>(openWaitSpin),
                       static_cast<QWidget*>(closeWaitSpin)})
        enableWithLabel(w, true);

    setIndex(repeatPassCombo, r.vbk);
    setIndex(passesOpenCombo, r.flag3 == 1 ? 1 : 0);
    setIndex(keyLimitCombo, r.flag5);
    setIndex(oneTimeExitCombo, r.vot);
    setIndex(outOfScheduleCombo, r.flag6);
    peopleSpin->setValue(r.flag1);
    setIndex(controlKeyCombo, r.flag8 & 3);
    for (int i = 0; i < 3; ++i) {
        pinChecks[i]->setEnabled(true);
        pinChecks[i]->setChecked((r.flag8 & 3) != 0 && (r.flag8 & (4 << i)) != 0);
    }
    onControlKeyChanged();
    setIndex(soundCombo, r.vsd);
    doorOpenMinutesSpin->setValue(r.flag9 + 2);
    setIndex(timeOffsetCombo, qBound(-9, r.tdf, 9) + 9);
    setIndex(summerTimeCombo, r.wint);
    onPeopleChanged();

    const int filters[2] = {(r.flag7 >> 4) & 0xF, r.flag7 & 0xF};
    const int waits[2] = {r.cfr_T1, r.cfr_T2};
    const int timeouts[2] = {r.cfr_A1, r.cfr_A2};
    const int buttons[2] = {r.cfr_b, r.cfr_b2};
    const int thermos[2] = {r.cfr_td, r.cfr_td2};
    const int ports[2] = {r.cfr_port, r.cfr_port2};
    for (int i = 0; i < 2; ++i) {
        waitSpins[i]->setMaximum(m_class == 1 ? 10 : 600);
        waitSpins[i]->setValue(waits[i]);
        setIndex(filterCombos[i], KeyFilterPosition(filters[i]));
        setIndex(timeoutCombos[i], timeouts[i]);
        setIndex(buttonCombos[i], buttons[i]);
        setIndex(thermoCombos[i], thermos[i]);
        const UdpPortView port = UdpPortFromColumn(ports[i], m_class == 1 ? 2 : m_class);
        udpPortSpins[i]->setValue(port.port);
        udpChecks[i]->setChecked(port.ticked);
        onWaitChanged(i);
    }
    setIndex(confirmTypeCombo, r.cfr_t);
    updateConfirmHeads();

    setIndex(passThroughCombo, r.thr);
    const bool ownerOn = r.hst_o != 255;
    ownerOnCheck->setChecked(ownerOn);
    setIndex(ownerEntryCombo, ownerOn ? r.hst_o : 0);
    setIndex(ownerExitCombo, ownerOn ? r.hst_c : 0);
    setIndex(ownerUsersCombo, r.hst_u == 255 ? 0 : 1);
    ownerCountEdit->setText(r.hst_u == 255 ? QStringLiteral("0") : QString::number(r.hst_u));
    onOwnerOnToggled();
    mmacoffCheck->setChecked(r.mmacoff == 1);

    const TemperatureSettings t = DecodeTemperatureBlock(r.temp_sens);
    thermoPeriodSpin->setValue(t.periodMinutes);
    thermoStepSpin->setValue(t.step);
    thermoRange->setValues(t.lower, t.upper);
    updateRangeLabel();

    const GuardSettings g = DecodeGuardBlock(r.asec);
    setIndex(alarmInput3Combo, g.input3);
    setIndex(alarmInput4Combo, g.input4);
    setIndex(alarmOutputCombo, g.output);
    afterAlarmGroup->setEnabled(r.asec.size() >= 6);
    afterAlarmMinutesSpin->setValue(g.minutes);
    untilDisarmedCheck->setChecked(g.untilDisarmed);
    onAlarmOutputChanged();
    if (r.asec.size() < 6)
        afterAlarmGroup->setEnabled(false);

    // The summaries the save compares with.
    m_ownerList = QStringLiteral("*");
    m_passSummary = passThroughSummary();

    fireTriggerCombo->clear();
    if (m_class == 1)
        fireTriggerCombo->addItems({QStringLiteral("нет"), QStringLiteral("по кнопке"), QStringLiteral("по размыканию геркона"),
                                    QStringLiteral("по замыканию геркона"), QStringLiteral("по считывателям")});
    else
        fireTriggerCombo->addItems(
            {QStringLiteral("нет"), QStringLiteral("по размыканию пож. входа"), QStringLiteral("по замыканию пож. входа")});
    const bool secondPoint = m_class != 1 && r.tpn == 2;
    setIndex(fireTriggerCombo, secondPoint ? 0 : r.falarm);
    fireTriggerCombo->setEnabled(!secondPoint);
    const bool linksShown = fireTriggerCombo->currentIndex() != 0 && !secondPoint;
    fireLinksCaption->setVisible(linksShown);
    fireLinksList->setVisible(linksShown);
    FillFireAlarmLinks(linksShown);
    m_fireSummary = fireSummary();

    resetTabs(false);
    dvstypecomboboxChange(true);
    FillReaderSettings();
    applyClass3Rule();
}

void ControllerSettingsPage::applyClass3Rule()
{
    if (m_class != 3) {
        ownerGroup->setEnabled(true);
        return;
    }
    peopleSpin->setValue(0);
    enableWithLabel(peopleSpin, false);
    keyLimitCombo->setCurrentIndex(0);
    enableWithLabel(keyLimitCombo, false);
    repeatPassCombo->setCurrentIndex(0);
    enableWithLabel(repeatPassCombo, false);
    controlKeyCombo->setCurrentIndex(0);
    for (QCheckBox* c : pinChecks) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    enableWithLabel(controlKeyCombo, vessar::session::state().workstation().Velmo500Mode);
    pinGroup->setEnabled(false);
    ownerGroup->setEnabled(false);
}

void ControllerSettingsPage::FillFireAlarmLinks(bool withTicks)
{
    fireLinksList->clear();
    m_linkedAtLoad.clear();
    if (m_row.id.mid(4, 2) == QLatin1String("3A"))
        return;
    QStringList linked;
    try {
        const QVector<FireAlarmCandidate> candidates = FireAlarmCandidates(db(), m_row.id);
        if (withTicks)
            linked = LoadFireLinks(db(), m_row.id);
        // Thousands of controllers: the list is filled in one go, without a repaint per entry.
        fireLinksList->setUpdatesEnabled(false);
        const QSignalBlocker block(fireLinksList);
        for (const FireAlarmCandidate& c : candidates) {
            auto* item = new QListWidgetItem(c.name);
            item->setData(Qt::UserRole, c.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            fireLinksList->addItem(item);
        }
        fireLinksList->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        qCWarning(lcDevices) << "fire-alarm links not loaded:" << e.what();
        ui::message(vessar::db::OperatorErrorText(e, QStringLiteral("Список контроллеров для пожарной тревоги не загружен.")),
                    QStringLiteral("Ошибка"), ui::Icon::Critical);
        return;
    }
    for (int i = 0; i < fireLinksList->count(); ++i) {
        QListWidgetItem* item = fireLinksList->item(i);
        const QString id = item->data(Qt::UserRole).toString();
        if (linked.contains(id)) {
            item->setCheckState(Qt::Checked);
            m_linkedAtLoad << id;
        }
    }
}

void ControllerSettingsPage::FillReaderSettings()
{
    const bool twoPoint = m_row.tpn > 0;
    for (int r = 0; r < 2; ++r) {
        QSignalBlocker b(readerTypeCombos[r]);
        readerTypeCombos[r]->clear();
        const QStringList texts = ReaderTypeTexts(r == 1, twoPoint);
        const QVector<int> values = ReaderTypeValues(r == 1, twoPoint);
        for (int i = 0; i < texts.size(); ++i)
            readerTypeCombos[r]->addItem(texts.at(i), values.at(i));
        readerCrcChecks[r]->setEnabled(true);
        readerReverseChecks[r]->setEnabled(true);
    }
    if (m_class == 1) {
        m_readers = DecodeReaderBlock(QString(), 0, 0);
        showReaders();
        return;
    }
    readerGroups[0]->setEnabled(true);
    readerGroups[1]->setEnabled(true);
    m_readers = DecodeReaderBlock(m_row.rfid, m_row.tpn, m_partner.found ? m_partner.vtype : 0);
    showReaders();
}

void ControllerSettingsPage::showReaders()
{
    const int orientation = orientationCombo->currentIndex();
    const char* heads[3][2] = {{" Считыватель №1 (вход) ", " Считыватель №2 (выход) "},
                               {" Считыватель №1 (выход) ", " Считыватель №2 (вход) "},
                               {" Считыватель №1 ", " Считыватель №2 "}};
    const int h = orientation == 0 ? 0 : orientation == 1 ? 1 : 2;
    for (int r = 0; r < 2; ++r) {
        const ReaderView& v = r == 0 ? m_readers.reader1 : m_readers.reader2;
        readerGroups[r]->setTitle(QString::fromUtf8(heads[h][r]));
        QSignalBlocker b1(readerTypeCombos[r]), b2(readerCrcChecks[r]), b3(readerShiftSpins[r]), b4(readerBitsSpins[r]),
            b5(readerReverseChecks[r]);
        const int index = readerTypeCombos[r]->findData(v.settings.type);
        readerTypeCombos[r]->setCurrentIndex(index < 0 ? 0 : index);
        readerCrcChecks[r]->setChecked(v.settings.crc);
        readerCrcChecks[r]->setEnabled(v.crcEnabled);
        readerReverseChecks[r]->setChecked(v.settings.reverse);
        readerReverseChecks[r]->setEnabled(v.reverseEnabled);
        readerShiftSpins[r]->setMaximum(qMax(0, v.frameLength - 1));
        readerBitsSpins[r]->setMaximum(v.settings.type == kReaderDallas ? 48 : v.frameLength);
        readerShiftSpins[r]->setValue(v.settings.shift);
        readerBitsSpins[r]->setValue(v.settings.bits);
        const bool frameShown = ReaderFrameFor(v.settings.type).shown;
        for (QWidget* w : {static_cast<QWidget*>(readerShiftSpins[r]), static_cast<QWidget*>(readerBitsSpins[r]),
                           static_cast<QWidget*>(readerShiftLabels[r]), static_cast<QWidget*>(readerBitsLabels[r])})
            w->setVisible(frameShown);
    }
}

void ControllerSettingsPage::updateConfirmHeads()
{
    const int o = orientationCombo->currentIndex();
    confirmHeads[0]->setText(o == 0 ? QStringLiteral("Считыватель №1 (вход)") : o == 1 ? QStringLiteral("Считыватель №1 (выход)")
                                                                                        : QStringLiteral("Считыватель №1"));
    confirmHeads[1]->setText(o == 0 ? QStringLiteral("Считыватель №2 (выход)") : o == 1 ? QStringLiteral("Считыватель №2 (вход)")
                                                                                         : QStringLiteral("Считыватель №2"));
}

void ControllerSettingsPage::EnableAddressEditors(bool on)
{
    m_reachable = on;
    for (QWidget* tab : {tabMain, tabExtra, tabConfirm, tabFire, tabExtra2, tabGuard, tabReaders, tabGsm})
        tab->setEnabled(on);
    saveButton->setEnabled(on || canShown());
    if (QWidget* content = m_slots.value(static_cast<int>(DevicePage::Schemes)); content && controllerPageHooks().schemes.enable)
        controllerPageHooks().schemes.enable(content, on);
}

// ---- small handlers ----------------------------------------------------------------------------

void ControllerSettingsPage::onWaitChanged(int r)
{
    const bool on = waitSpins[r]->value() > 0;
    for (QWidget* w : {static_cast<QWidget*>(filterCombos[r]), static_cast<QWidget*>(timeoutCombos[r]),
                       static_cast<QWidget*>(buttonCombos[r]), static_cast<QWidget*>(thermoCombos[r])})
        w->setEnabled(on);
    udpChecks[r]->setEnabled(on && m_class != 1);
    udpPortSpins[r]->setEnabled(on && m_class != 1 && udpChecks[r]->isChecked());
}

void ControllerSettingsPage::onThermoChosen(int r)
{
    if (thermoCombos[r]->currentIndex() == 1)
        thermoCombos[1 - r]->setCurrentIndex(0);
}

void ControllerSettingsPage::onPeopleChanged()
{
    if (peopleSpin->value() > 0) {
        repeatPassCombo->setCurrentIndex(1);
        repeatPassCombo->setEnabled(false);
    } else {
        repeatPassCombo->setEnabled(true);
    }
}

void ControllerSettingsPage::onControlKeyChanged()
{
    const bool on = controlKeyCombo->currentIndex() != 0;
    for (QCheckBox* c : pinChecks) {
        if (!on)
            c->setChecked(false);
        c->setEnabled(on);
    }
}

void ControllerSettingsPage::onFireTriggerChanged()
{
    const bool shown = fireTriggerCombo->currentIndex() != 0;
    fireLinksCaption->setVisible(shown);
    fireLinksList->setVisible(shown);
    if (shown) {
        const QStringList keep = m_linkedAtLoad;
        FillFireAlarmLinks(false);
        m_linkedAtLoad = keep; // the save puts back what was linked at load, not what is ticked
    }
}

void ControllerSettingsPage::onOwnerOnToggled()
{
    const bool on = ownerOnCheck->isChecked();
    if (!on) {
        ownerEntryCombo->setCurrentIndex(0);
        ownerExitCombo->setCurrentIndex(0);
        ownerUsersCombo->setCurrentIndex(0);
    }
    ownerEntryCombo->setEnabled(on);
    ownerExitCombo->setEnabled(on);
    ownerUsersCombo->setEnabled(on);
    if (on)
        onOwnerUsersChanged();
    else {
        ownerCountEdit->setEnabled(false);
        ownerPickButton->setEnabled(false);
    }
}

void ControllerSettingsPage::onOwnerUsersChanged()
{
    const bool chosen = ownerUsersCombo->currentIndex() == 1 && ownerOnCheck->isChecked();
    if (ownerUsersCombo->currentIndex() == 0)
        ownerCountEdit->setText(QStringLiteral("0"));
    ownerCountEdit->setEnabled(chosen);
    ownerPickButton->setEnabled(chosen);
}

void ControllerSettingsPage::onOwnerPick()
{
    const auto& hook = controllerPageHooks().pickRoomOwners;
    if (!hook)
        return;
    const std::optional<RoomOwnerChoice> choice = hook(this, m_row.id, m_ownerList);
    if (!choice)
        return;
    m_ownerList = choice->ids;
    ownerCountEdit->setText(QString::number(choice->count));
}

void ControllerSettingsPage::onAlarmOutputChanged()
{
    if (!GuardOutputHasTime(alarmOutputCombo->currentIndex())) {
        afterAlarmGroup->setEnabled(false);
        afterAlarmMinutesSpin->setValue(0);
        untilDisarmedCheck->setChecked(false);
    } else {
        afterAlarmGroup->setEnabled(true);
        afterAlarmMinutesSpin->setEnabled(!untilDisarmedCheck->isChecked());
    }
}

void ControllerSettingsPage::updateRangeLabel()
{
    thermoRangeLabel->setText(QStringLiteral("Нижняя граница: %1°      Верхняя граница: %2°")
                                  .arg(thermoRange->lower())
                                  .arg(thermoRange->upper()));
}

// ---- type rules --------------------------------------------------------------------------------

void ControllerSettingsPage::applyRuleEffects(const TypeRuleEffects& e)
{
    const auto force = [](QComboBox* c, const std::optional<int>& v) {
        if (v)
            setIndex(c, *v);
    };
    force(orientationCombo, e.orientation);
    force(exitButtonCombo, e.exitButton);
    {
        QSignalBlocker b(doorSensorCombo);
        force(doorSensorCombo, e.doorSensor);
    }
    force(repeatPassCombo, e.repeatPass);
    force(passesOpenCombo, e.passesOpen);
    enableWithLabel(orientationCombo, e.orientationOn);
    enableWithLabel(exitButtonCombo, e.exitButtonOn);
    enableWithLabel(doorSensorCombo, e.doorSensorOn);
    enableWithLabel(repeatPassCombo, e.repeatPassOn);
    enableWithLabel(peopleSpin, e.peopleOn);
    enableWithLabel(impulseSpin, e.impulseOn);
    enableWithLabel(openWaitSpin, e.openWaitOn);
    enableWithLabel(closeWaitSpin, e.closeWaitOn);
    enableWithLabel(passesOpenCombo, e.passesOpenOn);
    if (e.zeroTimesOff) {
        if (!e.impulseOn)
            impulseSpin->setValue(0);
        if (!e.openWaitOn)
            openWaitSpin->setValue(0);
        if (!e.closeWaitOn)
            closeWaitSpin->setValue(0);
    }
    const auto tab = [this](QWidget* w, const std::optional<bool>& shown) {
        if (shown)
            setTab(w, *shown);
    };
    tab(tabExtra, e.extraTab);
    tab(tabConfirm, e.confirmTab);
    tab(tabFire, e.fireTab);
    tab(tabReaders, e.readersTab);
    tab(tabExtra2, e.extra2Tab);
    tab(tabThermo, e.thermoTab);
    if (!e.peopleOn || !e.repeatPassOn)
        return;
    onPeopleChanged();
}

void ControllerSettingsPage::dvstypecomboboxChange(bool atLoad)
{
    if (!atLoad)
        resetTabs(true);
    applyRuleEffects(PassagePointTypeRules({typeValue(), m_row.id, doorSensorCombo->currentIndex(), m_row.flag2, atLoad}));
    if (atLoad && m_class == 3)
        setTab(tabFire, false);
}

void ControllerSettingsPage::dvstypecomboboxSelect(int)
{
    if (m_row.tpn > 0) {
        const QString refusal = PartnerRefusal(m_row.vtype, typeValue(), m_partner);
        if (!refusal.isEmpty()) {
            setIndex(typeCombo, SelectComboByObject(PassagePointTypeValues(m_class, m_row.tpn), m_row.vtype));
            ui::message(refusal, QStringLiteral("Ошибка"), ui::Icon::Critical);
            return;
        }
    }
    dvstypecomboboxChange(false);
}

void ControllerSettingsPage::onDoorSensorChanged()
{
    const DoorSensorEffects e =
        DoorSensorRule(typeValue() + 1, doorSensorCombo->currentIndex(), m_row.flag2, IsModel3C(m_row.id));
    if (e.doorSensor != doorSensorCombo->currentIndex()) {
        QSignalBlocker b(doorSensorCombo);
        doorSensorCombo->setCurrentIndex(e.doorSensor);
    }
    if (e.closeWaitOn)
        enableWithLabel(closeWaitSpin, *e.closeWaitOn);
    if (e.passesOpen)
        passesOpenCombo->setCurrentIndex(*e.passesOpen);
    if (e.passesOpenOn)
        enableWithLabel(passesOpenCombo, *e.passesOpenOn);
}

// ---- readers -----------------------------------------------------------------------------------

void ControllerSettingsPage::onReaderTypeChosen(int reader, int index)
{
    m_readers = PickReaderType(m_readers, reader, readerTypeCombos[reader - 1]->itemData(index).toInt(), m_row.tpn,
                               m_partner.found ? m_partner.vtype : 0);
    showReaders();
}

void ControllerSettingsPage::onShiftChanged(int r)
{
    ReaderView& v = r == 0 ? m_readers.reader1 : m_readers.reader2;
    v.settings.shift = readerShiftSpins[r]->value();
    LimitShift(v);
    QSignalBlocker b(readerBitsSpins[r]);
    readerBitsSpins[r]->setValue(v.settings.bits);
}

void ControllerSettingsPage::onBitsChanged(int r)
{
    ReaderView& v = r == 0 ? m_readers.reader1 : m_readers.reader2;
    v.settings.bits = readerBitsSpins[r]->value();
    LimitBits(v);
    QSignalBlocker b(readerShiftSpins[r]);
    readerShiftSpins[r]->setValue(v.settings.shift);
}

// ---- summaries and the edited row ----------------------------------------------------------------

QString ControllerSettingsPage::passThroughSummary() const
{
    return QStringList{QString::number(passThroughCombo->currentIndex()), QString::number(ownerOnCheck->isChecked()),
                       QString::number(ownerEntryCombo->currentIndex()), QString::number(ownerExitCombo->currentIndex()),
                       QString::number(ownerUsersCombo->currentIndex()), ownerCountEdit->text(), m_ownerList,
                       QString::number(udpPortSpins[0]->value()), QString::number(udpPortSpins[1]->value()),
                       QString::number(mmacoffCheck->isChecked())}
        .join(QLatin1Char('|'));
}

QStringList ControllerSettingsPage::tickedFireLinks(QStringList* names) const
{
    QStringList ids;
    for (int i = 0; i < fireLinksList->count(); ++i) {
        const QListWidgetItem* item = fireLinksList->item(i);
        if (item->checkState() == Qt::Checked) {
            ids << item->data(Qt::UserRole).toString();
            if (names)
                names->append(item->text());
        }
    }
    return ids;
}

QString ControllerSettingsPage::fireSummary() const
{
    QString s = QString::number(fireTriggerCombo->currentIndex());
    if (!fireLinksList->isHidden()) {
        QStringList names;
        tickedFireLinks(&names);
        s += names.join(QString());
    }
    return s;
}

ControllerSave ControllerSettingsPage::editedSave()
{
    const bool model3C = IsModel3C(m_row.id);
    const int vtype = typeValue() + 1;
    // The adjustments of the save, shown on the pages afterwards.
    if (!model3C) {
        if (thermoCombos[0]->currentIndex() == 1 && thermoCombos[1]->currentIndex() == 1)
            thermoCombos[1]->setCurrentIndex(0);
        if (vtype == 11 || vtype == 12 || vtype == 13) {
            waitSpins[0]->setValue(0);
            waitSpins[1]->setValue(0);
            passThroughCombo->setCurrentIndex(0);
            ownerOnCheck->setChecked(false);
        }
    } else {
        if (fireTriggerCombo->currentIndex() == 1)
            exitButtonCombo->setCurrentIndex(0);
        if (fireTriggerCombo->currentIndex() == 2 || fireTriggerCombo->currentIndex() == 3) {
            QSignalBlocker b(doorSensorCombo);
            doorSensorCombo->setCurrentIndex(0);
        }
    }
    if (afterAlarmMinutesSpin->value() > 60)
        afterAlarmMinutesSpin->setValue(60);

    ControllerSave s;
    DvsRow r = m_row;
    r.name = m_pager->nameEdit->text();
    r.vtype = vtype;
    r.vor = orientationCombo->currentIndex() + 1;
    r.vbt = exitButtonCombo->currentIndex();
    r.vgk = doorSensorCombo->currentIndex() != 0 ? 1 : 0;
    r.flag2 = doorSensorCombo->currentIndex() == 2 ? 1 : 0;
    r.vti = static_cast<int>(impulseSpin->value() * 10 + 1e-6);
    r.vto = openWaitSpin->value();
    r.vtc = closeWaitSpin->value();
    r.vbk = repeatPassCombo->currentIndex();
    r.flag3 = passesOpenCombo->currentIndex() == 1 ? 1 : 0;
    r.flag5 = keyLimitCombo->currentIndex();
    r.vot = oneTimeExitCombo->currentIndex();
    r.flag6 = outOfScheduleCombo->currentIndex();
    r.flag1 = peopleSpin->value();
    int flag8 = controlKeyCombo->currentIndex();
    for (int i = 0; i < 3; ++i)
        if (pinChecks[i]->isChecked())
            flag8 |= 4 << i;
    r.flag8 = ControlKeyByte(flag8);
    r.vsd = soundCombo->currentIndex();
    r.flag9 = doorOpenMinutesSpin->value() - 2;
    r.tdf = timeOffsetCombo->currentIndex() - 9;
    r.wint = summerTimeCombo->currentIndex() != 0 ? 1 : 0;
    r.cfr_T1 = waitSpins[0]->value();
    r.cfr_T2 = waitSpins[1]->value();
    r.flag7 = KeyFilterDigit(filterCombos[0]->currentIndex()) * 16 + KeyFilterDigit(filterCombos[1]->currentIndex());
    r.cfr_A1 = timeoutCombos[0]->currentIndex();
    r.cfr_A2 = timeoutCombos[1]->currentIndex();
    r.cfr_b = buttonCombos[0]->currentIndex();
    r.cfr_b2 = buttonCombos[1]->currentIndex();
    r.cfr_td = thermoCombos[0]->currentIndex();
    r.cfr_td2 = thermoCombos[1]->currentIndex();
    r.cfr_t = confirmTypeCombo->currentIndex();
    r.cfr_port = UdpPortColumn(udpPortSpins[0]->value(), udpChecks[0]->isChecked());
    r.cfr_port2 = UdpPortColumn(udpPortSpins[1]->value(), udpChecks[1]->isChecked());
    r.falarm = fireTriggerCombo->currentIndex();
    r.thr = passThroughCombo->currentIndex();
    if (ownerOnCheck->isChecked()) {
        r.hst_o = ownerEntryCombo->currentIndex();
        r.hst_c = ownerExitCombo->currentIndex();
        r.hst_u = ownerUsersCombo->currentIndex() == 0 ? 255 : ownerCountEdit->text().toInt();
    } else {
        r.hst_o = 255;
        r.hst_c = 0;
        r.hst_u = 255;
    }
    r.mmacoff = mmacoffCheck->isChecked() ? 1 : 0;
    if (model3C)
        r.rfid.clear();
    else if (!FixedReaderBlock(vtype).isEmpty())
        r.rfid = FixedReaderBlock(vtype);
    else
        r.rfid = ReaderBlockOf(m_readers);
    r.temp_sens = vtype == 13 ? TemperatureBlock({thermoRange->lower(), thermoRange->upper(), thermoStepSpin->value(),
                                                  thermoPeriodSpin->value()})
                              : QString();
    s.guardShown = tabShown(tabGuard);
    r.asec = s.guardShown ? GuardBlock({alarmInput3Combo->currentIndex(), alarmInput4Combo->currentIndex(),
                                        alarmOutputCombo->currentIndex(), afterAlarmMinutesSpin->value(),
                                        untilDisarmedCheck->isChecked()})
                          : QString();
    s.row = r;
    s.fireLinks = r.falarm != 0 ? tickedFireLinks() : QStringList();
    s.linkedAtLoad = m_linkedAtLoad;
    s.passThroughChanged = passThroughSummary() != m_passSummary;
    s.fireChanged = fireSummary() != m_fireSummary;
    s.ownerList = m_ownerList;
    return s;
}

// ---- save --------------------------------------------------------------------------------------

void ControllerSettingsPage::showReport(const SaveReport& r)
{
    if (r.text.isEmpty())
        return;
    ui::message(r.text, r.caption, r.error ? ui::Icon::Critical : ui::Icon::Information);
}

void ControllerSettingsPage::refreshSection(bool reloadPages)
{
    DevicesSectionPanel* panel = DevicesSectionPanel::of(this);
    if (!panel)
        return;
    if (panel->treeViewShown())
        panel->FillDeviceTree(m_row.id);
    else
        panel->FillDeviceTable(m_row.id, reloadPages);
}

void ControllerSettingsPage::onSave()
{
    if (m_row.id.isEmpty())
        return;
    try {
        if (canShown()) {
            if (vessar::session::state().serverOffline()) {
                ui::message(tr8(kSaveServerOffline), QStringLiteral("Ошибка"), ui::Icon::Critical);
                return;
            }
            const CanCommandExec exec = m_canExec ? m_canExec : CanCommandExec(execcandvscommand);
            const CanSaveReport rep = SaveCanSettings(db(), m_row.id, canNameEdit->text(), canConfig(), exec);
            if (!rep.canError.isEmpty())
                ui::message(rep.canError, QStringLiteral("Ошибка CAN"), ui::Icon::Critical);
            if (rep.report.refresh)
                refreshSection(false);
            showReport(rep.report);
            return;
        }
        ControllerSave save;
        if (IsVirtualController(m_row.id)) {
            save.row = m_row;
            save.row.name = m_pager->nameEdit->text();
        } else {
            // The refusals (no link, no name, too many fire links) come before the save adjusts
            // anything on the pages: a refused save leaves the pages as the operator left them.
            ControllerSave probe;
            probe.row = m_row;
            probe.row.name = m_pager->nameEdit->text();
            probe.fireLinks = fireTriggerCombo->currentIndex() != 0 ? tickedFireLinks() : QStringList();
            const QString refusal = CheckControllerSave(probe);
            if (!refusal.isEmpty()) {
                ui::message(refusal, QStringLiteral("Ошибка"), ui::Icon::Critical);
                return;
            }
            save = editedSave();
        }
        ServiceTaskRunner run = m_runTask;
        if (!run)
            run = [](const QString& command, int timeout) { return vessar::session::ServerTaskDialog::run(command, timeout); };
        const SaveReport rep = SaveControllerSettings(db(), save, {run, {}});
        if (rep.refresh)
            refreshSection(rep.reloadPages);
        showReport(rep);
    } catch (const std::exception& e) {
        qCWarning(lcDevices) << "controller save failed:" << e.what();
        ui::message(vessar::db::OperatorErrorText(e, QStringLiteral("Настройки контроллера не сохранены.")),
                    QStringLiteral("Ошибка"), ui::Icon::Critical);
    }
}

// ---- export ------------------------------------------------------------------------------------

QStringList ControllerSettingsPage::exportLines() const
{
    const auto value = [](const QWidget* w) -> QString {
        if (auto* c = qobject_cast<const QComboBox*>(w))
            return c->currentText();
        if (auto* s = qobject_cast<const QSpinBox*>(w))
            return s->text();
        if (auto* d = qobject_cast<const QDoubleSpinBox*>(w))
            return d->text();
        return {};
    };
    ControllerExportValues v;
    v.displayId = m_pager->macLabels[0]->text();
    v.main = {m_pager->nameEdit->text(), value(typeCombo), value(orientationCombo), value(exitButtonCombo),
              value(doorSensorCombo), value(impulseSpin), value(openWaitSpin), value(closeWaitSpin)};
    v.extra = {value(repeatPassCombo), value(passesOpenCombo), value(keyLimitCombo), value(oneTimeExitCombo),
               value(outOfScheduleCombo), value(peopleSpin), value(soundCombo), value(summerTimeCombo)};
    v.confirm = {value(waitSpins[0]), value(waitSpins[1]), value(filterCombos[0]), value(filterCombos[1]),
                 value(timeoutCombos[0]), value(timeoutCombos[1]), value(buttonCombos[0]), value(buttonCombos[1]),
                 value(thermoCombos[0]), value(thermoCombos[1]), value(udpPortSpins[0]), value(udpPortSpins[1])};
    v.fireTrigger = value(fireTriggerCombo);
    v.model3C = IsModel3C(m_row.id);
    tickedFireLinks(&v.fireLinkNames);
    return ControllerExportLines(v);
}

void ControllerSettingsPage::onExport()
{
    if (m_row.id.isEmpty() || IsCanController(m_row.id) || m_row.vtype == 9)
        return;
    const QString file = ui::saveFileName(QStringLiteral("Экспорт параметров"), QString(),
                                          QStringLiteral("Текстовый файл (*.txt)"), this);
    if (file.isEmpty())
        return;
    const QString path = QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".txt") : file;
    QString error;
    if (!WriteControllerExport(path, exportLines(), &error))
        ui::message(QStringLiteral("Файл не записан:\r\n") + error, QStringLiteral("Ошибка"), ui::Icon::Critical);
}

void ControllerSettingsPage::onKeyCounts()
{
    if (controllerPageHooks().showKeyCounts && !m_row.id.isEmpty())
        controllerPageHooks().showKeyCounts(this, vessar::text::FormatMac(m_row.id));
}

// ---- CAN ---------------------------------------------------------------------------------------

void ControllerSettingsPage::showCanConfig(const CanConfig& c)
{
    for (int l = 0; l < CanListCount; ++l) {
        QSignalBlocker b(canLists[l]);
        canLists[l]->setCurrentIndex(c.lists[l]);
    }
    canWiegandLengthSpin->setValue(c.wiegandLength);
    canImpulseSpin->setValue(c.impulseTenths / 10.0);
    canCloseWaitSpin->setValue(c.closeWaitTenths / 10.0);
    canFireGroupSpin->setValue(c.fireGroup);
    CAN_ComboBox4Change();
}

CanConfig ControllerSettingsPage::canConfig() const
{
    CanConfig c;
    for (int l = 0; l < CanListCount; ++l)
        c.lists[l] = canLists[l]->currentIndex();
    c.wiegandLength = canWiegandLengthSpin->value();
    c.impulseTenths = static_cast<int>(canImpulseSpin->value() * 10 + 1e-6);
    c.closeWaitTenths = static_cast<int>(canCloseWaitSpin->value() * 10 + 1e-6);
    c.fireGroup = canFireGroupSpin->value();
    return c;
}

void ControllerSettingsPage::CAN_ComboBox4Change()
{
    const bool fixed = canLists[CanReaderMode]->currentIndex() == kCanWiegandFixedLength;
    canWiegandLengthSpin->setEnabled(fixed);
    canLists[CanWiegandCrc]->setEnabled(fixed);
    if (!fixed) {
        QSignalBlocker b(canLists[CanWiegandCrc]);
        canLists[CanWiegandCrc]->setCurrentIndex(0);
    }
}

void ControllerSettingsPage::onCanRead()
{
    if (!m_pager->macLabels[0]->isEnabled())
        return;
    const CanCommandExec exec = m_canExec ? m_canExec : CanCommandExec(execcandvscommand);
    const CanReadResult r = ReadCanSettings(m_row.id, exec);
    if (!r.config) {
        ui::message(r.error, QStringLiteral("Ошибка CAN"), ui::Icon::Critical);
        return;
    }
    showCanConfig(*r.config);
    ui::message(QStringLiteral("Настройки считаны их контроллера!"), QStringLiteral("Выполнено"), ui::Icon::Information);
}

void ControllerSettingsPage::onCanStandard()
{
    if (const auto c = CanConfigFromHex(QString::fromLatin1(kCanStandardBlock)))
        showCanConfig(*c);
}

} // namespace vessar::devices
