#pragma once
// The tab " Охранные функции" of the controller settings: the alarm inputs 3 and 4, the alarm
// output and how long it stays on after the loop is back to normal.
#include "devices/controllers.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;

namespace vessar::devices {

class GuardFunctionsTab : public QWidget {
    Q_OBJECT
public:
    explicit GuardFunctionsTab(QWidget* parent);

    void load(const DvsRow& r);
    // Back to no guard functions (the tab is hidden for the controller or its type).
    void clear();
    // The shown settings as the asec block.
    QString guardBlock() const;

    QComboBox* alarmInput3Combo = nullptr;
    QComboBox* alarmInput4Combo = nullptr;
    QComboBox* alarmOutputCombo = nullptr;
    QGroupBox* afterAlarmGroup = nullptr;
    QSpinBox* afterAlarmMinutesSpin = nullptr;
    QCheckBox* untilDisarmedCheck = nullptr;

private:
    void onAlarmOutputChanged();
};

} // namespace vessar::devices
