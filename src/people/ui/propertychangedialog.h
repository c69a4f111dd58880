#pragma once
// "Изменение свойства" (Tselectdateform): the property the group-processing wizard writes to every
// ticked person, and its new value, one editor at a time.
#include "people/groupactions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QTreeWidget;

namespace vessar::people {

class PropertyChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertyChangeDialog(QWidget* parent = nullptr);

    // The dialog's result when "Изменить" accepted the value.
    static constexpr int kAccepted = 100;

    // Showing: the property captions, "Должность" chosen, its editor prepared.
    void prepare();
    // Choosing a property: only its editor shown, prepared, with the focus.
    void onPropertyChosen(int index);
    // "Изменить": the department checks, then the dialog closes with 100.
    void onChange();

    GroupProperty property() const;
    // The value the callers write: an id for the position and the department (0: none), the text,
    // the balance as a number, the date.
    QVariant value() const;

    QComboBox* propertyList;      // "Свойство:"
    QComboBox* positionList;
    QLineEdit* departmentField;
    QTreeWidget* departmentTree;
    QLineEdit* textField;
    QDoubleSpinBox* balanceField;
    QDateEdit* dateField;
};

} // namespace vessar::people
