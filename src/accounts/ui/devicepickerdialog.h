#pragma once
// "Выбор устройства": the check list of every controller from which the accounts section takes a
// device list (one instance, shown modally).
#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

class DevicePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DevicePickerDialog(QWidget* parent = nullptr);
    // The one window, made on first use.
    static DevicePickerDialog* instance(QWidget* owner = nullptr);

    // Set by the caller before showing: the list the result goes to (20 analyst list of the add
    // page, 21 personnel-officer list of the add page, 22 analyst list of the edit page, 23
    // personnel-officer list of the edit page, 24 the hidden observer status list of the edit
    // page) and the ids ticked at the start ("id," ...).
    quint8 Mode = 0;
    QString CurrentDevices;

    // What "Применить" took: the ids of the ticked items, each followed by ","; their item texts;
    // their number. Cleared at every showing.
    QString ResultText;
    QStringList ResultItems;
    int ResultCount = 0;

    QListWidget* CheckListBox1;
    QPushButton* ApplyButton;      // "Применить"
    QPushButton* CancelButton;     // "Отмена"
    QPushButton* CheckAllButton;   // "Отметить все"
    QPushButton* UncheckAllButton; // "Снять все отметки"

    // Fills the list from fb_dvs (main connection) and ticks the items of CurrentDevices.
    void FormShow();
    void CheckAllClick();
    void UncheckAllClick();
    // Takes the ticked items in list order and closes with OK.
    void ApplyClick();

protected:
    void showEvent(QShowEvent* e) override;
};
