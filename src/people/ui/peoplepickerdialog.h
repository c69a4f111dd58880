#pragma once
// "Выбор пользователей" (TForm10): the modal list in which the operator ticks people for one of the
// picker's modes (people/peoplepicker.h); the mode decides the list, the ticks it starts with and
// what "Применить" does. Openers go through OpenPeoplePicker (peoplepickerservice.h).
#include "people/peoplepicker.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

// What the opener of a mode hands in.
struct PickerInput {
    QString mode;
    qint64 currentPerson = 0;     // rep, sd3
    QString precheck;             // hst: the owner list ("*": read it); dops3_*: the account's ids
    QString controllerId;         // hst, with or without colons
    int accessNumber = 1;         // sd3: the access selected on the card
    QVector<AccessTemplate> templates; // sd3: the scheme lines of that access
    QString reportYear;           // rep: year of the card's report schedule (empty: none chosen)
    QString reportSchedule;       // rep: its schedule id
    QStringList keyTexts;         // gkey: the ticked keys of the batch list, in list order
};

// What "Применить" handed back.
struct PickerResult {
    bool applied = false;  // the mode finished and the picker closed
    QString text;          // sms: the addresses; hst: "id,id"; dops3_*: the ids one after another
    int count = 0;         // ticked people
    // gkey: the places (in the keys handed in, ascending) of the keys written; only they leave the
    // batch list. A key kept back (its person deleted on another workstation, its block rolled
    // back) is not among them and stays for another try.
    QVector<int> keysGiven;
    bool keysTried = false; // gkey: the batch ran (the batch list must be rebuilt)
};

class PeoplePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit PeoplePickerDialog(QWidget* parent = nullptr);

    // Prepares the window for the input's mode (FormShow steps 1-7); the list is read again.
    void prepare(const PickerInput& input);
    const PickerResult& result() const { return m_result; }

    // ---- handlers --------------------------------------------------------------------------
    void onTickAll();       // "Отметить все"
    void onUntickAll();     // "Снять все отметки"
    void onApplyFilter();   // "Применить фильтр"
    void onClearFilter();   // "Очистить фильтр"
    void onShowDepartmentTree();
    void onChooseDepartment();
    void onClearDepartment();
    void onApply();         // "Применить"
    void onPrintPasses();   // "Печать пропусков": one pass per ticked person

    int tickedCount() const;
    int shownCount() const;
    QString counterText() const;

    vessar::ui::StringGrid* grid;   // AdvStringGrid4
    QLabel* modeLabel;              // Label5 (hidden)
    QLabel* counter;
    QWidget* filterPanel;
    QPushButton* filterToggle;
    QLineEdit* filterFields[6];     // f2_t1 .. f2_t6 (f2_t6: department)
    QLineEdit* propertyFields[4];
    QLabel* propertyLabels[4];
    QLineEdit* departmentId;        // hidden
    QLineEdit* departmentName;      // hidden
    QTreeWidget* departmentTree;    // TreeView3
    QPushButton* chooseDepartment;  // AdvGlowButton5
    QLabel* legend;
    QWidget* accessPanel;           // the access choice panel of sd3
    QRadioButton* onlyAccess;
    QRadioButton* allAccesses;
    QRadioButton* newAccess;
    QSpinBox* accessNumber;
    QProgressBar* progress;
    QPushButton* passButton;        // "Печать пропусков"
    // Runs the pass print window over the ticked rows (tests answer it without a modal loop).
    std::function<void(const QList<QStringList>& rows, QWidget* parent)> printPasses;

    void svrename();
    // The gkey information box comes 100 ms after the list is shown; a picker closed or left
    // before that (or driven without its window) shows none.
    void cancelInfoBox();
    void done(int result) override;

private:
    void updateCounter();
    void setDepartmentChosen(bool chosen);
    QVector<int> tickedRows() const;
    bool applyAccessSchemes(const QVector<int>& rows);
    bool applyReportSchedule(const QVector<int>& rows);
    void applyBatchKeys(const QVector<int>& rows);
    void setBusy(bool busy);
    void showProgress(int done);
    void failedWrite(const char* what, const vessar::db::DbError& e, const QString& whatFailed, const QStringList& passedOver);
    // What a copy stopped by an error says it did: `partly` with the counts, or that nothing was saved.
    static QString failedCopyText(const QString& partly, const PeopleWritten& written, int total);
    // "Фамилия Имя" of each person from the list (the id when not listed).
    QStringList namesOf(const QVector<qint64>& people) const;

    PickerInput m_input;
    PickerResult m_result;
    QVector<int> m_keyPlaces; // gkey: per key text still to give, its place in the keys handed in
    QTimer* m_gkeyInfo = nullptr;
};

} // namespace vessar::people
