#pragma once
// The tab "Считыватели" of the controller settings: per reader its type ("ComboBox88",
// "ComboBox89"), the check sum, the bit shift ("SpinEdit25", "SpinEdit27"), the significant bits
// ("SpinEdit31", "SpinEdit32") and the byte order, and the button of the bit calculator. The tab
// keeps the shown pair of readers; the rules that tie the two together are the module's logic
// (readersettings.h).
#include "devices/controllers.h"
#include "devices/readersettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vessar::devices {

class ReaderSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReaderSettingsTab(QWidget* parent);

    // Refills the type lists and shows the readers of the row; partnerVtype is the type of the
    // other point of a two-point controller (0 when there is none), orientation the position of
    // "Ориентация считывателей:".
    void fill(const DvsRow& row, int modelClass, int partnerVtype, int orientation);
    // The operator chose the entry index of the type list of reader 1 or 2.
    void pickType(int reader, int index, int tpn, int partnerVtype, int orientation);
    // Shows the kept pair under the heads of the orientation.
    void showReaders(int orientation);
    // The kept pair as the rfid block.
    QString readerBlock() const { return ReaderBlockOf(m_readers); }

    QGroupBox* readerGroups[2] = {};
    QComboBox* readerTypeCombos[2] = {};    // "ComboBox88", "ComboBox89"
    QCheckBox* readerCrcChecks[2] = {};
    QSpinBox* readerShiftSpins[2] = {};     // "SpinEdit25", "SpinEdit27"
    QSpinBox* readerBitsSpins[2] = {};      // "SpinEdit31", "SpinEdit32"
    QLabel* readerShiftLabels[2] = {};
    QLabel* readerBitsLabels[2] = {};
    QCheckBox* readerReverseChecks[2] = {};
    QPushButton* bitCalculatorButton = nullptr;

private:
    void onShiftChanged(int reader);
    void onBitsChanged(int reader);
    ReaderView& reader(int r) { return r == 0 ? m_readers.reader1 : m_readers.reader2; }

    ReaderPair m_readers;
};

} // namespace vessar::devices
