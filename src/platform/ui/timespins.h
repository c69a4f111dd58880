#pragma once
// A time of day set with two spinners, hour and minute, shown as the program writes times:
// "03 : 00" rather than "3 : 0".
#include <QSpinBox>

class QBoxLayout;

namespace vessar::ui {

// A spinner that writes its value with two digits (05, 00).
class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override;
};

struct TimeSpins {
    TwoDigitSpinBox* hour = nullptr;   // 0 to 23
    TwoDigitSpinBox* minute = nullptr; // 0 to 59
};

// The two spinners named `hourName` and `minuteName` with a colon between them, close together,
// added to `layout`.
TimeSpins AddTimeSpins(QBoxLayout* layout, const QString& hourName, const QString& minuteName, QWidget* parent);

} // namespace vessar::ui
