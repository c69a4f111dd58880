#pragma once
// The settings of the passage point on the page " Изменить / удалить выбранный контроллер " of the
// pager AdvOfficePager1: the settings tabs (or the CAN page for a CAN device), "Изменить",
// "Экспорт параметров" and "Количество ключей *". Each tab is a class of its own that shows its
// part of a loaded fb_dvs row and gives back its part of the edited one; this page composes them,
// carries out what a choice on one tab does to the others and saves. The rules, the encoding and
// the save are the module's logic (controllerpagerules.h, readersettings.h, controllersave.h).
#include "devices/controllerpagerules.h"
#include "devices/controllersave.h"
#include "devices/ui/accessconfirmtab.h"
#include "devices/ui/cansettingspage.h"
#include "devices/ui/firealarmtab.h"
#include "devices/ui/gsmsettingstab.h"
#include "devices/ui/guardfunctionstab.h"
#include "devices/ui/passagepointtab.h"
#include "devices/ui/passrulestab.h"
#include "devices/ui/passthroughtab.h"
#include "devices/ui/readersettingstab.h"
#include "devices/ui/thermosensortab.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vessar::ui { class RangeSlider; }

namespace vessar::devices {

class DevicePropertyPager;

class ControllerSettingsPage : public QWidget {
    Q_OBJECT
public:
    // Puts itself on the pager's page 1 and takes over its settings hooks.
    explicit ControllerSettingsPage(DevicePropertyPager* pager);
    // The page of a pager, if one was installed.
    static ControllerSettingsPage* of(DevicePropertyPager* pager);

    // How the setdvs task and the CAN commands run; defaults: the task window, execcandvscommand.
    void SetTaskRunner(ServiceTaskRunner runner) { m_runTask = std::move(runner); }
    void SetCanExec(CanCommandExec exec) { m_canExec = std::move(exec); }

    // ---- routines
    // Fills the pages from the controller's row (loaddvsprop's settings part).
    void loadController(const QString& id);
    void EnableAddressEditors(bool on);
    void FillReaderSettings();
    QString loadedId() const { return m_row.id; }
    const DvsRow& loadedRow() const { return m_row; }
    bool canShown() const;

    // The edited values as the save takes them (after the adjustments of the save).
    ControllerSave editedSave();
    // The lines of "Экспорт параметров".
    QStringList exportLines() const;

    // ---- handlers
    void dvstypecomboboxSelect(int index);
    void dvstypecomboboxChange(bool atLoad = false);
    void onDoorSensorChanged();                     // ComboBox12 (door sensor) against the type
    void onReaderTypeChosen(int reader, int index); // ComboBox88 (reader 1), ComboBox89 (reader 2)
    void onSave();       // Button3
    void onExport();     // AdvGlowButton144
    void onKeyCounts();
    void onCanRead();    // AdvGlowButton254
    void onOwnerPick();
    // The operator switched the pager's pages.
    void AdvOfficePager1Change(int page);

    // ---- widgets (documented names as objectName)
    QWidget* settingsArea = nullptr;
    QTabWidget* settingsTabs = nullptr;       // "AdvOfficePager11", the tabs in this order:
    PassagePointTab* tabMain = nullptr;       // "Основные параметры"
    PassRulesTab* tabExtra = nullptr;         // "Дополнительные параметры"
    AccessConfirmTab* tabConfirm = nullptr;   // "Подтверждение доступа"
    FireAlarmTab* tabFire = nullptr;          // "Пожарная тревога"
    PassThroughTab* tabExtra2 = nullptr;      // " Дополнительные параметры 2 "
    ThermoSensorTab* tabThermo = nullptr;     // " Параметры термодатчиков "
    GuardFunctionsTab* tabGuard = nullptr;    // " Охранные функции"
    ReaderSettingsTab* tabReaders = nullptr;  // "Считыватели"
    GsmSettingsTab* tabGsm = nullptr;         // " GSM настройки "
    CanSettingsPage* canPage = nullptr;       // "CanPage", instead of the tabs for a CAN device
    // Buttons of the page
    QPushButton* saveButton = nullptr;        // "Button3"
    QPushButton* exportButton = nullptr;      // "AdvGlowButton144"
    QPushButton* keyCountButton = nullptr;    // "AdvGlowButton143"

    // The tabs' controls that callers reach on the page itself (the same widgets as on the tabs).
    QComboBox* typeCombo = nullptr;           // tabMain
    QComboBox* doorSensorCombo = nullptr;
    QDoubleSpinBox* impulseSpin = nullptr;
    QSpinBox* peopleSpin = nullptr;           // tabExtra
    QComboBox* controlKeyCombo = nullptr;
    QCheckBox* pinChecks[3] = {};
    QSpinBox* doorOpenMinutesSpin = nullptr;
    QComboBox* timeOffsetCombo = nullptr;
    QComboBox* filterCombos[2] = {};          // tabConfirm
    QComboBox* thermoCombos[2] = {};
    QCheckBox* udpChecks[2] = {};
    QSpinBox* udpPortSpins[2] = {};
    QComboBox* fireTriggerCombo = nullptr;    // tabFire
    QListWidget* fireLinksList = nullptr;
    vessar::ui::RangeSlider* thermoRange = nullptr; // tabThermo
    QComboBox* alarmOutputCombo = nullptr;    // tabGuard
    QSpinBox* afterAlarmMinutesSpin = nullptr;
    QGroupBox* readerGroups[2] = {};          // tabReaders
    QComboBox* readerTypeCombos[2] = {};
    QLineEdit* canNameEdit = nullptr;         // canPage
    QComboBox* canLists[CanListCount] = {};
    QDoubleSpinBox* canImpulseSpin = nullptr;

private:
    void buildTabs();
    void buildSlots();
    void shareTabControls();
    void setPagerNameShown(bool shown);
    void setTab(QWidget* tab, bool shown);
    bool tabShown(QWidget* tab) const;
    void resetTabs(bool picked);
    void decideGuardTab();
    void fillSettings();
    void applyRuleEffects(const TypeRuleEffects& e);
    void applyClass3Rule();
    void onOrientationChanged();
    QString passThroughSummary() const;
    int partnerVtype() const { return m_partner.found ? m_partner.vtype : 0; }
    void refreshSection(bool reloadPages);
    void showReport(const SaveReport& r);

    DevicePropertyPager* m_pager;
    ServiceTaskRunner m_runTask;
    CanCommandExec m_canExec;
    DvsRow m_row;
    int m_class = 1;
    PartnerPoint m_partner;
    QString m_passSummary;
    QString m_fireSummary;
    QString m_ownerList = QStringLiteral("*");
    bool m_loading = false;
    bool m_reachable = true;
    QHash<int, QWidget*> m_slots; // the pager's pages filled by other modules
};

} // namespace vessar::devices
