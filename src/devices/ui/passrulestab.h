#pragma once
// The tab "Дополнительные параметры" of the controller settings: the repeat pass, the passes at an
// open door, the key limits, the exits of one-time keys and outside the schedule, the people inside,
// the control keys (with the PIN boxes " Контрольные ключи ", never shown), the sound, the door
// left open and the time offset.
#include "devices/controllerpagerules.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;

namespace vessar::devices {

class PassRulesTab : public QWidget {
    Q_OBJECT
public:
    explicit PassRulesTab(QWidget* parent);

    void load(const DvsRow& r);
    // The forced values and switches of a type's rules that fall on this tab.
    void applyRuleEffects(const TypeRuleEffects& e);
    // A model 3A controller: no people limit, key limit, repeat-pass ban or PIN boxes; the control
    // keys only when controlKeysOn.
    void lockForModel3A(bool controlKeysOn);
    void store(DvsRow& r) const;
    // The shown texts in the order of the parameter export.
    QStringList exportTexts() const;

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

private:
    void onPeopleChanged();
    void onControlKeyChanged();
};

} // namespace vessar::devices
