#pragma once
// Page " Графики " of the section "Графики доступа" (and, with the report setup, of the section
// "Графики для отчетов"): the schedules by year, adding a schedule, and the year editor of twelve
// month calendars with its pages (editing, repeating, cloning, replacing, print, default flags,
// statistics).
#include "access/schedulehooks.h"
#include "access/schedulerules.h"
#include "access/schedulestore.h"
#include "access/ui/schedulepagessetup.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vessar::ui { class MonthCalendar; }

namespace vessar::access {

class SchedulesPage : public QWidget {
    Q_OBJECT
public:
    explicit SchedulesPage(QWidget* parent = nullptr, const SchedulePagesSetup& setup = AccessSchedulePages());

    // Rebuilds the schedule list and closes the editor.
    void loadgralist();
    // Opens item `item` of year section `section`.
    void openSchedule(int section, int item);

    // The open schedule (-1 when none) as the list's Tag holds it, and its days as shown.
    int openIndex() const { return m_tag; }
    const DayAssignments& days() const { return m_days; }
    OpenSchedule openSchedule() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildEditor(QWidget* editorHost);
    void closeEditor();
    void repaintCalendars();
    void onCalendarPressed(vessar::ui::MonthCalendar* calendar);
    void onDayPicked(vessar::ui::MonthCalendar* calendar, const QDate& date);
    void onModeChosen(int index);
    void onAddSchedule();
    void onSaveSchedule();
    void onClearSchedule();
    void onDeleteSchedule();
    void onRepeat();
    void onFill();
    void onReplace();
    void onEditorPageChanged(int page);
    void onPeriodChosen(int period);
    void onSectionFolded(QTreeWidgetItem* section);
    void onSectionUnfolded(QTreeWidgetItem* section);
    void onListItemClicked(QTreeWidgetItem* item);
    void selectOpenItem();
    void fitListPanel();
    void updateHookButtons();
    qint64 openId() const;
    QVector<int> sectionSizes() const;
    const ScheduleTables& tables() const { return *m_setup.tables; }

    SchedulePagesSetup m_setup;

    // left panel
    QWidget* listPanel;
    QSplitter* splitter;
    QTreeWidget* scheduleList;
    QListWidget* scheduleIds;
    QLabel* footer;
    QGroupBox* addBox;
    QLineEdit* newNameEdit;
    QSpinBox* newYearSpin;
    QPushButton* addButton;
    // editor
    QGroupBox* editorBox;
    std::array<vessar::ui::MonthCalendar*, 12> calendars{};
    QPushButton* clearButton;
    QPushButton* saveButton;
    QPushButton* deleteButton;
    QPushButton* peopleButton;
    QTabWidget* editorPager;
    QLabel* pickedLabel;
    QComboBox* modeCombo;
    QComboBox* hiddenIds;    // the mode list's ids, colours and codes at the same index
    QComboBox* hiddenColors;
    QComboBox* hiddenCodes;
    QSpinBox* repeatDaysSpin;
    QSpinBox* repeatTimesSpin;
    QPushButton* repeatButton;
    QLabel* repeatPickedLabel;
    QComboBox* sourceCombo;
    QComboBox* sourceIds;
    QSpinBox* shiftSpin;
    QPushButton* fillButton;
    QComboBox* replaceFromCombo;
    QComboBox* replaceToCombo;
    QPushButton* replaceButton;
    QPushButton* printButton;
    QCheckBox* employeesDefaultCheck;
    QCheckBox* guestsDefaultCheck;
    QComboBox* periodCombo;
    QLabel* workDaysLabel;
    QLabel* workHoursLabel;
    QLabel* freeDaysLabel;
    QLabel* freeHoursLabel;
    QLabel* lastCalendarLabel;

    // state
    int m_tag = -1;
    QString m_hint;
    int m_year = 0;
    QVector<EditorMode> m_modes;
    QVector<qint64> m_sourceIds;
    DayAssignments m_days;
    QDate m_picked;
    QMap<int, int> m_minutesOfMode; // mode index -> minutes per day
    bool m_updatingList = false;
};

} // namespace vessar::access
