#pragma once
// The person card's first page, " Cвойства пользователя ": the person's own fields (number,
// names, position, department, the four properties, type, web login and password, balance, phone,
// e-mail) and the read-only further properties, as the users table's row gives them and as the
// save reads them.
#include "people/personcard.h"

#include <QVector>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vessar::people {

class CardFieldsPage : public QWidget {
    Q_OBJECT
public:
    explicit CardFieldsPage(QWidget* parent = nullptr);

    // The fields of the users table's row (the stored password shows as a mask); number and type
    // locked for a guest of the guest pass office. Position, department and the further properties
    // come apart (they read the database).
    void showRow(const QStringList& row);
    // The position list anew, `selectedId` chosen (empty: none).
    void fillPositions(const QString& selectedId);
    // The further properties of the person.
    void showDopValues(const QString& personId);
    void setDepartment(const QString& name, const QString& id);
    // The department picker over `parent`, preselecting the card's department unless adding.
    void pickDepartment(QWidget* parent, bool adding);
    // Every field empty, no position, no type.
    void clear();
    // The fields as the save reads them.
    PersonFields values() const;
    // Control characters go from the fields too, as the operator sees what is stored.
    void stripControlChars();
    // The field a refusal is about (nullptr for none).
    QWidget* fieldWidget(CardField field) const;

    QLineEdit* idField;          // Edit5 (hidden)
    QLineEdit* tabNumber;        // Edit11
    QLineEdit* surname;          // Edit12
    QLineEdit* firstName;        // Edit13
    QLineEdit* patronymic;       // Edit14
    QComboBox* position;         // ComboBox1 (ComboBox2: the ids as item data)
    QLineEdit* department;       // UnitAdvEditBtn2
    QToolButton* departmentButton;
    QLineEdit* departmentId;     // Edit55 (hidden)
    QLineEdit* props[4];         // Edit36 .. Edit39
    QLabel* propLabels[4];
    QComboBox* userType;         // ComboBox19
    QLineEdit* webLogin;         // Edit92
    QLineEdit* webPassword;      // Edit93
    QLineEdit* storedDigest;     // Edit94 (hidden)
    QDoubleSpinBox* balance;     // RxCalcEdit1
    QLineEdit* phone;            // Edit107
    QLineEdit* email;            // Edit108
    QVector<QLineEdit*> dopEdits; // dopsvvoedit + n

signals:
    void departmentRequested(); // UnitAdvEditBtn2ClickBtn

private:
    void onPasswordEdited(const QString& text); // Edit93Change
    QLineEdit* limitedEdit(const char* name, int maxLength);

    bool m_loadingPassword = false;
};

} // namespace vessar::people
