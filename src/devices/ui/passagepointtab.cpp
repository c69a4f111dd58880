/*
 * Maps a controller row to seven input controls and back. The type list is filled by setTypes,
 * load then shows the row, applyRuleEffects forces or disables what the chosen type dictates, and
 * store writes the controls into a row. Disabled controls are stored too, so a forced value
 * reaches the row just like a chosen one.
 */
#include "devices/ui/passagepointtab.h"

#include "devices/controllers.h"
#include "devices/ui/settingsfields.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>

namespace vessar::devices {

using namespace settingsfields;

PassagePointTab::PassagePointTab(QWidget* parent) : QWidget(parent)
{
    auto* f = new QFormLayout(this);
    typeCombo = new QComboBox(this);
    typeCombo->setObjectName(QStringLiteral("dvstypecombobox"));
    orientationCombo = makeCombo(this, {"сч.1 - вход, сч.2 - выход", "сч.2 - вход, сч.1 - выход"});
    exitButtonCombo = makeCombo(this, {"не используется", "используется"});
    doorSensorCombo = makeCombo(this, {"не используется", "нормально-замкнутый", "нормально-разомкнутый"}, "ComboBox12");
    impulseSpin = new QDoubleSpinBox(this);
    impulseSpin->setDecimals(1);
    // With one decimal this allows 0 to 250 tenths in vti; the spin box clamps a larger loaded
    // value to 25.0.
    impulseSpin->setRange(0, 25);
    impulseSpin->setSingleStep(0.1);
    openWaitSpin = makeSpin(this, 0, 120);
    closeWaitSpin = makeSpin(this, 0, 120);
    f->addRow(QStringLiteral("Тип точки прохода:"), typeCombo);
    f->addRow(QStringLiteral("Ориентация считывателей:"), orientationCombo);
    f->addRow(QStringLiteral("Кнопка открытия замка:"), exitButtonCombo);
    f->addRow(QStringLiteral("Геркон:"), doorSensorCombo);
    f->addRow(QStringLiteral("Длительность управляющего импульса (секунд):"), impulseSpin);
    f->addRow(QStringLiteral("Длительность ожидания открытия двери (секунд):"), openWaitSpin);
    f->addRow(QStringLiteral("Длительность ожидания закрытия двери (cекунд):"), closeWaitSpin);
}

void PassagePointTab::load(const DvsRow& r, const QVector<int>& typeValues)
{
    // The position found in typeValues is used as the combo index, so the vector must have the
    // same order as the one given to setTypes.
    setIndex(typeCombo, SelectComboByObject(typeValues, r.vtype));
    setIndex(orientationCombo, r.vor == 2 ? 1 : 0);
    setIndex(exitButtonCombo, r.vbt);
    setIndex(doorSensorCombo, DoorSensorEntry(r.vgk, r.flag2));
    impulseSpin->setValue(r.vti / 10.0);
    openWaitSpin->setValue(r.vto);
    closeWaitSpin->setValue(r.vtc);
    // Enables everything again, because applyRuleEffects may have disabled controls for the
    // previous row. Type rules therefore have to be applied after load.
    for (QWidget* w : {static_cast<QWidget*>(typeCombo), static_cast<QWidget*>(orientationCombo),
                       static_cast<QWidget*>(exitButtonCombo), static_cast<QWidget*>(doorSensorCombo),
                       static_cast<QWidget*>(impulseSpin), static_cast<QWidget*>(openWaitSpin),
                       static_cast<QWidget*>(closeWaitSpin)})
        enableWithLabel(w, true);
}

void PassagePointTab::setTypes(const QVector<int>& typeValues)
{
    typeCombo->clear();
    // The item data holds the list value and the text is looked up by vtype, one higher: value 0
    // shows the text of type 1.
    for (int v : typeValues)
        typeCombo->addItem(PassagePointTypeText(v + 1), v);
}

int PassagePointTab::typeValue() const { return typeCombo->currentData().isValid() ? typeCombo->currentData().toInt() : 0; }

void PassagePointTab::applyRuleEffects(const TypeRuleEffects& e)
{
    const auto force = [](QComboBox* c, const std::optional<int>& v) {
        // An effect without a value leaves the current choice alone.
        if (v)
            setIndex(c, *v);
    };
    force(orientationCombo, e.orientation);
    force(exitButtonCombo, e.exitButton);
    {
        // Keeps the combo silent, so a forced door sensor value does not run the handlers
        // connected to a change of it.
        QSignalBlocker b(doorSensorCombo);
        force(doorSensorCombo, e.doorSensor);
    }
    enableWithLabel(orientationCombo, e.orientationOn);
    enableWithLabel(exitButtonCombo, e.exitButtonOn);
    enableWithLabel(doorSensorCombo, e.doorSensorOn);
    enableWithLabel(impulseSpin, e.impulseOn);
    enableWithLabel(openWaitSpin, e.openWaitOn);
    enableWithLabel(closeWaitSpin, e.closeWaitOn);
    // Only times that are switched off are zeroed; without this flag a disabled time keeps its
    // number and store still writes it.
    if (e.zeroTimesOff) {
        if (!e.impulseOn)
            impulseSpin->setValue(0);
        if (!e.openWaitOn)
            openWaitSpin->setValue(0);
        if (!e.closeWaitOn)
            closeWaitSpin->setValue(0);
    }
}

void PassagePointTab::store(DvsRow& r) const
{
    r.vtype = typeValue() + 1;
    r.vor = orientationCombo->currentIndex() + 1;
    r.vbt = exitButtonCombo->currentIndex();
    // One combo fills two fields: entry 0 gives vgk 0 and flag2 0, entry 1 gives 1 and 0, entry 2
    // gives 1 and 1.
    r.vgk = doorSensorCombo->currentIndex() != 0 ? 1 : 0;
    r.flag2 = doorSensorCombo->currentIndex() == 2 ? 1 : 0;
    // The row holds tenths of a second, so 0.5 becomes 5. The cast cuts off the fraction; the
    // small addition keeps a product such as 6.9999999999 from ending as 6.
    r.vti = static_cast<int>(impulseSpin->value() * 10 + 1e-6);
    r.vto = openWaitSpin->value();
    r.vtc = closeWaitSpin->value();
}

QStringList PassagePointTab::exportTexts() const
{
    return {shownText(typeCombo),       shownText(orientationCombo), shownText(exitButtonCombo), shownText(doorSensorCombo),
            shownText(impulseSpin),     shownText(openWaitSpin),     shownText(closeWaitSpin)};
}

} // namespace vessar::devices
