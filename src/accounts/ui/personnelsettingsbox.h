#pragma once
// The settings box of a personnel officer (dop2_new on the add page, dop2_edt on the edit page):
// "Запретить загрузку данных в контроллеры:", on the edit page "Перемещать пользователей в
// архивную таблицу при удалении:", and the departments and devices lists.
#include <QGroupBox>

class QComboBox;

namespace vessar::accounts {

class AccountScopeLists;
class AccountsPageHost;
struct AccountRightsBoxes;

class PersonnelSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    PersonnelSettingsBox(bool edit, const AccountsPageHost& host);

    // The choosers to their first items, the lists empty.
    void Reset();
    // The choosers from an account's u_set and u_set3 (the lists are loaded on their own).
    void Load(const QString& uSet, const QString& uSet3);
    // The load prohibition and the archiving mode (0 on the add page).
    void ReadInto(AccountRightsBoxes& boxes) const;

    QComboBox* loadProhibitionChooser = nullptr;
    QComboBox* archiveModeChooser = nullptr; // archiving on deletion, edit page only
    AccountScopeLists* lists = nullptr;
};

} // namespace vessar::accounts
