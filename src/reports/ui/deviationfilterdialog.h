#pragma once
// "Настройка фильтра" of the deviation documents: a condition per field in the grid filter's
// syntax, put on the documents grid's columns by "OK". The department is chosen in a tree and
// stands for itself and every department below it. The dialog is made once and keeps its fields.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::reports {

class DeviationFilterDialog : public QDialog {
    Q_OBJECT
public:
    DeviationFilterDialog(vessar::ui::StringGrid* documents, QWidget* parent = nullptr);

    // "OK": the conditions onto the grid (whose filter stays on or off as it was), then closes.
    void onOk();
    // "Очистить": every field empty.
    void onClear();
    // The department field's button: the tree in place of the help list.
    void onShowTree();
    // "Выбрать подразделение": the selected department (not the root) with its sub-departments.
    void onPickDepartment();
    // The small clear button of the department field.
    void onClearDepartment();

    // The department ids of the condition: the chosen one, then its descendants, "^"-joined.
    QString departmentIds() const { return m_departmentIds; }

    QLineEdit* type;
    QLineEdit* surname;
    QLineEdit* firstName;
    QLineEdit* patronymic;
    QLineEdit* number;
    QLineEdit* department;       // read-only: the chosen department's name
    QToolButton* departmentButton;
    QToolButton* departmentClear;
    QDateEdit* startFrom;        // "Начало:" ">="; its minimum date stands for "no date"
    QDateEdit* endUntil;         // "Окончание:" "<="
    QLineEdit* extra;
    QLineEdit* comment;
    QLabel* help;                // the condition syntax
    QTreeWidget* tree;           // the departments, ids in the items' data
    QPushButton* pickDepartment; // "Выбрать подразделение"

protected:
    // An empty date field opens its calendar at today's month.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHelp();
    void setDepartmentColour(bool chosen);
    static QString dateText(const QDateEdit* edit);

    vessar::ui::StringGrid* m_documents;
    QString m_departmentIds;
    QString m_departmentName;
};

} // namespace vessar::reports
