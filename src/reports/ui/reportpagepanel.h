#pragma once
// The report page (Panel4_2, section 13 "Отчеты"), tab " Универсальный ": 1. the period, 2. the
// people (AdvStringGrid11, its filter TForm17, the quick search, the staff/guest switch), 3. the
// controllers (AdvStringGrid10, the access-scheme pick, the journal-only controllers), 4. the
// report list ComboBox9 with its options, and "Построить отчет". The page holds no SQL: the lists
// come from reports/reportlists.h, the checks from reports/reportselection.h, the runs from
// reportrun.h.
#include "reports/reportselection.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vessar::ui { class StringGrid; }
namespace vessar::session { class ConnectionThread; }

namespace vessar::reports {

class ReportPagePanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportPagePanel(QWidget* parent = nullptr);
    ~ReportPagePanel() override;

    // The section loader: the first tab, TForm17's fields cleared, the three lists reloaded,
    // CheckBox18 unticked.
    void OpenSection();

    void FillReportUserList();
    void FillReportDeviceLists();
    void FillReportTemplateList();
    void UpdateReportPeopleCount();
    void UpdateReportDeviceCount();
    // mode 1 first match from the start, 3 next, 2 previous; false when nothing was found.
    bool gridsearch_reportpeople(int col, int row, int mode);

    // The page's values as the builders read them (the people rows the filter shows).
    ReportPageInput input() const;
    // Whether a data row of the people list is shown (the filter on hides rows).
    bool peopleRowShown(int row) const;

    // Handlers.
    void onBuild();                  // AdvGlowButton60
    void onReportChosen(int index);  // ComboBox9Select
    void onTickAllPeople();          // AdvGlowButton58
    void onUntickAllPeople();        // AdvGlowButton69
    void onTickAllControllers();     // AdvGlowButton73
    void onUntickAllControllers();   // AdvGlowButton74
    void onJournalControllers();     // AdvGlowButton75
    void onSchemeChosen(int index);  // ComboBox95Select
    void onPeopleFilterDialog();     // AdvGlowButton71
    void onPeopleFilterToggled(bool on); // AdvGlowButton72
    void onPeopleKindCycle();        // AdvGlowButton147
    void onSpecialReport();          // AdvGlowButton153
    // makedllreport: runs the plug-in file of the folder "reports".
    void makedllreport(const QString& fileName);

    int peopleKind() const { return m_peopleKind; }

    QTabWidget* pager;
    QDateEdit* startDate;       // PlannerDatePicker5
    QLineEdit* startHour;       // AdvEdit1
    QLineEdit* startMinute;     // AdvEdit2
    QDateEdit* endDate;         // PlannerDatePicker6
    QLineEdit* endHour;         // AdvEdit3
    QLineEdit* endMinute;       // AdvEdit4
    // The period's labels: "Период с: ", the start time's colon, "по: ", the end time's colon.
    QLabel* startLabel;
    QLabel* startColon;
    QLabel* endLabel;
    QLabel* endColon;
    QCheckBox* openPeriods;     // CheckBox7
    QToolButton* archiveSwitch; // AdvGlowButton135
    vessar::ui::StringGrid* peopleGrid;     // AdvStringGrid11
    QLabel* peopleCount;        // Label376
    vessar::ui::StringGrid* controllerGrid; // AdvStringGrid10
    QLabel* controllerCount;    // Label375
    QComboBox* schemes;         // ComboBox95
    QComboBox* schemeControllers; // ComboBox96 (hidden)
    QComboBox* reportList;      // ComboBox9
    QCheckBox* skipEmpty;       // CheckBox18
    QCheckBox* noPageBreaks;    // CheckBox25
    QPushButton* buildButton;   // AdvGlowButton60
    QPushButton* specialButton; // AdvGlowButton153
    QPushButton* tickAllPeople, *untickAllPeople, *filterDialogButton;
    QToolButton* filterToggle;  // AdvGlowButton72
    QPushButton* peopleKindButton; // AdvGlowButton147
    QLineEdit* searchEdit;      // Edit69
    QPushButton* searchNext;    // AdvGlowButton99
    QPushButton* searchPrevious; // AdvGlowButton100
    QTimer fastsearch;
    QPushButton* tickAllControllers, *untickAllControllers;
    QToolButton* journalControllers; // AdvGlowButton75

private:
    void setPeopleTick(int row, bool on);
    void setControllerTick(int row, bool on);
    void resetSearch();
    QWidget* buildPeriodStep();
    QWidget* buildPeopleStep();
    QWidget* buildControllerStep();
    QWidget* buildReportStep();
    // The people and controller lists are read on a thread of its own (a scan of the whole
    // journal for the journal-only controllers), the page waiting with the window's loop running.
    std::unique_ptr<vessar::session::ConnectionThread> m_lists;
    int m_peopleKind = 0;
    int m_searchCol = -1; // Label182
    int m_searchRow = -1; // Label183
};

} // namespace vessar::reports
