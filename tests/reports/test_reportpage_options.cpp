// The report options dialog TForm26: one dialog for the program's life, a panel per report, the
// linked overtime boxes, the overtime rule and the range labels.
#include "platform/ui/rangeslider.h"
#include "reports/reportoptions.h"
#include "reports/ui/reportoptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vessar::reports;

TEST(ReportOptions, TheOvertimeRuleOfTheEightCombinations)
{
    struct Case { bool morning, evening, breaks; int rule; };
    const Case cases[] = {{true, true, true, 4},  {true, true, false, 5},  {true, false, true, 6}, {false, true, true, 7},
                          {true, false, false, 1}, {false, true, false, 2}, {false, false, true, 3}, {false, false, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OvertimeRule(c.morning, c.evening, c.breaks), c.rule) << c.morning << c.evening << c.breaks;
}

TEST(ReportOptions, TheDialog)
{
    ReportOptionsDialog* d = ReportOptionsDialog::instance();
    EXPECT_EQ(ReportOptionsDialog::instance(), d);
    EXPECT_EQ(d->objectName(), "TForm26");
    EXPECT_EQ(d->windowTitle(), "Дополнительные параметры");

    // The panel of the position.
    const std::pair<int, QWidget*> panels[] = {{1, d->panel5}, {11, d->panel2}, {12, d->panel1}};
    for (const auto& [position, panel] : panels) {
        d->showPanelFor(position);
        EXPECT_EQ(d->panel5->isHidden(), panel != d->panel5) << position;
        EXPECT_EQ(d->panel2->isHidden(), panel != d->panel2) << position;
        EXPECT_EQ(d->panel1->isHidden(), panel != d->panel1) << position;
    }

    // The ban "утром" alone: rule 1 and no overtime; unticked again: rule 0.
    d->banMorning->click();
    EXPECT_EQ(d->timesheet().overtimeRule, 1);
    EXPECT_TRUE(d->timesheet().noOvertime);
    d->banMorning->click();
    EXPECT_EQ(d->timesheet().overtimeRule, 0);
    EXPECT_FALSE(d->timesheet().noOvertime);
    // "вне графика" ticks and greys out the three; unticked, they stay ticked.
    d->excludeOffSchedule->click();
    TimesheetOptions t = d->timesheet();
    EXPECT_TRUE(t.excludeOffSchedule);
    EXPECT_TRUE(t.noOvertime);
    EXPECT_EQ(t.overtimeRule, 4);
    EXPECT_FALSE(d->banMorning->isEnabled());
    d->excludeOffSchedule->click();
    EXPECT_TRUE(d->banBreaks->isEnabled());
    EXPECT_EQ(d->timesheet().overtimeRule, 4);
    EXPECT_FALSE(d->noOvertime->isVisible());

    // The range labels.
    EXPECT_EQ(d->rangeStart->text(), "с 09:00");
    EXPECT_EQ(d->rangeEnd->text(), "по 18:00");
    d->range->setValues(0, 288);
    EXPECT_EQ(d->rangeStart->text(), "с 00:00");
    EXPECT_EQ(d->rangeEnd->text(), "по 24:00");
    d->range->setValues(108, 216);

    // Cancel keeps what was changed; the build button gives the panel's options.
    d->addedMinutes->setValue(15);
    d->addedPer->setCurrentIndex(1);
    QTimer::singleShot(0, d, [d] { d->cancelTimesheet->click(); });
    EXPECT_FALSE(d->ask(11).has_value());
    EXPECT_EQ(d->addedMinutes->value(), 15);
    QTimer::singleShot(0, d, [d] { d->buildTimesheet->click(); });
    const std::optional<std::any> chosen = d->ask(11);
    ASSERT_TRUE(chosen);
    const auto timesheet = std::any_cast<TimesheetOptions>(*chosen);
    EXPECT_EQ(timesheet.addedMinutes, 15);
    EXPECT_EQ(timesheet.addedPer, 1);
    d->classicFormat->setChecked(true);
    QTimer::singleShot(0, d, [d] { d->buildByDays->click(); });
    EXPECT_EQ(std::any_cast<PresenceByDaysOptions>(*d->ask(1)).numberFormat, 2);
    d->schedulesAndRange->setChecked(true);
    QTimer::singleShot(0, d, [d] { d->buildDetailed->click(); });
    const auto detailed = std::any_cast<DetailedOptions>(*d->ask(12));
    EXPECT_EQ(detailed.mode, 1);
    EXPECT_EQ(detailed.left, 108);
    EXPECT_EQ(detailed.right, 216);
}
