#pragma once
// The key range dialog's field rules: what each bound becomes when its field is left or the range
// is applied, and the range keyword the key table filters by.
#include <QString>

namespace vessar::keys {

inline constexpr char kRangeLowerDefault[] = "1";
inline constexpr char kRangeUpperDefault[] = "18446744073709551614";

// Leaving the lower field: empty, a leading "0" or not a positive signed 64-bit number -> "1".
QString RangeLowerOnLeave(const QString& text);
// Leaving the upper field (and applying): leading zeros dropped; empty or nothing left, or 20
// characters above the maximum -> the maximum.
QString RangeUpperOnLeave(const QString& text);
// Applying, the lower field: leading zeros dropped; empty or nothing left, or 20 characters above
// the maximum -> "1".
QString RangeLowerOnApply(const QString& text);

struct AppliedRange {
    QString lower;
    QString upper;
    QString keyword; // "lower,upper", or empty for the whole directory
};
// "Применить": both fields normalised, swapped when the lower bound is above the upper one as
// unsigned numbers.
AppliedRange ApplyRange(const QString& lowerText, const QString& upperText);

} // namespace vessar::keys
