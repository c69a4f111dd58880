#pragma once
// The period fields of the journals: "Период с: " date, hour ":" minute, "по: " date, hour ":"
// minute, both dates today and the times "0", "00", "23", "59" at first.
#include <array>

class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace vessar::monitoring {

struct PeriodEdits {
    QDateEdit* startDate = nullptr;
    QLineEdit* startHour = nullptr;
    QLineEdit* startMinute = nullptr;
    QDateEdit* endDate = nullptr;
    QLineEdit* endHour = nullptr;
    QLineEdit* endMinute = nullptr;
};
// Appends the fields to `row`, children of `parent`, with the object names in the order of the
// struct. Hours and minutes take two digits at most; an hour above 23 (a minute above 59)
// becomes 23 (59) while it is typed.
PeriodEdits AddPeriodEdits(QHBoxLayout* row, QWidget* parent, const std::array<const char*, 6>& names);

} // namespace vessar::monitoring
