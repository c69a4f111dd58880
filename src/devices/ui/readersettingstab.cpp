/*
 * Edits the settings of two card readers, with m_readers as the working state and the controls as
 * its view. fill decodes a row into m_readers, pickType replaces it after a type choice, and both
 * redraw through showReaders. Edits of shift, bits, CRC and byte order go straight into m_readers.
 * Signals are blocked wherever code writes to the controls, so that a redraw is not taken for user
 * input.
 */
#include "devices/ui/readersettingstab.h"

#include "devices/ui/settingsfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace vessar::devices {

ReaderSettingsTab::ReaderSettingsTab(QWidget* parent) : QWidget(parent)
{
    auto* h = new QHBoxLayout(this);
    const char* typeNames[] = {"ComboBox88", "ComboBox89"};
    const char* shiftNames[] = {"SpinEdit25", "SpinEdit27"};
    const char* bitsNames[] = {"SpinEdit31", "SpinEdit32"};
    for (int r = 0; r < 2; ++r) {
        readerGroups[r] = new QGroupBox(this);
        auto* f = new QFormLayout(readerGroups[r]);
        readerTypeCombos[r] = new QComboBox(readerGroups[r]);
        readerTypeCombos[r]->setObjectName(QLatin1String(typeNames[r]));
        readerCrcChecks[r] = new QCheckBox(QStringLiteral("Использовать контрольную сумму CRC"), readerGroups[r]);
        readerShiftSpins[r] = settingsfields::makeSpin(readerGroups[r], 0, 63, shiftNames[r]);
        readerBitsSpins[r] = settingsfields::makeSpin(readerGroups[r], 0, 64, bitsNames[r]);
        readerReverseChecks[r] = new QCheckBox(QStringLiteral("Обратный порядок байт"), readerGroups[r]);
        readerShiftLabels[r] = new QLabel(QStringLiteral("Битовый сдвиг вправо:"), readerGroups[r]);
        readerBitsLabels[r] = new QLabel(QStringLiteral("Число значимых бит после сдвига:"), readerGroups[r]);
        f->addRow(QStringLiteral("Тип считывателя:"), readerTypeCombos[r]);
        f->addRow(readerCrcChecks[r]);
        f->addRow(readerShiftLabels[r], readerShiftSpins[r]);
        f->addRow(readerBitsLabels[r], readerBitsSpins[r]);
        f->addRow(readerReverseChecks[r]);
        h->addWidget(readerGroups[r]);
        // The lambdas copy r, so each control keeps its own reader index after the loop. The type
        // combos are not connected here; their choice enters through pickType.
        connect(readerShiftSpins[r], &QSpinBox::valueChanged, this, [this, r] { onShiftChanged(r); });
        connect(readerBitsSpins[r], &QSpinBox::valueChanged, this, [this, r] { onBitsChanged(r); });
        connect(readerCrcChecks[r], &QCheckBox::toggled, this, [this, r](bool on) { reader(r).settings.crc = on; });
        connect(readerReverseChecks[r], &QCheckBox::toggled, this, [this, r](bool on) { reader(r).settings.reverse = on; });
    }
    bitCalculatorButton = new QPushButton(QStringLiteral("Битовый калькулятор"), readerGroups[0]);
    // The cast holds because the loop gave this group a QFormLayout.
    static_cast<QFormLayout*>(readerGroups[0]->layout())->addRow(bitCalculatorButton);
}

void ReaderSettingsTab::fill(const DvsRow& row, int modelClass, int partnerVtype, int orientation)
{
    const bool twoPoint = row.tpn > 0;
    for (int r = 0; r < 2; ++r) {
        // Clearing and refilling changes the current index, which must not look like a type
        // choice.
        QSignalBlocker b(readerTypeCombos[r]);
        readerTypeCombos[r]->clear();
        const QStringList texts = ReaderTypeTexts(r == 1, twoPoint);
        const QVector<int> values = ReaderTypeValues(r == 1, twoPoint);
        // Texts and values are paired by position, so both lists must have the same order and
        // length.
        for (int i = 0; i < texts.size(); ++i)
            readerTypeCombos[r]->addItem(texts.at(i), values.at(i));
        readerCrcChecks[r]->setEnabled(true);
        readerReverseChecks[r]->setEnabled(true);
    }
    // For this class the row's rfid is not read, and the groups keep the enabled state they had;
    // for other classes both groups are enabled.
    if (modelClass == 1) {
        m_readers = DecodeReaderBlock(QString(), 0, 0);
        showReaders(orientation);
        return;
    }
    readerGroups[0]->setEnabled(true);
    readerGroups[1]->setEnabled(true);
    m_readers = DecodeReaderBlock(row.rfid, row.tpn, partnerVtype);
    showReaders(orientation);
}

// which counts readers from 1, while the arrays count from 0. The whole of m_readers goes in and
// is replaced by the result, so both readers are redrawn. An index outside the list has no item
// data and passes type value 0.
void ReaderSettingsTab::pickType(int which, int index, int tpn, int partnerVtype, int orientation)
{
    m_readers = PickReaderType(m_readers, which, readerTypeCombos[which - 1]->itemData(index).toInt(), tpn, partnerVtype);
    showReaders(orientation);
}

void ReaderSettingsTab::showReaders(int orientation)
{
    const char* heads[3][2] = {{" Считыватель №1 (вход) ", " Считыватель №2 (выход) "},
                               {" Считыватель №1 (выход) ", " Считыватель №2 (вход) "},
                               {" Считыватель №1 ", " Считыватель №2 "}};
    // Orientation 0 marks reader 1 as entry, 1 marks it as exit, and any other value gives
    // headings without a direction.
    const int h = orientation == 0 ? 0 : orientation == 1 ? 1 : 2;
    for (int r = 0; r < 2; ++r) {
        const ReaderView& v = reader(r);
        readerGroups[r]->setTitle(QString::fromUtf8(heads[h][r]));
        // Without the blockers, a lower maximum could clamp the old number and fire onShiftChanged
        // or onBitsChanged, which would overwrite the settings about to be shown.
        QSignalBlocker b1(readerTypeCombos[r]), b2(readerCrcChecks[r]), b3(readerShiftSpins[r]), b4(readerBitsSpins[r]),
            b5(readerReverseChecks[r]);
        const int index = readerTypeCombos[r]->findData(v.settings.type);
        // A type missing from the list shows the first entry, but m_readers keeps the type it had.
        readerTypeCombos[r]->setCurrentIndex(index < 0 ? 0 : index);
        readerCrcChecks[r]->setChecked(v.settings.crc);
        readerCrcChecks[r]->setEnabled(v.crcEnabled);
        readerReverseChecks[r]->setChecked(v.settings.reverse);
        readerReverseChecks[r]->setEnabled(v.reverseEnabled);
        // Limits come before values, or a new value could be cut to the previous reader type's
        // maximum. A frame of 26 bits allows shifts 0 to 25; a frame length of 0 leaves only 0.
        readerShiftSpins[r]->setMaximum(qMax(0, v.frameLength - 1));
        readerBitsSpins[r]->setMaximum(v.settings.type == kReaderDallas ? 48 : v.frameLength);
        readerShiftSpins[r]->setValue(v.settings.shift);
        readerBitsSpins[r]->setValue(v.settings.bits);
        const bool frameShown = ReaderFrameFor(v.settings.type).shown;
        for (QWidget* w : {static_cast<QWidget*>(readerShiftSpins[r]), static_cast<QWidget*>(readerBitsSpins[r]),
                           static_cast<QWidget*>(readerShiftLabels[r]), static_cast<QWidget*>(readerBitsLabels[r])})
            w->setVisible(frameShown);
    }
}

// Stores the new shift, lets LimitShift adjust the reader's settings, and then shows the resulting
// bit count.
void ReaderSettingsTab::onShiftChanged(int r)
{
    ReaderView& v = reader(r);
    v.settings.shift = readerShiftSpins[r]->value();
    LimitShift(v);
    // Blocked so that the corrected bit count does not start onBitsChanged, which would apply the
    // opposite limit in the middle of this one.
    QSignalBlocker b(readerBitsSpins[r]);
    readerBitsSpins[r]->setValue(v.settings.bits);
}

// The mirror of onShiftChanged: here the bit count is the user's input and the shift is what gets
// shown again after LimitBits.
void ReaderSettingsTab::onBitsChanged(int r)
{
    ReaderView& v = reader(r);
    v.settings.bits = readerBitsSpins[r]->value();
    LimitBits(v);
    QSignalBlocker b(readerShiftSpins[r]);
    readerShiftSpins[r]->setValue(v.settings.shift);
}

} // namespace vessar::devices
