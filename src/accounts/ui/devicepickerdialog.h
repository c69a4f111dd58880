#pragma once
// "Выбор устройства": the check list of every controller from which the accounts section takes a
// device list (one instance, shown modally).
#include "accounts/ui/pickerdialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace vessar::accounts {

// The device lists of the accounts section the picker serves.
enum class DevicePickerMode : quint8 {
    None = 0,
    AnalystAdd = 20,     // analyst list of the add page
    PersonnelAdd = 21,   // personnel-officer list of the add page
    AnalystEdit = 22,    // analyst list of the edit page
    PersonnelEdit = 23,  // personnel-officer list of the edit page
    ObserverStatus = 24, // the hidden observer status list of the edit page
};

class DevicePickerDialog : public PickerDialog<DevicePickerDialog> {
    Q_OBJECT
public:
    explicit DevicePickerDialog(QWidget* parent = nullptr);

    // Set by the caller before showing: the list the result goes to and the ids ticked at the
    // start ("id," ...).
    DevicePickerMode mode = DevicePickerMode::None;
    QString currentDevices;

    // What "Применить" took: the ids of the ticked items, each followed by ","; their item texts;
    // their number. Cleared at every showing.
    QString resultText;
    QStringList resultItems;
    int resultCount = 0;

    QListWidget* deviceList;
    QPushButton* applyButton;      // "Применить"
    QPushButton* cancelButton;     // "Отмена"
    QPushButton* checkAllButton;   // "Отметить все"
    QPushButton* uncheckAllButton; // "Снять все отметки"

    // Fills the list from fb_dvs (main connection) and ticks the items of currentDevices.
    void fill();
    void onCheckAll();
    void onUncheckAll();
    // Takes the ticked items in list order and closes with OK.
    void onApply();
};

} // namespace vessar::accounts
