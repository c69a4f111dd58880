#pragma once
// The period fields of the journals and the report page: "Период с: " date, hour ":" minute, "по: " date, hour ":"
// minute, both dates today and the times "0", "00", "23", "59" at first.
#include <array>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace vessar::ui {

struct PeriodEdits {
    QDateEdit* startDate = nullptr;
    QLineEdit* startHour = nullptr;
    QLineEdit* startMinute = nullptr;
    QDateEdit* endDate = nullptr;
    QLineEdit* endHour = nullptr;
    QLineEdit* endMinute = nullptr;
    // The labels, greyed together with what they caption: "Период с: " with the start date, the
    // colon of each time with its hour and minute, "по: " with the end date.
    QLabel* startLabel = nullptr;
    QLabel* startColon = nullptr;
    QLabel* endLabel = nullptr;
    QLabel* endColon = nullptr;
};
// Appends the fields to `row`, children of `parent`, with the object names in the order of the
// struct. Hours and minutes take two digits at most; an hour above 23 (a minute above 59)
// becomes 23 (59) while it is typed.
PeriodEdits AddPeriodEdits(QHBoxLayout* row, QWidget* parent, const std::array<const char*, 6>& names);

} // namespace vessar::ui
