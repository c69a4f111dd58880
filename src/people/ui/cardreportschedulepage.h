#pragma once
// The person card's " График для отчетов " page: the schedule the reports read for the person.
#include <QWidget>

class QComboBox;

namespace vessar::people {

class CardReportSchedulePage : public QWidget {
    Q_OBJECT
public:
    explicit CardReportSchedulePage(QWidget* parent = nullptr);

    // The list of report schedules anew.
    void fill();
    // The list with the person's schedule chosen (none: the first item).
    void load(const QString& personId);
    // A new person's list: the default schedule chosen for an employee, the first item otherwise.
    void prepareNew(bool guest);
    // The chosen schedule's id as the save writes it ("0": none) and its year.
    QString chosenId() const;
    int chosenYear() const;

    QComboBox* reportSchedule; // ComboBox21
};

} // namespace vessar::people
