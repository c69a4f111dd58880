#pragma once
// The page of a CAN device's settings ("CanPage"), shown instead of the settings tabs: its name,
// the eleven lists of its configuration ("CAN_ComboBox1" .. "CAN_ComboBox11"; the reader mode is
// "CAN_ComboBox4"), the Wiegand length, the times and the fire group, with "Считать настройки"
// ("AdvGlowButton254", read by the settings page) and "Показать стандартные настройки"
// ("AdvGlowButton255").
#include "devices/canconfig.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vessar::devices {

class CanSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit CanSettingsPage(QWidget* parent);

    void showCanConfig(const CanConfig& c);
    CanConfig canConfig() const;

    // ---- handlers
    void CAN_ComboBox4Change();
    void onCanStandard(); // AdvGlowButton255

    QLineEdit* canNameEdit = nullptr;
    QComboBox* canLists[CanListCount] = {}; // "CAN_ComboBox1".. ; reader mode "CAN_ComboBox4"
    QSpinBox* canWiegandLengthSpin = nullptr;
    QDoubleSpinBox* canImpulseSpin = nullptr;
    QDoubleSpinBox* canCloseWaitSpin = nullptr;
    QSpinBox* canFireGroupSpin = nullptr;
    QPushButton* canReadButton = nullptr;     // "AdvGlowButton254"
    QPushButton* canStandardButton = nullptr; // "AdvGlowButton255"
};

} // namespace vessar::devices
