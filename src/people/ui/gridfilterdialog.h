#pragma once
// "Настройка фильтра" of a fully loaded people grid (TForm17): fields whose texts become the
// conditions of the grid's client-side filter (platform/ui/gridfilter.h). Mode 11 filters the
// people list of the reports section. The fields stay between openings until "Очистить" or the
// opening of the users or reports section clears them.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace vessar::people {

class GridFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFilterDialog(QWidget* parent = nullptr);
    ~GridFilterDialog() override;

    // The mode of the report people list ("AdvStringGrid11" of the reports section).
    static constexpr int kReportPeopleMode = 11;

    // The opener of any grid registered for `mode` (SetFilterGridSource): the dialog, made on
    // first use, set to the mode and shown modally.
    static void open(int mode, QWidget* parent);

    // The dialog if it was made; nullptr before its first use.
    static GridFilterDialog* existing();
    // The dialog, made on first use (mode 11).
    static GridFilterDialog* instance();

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

    // "ОК": the conditions of the fields into the grid of the mode, then close.
    void onOk();
    // "Очистить": every field, the id list and the kept name emptied; the grid is not touched.
    void clearAll();
    // The department field's button: shows the department tree.
    void showDepartmentTree();
    // "Выбрать подразделение": the selected department with the departments below it.
    void chooseDepartment();
    // The small button beside the department field.
    void clearDepartment();
    void svrename();

    // The grid columns of the fields in a mode (mode 11: the report people list).
    struct Columns {
        int tabNumber, surname, firstName, patronymic, position, departmentIds, departmentName;
        int properties[4];
    };
    static Columns columnsOf(int mode);

    QLineEdit* tabNumberField;   // f3_t1
    QLineEdit* surnameField;     // f3_t2
    QLineEdit* firstNameField;   // f3_t3
    QLineEdit* patronymicField;  // f3_t4
    QLineEdit* positionField;    // f3_t5
    QLineEdit* departmentField;  // f3_t6
    QLineEdit* propertyFields[4]; // sv_1 .. sv_4
    QLabel* propertyLabels[4];
    QLineEdit* departmentIds;    // Edit1 (hidden)
    QLineEdit* departmentName;   // Edit2 (hidden)
    QTreeWidget* departmentTree; // TreeView3
    QPushButton* chooseButton;   // "Выбрать подразделение"
    QToolButton* treeButton;
    QLabel* legend;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setDepartmentColour(bool chosen);
    void hideTree();
    int m_mode = 11;
};

} // namespace vessar::people
