#pragma once
// "Подразделения": the department picker of the person card, the people filter and the bulk
// actions on people. Lists every department under "ОРГАНИЗАЦИЯ", finds names as the operator
// types (200 ms after the last key, "i из n" with wrap-around) and returns the chosen one; the
// root clears the opener's field; a department outside the operator's filter cannot be chosen.
#include "people/ui/peoplehooks.h"

#include <QDialog>
#include <QVector>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vessar::people {

class DepartmentPickerWindow : public QDialog {
    Q_OBJECT
public:
    explicit DepartmentPickerWindow(QWidget* parent = nullptr);

    // Showing: the search reset, the tree rebuilt with `preselected` (0: none) selected.
    void prepare(qint64 preselected);
    // Runs the picker modally; the choice, nothing when cancelled.
    std::optional<PickedDepartment> pick(qint64 preselected);

    // "Выбрать" or a double click: closes with the choice unless nothing or a department outside
    // the filter is selected.
    void choose();
    // The search timer's work (public so that a test need not wait for it).
    void runSearch();
    void findNext();
    void findPrevious();
    void resetSearch();

    std::optional<PickedDepartment> chosen;

    QLineEdit* searchEdit;        // Edit47
    QPushButton* clearButton;
    QPushButton* nextButton;      // "Найти следующее вхождение"
    QPushButton* previousButton;  // "Найти предыдущее вхождение"
    QLabel* counter;              // "0 из 0"
    QTreeWidget* tree;
    QPushButton* chooseButton;    // "Выбрать"
    QPushButton* cancelButton;    // "Отмена"
    QTimer* searchTimer;

private:
    void onSearchTextChanged(const QString& text);
    void showMatch();
    void setSearchColor(bool missed);

    QVector<QTreeWidgetItem*> m_matches;
    int m_current = 0;
};

} // namespace vessar::people
