#pragma once
// "Выбор сотрудника": the employees (no guests) the operator may see, with the grid search; a
// double click on a row picks the person for the opener's mode (3 and 5: the deviation documents'
// employee fields through a target; 7: bound to a vehicle).
#include "people/ui/gridpickerwindow.h"

#include <functional>

namespace vessar::people {

struct PickedEmployee {
    qint64 id = 0;
    QString fullName; // surname, first name and patronymic joined by single blanks
};

class EmployeePickerWindow : public GridPickerWindow {
    Q_OBJECT
public:
    explicit EmployeePickerWindow(QWidget* parent = nullptr);

    // Where modes 3 and 5 write the pick (the deviation documents section sets it).
    static void SetEmployeeTarget(int mode, std::function<void(const PickedEmployee&)> target);

    int mode = 0;
    qint64 vehicle = 0; // mode 7: the vehicle the person is bound to

    void fill();
    // A double click on a data row: the mode's effect, then the window closes.
    void pick(int row) override;
};

} // namespace vessar::people
