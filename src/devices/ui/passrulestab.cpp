/*
 * Maps the pass rules of a controller row to controls and back, and keeps two dependencies between
 * them. A people limit above zero forces the repeat-pass ban, and PIN boxes can be ticked only
 * while a control key mode is chosen. The change handlers enforce this on user input; load and
 * applyRuleEffects also call them directly, because Qt sends no change signal when a value stays
 * the same.
 */
#include "devices/ui/passrulestab.h"

#include "devices/controllersettingscodec.h"
#include "devices/ui/settingsfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>

namespace vessar::devices {

using namespace settingsfields;

PassRulesTab::PassRulesTab(QWidget* parent) : QWidget(parent)
{
    auto* f = new QFormLayout(this);
    repeatPassCombo = makeCombo(this, {"разрешен", "запрещен (ANTIPASSBACK)"});
    passesOpenCombo = makeCombo(this, {"не фиксировать", "фиксировать"});
    keyLimitCombo = makeCombo(this, {"списывать на входе и выходе", "списывать только на входе", "списывать только на выходе"});
    oneTimeExitCombo = makeCombo(this, {"разрешен", "запрещен"});
    outOfScheduleCombo = makeCombo(this, {"запрещен", "разрешен"});
    peopleSpin = makeSpin(this, 0, 10000);
    controlKeyCombo = makeCombo(this, {"не использовать", "только на вход", "только на выход", "на вход и выход"});
    pinGroup = new QGroupBox(QStringLiteral(" Контрольные ключи "), this);
    auto* pl = new QHBoxLayout(pinGroup);
    for (int i = 0; i < 3; ++i) {
        pinChecks[i] = new QCheckBox(QStringLiteral("PIN%1").arg(i + 1), pinGroup);
        pl->addWidget(pinChecks[i]);
        // Takes the tick back at once when no control key mode is chosen. The second toggled
        // signal arrives with on false, so it ends there.
        connect(pinChecks[i], &QCheckBox::toggled, this, [this, i](bool on) {
            if (on && controlKeyCombo->currentIndex() == 0)
                pinChecks[i]->setChecked(false);
        });
    }
    pinGroup->hide();
    soundCombo = makeCombo(this, {"отключить ВСЁ", "включить ВСЁ", "включить только ВЗЛОМ"});
    doorOpenMinutesSpin = makeSpin(this, 2, 30);
    timeOffsetCombo = new QComboBox(this);
    // Entry index is the offset plus 9: -9 is entry 0, 0 is entry 9 and +3 is entry 12. load and
    // store rely on this.
    for (int h = -9; h <= 9; ++h)
        timeOffsetCombo->addItem(h == 0 ? QStringLiteral("0") : QStringLiteral("%1%2 ч.").arg(h > 0 ? "+" : "").arg(h));
    summerTimeCombo = makeCombo(this, {"отключить", "включить"});
    summerTimeCombo->hide();
    f->addRow(QStringLiteral("Повторный проход:"), repeatPassCombo);
    f->addRow(QStringLiteral("Проходы при открытой двери:"), passesOpenCombo);
    f->addRow(QStringLiteral("Лимит проходов ключей:"), keyLimitCombo);
    f->addRow(QStringLiteral("Одноразовым ключам выход:"), oneTimeExitCombo);
    f->addRow(QStringLiteral("Выход вне графика:"), outOfScheduleCombo);
    f->addRow(QStringLiteral("Максимальное число пользователей внутри точки прохода:\r\n(0 - без ограничений)"), peopleSpin);
    f->addRow(QStringLiteral("Контрольные ключи:"), controlKeyCombo);
    f->addRow(QStringLiteral("Звуковая индикация:"), soundCombo);
    f->addRow(QStringLiteral("Сообщать о герконе разомкнутом более чем на (минут):"), doorOpenMinutesSpin);
    f->addRow(QStringLiteral("Смещение времени относительно времени сервера:"), timeOffsetCombo);
    connect(peopleSpin, &QSpinBox::valueChanged, this, &PassRulesTab::onPeopleChanged);
    connect(doorOpenMinutesSpin, &QSpinBox::valueChanged, this, &PassRulesTab::onPeopleChanged);
    connect(controlKeyCombo, &QComboBox::currentIndexChanged, this, &PassRulesTab::onControlKeyChanged);
}

void PassRulesTab::load(const DvsRow& r)
{
    setIndex(repeatPassCombo, r.vbk);
    setIndex(passesOpenCombo, r.flag3 == 1 ? 1 : 0);
    setIndex(keyLimitCombo, r.flag5);
    setIndex(oneTimeExitCombo, r.vot);
    setIndex(outOfScheduleCombo, r.flag6);
    peopleSpin->setValue(r.flag1);
    // The low two bits of flag8 are the mode, and bits 4, 8 and 16 are PIN1 to PIN3. For 14 the
    // mode is 2 (exit only), with PIN1 and PIN2 ticked. The mode must be set before the boxes, or
    // their toggled handler would remove the ticks.
    setIndex(controlKeyCombo, r.flag8 & 3);
    for (int i = 0; i < 3; ++i) {
        pinChecks[i]->setEnabled(true);
        pinChecks[i]->setChecked((r.flag8 & 3) != 0 && (r.flag8 & (4 << i)) != 0);
    }
    onControlKeyChanged();
    setIndex(soundCombo, r.vsd);
    // The row counts from the two-minute minimum: 0 shows 2 and 28 shows 30.
    doorOpenMinutesSpin->setValue(r.flag9 + 2);
    // An offset outside the list is clamped, so 12 shows as +9 and would be stored as 9.
    setIndex(timeOffsetCombo, qBound(-9, r.tdf, 9) + 9);
    setIndex(summerTimeCombo, r.wint);
    // Overrides the loaded vbk when there is a limit: with flag1 5 and vbk 0 the tab shows the
    // ban.
    onPeopleChanged();
}

void PassRulesTab::applyRuleEffects(const TypeRuleEffects& e)
{
    if (e.repeatPass)
        setIndex(repeatPassCombo, *e.repeatPass);
    if (e.passesOpen)
        setIndex(passesOpenCombo, *e.passesOpen);
    enableWithLabel(repeatPassCombo, e.repeatPassOn);
    enableWithLabel(peopleSpin, e.peopleOn);
    enableWithLabel(passesOpenCombo, e.passesOpenOn);
    // onPeopleChanged enables the repeat-pass combo when the limit is 0, which would undo a lock
    // just set by the type's rules. It runs only when both controls are on, to disable the combo
    // again if a limit is set.
    if (!e.peopleOn || !e.repeatPassOn)
        return;
    onPeopleChanged();
}

void PassRulesTab::lockForModel3A(bool controlKeysOn)
{
    // Must come before the repeat-pass lock: dropping the limit to 0 fires onPeopleChanged, which
    // enables that combo.
    peopleSpin->setValue(0);
    enableWithLabel(peopleSpin, false);
    keyLimitCombo->setCurrentIndex(0);
    enableWithLabel(keyLimitCombo, false);
    repeatPassCombo->setCurrentIndex(0);
    enableWithLabel(repeatPassCombo, false);
    controlKeyCombo->setCurrentIndex(0);
    // Done by hand because the handler does not run if the mode was already 0.
    for (QCheckBox* c : pinChecks) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    enableWithLabel(controlKeyCombo, controlKeysOn);
    // The boxes are children of the group, so they stay disabled even if a later control key
    // choice enables them one by one.
    pinGroup->setEnabled(false);
}

void PassRulesTab::store(DvsRow& r) const
{
    r.vbk = repeatPassCombo->currentIndex();
    r.flag3 = passesOpenCombo->currentIndex() == 1 ? 1 : 0;
    r.flag5 = keyLimitCombo->currentIndex();
    r.vot = oneTimeExitCombo->currentIndex();
    r.flag6 = outOfScheduleCombo->currentIndex();
    r.flag1 = peopleSpin->value();
    // Rebuilds the layout load reads: mode 2 with PIN1 and PIN2 gives 2 + 4 + 8 = 14, which then
    // goes through ControlKeyByte.
    int flag8 = controlKeyCombo->currentIndex();
    for (int i = 0; i < 3; ++i)
        if (pinChecks[i]->isChecked())
            flag8 |= 4 << i;
    r.flag8 = ControlKeyByte(flag8);
    r.vsd = soundCombo->currentIndex();
    r.flag9 = doorOpenMinutesSpin->value() - 2;
    r.tdf = timeOffsetCombo->currentIndex() - 9;
    r.wint = summerTimeCombo->currentIndex() != 0 ? 1 : 0;
}

QStringList PassRulesTab::exportTexts() const
{
    // The control key mode, the door-open minutes and the time offset are not part of this list.
    return {shownText(repeatPassCombo),    shownText(passesOpenCombo), shownText(keyLimitCombo), shownText(oneTimeExitCombo),
            shownText(outOfScheduleCombo), shownText(peopleSpin),      shownText(soundCombo),    shownText(summerTimeCombo)};
}

void PassRulesTab::onPeopleChanged()
{
    if (peopleSpin->value() > 0) {
        repeatPassCombo->setCurrentIndex(1);
        repeatPassCombo->setEnabled(false);
    } else {
        // Only the lock is lifted; the ban stays selected until the user changes it.
        repeatPassCombo->setEnabled(true);
    }
}

void PassRulesTab::onControlKeyChanged()
{
    const bool on = controlKeyCombo->currentIndex() != 0;
    for (QCheckBox* c : pinChecks) {
        if (!on)
            c->setChecked(false);
        c->setEnabled(on);
    }
}

} // namespace vessar::devices
