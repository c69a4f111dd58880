#pragma once
// "Пользователи" (TForm92), the group-processing wizard of the users section: step 1 states a
// filter and an additional condition, step 2 lists the people it yields for ticking, step 3 runs
// one action on the ticked people (export, passes, deletion, a property, next year's schedules).
#include "people/groupactions.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace vessar::ui { class StringGrid; }

namespace vessar::people {

class GroupActionsWizard : public QDialog {
    Q_OBJECT
public:
    explicit GroupActionsWizard(QWidget* parent = nullptr);
    // The window of the users section, made on first use and kept.
    static GroupActionsWizard* instance(QWidget* parent = nullptr);

    // The closing result that asks the opener to reload the users table.
    static constexpr int kRetry = 4;

    enum Action { ExportAction = 0, PassesAction, DeleteAction, PropertyAction, ScheduleAction };

    int wizardStep = 1;
    int wizardLastStep = 3;
    bool wizardChanged = false;

    // FormShow: WizardChanged cleared, the current step shown with reload.
    void prepare();
    void showpanel(int step, bool reload);
    void onNext();       // "Далее"
    void onPrev();       // "Назад"
    void onFinish();     // "Выполнить"
    void onTickAll();    // "Отметить все"
    void onUntickAll();  // "Снять все отметки"
    void toggleRow(int row);
    int tickCount() const { return m_tickCount; }
    QString counterText() const;
    // The filter as the first step's fields state it (texts cleaned into their fields first).
    GroupFilter currentFilter();

    // Seams of the actions that open other windows; tests replace them. Each gets the wizard as
    // parent. The property dialog returns its result (100: accepted) and fills property/value; the
    // schedule dialog returns its result and the two schedule ids (0: none chosen).
    std::function<void(const QList<QStringList>& rows, QWidget* parent)> printPasses;
    std::function<int(QWidget* parent, GroupProperty* property, QVariant* value)> askProperty;
    std::function<int(QWidget* parent, int year, qint64* from, qint64* to)> askSchedules;
    // The clock's year (the schedule extension works on this year and the next).
    std::function<int()> currentYear;

    QLabel* title;
    QWidget* stepPanels[3];
    // step 1
    QCheckBox* lineTicks[kGroupFilterLines];
    QLineEdit* textFields[kGroupFilterLines];  // null for position, department and balance
    QToolButton* negations[kGroupFilterLines]; // null for the balance
    QComboBox* positionList;
    QLineEdit* departmentField;
    QToolButton* departmentButton;
    qint64 departmentId = 0;
    bool departmentChosen = false;
    QComboBox* balanceOp;
    QDoubleSpinBox* balanceValue;
    QButtonGroup* extraGroup;
    // step 2
    QLabel* counter;
    vessar::ui::StringGrid* grid;       // the list
    vessar::ui::StringGrid* exportGrid; // its hidden twin
    // step 3
    QLabel* actionCounter;
    QListWidget* actions;
    QProgressBar* progress;
    // bottom
    QPushButton* prevButton;
    QPushButton* nextButton;
    QPushButton* finishButton;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilterStep();
    QWidget* buildListStep();
    QWidget* buildActionStep();
    void onChooseDepartment();
    void clearLine(int line);
    void reloadList();
    void updateCounter();
    void setBusy(bool busy);
    QList<int> tickedRows() const;
    // Each action returns its note, or nothing when it ended without the closing box.
    // Starts the workbook's job (written on a worker behind its progress panel; its end is told
    // by announceDone): nothing to tell yet.
    std::optional<QString> exportList();
    // "Действие с пользователями успешно выполнено." with the action's note.
    void announceDone(int action, const QString& note);
    std::optional<QString> printList();
    std::optional<QString> deleteTicked();
    std::optional<QString> changeProperty();
    std::optional<QString> extendSchedules();

    void showDbError(const char* what, const QString& whatFailed, const vessar::db::DbError& e,
                     const QStringList& passedOver = {});
    // "Фамилия Имя" of each person from the list (the id when not listed).
    QStringList namesOf(const QVector<qint64>& people) const;

    int m_tickCount = 0;
    bool m_busy = false;
};

// "Групповая обработка" of the users section: the wizard from step 1; when it closes after a
// deletion or a property change, the card is cleared and the users table reloaded. The runner,
// when set, stands in for the modal loop (tests) and returns the closing result.
void OpenGroupActions(QWidget* sectionPanel);
void SetGroupActionsRunner(std::function<int(GroupActionsWizard*)> runner);

} // namespace vessar::people
