/*
 * Builds an hour and a minute spinner with a colon between them, in a nested layout so that their
 * narrow spacing does not affect the caller's.
 */
#include "platform/ui/timespins.h"

#include <QBoxLayout>
#include <QLabel>

namespace vessar::ui {

QString TwoDigitSpinBox::textFromValue(int value) const
{
    // Pads to two places in base 10: 5 becomes 05, and 12 stays 12.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

TimeSpins AddTimeSpins(QBoxLayout* layout, const QString& hourName, const QString& minuteName, QWidget* parent)
{
    TimeSpins t;
    t.hour = new TwoDigitSpinBox(parent);
    t.hour->setObjectName(hourName);
    t.hour->setRange(0, 23);
    t.minute = new TwoDigitSpinBox(parent);
    t.minute->setObjectName(minuteName);
    t.minute->setRange(0, 59);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(2);
    pair->addWidget(t.hour);
    pair->addWidget(new QLabel(QStringLiteral(":"), parent));
    pair->addWidget(t.minute);
    layout->addLayout(pair);
    return t;
}

} // namespace vessar::ui
