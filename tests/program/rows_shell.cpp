// Openers of the main window's shared small windows and of the monitoring and journal sections.
#include "programfixture.h"

#include "mainwindow/ui/calendardialog.h"
#include "monitoring/eventsounds.h"
#include "monitoring/ui/soundsettingsdialog.h"
#include "platform/ui/statusbar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace wholeprogram {
namespace {

// Clicks the panel of the main window's status bar as the operator does.
void clickStatusPanel(int index)
{
    ASSERT_NE(g_program->window, nullptr);
    QLabel* panel = g_program->window->statusPanels()->Panel(index);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    QTest::mouseClick(panel, Qt::LeftButton);
}

const OpenerRows rows{{
    // The clock of the status bar opens the calendar on the current month.
    {A | C | O, Section::Monitoring, "a click on the date of the status bar (AdvOfficeStatusBar1 panel 3)",
     [] { clickStatusPanel(3); }, "Form16",
     [](QWidget* w) {
         auto* cal = qobject_cast<vessar::mainwindow::CalendarDialog*>(w);
         ASSERT_NE(cal, nullptr);
         EXPECT_EQ(cal->windowTitle(), QStringLiteral("Календарь"));
         EXPECT_EQ(cal->calendar->monthShown(), QDate::currentDate().month());
         EXPECT_EQ(cal->calendar->yearShown(), QDate::currentDate().year());
     }},
    // The monitoring tool bar's sound settings show the file of each event sound.
    {A | O, Section::Monitoring, "\"Настройка звукового сопровождения событий\" (AdvToolBarButton62)",
     [] { clickButton(QStringLiteral("AdvToolBarButton62")); }, "Form44",
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::monitoring::SoundSettingsDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_TRUE(d->fileEdit(vessar::monitoring::EventSoundKind::Alarm)->text().endsWith(QStringLiteral("alarm.mp3")))
             << d->fileEdit(vessar::monitoring::EventSoundKind::Alarm)->text().toStdString();
     }},
}};

} // namespace
} // namespace wholeprogram

namespace wholeprogram {

// "Настроить фильтр" of the monitoring tool bar shows the event filter under the tool bar, with the
// installation's controllers to choose from.
TEST_F(WholeProgram, MonitoringFilterButtonShowsTheFilterPanel)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Monitoring));
    QWidget* filter = sectionPanel(Section::Monitoring)->findChild<QWidget*>(QStringLiteral("FilterSetupPanel"));
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->isVisible());
    p().script.clear();
    clickButton(QStringLiteral("AdvToolBarButton7"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return filter->isVisible(); }, 3000));
    EXPECT_TRUE(shows(filter, QStringLiteral("Главный вход")));
    expectWholeTexts(w);
    EXPECT_TRUE(messagesWere({}));
    p().logout();
}

} // namespace wholeprogram
