#pragma once
// Window TForm33: the people bound to an access scheme (mode 0), a yearly schedule (mode 1, with
// the replacement of that schedule) or a report schedule (mode 2, with its replacement); the list
// goes to an Excel workbook or to the print layer.
#include "access/boundpeople.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::access {

class BoundPeopleDialog : public QDialog {
    Q_OBJECT
public:
    BoundPeopleDialog(BoundMode mode, qint64 subjectId, QWidget* parent = nullptr);

    // The current year the replacements write (the next year is the one after).
    void setCurrentYear(int year) { currentYear = year; }

    void onCurrentChoiceChanged();
    void onReplaceSchedule();
    void onReplaceReportSchedule();
    void onExport();
    void onPrint();

private:
    void fill();

    BoundMode mode;
    qint64 subjectId;
    int currentYear;
    QVector<qint64> listed;
    vessar::ui::StringGrid* grid;
    QLabel* totalLabel;
    QWidget* schedulePanel;
    QComboBox* currentChoice;
    QComboBox* nextChoice;
    QPushButton* replaceButton;
    QWidget* reportPanel;
    QComboBox* reportChoice;
    QPushButton* replaceReportButton;
    QToolButton* exportButton;
    QToolButton* printButton;
};

// The rows of the print of the list: the fixed headers, then one line per person.
QVector<QStringList> BoundPeoplePrintRows(const vessar::ui::StringGrid& grid);
using BoundPeoplePrintHook = std::function<void(QWidget* parent, const QVector<QStringList>& rows)>;
void SetBoundPeoplePrintHook(BoundPeoplePrintHook hook);

// Opens TForm33 modally for the mode and subject; fills the hooks of the scheme and schedule pages.
void ShowBoundPeople(QWidget* parent, BoundMode mode, qint64 subjectId);
void RegisterBoundPeopleHooks();

} // namespace vessar::access
