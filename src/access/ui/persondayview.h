#pragma once
// Page " Показать расписание " beside the person card: the picked person's controllers and allowed
// intervals on one date. The host names the person of the people table's current row.
#include <QWidget>

#include <functional>

class QDateEdit;
class QPushButton;

namespace vessar::access {

class DayPlanner;

class PersonDayView : public QWidget {
    Q_OBJECT
public:
    explicit PersonDayView(QWidget* parent = nullptr);

    // The id of the person of the current row, empty when none.
    void setPersonSource(std::function<QString()> source) { personSource = std::move(source); }
    void onShow();
    // Another person on the card: nothing shown until "Показать" again.
    void clear();

private:
    std::function<QString()> personSource;
    QDateEdit* dateEdit;
    QPushButton* showButton;
    DayPlanner* planner;
};

} // namespace vessar::access
