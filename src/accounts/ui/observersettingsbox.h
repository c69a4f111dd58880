#pragma once
// The settings box of an observer (dop3_new on the add page, dop3_edt on the edit page):
// "Показывать окно подтверждения доступа:" with its "График:", "Область действия:" with the people
// button (the people picker of AccountsPageHost), "Дополнительно выводить в окно подтверждения
// доступа:" and "Настройка прав на контроллеры" (ControllerRightsDialog). The status chooser and
// its count button are kept hidden: the status is carried unchanged.
#include <QChar>
#include <QGroupBox>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessar::accounts {

class AccountsPageHost;
struct AccountRightsBoxes;

class ObserverSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    ObserverSettingsBox(bool edit, const AccountsPageHost& host);

    void onConfirmModeChanged();
    void onScopeChanged();
    void onPickPeople();
    void onStatusChanged();    // hidden status chooser, edit page
    void onStatusDevices();    // its hidden count button: DevicePickerDialog for the status list
    void onControllerRights(); // "Настройка прав на контроллеры"

    // Every chooser to its start, no people, no applied rights.
    void Reset();
    // The box from an account's login, u_set, u_set2 and u_set3 (edit page).
    void Load(const QString& login, const QString& uSet, const QString& uSet2, const QString& uSet3);
    void ReadInto(AccountRightsBoxes& boxes) const;

    QComboBox* statusChooser = nullptr; // (hidden)
    QPushButton* statusCount = nullptr; // (hidden)
    QString statusDeviceIds;            // its id list
    QComboBox* confirmModeChooser = nullptr;
    QLabel* scheduleLabel = nullptr;
    QComboBox* scheduleChooser = nullptr;
    QComboBox* scheduleIds = nullptr; // (hidden)
    QLabel* scopeLabel = nullptr;
    QComboBox* scopeChooser = nullptr;
    QPushButton* peopleButton = nullptr; // people count
    QLineEdit* personIds = nullptr;      // person ids (hidden)
    QComboBox* extraItemChooser = nullptr;
    QPushButton* rightsButton = nullptr;
    QString rightsText; // what the rights window applied
    bool rightsEdited = false;

private:
    void fillSchedules();
    void updatePeopleButton(bool enabled);

    bool m_edit;
    const AccountsPageHost& m_host;
    QChar m_status = QLatin1Char('0'); // c1 of the loaded row, kept through a save
};

} // namespace vessar::accounts
