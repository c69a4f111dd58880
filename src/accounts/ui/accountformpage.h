#pragma once
// What the two pages of the accounts section share: "Логин:", the password and its confirmation,
// "Тип учетной записи:", the hidden key field, and the settings box (" Дополнительные настройки ")
// of the chosen type: PersonnelSettingsBox, ObserverSettingsBox or AnalystSettingsBox. The pages
// themselves are NewAccountPage and AccountEditPage; each adds its buttons under the boxes.
#include <QWidget>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessar::accounts {

class AccountScopeLists;
class AccountsPageHost;
class AnalystSettingsBox;
class ObserverSettingsBox;
class PersonnelSettingsBox;
struct AccountEdit;
struct AccountRightsBoxes;

class AccountFormPage : public QWidget {
    Q_OBJECT
public:
    void onTypeChanged(); // type chooser: the box of the chosen type shows
    void onKeyClear();    // the key's clear button

    // Every field empty, the first type chosen, every box back to its start and hidden.
    void Reset();
    // The lists of the personnel officer's box or of the analyst's box.
    AccountScopeLists* scopeLists(bool personnel) const;

    QLineEdit* loginEdit = nullptr;        // "Логин:"
    QLineEdit* passwordEdit = nullptr;     // "Пароль:" / "Новый пароль:"
    QLineEdit* confirmationEdit = nullptr; // "Подтверждение пароля:"
    QComboBox* typeChooser = nullptr;      // "Тип учетной записи:"
    QLabel* keyLabel = nullptr;            // "Авторизация по ключу:" (hidden)
    QLineEdit* keyEdit = nullptr;          // key (hidden)
    QPushButton* keyClearButton = nullptr; // (hidden)
    PersonnelSettingsBox* personnelBox = nullptr;
    ObserverSettingsBox* observerBox = nullptr;
    AnalystSettingsBox* analystBox = nullptr;

protected:
    AccountFormPage(bool edit, const AccountsPageHost& host);

    // Lays the page out: the fields and the boxes scroll, the key row and `buttons` stay in view
    // below them.
    void layOut(QHBoxLayout* buttons);
    // The login, the passwords, the key and what the rights window applied.
    void readFields(AccountEdit& e) const;
    // The rights texts of e.type composed from the page's boxes.
    void composeRights(AccountEdit& e) const;

private:
    AccountRightsBoxes readBoxes() const;

    bool m_edit;
    QGridLayout* m_fields;
};

} // namespace vessar::accounts
