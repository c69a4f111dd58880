#pragma once
// "Редактирование ключа" (TForm23): one key of a person changed from the person's access page
// without leaving the person card: expiry, pass limit, comment and the blocked flag. The caller
// gives the key as its access grid shows it.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vessar::keys {

class KeyEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyEditDialog(QWidget* parent = nullptr);

    // Loads the key shown as `keyCell` (the facility-card text while that view is on); false when
    // the cell is empty or the key is not in the directory: the dialog is then not to be shown.
    bool load(const QString& keyCell);

    QLabel* keyLabel;
    QDateEdit* datePicker;
    QSpinBox* hourSpin;
    QSpinBox* minuteSpin;
    QCheckBox* noExpiryBox;
    QSpinBox* limitSpin;
    QCheckBox* unlimitedBox;
    QLineEdit* commentEdit;
    QCheckBox* blockedBox;
    QPushButton* saveButton;
    QPushButton* cancelButton;

    void onSave();
    void onNoExpiryClicked();
    void onUnlimitedClicked();

private:
    QString m_signedKey; // the key number as signed decimal text; empty when none is loaded
};

} // namespace vessar::keys
