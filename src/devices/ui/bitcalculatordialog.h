#pragma once
// "Битовый калькулятор" (TForm68): tries a reader's bit selection on a decimal number. Not modal;
// it changes nothing outside itself.
#include "devices/bitcalculator.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vessar::devices {

class BitCalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit BitCalculatorDialog(QWidget* parent = nullptr);

    // Shows every view of the calculator's state.
    void recalculate();
    const BitCalculator& calculator() const { return m_calc; }

    QLineEdit* inputEdit = nullptr;     // Edit1
    QLabel* frameLabel = nullptr;       // label13
    QLabel* reversedLabel = nullptr;    // label23
    QLabel* hexLabel = nullptr;         // Label14
    QSpinBox* shiftSpin = nullptr;      // SpinEdit1
    QSpinBox* countSpin = nullptr;      // SpinEdit2
    QComboBox* lengthList = nullptr;    // ComboBox1
    QCheckBox* reverseBox = nullptr;    // CheckBox1
    QLabel* resultBin = nullptr;        // Label10
    QLabel* resultDec = nullptr;        // Label11
    QLabel* resultHex = nullptr;        // Label12

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncControls();

    BitCalculator m_calc;
    bool m_syncing = false;
};

// "Битовый калькулятор" on the reader tab: made on first use, then shown again.
void OpenBitCalculator(QWidget* parent);

} // namespace vessar::devices
