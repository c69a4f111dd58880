#pragma once
// "Настройка фильтра" of the users table (TForm89): the column filters, slots 1 to 13 of the
// table's conditions. The dialog keeps no filter of its own: it shows the slots when it opens and
// writes them back when it closes with "Применить фильтр" or "Отменить фильтр".
#include "people/userfilters.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vessar::people {

class PeopleFilterDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeopleFilterDialog(QWidget* parent = nullptr);
    ~PeopleFilterDialog() override;

    // The dialog made at start-up (made now when there is none).
    static PeopleFilterDialog* instance();

    enum class Outcome { Applied, Cancelled, Closed };
    // Shows the dialog modally on the filters; Applied ("Применить фильтр") and Cancelled
    // ("Отменить фильтр") have written the fields into the slots.
    Outcome run(UserFilters& filters, QWidget* parent = nullptr);

    // Fills the fields from the slots / writes the slots from the fields.
    void LoadFilter();
    void SaveFilter();
    // "Очистить фильтр": every field and slots 1 to 13 emptied at once.
    void clearFilter();
    // The property captions on the labels of the four property fields.
    void svrename();

    // The department field's picker button (the registered picker).
    void onPickDepartment();
    // Ends as the buttons do (tests press them through these).
    void apply();
    void cancelFilter();

    QLineEdit* tabNumberField;   // f3_t1
    QLineEdit* surnameField;     // f3_t2
    QLineEdit* firstNameField;   // f3_t3
    QLineEdit* patronymicField;  // f3_t4
    QComboBox* positionList;     // ComboBox1
    QLineEdit* departmentField;  // f3_t6
    QToolButton* departmentButton;
    QLineEdit* propertyFields[4]; // sv_1 .. sv_4
    QLabel* propertyLabels[4];
    QComboBox* balanceOp;        // ComboBox3
    QDoubleSpinBox* balanceValue; // RxCalcEdit1
    QLineEdit* phoneField;       // Edit1
    QLineEdit* emailField;       // Edit2

private:
    QLineEdit* patternField(int slot) const;
    UserFilters* m_filters = nullptr;
    UserFilters m_scratch;
    qint64 m_departmentId = 0;
};

} // namespace vessar::people
