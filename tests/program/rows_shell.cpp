// Openers of the main window's shared small windows and of the monitoring and journal sections.
#include "programfixture.h"

#include "accounts/operatoraccounts.h"
#include "mainwindow/ui/calendardialog.h"
#include "monitoring/eventsounds.h"
#include "monitoring/ui/soundsettingsdialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/statusbar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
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
         // The day of the click is chosen, its month shown under its Russian name (a day that ended
         // since the click leaves it the day before today).
         const QDate chosen = cal->calendar->selectedDate();
         const QDate today = QDate::currentDate();
         EXPECT_TRUE(chosen == today || chosen == today.addDays(-1)) << chosen.toString(Qt::ISODate).toStdString();
         EXPECT_EQ(cal->calendar->monthShown(), chosen.month());
         EXPECT_EQ(cal->calendar->yearShown(), chosen.year());
         EXPECT_TRUE(shows(w, QLocale(QLocale::Russian).standaloneMonthName(chosen.month())));
         // The status bar shows the same day (or the next, once its clock went past midnight).
         const QDate shown = QDate::fromString(g_program->window->statusPanels()->Panel(4)->text(), QStringLiteral("dd.MM.yyyy"));
         EXPECT_TRUE(shown == chosen || shown == chosen.addDays(1)) << shown.toString(Qt::ISODate).toStdString();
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
    // The controllers of a new personnel officer, listed one by one: the device picker offers the
    // installation's controllers.
    {A, Section::Accounts, "the controller list button of a new personnel officer (ListBox21Edit)",
     [] {
         chooseNewAccountType(vessar::accounts::OperatorPersonnel);
         auto* all = find<QCheckBox>(QStringLiteral("CheckBox66"));
         ASSERT_NE(all, nullptr);
         if (all->isChecked())
             all->click();
         clickButton(QStringLiteral("ListBox21Edit"));
     },
     "Form69", [](QWidget* picker) { EXPECT_TRUE(shows(picker, QStringLiteral("Главный вход"))); }},
    // The forced backup of the database section runs as a server task under its window.
    {A, Section::Database, "\"Выполнить принудительное резервирование\" (BackupNowButton)",
     [] {
         auto* pager = sectionPanel(Section::Database)->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager8"));
         ASSERT_NE(pager, nullptr);
         clickTab(pager, 1);
         clickButton(QStringLiteral("BackupNowButton"));
     },
     "TForm31", [](QWidget* task) { EXPECT_EQ(task->windowTitle(), QStringLiteral("Выполняется")); },
     {"Резервирование БД выполнено"}},
    // The access page of the person card: the schemes a chosen access may add, those the person
    // has not, in "Выбор схем доступа".
    {A | C, Section::People, "\"Добавить схемы\" of the card's access page (AdvToolBarButton91)",
     [] {
         openFirstPersonCard();
         auto* card = find<QTabWidget>(QStringLiteral("AdvOfficePager3"));
         ASSERT_NE(card, nullptr);
         QWidget* accessPage = card->findChild<QWidget*>(QStringLiteral("AdvOfficePage2"));
         ASSERT_NE(accessPage, nullptr);
         int index = -1;
         for (int i = 0; i < card->count(); ++i)
             if (card->widget(i) == accessPage || card->widget(i)->isAncestorOf(accessPage))
                 index = i;
         ASSERT_GE(index, 0);
         clickTab(card, index);
         auto* accesses = accessPage->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid36"));
         ASSERT_NE(accesses, nullptr);
         ASSERT_TRUE(testsupport::waitUntil([&] { return accesses->DataRowCount() > 0; }, 5000)) << "Соколов holds no access";
         accesses->SetRow(1);
         emit accesses->cellClicked(1, 1);
         clickButton(QStringLiteral("AdvToolBarButton91"));
     },
     "TForm42", [](QWidget* picker) { EXPECT_TRUE(shows(picker, QStringLiteral("Гости"))); }},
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
