#pragma once
// "Настройка фильтра" of the event journal: the controllers to search (ticked list with a quick
// search), surname and first-name parts, the event kind and the kind of person. Made once on
// first use and kept, so its contents stay between searches.
#include "monitoring/journalquery.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace vessar::monitoring {

class JournalFilterDialog : public QDialog {
    Q_OBJECT
public:
    // controllers: the list the operator may see, in name order (all ticked).
    JournalFilterDialog(const QList<JournalController>& controllers, QWidget* parent = nullptr);

    // The filter as the controls hold it.
    JournalFilter filter() const;

    void onTickAll();
    void onUntickAll();
    void onClear();
    void onQuickSearchChanged(const QString& text);
    void onQuickSearchTimer();

    QListWidget* controllerList;   // CheckListBox1 (the id of each item in its user data, ListBox1)
    QLineEdit* quickSearchEdit;    // Edit2
    QPushButton* tickAllButton;    // AdvGlowButton58
    QPushButton* untickAllButton;  // AdvGlowButton69
    QLineEdit* surnameEdit;        // Edit3
    QLineEdit* firstNameEdit;      // Edit1
    QComboBox* eventKindBox;       // ComboBox67
    QComboBox* personTypeBox;      // ComboBox1
    QPushButton* okButton;         // AdvGlowButton78
    QPushButton* clearButton;      // AdvGlowButton79
    QTimer* quickSearchTimer;      // Timer1, 500 ms

private:
    void setAllTicks(bool on);
};

} // namespace vessar::monitoring
