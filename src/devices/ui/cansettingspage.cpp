/*
 * Lays out the form of a CAN device's configuration and converts between its widgets and a
 * CanConfig. showCanConfig() fills the form and canConfig() reads it back, with list positions as
 * the stored values and times held in tenths of a second. The reader mode governs the Wiegand
 * length and CRC fields, a rule applied both on the operator's choice and after each filling. The
 * name field takes no part in either conversion.
 */
#include "devices/ui/cansettingspage.h"

#include "devices/ui/settingsfields.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace vessar::devices {

CanSettingsPage::CanSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CanPage"));
    auto* grid = new QGridLayout(this);
    auto* nameForm = new QFormLayout;
    canNameEdit = new QLineEdit(this);
    canNameEdit->setMaxLength(255);
    nameForm->addRow(QStringLiteral("Наименование контроллера:"), canNameEdit);
    grid->addLayout(nameForm, 0, 0, 1, 2);
    // The captions are matched to the lists by position, so a list added or moved in the list
    // numbering needs its caption moved as well.
    const char* captions[CanListCount] = {"Тип замка:", "Звуковая индикация встроенная:", "Звуковая индикация внешняя:",
                                          "Режим считывателя:", "Wiegand CRC:", "Геркон:", "Кнопка открытия замка:",
                                          "Световая индикация внешняя:", "Режим пожарного входа:",
                                          "Режим автодобавления ключей:", "Ориентация считывателей:"};
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    canWiegandLengthSpin = settingsfields::makeSpin(this, 26, 66);
    for (int l = 0; l < CanListCount; ++l) {
        canLists[l] = new QComboBox(this);
        canLists[l]->setObjectName(QStringLiteral("CAN_ComboBox%1").arg(l + 1));
        canLists[l]->addItems(CanListEntries(l));
        // Lists 0 to 5 go to the left column and the rest to the right. The object names count
        // from 1, so list 3 is "CAN_ComboBox4".
        QFormLayout* form = l < 6 ? left : right;
        form->addRow(QString::fromUtf8(captions[l]), canLists[l]);
        if (l == CanReaderMode)
            left->addRow(QStringLiteral("Длина Wiegand:"), canWiegandLengthSpin);
    }
    const auto seconds = [this](double hi) {
        auto* s = new QDoubleSpinBox(this);
        s->setDecimals(2);
        s->setRange(0, hi);
        s->setSingleStep(0.1);
        s->setSuffix(QStringLiteral(" секунды"));
        return s;
    };
    canImpulseSpin = seconds(600);
    canCloseWaitSpin = seconds(25);
    canFireGroupSpin = settingsfields::makeSpin(this, 0, 255);
    right->addRow(QStringLiteral("Длина управляющего импульса:"), canImpulseSpin);
    right->addRow(QStringLiteral("Время ожидания закрытия:"), canCloseWaitSpin);
    right->addRow(QStringLiteral("Номер пожарной группы:"), canFireGroupSpin);
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    auto* buttons = new QHBoxLayout;
    canReadButton = new QPushButton(QStringLiteral("Считать настройки"), this);
    canReadButton->setObjectName(QStringLiteral("AdvGlowButton254"));
    canStandardButton = new QPushButton(QStringLiteral("Показать стандартные настройки"), this);
    canStandardButton->setObjectName(QStringLiteral("AdvGlowButton255"));
    buttons->addWidget(canReadButton);
    buttons->addWidget(canStandardButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    connect(canStandardButton, &QPushButton::clicked, this, &CanSettingsPage::onCanStandard);
    connect(canLists[CanReaderMode], &QComboBox::currentIndexChanged, this, &CanSettingsPage::CAN_ComboBox4Change);
}

void CanSettingsPage::showCanConfig(const CanConfig& c)
{
    for (int l = 0; l < CanListCount; ++l) {
        // Blocked so that the reader mode handler does not run while the form is half filled; it
        // is called once at the end instead, when the mode and CRC are both in place.
        QSignalBlocker b(canLists[l]);
        canLists[l]->setCurrentIndex(c.lists[l]);
    }
    canWiegandLengthSpin->setValue(c.wiegandLength);
    canImpulseSpin->setValue(c.impulseTenths / 10.0);
    // Dividing by 10.0 keeps the fraction: 5 tenths show as 0.5. The spin box clamps what lies
    // outside its range, so 300 tenths show as 25 seconds and canConfig() gives back 250.
    canCloseWaitSpin->setValue(c.closeWaitTenths / 10.0);
    canFireGroupSpin->setValue(c.fireGroup);
    CAN_ComboBox4Change();
}

CanConfig CanSettingsPage::canConfig() const
{
    CanConfig c;
    for (int l = 0; l < CanListCount; ++l)
        c.lists[l] = canLists[l]->currentIndex();
    c.wiegandLength = canWiegandLengthSpin->value();
    // The cast cuts off the hundredths: 1.25 seconds give 12 tenths. The small addition keeps a
    // product that falls just short of a whole number in binary from losing a tenth.
    c.impulseTenths = static_cast<int>(canImpulseSpin->value() * 10 + 1e-6);
    c.closeWaitTenths = static_cast<int>(canCloseWaitSpin->value() * 10 + 1e-6);
    c.fireGroup = canFireGroupSpin->value();
    return c;
}

// Length and CRC can be edited only in the fixed length mode. In other modes the CRC list is put
// back to its first entry, which drops a loaded CRC too, whereas the length keeps its value and
// canConfig() still returns it.
void CanSettingsPage::CAN_ComboBox4Change()
{
    const bool fixed = canLists[CanReaderMode]->currentIndex() == kCanWiegandFixedLength;
    canWiegandLengthSpin->setEnabled(fixed);
    canLists[CanWiegandCrc]->setEnabled(fixed);
    if (!fixed) {
        QSignalBlocker b(canLists[CanWiegandCrc]);
        canLists[CanWiegandCrc]->setCurrentIndex(0);
    }
}

void CanSettingsPage::onCanStandard()
{
    // A block that cannot be parsed leaves the form unchanged. The values are only shown here;
    // nothing is sent to the device.
    if (const auto c = CanConfigFromHex(QString::fromLatin1(kCanStandardBlock)))
        showCanConfig(*c);
}

} // namespace vessar::devices
