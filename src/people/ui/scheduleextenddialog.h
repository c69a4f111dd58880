#pragma once
// "Продление графиков" (Tgraphupdate): this year's yearly schedule whose people the wizard extends,
// and next year's schedule they get.
#include <QDialog>

class QComboBox;

namespace vessar::people {

class ScheduleExtendDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScheduleExtendDialog(QWidget* parent = nullptr);

    static constexpr int kAccepted = 100;

    // Fills both lists (this year's and next year's schedules, by name, the first one chosen).
    void prepare(int year);

    QComboBox* thisYear;   // "Для пользователей с закреплённым графиком:"
    QComboBox* nextYear;   // "Закрепить график:"
};

} // namespace vessar::people
