#include "devices/ui/controllersettingspage.h"

#include "devices/cancommand.h"
#include "devices/controllerexport.h"
#include "devices/controllerpagehooks.h"
#include "devices/log.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "devices/ui/settingsfields.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "platform/ui/tighttabs.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/ui/servertaskdialog.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vessar::devices {

namespace ui = vessar::ui;
using settingsfields::enableWithLabel;
using settingsfields::setIndex;

namespace {

const char* const kPageProperty = "vessarSettingsPage";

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
    // All tabs stay in sight with their whole captions: the tabs keep a narrower margin beside
    // their captions than the style's, so that every tab a controller shows fits the page.
    settingsTabs->setUsesScrollButtons(false);
    settingsTabs->setElideMode(Qt::ElideRight);
    ui::TightenTabs(settingsTabs->tabBar());
    sl->addWidget(settingsTabs);
    buildTabs();
    lay->addWidget(settingsArea, 1);
    canPage = new CanSettingsPage(this);
    connect(canPage->canReadButton, &QPushButton::clicked, this, &ControllerSettingsPage::onCanRead);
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
    shareTabControls();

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

void ControllerSettingsPage::buildTabs()
{
    tabMain = new PassagePointTab(settingsTabs);
    settingsTabs->addTab(tabMain, QStringLiteral("Основные параметры"));
    connect(tabMain->typeCombo, &QComboBox::activated, this, &ControllerSettingsPage::dvstypecomboboxSelect);
    connect(tabMain->doorSensorCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            onDoorSensorChanged();
    });
    connect(tabMain->orientationCombo, &QComboBox::currentIndexChanged, this, &ControllerSettingsPage::onOrientationChanged);

    tabExtra = new PassRulesTab(settingsTabs);
    settingsTabs->addTab(tabExtra, QStringLiteral("Дополнительные параметры"));

    tabConfirm = new AccessConfirmTab(settingsTabs);
    settingsTabs->addTab(tabConfirm, QStringLiteral("Подтверждение доступа"));

    tabFire = new FireAlarmTab(settingsTabs);
    settingsTabs->addTab(tabFire, QStringLiteral("Пожарная тревога"));

    tabExtra2 = new PassThroughTab(settingsTabs);
    settingsTabs->addTab(tabExtra2, QStringLiteral(" Дополнительные параметры 2 "));
    connect(tabExtra2->ownerPickButton, &QPushButton::clicked, this, &ControllerSettingsPage::onOwnerPick);

    tabThermo = new ThermoSensorTab(settingsTabs);
    settingsTabs->addTab(tabThermo, QStringLiteral(" Параметры термодатчиков "));

    tabGuard = new GuardFunctionsTab(settingsTabs);
    settingsTabs->addTab(tabGuard, QStringLiteral(" Охранные функции"));

    tabReaders = new ReaderSettingsTab(settingsTabs);
    connect(tabReaders->bitCalculatorButton, &QPushButton::clicked, this, [this] {
        if (controllerPageHooks().bitCalculator)
            controllerPageHooks().bitCalculator(this);
    });
    connect(tabReaders->readerTypeCombos[0], &QComboBox::activated, this, [this](int index) { onReaderTypeChosen(1, index); });
    connect(tabReaders->readerTypeCombos[1], &QComboBox::activated, this, [this](int index) { onReaderTypeChosen(2, index); });
    settingsTabs->addTab(tabReaders, QStringLiteral("Считыватели"));

    tabGsm = new GsmSettingsTab(settingsTabs);
    settingsTabs->addTab(tabGsm, QStringLiteral(" GSM настройки "));
    connect(settingsTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (settingsTabs->widget(index) == tabGsm)
            tabGsm->clear();
    });
}

void ControllerSettingsPage::shareTabControls()
{
    typeCombo = tabMain->typeCombo;
    doorSensorCombo = tabMain->doorSensorCombo;
    impulseSpin = tabMain->impulseSpin;
    peopleSpin = tabExtra->peopleSpin;
    controlKeyCombo = tabExtra->controlKeyCombo;
    std::copy(std::begin(tabExtra->pinChecks), std::end(tabExtra->pinChecks), pinChecks);
    doorOpenMinutesSpin = tabExtra->doorOpenMinutesSpin;
    timeOffsetCombo = tabExtra->timeOffsetCombo;
    std::copy(std::begin(tabConfirm->filterCombos), std::end(tabConfirm->filterCombos), filterCombos);
    std::copy(std::begin(tabConfirm->thermoCombos), std::end(tabConfirm->thermoCombos), thermoCombos);
    std::copy(std::begin(tabConfirm->udpChecks), std::end(tabConfirm->udpChecks), udpChecks);
    std::copy(std::begin(tabConfirm->udpPortSpins), std::end(tabConfirm->udpPortSpins), udpPortSpins);
    fireTriggerCombo = tabFire->fireTriggerCombo;
    fireLinksList = tabFire->fireLinksList;
    thermoRange = tabThermo->thermoRange;
    alarmOutputCombo = tabGuard->alarmOutputCombo;
    afterAlarmMinutesSpin = tabGuard->afterAlarmMinutesSpin;
    std::copy(std::begin(tabReaders->readerGroups), std::end(tabReaders->readerGroups), readerGroups);
    std::copy(std::begin(tabReaders->readerTypeCombos), std::end(tabReaders->readerTypeCombos), readerTypeCombos);
    canNameEdit = canPage->canNameEdit;
    std::copy(std::begin(canPage->canLists), std::end(canPage->canLists), canLists);
    canImpulseSpin = canPage->canImpulseSpin;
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
    const int v = tabMain->typeValue();
    const bool shown = !IsModel3C(m_row.id) && (v == 0 || v == 1 || v == 6) && m_row.tpn == 0;
    if (!shown)
        tabGuard->clear();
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
    tabConfirm->setModelClass(m_class);
    setEnabled(true);
    m_fireSummary.clear();
    tabMain->setTypes(PassagePointTypeValues(m_class, row.tpn));

    setPagerNameShown(m_class != 5);
    if (m_class == 5) {
        canPage->showCanConfig(ClearedCanConfig());
        canPage->canNameEdit->setText(row.name);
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
    tabMain->load(r, PassagePointTypeValues(m_class, r.tpn));
    tabExtra->load(r);
    tabConfirm->load(r);
    tabConfirm->updateHeads(tabMain->orientationCombo->currentIndex());
    tabExtra2->load(r);
    tabThermo->load(r);
    tabGuard->load(r);

    // The summaries the save compares with.
    m_ownerList = QStringLiteral("*");
    m_passSummary = passThroughSummary();

    tabFire->load(r, m_class);
    m_fireSummary = tabFire->summary();

    resetTabs(false);
    dvstypecomboboxChange(true);
    FillReaderSettings();
    applyClass3Rule();
}

void ControllerSettingsPage::applyClass3Rule()
{
    if (m_class != 3) {
        tabExtra2->ownerGroup->setEnabled(true);
        return;
    }
    tabExtra->lockForModel3A(vessar::session::state().workstation().Velmo500Mode);
    tabExtra2->ownerGroup->setEnabled(false);
}

void ControllerSettingsPage::FillReaderSettings()
{
    tabReaders->fill(m_row, m_class, partnerVtype(), tabMain->orientationCombo->currentIndex());
}

void ControllerSettingsPage::EnableAddressEditors(bool on)
{
    m_reachable = on;
    QWidget* const tabs[] = {tabMain, tabExtra, tabConfirm, tabFire, tabExtra2, tabGuard, tabReaders, tabGsm};
    for (QWidget* tab : tabs)
        tab->setEnabled(on);
    saveButton->setEnabled(on || canShown());
    if (QWidget* content = m_slots.value(static_cast<int>(DevicePage::Schemes)); content && controllerPageHooks().schemes.enable)
        controllerPageHooks().schemes.enable(content, on);
}

// ---- handlers ----------------------------------------------------------------------------------

void ControllerSettingsPage::onOrientationChanged()
{
    const int orientation = tabMain->orientationCombo->currentIndex();
    tabConfirm->updateHeads(orientation);
    tabReaders->showReaders(orientation);
}

void ControllerSettingsPage::onReaderTypeChosen(int reader, int index)
{
    tabReaders->pickType(reader, index, m_row.tpn, partnerVtype(), tabMain->orientationCombo->currentIndex());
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
    tabExtra2->ownerCountEdit->setText(QString::number(choice->count));
}

// ---- type rules --------------------------------------------------------------------------------

void ControllerSettingsPage::applyRuleEffects(const TypeRuleEffects& e)
{
    tabMain->applyRuleEffects(e);
    tabExtra->applyRuleEffects(e);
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
}

void ControllerSettingsPage::dvstypecomboboxChange(bool atLoad)
{
    if (!atLoad)
        resetTabs(true);
    applyRuleEffects(
        PassagePointTypeRules({tabMain->typeValue(), m_row.id, tabMain->doorSensorCombo->currentIndex(), m_row.flag2, atLoad}));
    if (atLoad && m_class == 3)
        setTab(tabFire, false);
}

void ControllerSettingsPage::dvstypecomboboxSelect(int)
{
    if (m_row.tpn > 0) {
        const QString refusal = PartnerRefusal(m_row.vtype, tabMain->typeValue(), m_partner);
        if (!refusal.isEmpty()) {
            setIndex(tabMain->typeCombo, SelectComboByObject(PassagePointTypeValues(m_class, m_row.tpn), m_row.vtype));
            ui::message(refusal, QStringLiteral("Ошибка"), ui::Icon::Critical);
            return;
        }
    }
    dvstypecomboboxChange(false);
}

void ControllerSettingsPage::onDoorSensorChanged()
{
    QComboBox* doorSensor = tabMain->doorSensorCombo;
    const DoorSensorEffects e =
        DoorSensorRule(tabMain->typeValue() + 1, doorSensor->currentIndex(), m_row.flag2, IsModel3C(m_row.id));
    if (e.doorSensor != doorSensor->currentIndex()) {
        QSignalBlocker b(doorSensor);
        doorSensor->setCurrentIndex(e.doorSensor);
    }
    if (e.closeWaitOn)
        enableWithLabel(tabMain->closeWaitSpin, *e.closeWaitOn);
    if (e.passesOpen)
        tabExtra->passesOpenCombo->setCurrentIndex(*e.passesOpen);
    if (e.passesOpenOn)
        enableWithLabel(tabExtra->passesOpenCombo, *e.passesOpenOn);
}

// ---- summaries and the edited row ----------------------------------------------------------------

QString ControllerSettingsPage::passThroughSummary() const
{
    const PassThroughTab& t = *tabExtra2;
    return QStringList{QString::number(t.passThroughCombo->currentIndex()), QString::number(t.ownerOnCheck->isChecked()),
                       QString::number(t.ownerEntryCombo->currentIndex()), QString::number(t.ownerExitCombo->currentIndex()),
                       QString::number(t.ownerUsersCombo->currentIndex()), t.ownerCountEdit->text(), m_ownerList,
                       QString::number(tabConfirm->udpPortSpins[0]->value()), QString::number(tabConfirm->udpPortSpins[1]->value()),
                       QString::number(t.mmacoffCheck->isChecked())}
        .join(QLatin1Char('|'));
}

ControllerSave ControllerSettingsPage::editedSave()
{
    const bool model3C = IsModel3C(m_row.id);
    const int vtype = tabMain->typeValue() + 1;
    // The adjustments of the save, shown on the pages afterwards.
    if (!model3C) {
        if (tabConfirm->thermoCombos[0]->currentIndex() == 1 && tabConfirm->thermoCombos[1]->currentIndex() == 1)
            tabConfirm->thermoCombos[1]->setCurrentIndex(0);
        if (vtype == 11 || vtype == 12 || vtype == 13) {
            tabConfirm->waitSpins[0]->setValue(0);
            tabConfirm->waitSpins[1]->setValue(0);
            tabExtra2->passThroughCombo->setCurrentIndex(0);
            tabExtra2->ownerOnCheck->setChecked(false);
        }
    } else {
        const int trigger = tabFire->fireTriggerCombo->currentIndex();
        if (trigger == 1)
            tabMain->exitButtonCombo->setCurrentIndex(0);
        if (trigger == 2 || trigger == 3) {
            QSignalBlocker b(tabMain->doorSensorCombo);
            tabMain->doorSensorCombo->setCurrentIndex(0);
        }
    }
    if (tabGuard->afterAlarmMinutesSpin->value() > 60)
        tabGuard->afterAlarmMinutesSpin->setValue(60);

    ControllerSave s;
    DvsRow r = m_row;
    r.name = m_pager->nameEdit->text();
    tabMain->store(r);
    tabExtra->store(r);
    tabConfirm->store(r);
    r.falarm = tabFire->fireTriggerCombo->currentIndex();
    tabExtra2->store(r);
    if (model3C)
        r.rfid.clear();
    else if (!FixedReaderBlock(vtype).isEmpty())
        r.rfid = FixedReaderBlock(vtype);
    else
        r.rfid = tabReaders->readerBlock();
    r.temp_sens = vtype == 13 ? tabThermo->temperatureBlock() : QString();
    s.guardShown = tabShown(tabGuard);
    r.asec = s.guardShown ? tabGuard->guardBlock() : QString();
    s.row = r;
    s.fireLinks = r.falarm != 0 ? tabFire->tickedFireLinks() : QStringList();
    s.linkedAtLoad = tabFire->linkedAtLoad();
    s.passThroughChanged = passThroughSummary() != m_passSummary;
    s.fireChanged = tabFire->summary() != m_fireSummary;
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
            const CanSaveReport rep =
                SaveCanSettings(db(), m_row.id, canPage->canNameEdit->text(), canPage->canConfig(), exec);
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
            probe.fireLinks = tabFire->fireTriggerCombo->currentIndex() != 0 ? tabFire->tickedFireLinks() : QStringList();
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
    ControllerExportValues v;
    v.displayId = m_pager->macLabels[0]->text();
    v.main = QStringList{m_pager->nameEdit->text()} + tabMain->exportTexts();
    v.extra = tabExtra->exportTexts();
    v.confirm = tabConfirm->exportTexts();
    v.fireTrigger = settingsfields::shownText(tabFire->fireTriggerCombo);
    v.model3C = IsModel3C(m_row.id);
    tabFire->tickedFireLinks(&v.fireLinkNames);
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
    canPage->showCanConfig(*r.config);
    ui::message(QStringLiteral("Настройки считаны их контроллера!"), QStringLiteral("Выполнено"), ui::Icon::Information);
}

} // namespace vessar::devices
