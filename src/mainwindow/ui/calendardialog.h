#pragma once
// "Календарь": a calendar opened from the status bar (not modal, stays on top; one instance).
// Fully opaque while active, translucent when another window is active.
#include <QDialog>

class QCalendarWidget;

namespace vessar::mainwindow {

class CalendarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalendarDialog(QWidget* parent = nullptr);
    static CalendarDialog* instance(QWidget* owner = nullptr);

    QCalendarWidget* calendar;

    // Turns the calendar to the month and year of `date`.
    void ShowMonthOf(const QDate& date);

protected:
    void changeEvent(QEvent* e) override;
};

} // namespace vessar::mainwindow
