/*
 * Converts a number's low 16 bits to ticks and back, and turns the dialog's answer into field
 * text.
 */
#include "keys/extcodebits.h"

namespace vessar::keys {

// Value 5 ticks items 13 and 15; higher bits are dropped.
QVector<bool> ExtCodeTicks(int value)
{
    QVector<bool> ticks(16, false);
    for (int i = 0; i < 16; ++i)
        ticks[i] = (value >> (15 - i)) & 1;
    return ticks;
}

int ExtCodeFromTicks(const QVector<bool>& ticks)
{
    int v = 0;
    for (int i = 0; i < 16 && i < ticks.size(); ++i)
        if (ticks[i])
            v |= 1 << (15 - i);
    return v;
}

QString ExtCodeAfterDialog(int answer, const QString& fieldText)
{
    if (answer == kExtCodeChosenZero)
        return QStringLiteral("0");
    if (answer >= 0 && answer < 65536)
        return QString::number(answer);
    // Any other answer, kExtCodeNotChosen included, keeps the old text.
    return fieldText;
}

} // namespace vessar::keys
