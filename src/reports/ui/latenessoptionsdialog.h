#pragma once
// "Дополнительные параметры" (TForm22): the basis of the lateness reports "Опоздания, ранние
// уходы (с разбивкой на дни)" (TargetReport 5) and "(краткий)" (13). One dialog lives for the
// program's life, keeping its choice and range between showings; "Построить отчет" closes it and
// hands the choice to the report's run, the window's close button builds nothing.
#include "reports/latenessrules.h"

#include <QDialog>

#include <any>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vessar::ui { class RangeSlider; }

namespace vessar::reports {

class LatenessOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog, made on first use as a window of `owner`'s main window.
    static LatenessOptionsDialog* instance(QWidget* owner = nullptr);
    static LatenessOptionsDialog* existing();

    // Shows the dialog modally for report 5 or 13; the choice on "Построить отчет", nothing when
    // the window was closed.
    std::optional<LatenessOptions> ask(int targetReport);
    // The radio buttons tested in the order RadioButton1, RadioButton3, RadioButton2.
    LatenessOptions chosen() const;

    int TargetReport = 5;
    QRadioButton* accessSchedules; // RadioButton1
    QRadioButton* reportSchedules; // RadioButton3
    QRadioButton* givenRange;      // RadioButton2
    vessar::ui::RangeSlider* range; // AdvRangeSlider1
    QLabel* rangeStart;            // Label1
    QLabel* rangeEnd;              // Label2
    QPushButton* buildButton;      // AdvGlowButton60

private:
    explicit LatenessOptionsDialog(QWidget* parent);
    void onBasisChanged();
};

// The options step of the positions 7 (report 5) and 8 (report 13): the long-report question,
// then TForm22; the chosen LatenessOptions.
std::function<std::optional<std::any>(QWidget* page)> LatenessOptionsStep(int targetReport);

} // namespace vessar::reports
