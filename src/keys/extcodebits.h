#pragma once
// The EXT-code dialog's sixteen ticks: item i from the top (0-15) stands for bit 15 - i.
#include <QString>
#include <QVector>

namespace vessar::keys {

// The ticks of a value, top item first.
QVector<bool> ExtCodeTicks(int value);
// The value of sixteen ticks, top item first.
int ExtCodeFromTicks(const QVector<bool>& ticks);

// The dialog's modal answers.
inline constexpr int kExtCodeChosenZero = 70000;
inline constexpr int kExtCodeNotChosen = 77777;
// The field's new text after the dialog answered, or the old text.
QString ExtCodeAfterDialog(int answer, const QString& fieldText);

} // namespace vessar::keys
