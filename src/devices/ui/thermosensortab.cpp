/*
 * Edits the temperature settings of a controller and converts them to and from its temp_sens text.
 * load decodes the block into two spin boxes and a range slider, and temperatureBlock encodes
 * whatever these widgets hold now. The widgets are the only store, so their limits also bound what
 * is written back.
 */
#include "devices/ui/thermosensortab.h"

#include "devices/controllersettingscodec.h"
#include "devices/ui/settingsfields.h"
#include "platform/ui/rangeslider.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vessar::devices {

ThermoSensorTab::ThermoSensorTab(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // QSpinBox clamps to its range: a stored period of 0 loads as 1, and temperatureBlock then
    // returns 1.
    thermoPeriodSpin = settingsfields::makeSpin(this, 1, 1440);
    f->addRow(QStringLiteral("Частота отправки значений температуры (минут):"), thermoPeriodSpin);
    auto* stepRow = new QHBoxLayout;
    thermoStepSpin = settingsfields::makeSpin(this, 0, 50);
    stepRow->addWidget(thermoStepSpin);
    stepRow->addWidget(new QLabel(QStringLiteral("градусов."), this));
    stepRow->addStretch(1);
    f->addRow(QStringLiteral("Досрочная отправка температуры при изменении более чем на"), stepRow);
    v->addLayout(f);
    v->addWidget(new QLabel(QStringLiteral("Отправлять предупреждение при выходе температуры за пределы:"), this));
    thermoRange = new vessar::ui::RangeSlider(this);
    thermoRange->setRange(-40, 80);
    thermoRangeLabel = new QLabel(this);
    v->addWidget(thermoRange);
    v->addWidget(thermoRangeLabel);
    v->addStretch(1);
    connect(thermoRange, &vessar::ui::RangeSlider::valuesChanged, this, &ThermoSensorTab::updateRangeLabel);
    // The connection reports only later changes, so the first text is set by hand.
    updateRangeLabel();
}

void ThermoSensorTab::load(const DvsRow& r)
{
    const TemperatureSettings t = DecodeTemperatureBlock(r.temp_sens);
    thermoPeriodSpin->setValue(t.periodMinutes);
    thermoStepSpin->setValue(t.step);
    thermoRange->setValues(t.lower, t.upper);
    // Called directly so that the label is right whether or not setValues emitted valuesChanged.
    updateRangeLabel();
}

QString ThermoSensorTab::temperatureBlock() const
{
    // The order is lower, upper, step, period; all are plain numbers, so a swapped pair would
    // still compile.
    return TemperatureBlock({thermoRange->lower(), thermoRange->upper(), thermoStepSpin->value(), thermoPeriodSpin->value()});
}

void ThermoSensorTab::updateRangeLabel()
{
    thermoRangeLabel->setText(QStringLiteral("Нижняя граница: %1°      Верхняя граница: %2°")
                                  .arg(thermoRange->lower())
                                  .arg(thermoRange->upper()));
}

} // namespace vessar::devices
