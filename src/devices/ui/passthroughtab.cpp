/*
 * Maps the pass-through setting, the room owner mode and the mmacoff switch to controls and back.
 * The owner mode has no field of its own: 255 in hst_o means off, and 255 in hst_u means that the
 * owners are not picked out. Two handlers cascade, the mode switch governing the owner controls
 * and the user choice governing the count and its button.
 */
#include "devices/ui/passthroughtab.h"

#include "devices/ui/settingsfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vessar::devices {

using namespace settingsfields;

PassThroughTab::PassThroughTab(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    passThroughCombo = makeCombo(this, {"отключить", "включить"});
    f->addRow(QStringLiteral("Сквозной проход:"), passThroughCombo);
    v->addLayout(f);
    ownerGroup = new QGroupBox(QStringLiteral(" Хозяин помещения "), this);
    auto* og = new QFormLayout(ownerGroup);
    ownerOnCheck = new QCheckBox(QStringLiteral("Включить режим"), ownerGroup);
    ownerEntryCombo = makeCombo(ownerGroup, {"контроль", "открыт", "закрыт"});
    ownerExitCombo = makeCombo(ownerGroup, {"контроль", "открыт", "закрыт"});
    ownerUsersCombo = makeCombo(ownerGroup, {"все пользователи", "выбранные пользователи"});
    auto* countRow = new QHBoxLayout;
    ownerCountEdit = new QLineEdit(QStringLiteral("0"), ownerGroup);
    // The count is displayed, not typed; store reads the number back from this text.
    ownerCountEdit->setReadOnly(true);
    ownerPickButton = new QPushButton(QStringLiteral("..."), ownerGroup);
    countRow->addWidget(ownerCountEdit);
    countRow->addWidget(ownerPickButton);
    og->addRow(ownerOnCheck);
    og->addRow(QStringLiteral("Вход:"), ownerEntryCombo);
    og->addRow(QStringLiteral("Выход:"), ownerExitCombo);
    og->addRow(QStringLiteral("Хозяин:"), ownerUsersCombo);
    og->addRow(QString(), countRow);
    v->addWidget(ownerGroup);
    ownerGroup->hide();
    mmacoffCheck = new QCheckBox(this);
    mmacoffCheck->hide();
    v->addStretch(1);
    connect(ownerOnCheck, &QCheckBox::toggled, this, &PassThroughTab::onOwnerOnToggled);
    connect(ownerUsersCombo, &QComboBox::currentIndexChanged, this, &PassThroughTab::onOwnerUsersChanged);
}

void PassThroughTab::load(const DvsRow& r)
{
    setIndex(passThroughCombo, r.thr);
    const bool ownerOn = r.hst_o != 255;
    ownerOnCheck->setChecked(ownerOn);
    // With the mode off, 255 is not a list entry, so both combos fall back to entry 0.
    setIndex(ownerEntryCombo, ownerOn ? r.hst_o : 0);
    setIndex(ownerExitCombo, ownerOn ? r.hst_c : 0);
    setIndex(ownerUsersCombo, r.hst_u == 255 ? 0 : 1);
    // Must follow the user combo, whose change to entry 0 resets the count to 0. For example hst_o
    // 1, hst_c 2 and hst_u 5 show "открыт", "закрыт", chosen users and 5.
    ownerCountEdit->setText(r.hst_u == 255 ? QStringLiteral("0") : QString::number(r.hst_u));
    // The check box sends no signal when its state is unchanged, so the enabling is refreshed
    // here. With the mode off this also resets a leftover user choice and its count.
    onOwnerOnToggled();
    mmacoffCheck->setChecked(r.mmacoff == 1);
}

void PassThroughTab::store(DvsRow& r) const
{
    r.thr = passThroughCombo->currentIndex();
    if (ownerOnCheck->isChecked()) {
        r.hst_o = ownerEntryCombo->currentIndex();
        r.hst_c = ownerExitCombo->currentIndex();
        r.hst_u = ownerUsersCombo->currentIndex() == 0 ? 255 : ownerCountEdit->text().toInt();
    } else {
        // Writes the same off values whatever the controls held, so an earlier owner setup does
        // not survive in the row.
        r.hst_o = 255;
        r.hst_c = 0;
        r.hst_u = 255;
    }
    r.mmacoff = mmacoffCheck->isChecked() ? 1 : 0;
}

void PassThroughTab::onOwnerOnToggled()
{
    const bool on = ownerOnCheck->isChecked();
    if (!on) {
        ownerEntryCombo->setCurrentIndex(0);
        ownerExitCombo->setCurrentIndex(0);
        ownerUsersCombo->setCurrentIndex(0);
    }
    ownerEntryCombo->setEnabled(on);
    ownerExitCombo->setEnabled(on);
    ownerUsersCombo->setEnabled(on);
    if (on)
        onOwnerUsersChanged();
    else {
        // Set directly, since the user combo may already have been at entry 0 and then sends no
        // signal.
        ownerCountEdit->setEnabled(false);
        ownerPickButton->setEnabled(false);
    }
}

void PassThroughTab::onOwnerUsersChanged()
{
    // The mode is tested as well, because switching it off resets the combo and brings control
    // here while the box is already unticked.
    const bool chosen = ownerUsersCombo->currentIndex() == 1 && ownerOnCheck->isChecked();
    if (ownerUsersCombo->currentIndex() == 0)
        ownerCountEdit->setText(QStringLiteral("0"));
    ownerCountEdit->setEnabled(chosen);
    ownerPickButton->setEnabled(chosen);
}

} // namespace vessar::devices
