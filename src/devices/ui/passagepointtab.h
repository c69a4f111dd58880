#pragma once
// The tab "Основные параметры" of the controller settings: the passage point type
// ("dvstypecombobox"), the reader orientation, the exit button, the door sensor ("ComboBox12") and
// the lock times. What a type or a door sensor choice does to the other tabs is the settings
// page's work (controllersettingspage.h).
#include "devices/controllerpagerules.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace vessar::devices {

class PassagePointTab : public QWidget {
    Q_OBJECT
public:
    explicit PassagePointTab(QWidget* parent);

    // Refills the type list with the list values the controller offers.
    void setTypes(const QVector<int>& typeValues);
    // Shows the row; typeValues are the values the list was filled with.
    void load(const DvsRow& r, const QVector<int>& typeValues);
    // The chosen type's list value (vtype - 1), 0 when the list is empty.
    int typeValue() const;
    // The forced values and switches of a type's rules that fall on this tab.
    void applyRuleEffects(const TypeRuleEffects& e);
    // Puts the shown values into the row (the type as vtype = list value + 1).
    void store(DvsRow& r) const;
    // The shown texts after the name, in the order of the parameter export.
    QStringList exportTexts() const;

    QComboBox* typeCombo = nullptr;         // "dvstypecombobox"
    QComboBox* orientationCombo = nullptr;
    QComboBox* exitButtonCombo = nullptr;
    QComboBox* doorSensorCombo = nullptr;   // "ComboBox12"
    QDoubleSpinBox* impulseSpin = nullptr;
    QSpinBox* openWaitSpin = nullptr;
    QSpinBox* closeWaitSpin = nullptr;
};

} // namespace vessar::devices
