#pragma once
// The settings of the passage point on the page " Изменить / удалить выбранный контроллер " of the
// pager AdvOfficePager1: the settings tabs (or the CAN page for a CAN device), "Изменить",
// "Экспорт параметров" and "Количество ключей *". The widgets only show a loaded fb_dvs row and give
// back the edited one; the rules, the encoding and the save are the module's logic
// (controllerpagerules.h, readersettings.h, controllersave.h).
#include "devices/controllerpagerules.h"
#include "devices/controllersave.h"
#include "devices/readersettings.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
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
    void FillFireAlarmLinks(bool withTicks);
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
    void onShiftChanged(int reader);
    void onBitsChanged(int reader);
    void onSave();       // Button3
    void onExport();     // AdvGlowButton144
    void onKeyCounts();
    void onCanRead();    // AdvGlowButton254
    void onCanStandard(); // AdvGlowButton255
    void CAN_ComboBox4Change();
    void onOwnerPick();
    // The operator switched the pager's pages.
    void AdvOfficePager1Change(int page);

    // ---- widgets (documented names as objectName)
    QWidget* settingsArea = nullptr;
    QTabWidget* settingsTabs = nullptr;
    QWidget* tabMain = nullptr;
    QWidget* tabExtra = nullptr;
    QWidget* tabConfirm = nullptr;
    QWidget* tabFire = nullptr;
    QWidget* tabExtra2 = nullptr;
    QWidget* tabThermo = nullptr;
    QWidget* tabGuard = nullptr;
    QWidget* tabReaders = nullptr;
    QWidget* tabGsm = nullptr;

    // "Основные параметры"
    QComboBox* typeCombo = nullptr;         // "dvstypecombobox"
    QComboBox* orientationCombo = nullptr;
    QComboBox* exitButtonCombo = nullptr;
    QComboBox* doorSensorCombo = nullptr;   // "ComboBox12"
    QDoubleSpinBox* impulseSpin = nullptr;
    QSpinBox* openWaitSpin = nullptr;
    QSpinBox* closeWaitSpin = nullptr;
    // "Дополнительные параметры"
    QComboBox* repeatPassCombo = nullptr;
    QComboBox* passesOpenCombo = nullptr;
    QComboBox* keyLimitCombo = nullptr;
    QComboBox* oneTimeExitCombo = nullptr;
    QComboBox* outOfScheduleCombo = nullptr;
    QSpinBox* peopleSpin = nullptr;
    QComboBox* controlKeyCombo = nullptr;
    QGroupBox* pinGroup = nullptr;          // " Контрольные ключи ", never shown
    QCheckBox* pinChecks[3] = {};
    QComboBox* soundCombo = nullptr;
    QSpinBox* doorOpenMinutesSpin = nullptr;
    QComboBox* timeOffsetCombo = nullptr;
    QComboBox* summerTimeCombo = nullptr;   // never shown
    // "Подтверждение доступа", per reader
    QLabel* confirmHeads[2] = {};
    QSpinBox* waitSpins[2] = {};
    QLabel* waitOffLinks[2] = {};
    QComboBox* filterCombos[2] = {};
    QComboBox* timeoutCombos[2] = {};
    QComboBox* buttonCombos[2] = {};
    QComboBox* thermoCombos[2] = {};
    QCheckBox* udpChecks[2] = {};
    QSpinBox* udpPortSpins[2] = {};
    QComboBox* confirmTypeCombo = nullptr;  // never shown
    // "Пожарная тревога"
    QComboBox* fireTriggerCombo = nullptr;
    QLabel* fireLinksCaption = nullptr;
    QListWidget* fireLinksList = nullptr;   // item data: the controller id
    // " Дополнительные параметры 2 "
    QComboBox* passThroughCombo = nullptr;
    QGroupBox* ownerGroup = nullptr;        // " Хозяин помещения ", never shown
    QCheckBox* ownerOnCheck = nullptr;
    QComboBox* ownerEntryCombo = nullptr;
    QComboBox* ownerExitCombo = nullptr;
    QComboBox* ownerUsersCombo = nullptr;
    QLineEdit* ownerCountEdit = nullptr;
    QPushButton* ownerPickButton = nullptr;
    QCheckBox* mmacoffCheck = nullptr;      // never shown
    // " Параметры термодатчиков "
    QSpinBox* thermoPeriodSpin = nullptr;
    QSpinBox* thermoStepSpin = nullptr;
    vessar::ui::RangeSlider* thermoRange = nullptr;
    QLabel* thermoRangeLabel = nullptr;
    // " Охранные функции"
    QComboBox* alarmInput3Combo = nullptr;
    QComboBox* alarmInput4Combo = nullptr;
    QComboBox* alarmOutputCombo = nullptr;
    QGroupBox* afterAlarmGroup = nullptr;
    QSpinBox* afterAlarmMinutesSpin = nullptr;
    QCheckBox* untilDisarmedCheck = nullptr;
    // "Считыватели"
    QGroupBox* readerGroups[2] = {};
    QComboBox* readerTypeCombos[2] = {};    // "ComboBox88", "ComboBox89"
    QCheckBox* readerCrcChecks[2] = {};
    QSpinBox* readerShiftSpins[2] = {};     // "SpinEdit25", "SpinEdit27"
    QSpinBox* readerBitsSpins[2] = {};      // "SpinEdit31", "SpinEdit32"
    QLabel* readerShiftLabels[2] = {};
    QLabel* readerBitsLabels[2] = {};
    QCheckBox* readerReverseChecks[2] = {};
    QPushButton* bitCalculatorButton = nullptr;
    // " GSM настройки "
    QLineEdit* gsmAddressEdit = nullptr;
    QComboBox* gsmChannelCombo = nullptr;
    // The CAN page
    QWidget* canPage = nullptr;
    QLineEdit* canNameEdit = nullptr;
    QComboBox* canLists[CanListCount] = {}; // "CAN_ComboBox1".. ; reader mode "CAN_ComboBox4"
    QSpinBox* canWiegandLengthSpin = nullptr;
    QDoubleSpinBox* canImpulseSpin = nullptr;
    QDoubleSpinBox* canCloseWaitSpin = nullptr;
    QSpinBox* canFireGroupSpin = nullptr;
    QPushButton* canReadButton = nullptr;     // "AdvGlowButton254"
    QPushButton* canStandardButton = nullptr; // "AdvGlowButton255"
    // Buttons of the page
    QPushButton* saveButton = nullptr;        // "Button3"
    QPushButton* exportButton = nullptr;      // "AdvGlowButton144"
    QPushButton* keyCountButton = nullptr;

private:
    void buildMainTab();
    void buildExtraTab();
    void buildConfirmTab();
    void buildFireTab();
    void buildExtra2Tab();
    void buildThermoTab();
    void buildGuardTab();
    void buildReadersTab();
    void buildGsmTab();
    void buildCanPage();
    void buildSlots();
    void setPagerNameShown(bool shown);
    void setTab(QWidget* tab, bool shown);
    bool tabShown(QWidget* tab) const;
    void resetTabs(bool picked);
    void decideGuardTab();
    void fillSettings();
    void applyRuleEffects(const TypeRuleEffects& e);
    void applyClass3Rule();
    void onWaitChanged(int reader);
    void onThermoChosen(int reader);
    void onPeopleChanged();
    void onControlKeyChanged();
    void onFireTriggerChanged();
    void onOwnerOnToggled();
    void onOwnerUsersChanged();
    void onAlarmOutputChanged();
    void updateRangeLabel();
    void showReaders();
    void updateConfirmHeads();
    void showCanConfig(const CanConfig& c);
    CanConfig canConfig() const;
    QString passThroughSummary() const;
    QString fireSummary() const;
    QStringList tickedFireLinks(QStringList* names = nullptr) const;
    int typeValue() const;
    void refreshSection(bool reloadPages);
    void showReport(const SaveReport& r);

    DevicePropertyPager* m_pager;
    ServiceTaskRunner m_runTask;
    CanCommandExec m_canExec;
    DvsRow m_row;
    int m_class = 1;
    PartnerPoint m_partner;
    ReaderPair m_readers;
    QString m_passSummary;
    QString m_fireSummary;
    QString m_ownerList = QStringLiteral("*");
    QStringList m_linkedAtLoad;
    bool m_loading = false;
    bool m_reachable = true;
    QHash<int, QWidget*> m_slots; // the pager's pages filled by other modules
};

} // namespace vessar::devices
