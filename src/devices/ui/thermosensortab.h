#pragma once
// The tab " Параметры термодатчиков " of the controller settings (passage point type 13): how often
// the temperature is sent, the change that sends it early and the range outside which a warning
// goes out.
#include "devices/controllers.h"

#include <QWidget>

class QLabel;
class QSpinBox;

namespace vessar::ui { class RangeSlider; }

namespace vessar::devices {

class ThermoSensorTab : public QWidget {
    Q_OBJECT
public:
    explicit ThermoSensorTab(QWidget* parent);

    void load(const DvsRow& r);
    // The shown settings as the temp_sens block.
    QString temperatureBlock() const;

    QSpinBox* thermoPeriodSpin = nullptr;
    QSpinBox* thermoStepSpin = nullptr;
    vessar::ui::RangeSlider* thermoRange = nullptr;
    QLabel* thermoRangeLabel = nullptr;

private:
    void updateRangeLabel();
};

} // namespace vessar::devices
