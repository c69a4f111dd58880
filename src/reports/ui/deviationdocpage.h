#pragma once
// The fields of a deviation document, as the create page and the edit page of the section show
// them: the type list, the employee with the picker's button, the number, the period and its day
// count kept in step, the minutes per day or "по графику", the additional text and the comment.
// The edit page adds the time of the last change and its author.
#include "reports/deviationdocrules.h"
#include "reports/deviationdocstore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace vessar::reports {

class DeviationDocPage : public QWidget {
    Q_OBJECT
public:
    // The documented names of the page's type list, employee field and hidden employee id.
    struct Names {
        const char* typeList;
        const char* employee;
        const char* employeeId;
    };
    DeviationDocPage(const Names& names, bool editPage, QWidget* parent = nullptr);

    // Refills the type list (no type chosen afterwards).
    void setTypes(const QVector<DeviationType>& types);
    bool hasTypes() const;
    // The page as a new document starts: no type, no employee, today for one day, "по графику".
    void reset(const QDate& today);
    // Shows a listed document (its grid row's texts); the type rule follows.
    void showDocument(const QStringList& cells);
    void setEmployee(qint64 id, const QString& names);
    // What the fields hold.
    DeviationDocFields fields() const;

    // The rules of the controls (run by their signals; public for the section's tests).
    void onTypeChanged();
    void onScheduleClicked(bool ticked);
    void onDateChanged();
    void onDaysChanged(int days);

    QComboBox* typeList;
    QLineEdit* employee;       // read-only: the names of the chosen employee
    QLabel* employeeId;        // hidden
    QToolButton* employeeButton;
    QLineEdit* number;
    QDateEdit* start;
    QDateEdit* end;
    QSpinBox* days;
    QSpinBox* hours;
    QSpinBox* minutes;
    QCheckBox* bySchedule;     // "по графику"
    QLineEdit* extra;          // "Дополнительно:"
    QPlainTextEdit* comment;   // "Комментарий:"
    QLabel* changed = nullptr; // edit page: "Дата изменения документа:"
    QLabel* author = nullptr;  // edit page: "Автор документа:"

signals:
    // The employee button was pressed.
    void employeeWanted();

private:
    void setTimeFieldsEnabled(bool on);
    void showPeriod(const DocumentPeriod& p);
    bool m_coupling = false;
};

} // namespace vessar::reports
