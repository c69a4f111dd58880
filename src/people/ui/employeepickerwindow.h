#pragma once
// "Выбор сотрудника": the employees (no guests) the operator may see, with the grid search; a
// double click on a row picks the person for the opener's mode (3 and 5: the deviation documents'
// employee fields through a target; 7: bound to a vehicle).
#include <QDialog>

#include <functional>

class QLineEdit;
class QTimer;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

struct PickedEmployee {
    qint64 id = 0;
    QString fullName; // surname, first name and patronymic joined by single blanks
};

class EmployeePickerWindow : public QDialog {
    Q_OBJECT
public:
    explicit EmployeePickerWindow(QWidget* parent = nullptr);

    // Where modes 3 and 5 write the pick (the deviation documents section sets it).
    static void SetEmployeeTarget(int mode, std::function<void(const PickedEmployee&)> target);

    int mode = 0;
    qint64 vehicle = 0; // mode 7: the vehicle the person is bound to

    void fill();
    // A double click on a data row: the mode's effect, then the window closes.
    void pick(int row);

    vessar::ui::StringGrid* grid; // AdvStringGrid5
    QLineEdit* searchEdit;        // Edit47
    QTimer* searchTimer;
    QToolButton* nextButton;
    QToolButton* previousButton;
};

} // namespace vessar::people
