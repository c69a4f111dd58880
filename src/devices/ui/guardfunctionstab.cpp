/*
 * Translates the guard settings of a controller between their stored block and the widgets. load()
 * decodes the block into the fields and guardBlock() encodes the fields again. The chosen alarm
 * output decides whether a duration applies, and onAlarmOutputChanged() keeps the duration group
 * in step with it. Within that group, the "until disarmed" box overrides the minutes.
 */
#include "devices/ui/guardfunctionstab.h"

#include "devices/controllersettingscodec.h"
#include "devices/ui/settingsfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::devices {

using namespace settingsfields;

GuardFunctionsTab::GuardFunctionsTab(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    alarmInput3Combo = makeCombo(this, {"не используется", "нормально-замкнутый", "нормально-разомкнутый"});
    alarmInput4Combo = makeCombo(this, {"не используется", "нормально-замкнутый", "нормально-разомкнутый"});
    alarmOutputCombo = makeCombo(this, {"сирена 1", "сирена 2", "индикатор 1", "индикатор 2"});
    f->addRow(QStringLiteral("Тревожный вход №3:"), alarmInput3Combo);
    f->addRow(QStringLiteral("Тревожный вход №4:"), alarmInput4Combo);
    f->addRow(QStringLiteral("Тревожный выход:"), alarmOutputCombo);
    v->addLayout(f);
    afterAlarmGroup = new QGroupBox(QStringLiteral("Активность тревожного выхода после нормализации шлейфа"), this);
    auto* gl = new QHBoxLayout(afterAlarmGroup);
    afterAlarmMinutesSpin = makeSpin(afterAlarmGroup, 0, 60);
    untilDisarmedCheck = new QCheckBox(QStringLiteral("до снятия с охраны"), afterAlarmGroup);
    gl->addWidget(afterAlarmMinutesSpin);
    gl->addWidget(new QLabel(QStringLiteral("минут"), afterAlarmGroup));
    gl->addWidget(untilDisarmedCheck);
    gl->addStretch(1);
    v->addWidget(afterAlarmGroup);
    v->addStretch(1);
    connect(alarmOutputCombo, &QComboBox::currentIndexChanged, this, &GuardFunctionsTab::onAlarmOutputChanged);
    connect(untilDisarmedCheck, &QCheckBox::toggled, this, [this](bool on) { afterAlarmMinutesSpin->setEnabled(!on); });
}

void GuardFunctionsTab::load(const DvsRow& r)
{
    const GuardSettings g = DecodeGuardBlock(r.asec);
    setIndex(alarmInput3Combo, g.input3);
    setIndex(alarmInput4Combo, g.input4);
    setIndex(alarmOutputCombo, g.output);
    afterAlarmGroup->setEnabled(r.asec.size() >= 6);
    afterAlarmMinutesSpin->setValue(g.minutes);
    untilDisarmedCheck->setChecked(g.untilDisarmed);
    // Called directly because the combo emits no signal when its index stays the same. For an
    // output without a duration, this also resets the minutes and the box just loaded.
    onAlarmOutputChanged();
    // Repeated because onAlarmOutputChanged() enables the group for an output with a duration,
    // even when the block is shorter than 6.
    if (r.asec.size() < 6)
        afterAlarmGroup->setEnabled(false);
}

void GuardFunctionsTab::clear()
{
    alarmInput3Combo->setCurrentIndex(0);
    alarmInput4Combo->setCurrentIndex(0);
    alarmOutputCombo->setCurrentIndex(0);
    // Disabled after the output is set, since that change can enable the group through its signal.
    afterAlarmGroup->setEnabled(false);
    afterAlarmMinutesSpin->setValue(0);
    untilDisarmedCheck->setChecked(false);
}

QString GuardFunctionsTab::guardBlock() const
{
    // The values are passed by position, so their order matters. The minutes are passed even when
    // the box is ticked, as the disabled spin box keeps its value.
    return GuardBlock({alarmInput3Combo->currentIndex(), alarmInput4Combo->currentIndex(), alarmOutputCombo->currentIndex(),
                       afterAlarmMinutesSpin->value(), untilDisarmedCheck->isChecked()});
}

void GuardFunctionsTab::onAlarmOutputChanged()
{
    if (!GuardOutputHasTime(alarmOutputCombo->currentIndex())) {
        afterAlarmGroup->setEnabled(false);
        afterAlarmMinutesSpin->setValue(0);
        untilDisarmedCheck->setChecked(false);
    } else {
        afterAlarmGroup->setEnabled(true);
        // Enabling the group alone is not enough: the minutes must stay locked while the box is
        // ticked.
        afterAlarmMinutesSpin->setEnabled(!untilDisarmedCheck->isChecked());
    }
}

} // namespace vessar::devices
