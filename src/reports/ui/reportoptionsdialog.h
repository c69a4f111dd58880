#pragma once
// "Дополнительные параметры" (TForm26): the options of three reports, one panel each, shown by
// the report list position (1 Panel5 number format, 11 Panel2 T-13, 12 Panel1 detailed range).
// One dialog lives for the program's life, so every option keeps its last state; nothing is
// stored in settings. The detailed report's layout reads CheckBox1 and the slider through
// detailed().
#include "reports/reportoptions.h"

#include <QDialog>

#include <any>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vessar::ui { class RangeSlider; }

namespace vessar::reports {

class ReportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog, made on first use as a window of `owner`'s main window.
    static ReportOptionsDialog* instance(QWidget* owner = nullptr);
    // The dialog if made; nullptr before.
    static ReportOptionsDialog* existing();

    // Shows the panel of the position modally; the panel's options when "Построить отчет" was
    // pressed (PresenceByDaysOptions, TimesheetOptions or DetailedOptions), nothing on "Отмена".
    std::optional<std::any> ask(int position);
    // Makes the panel of the position the visible one (1, 11, 12; others show none).
    void showPanelFor(int position);

    PresenceByDaysOptions presenceByDays() const;
    TimesheetOptions timesheet() const;
    DetailedOptions detailed() const;

    // "c 09:00" / "по 18:00" of a slider position.
    static QString positionTime(int position);

    QWidget* panel5;  // presence by days
    QWidget* panel2;  // T-13
    QWidget* panel1;  // detailed
    QRadioButton* mathFormat;      // RadioButton3
    QRadioButton* classicFormat;   // RadioButton4
    QPushButton* buildByDays;      // AdvGlowButton4
    QPushButton* cancelByDays;     // AdvGlowButton5
    QCheckBox* excludeOffSchedule; // CheckBox2
    QCheckBox* noOvertime;         // CheckBox3 (never visible)
    QCheckBox* banMorning;         // CheckBox5
    QCheckBox* banBreaks;          // CheckBox7
    QCheckBox* banEvening;         // CheckBox6
    QSpinBox* addedMinutes;        // SpinEdit1
    QComboBox* addedPer;           // ComboBox1
    QCheckBox* firstLastOnly;      // CheckBox4
    QPushButton* buildTimesheet;   // AdvGlowButton1
    QPushButton* cancelTimesheet;  // AdvGlowButton2
    QRadioButton* rangeOnly;       // RadioButton2
    QRadioButton* schedulesAndRange; // RadioButton1
    vessar::ui::RangeSlider* range; // AdvRangeSlider1
    QLabel* rangeStart;            // Label1
    QLabel* rangeEnd;              // Label2
    QCheckBox* totalsOnly;         // CheckBox1
    QPushButton* buildDetailed;    // AdvGlowButton60
    QPushButton* cancelDetailed;   // AdvGlowButton3

private:
    explicit ReportOptionsDialog(QWidget* parent);
    void onExcludeToggled(bool on);
    void onBanClicked();
    void onRangeChanged(int left, int right);
    int m_position = -1;
};

// The options step of the reports 1, 11 and 12 for ReportBuilder::askOptions: TForm26 with the
// panel of the position.
std::function<std::optional<std::any>(QWidget* page)> ReportOptionsStep(int position);

} // namespace vessar::reports
