#pragma once
// The tab "Подтверждение доступа" of the controller settings, a column per reader: the wait for
// a confirmation, which keys wait, what the time-out does, the button and the thermo sensor
// during the wait, and the UDP port the request goes to.
#include "devices/controllers.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace vessar::devices {

class AccessConfirmTab : public QWidget {
    Q_OBJECT
public:
    explicit AccessConfirmTab(QWidget* parent);

    // The model class of the loaded controller (ControllerModelClass): model class 1 waits 10
    // seconds at the most and has no UDP request.
    void setModelClass(int modelClass) { m_class = modelClass; }
    void load(const DvsRow& r);
    // The column heads for the reader orientation (its list position).
    void updateHeads(int orientation);
    void store(DvsRow& r) const;
    // The shown texts in the order of the parameter export.
    QStringList exportTexts() const;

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

private:
    void onWaitChanged(int reader);
    void onThermoChosen(int reader);

    int m_class = 1;
};

} // namespace vessar::devices
