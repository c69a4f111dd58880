// Pages of the access schedules and of the person card that are no windows of their own, shown
// through their tabs and buttons in the program's own window: the person's day, the colour of a
// time mode, the yearly schedule editor with its month calendars.
#include "programfixture.h"

#include "access/dayaccess.h"
#include "access/scheduletables.h"
#include "access/ui/dayplanner.h"
#include "access/ui/schedulespage.h"
#include "people/ui/personcardview.h"
#include "people/ui/usersectionpanel.h"
#include "platform/text/colortext.h"
#include "platform/ui/colorselector.h"
#include "platform/ui/grid.h"
#include "platform/ui/monthcalendar.h"

#include <QColorDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace wholeprogram {

// " Показать расписание " beside the person card: nothing until "Показать" (AdvGlowButton78), then
// one column per controller of his access schemes this year.
TEST_F(WholeProgram, ThePersonsDayViewShowsTheControllersOfHisAccess)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::People));
    p().script.clear();
    openFirstPersonCard();
    QTabWidget* pager = p().panel<vessar::people::UsersSectionPanel>(Section::People)->cardHost().pager;
    clickTab(pager, vessar::people::PersonCardView::PageTimetable);
    auto* planner = pager->currentWidget()->findChild<vessar::access::DayPlanner*>(QStringLiteral("Planner1"));
    ASSERT_NE(planner, nullptr) << "the page has no day view";
    EXPECT_TRUE(planner->columns().isEmpty());

    const int year = QDate::currentDate().year();
    QStringList expected = p().mainValue(QStringLiteral(
        "SELECT LIST(b.NAME, '|') FROM FB_TDG t JOIN FB_ODO2 a ON a.OB=t.TD JOIN FB_DVS b ON b.ID=a.KONT "
        "WHERE t.USERID=:u AND (t.GYEAR1=:y OR t.GYEAR2=:y2)"),
        {{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}, {QStringLiteral("y"), year},
         {QStringLiteral("y2"), year}}).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    expected.sort();
    ASSERT_FALSE(expected.isEmpty()) << "Соколов has no access this year";

    auto* show = pager->currentWidget()->findChild<QPushButton*>(QStringLiteral("AdvGlowButton78"));
    ASSERT_NE(show, nullptr);
    show->click();
    QStringList shown;
    for (const vessar::access::DayColumn& c : planner->columns())
        shown << c.controller;
    shown.sort();
    EXPECT_EQ(shown, expected);
    expectWholeTexts(pager->currentWidget());
    EXPECT_TRUE(messagesWere({}));
    p().logout();
}

// The time modes page: "Цвет" (AdvOfficeColorSelector1) of the chosen mode opens the colour dialog
// on the mode's stored colour. The schedules page: the yearly editor of the first schedule shows
// its year in PlannerCalendar1 .. PlannerCalendar12, each stored day coloured, every text whole.
TEST_F(WholeProgram, TheAccessSchedulePagesShowTheModesColourAndTheYearlyEditor)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::AccessSchedules));
    QWidget* panel = sectionPanel(Section::AccessSchedules);
    auto* sections = panel->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager4"));
    ASSERT_NE(sections, nullptr);
    clickTab(sections, 0);
    p().script.clear();

    // The first mode with a colour of its own.
    auto* modes = panel->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid15"));
    ASSERT_NE(modes, nullptr);
    const QColor plain(0xA6, 0xCA, 0xF0);
    int row = 0;
    QColor stored;
    for (int r = 1; r <= modes->DataRowCount() && !row; ++r) {
        const QString text = p().mainValue(vessar::access::AccessScheduleTables().sql("SELECT color FROM {modes} WHERE id=:id"),
                                           {{QStringLiteral("id"), modes->Cells(5, r).toLongLong()}}).toString();
        const QColor c = vessar::text::TextToColor(text, plain);
        if (c != plain) {
            row = r;
            stored = c;
        }
    }
    ASSERT_GT(row, 0) << "no demo mode has a colour of its own";
    modes->SetRow(row);
    emit modes->cellClicked(0, row);
    auto* selector = panel->findChild<vessar::ui::ColorSelector*>(QStringLiteral("AdvOfficeColorSelector1"));
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->isVisible());
    QColor offered;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        offered = dialog->currentColor();
        expectWholeTexts(dialog);
        dialog->reject();
    });
    poll.start();
    selector->click();
    poll.stop();
    EXPECT_TRUE(seen) << "no colour dialog opened";
    EXPECT_EQ(offered, stored) << offered.name().toStdString() << " offered, " << stored.name().toStdString() << " stored";
    EXPECT_EQ(selector->color(), stored);

    // The yearly editor.
    openFirstSchedule(Section::AccessSchedules, "AdvOfficePager4", "SectionListBox1");
    auto* schedules = panel->findChild<vessar::access::SchedulesPage*>();
    ASSERT_NE(schedules, nullptr);
    const vessar::access::OpenSchedule open = schedules->openSchedule();
    ASSERT_GT(open.id, 0) << "no schedule opened";
    const int days = p().mainValue(vessar::access::AccessScheduleTables().sql("SELECT count(*) FROM {days} WHERE graf=:g"),
                                   {{QStringLiteral("g"), open.id}}).toInt();
    const QDate first = p().mainValue(vessar::access::AccessScheduleTables().sql("SELECT min(dat) FROM {days} WHERE graf=:g"),
                                      {{QStringLiteral("g"), open.id}}).toDate();
    ASSERT_GT(days, 0) << "the demo schedule has no days";
    EXPECT_EQ(schedules->days().size(), days);
    for (int m = 1; m <= 12; ++m) {
        auto* calendar = panel->findChild<vessar::ui::MonthCalendar*>(QStringLiteral("PlannerCalendar%1").arg(m));
        ASSERT_NE(calendar, nullptr) << m;
        EXPECT_TRUE(calendar->isVisible()) << m;
        EXPECT_EQ(calendar->year(), open.year) << m;
        EXPECT_EQ(calendar->month(), m);
        if (m == first.month()) {
            EXPECT_TRUE(calendar->dayColor(first.day()).isValid())
                << "the stored day " << first.toString(Qt::ISODate).toStdString() << " is not coloured";
        }
    }
    expectWholeTexts(panel);
    EXPECT_TRUE(messagesWere({}));
    p().logout();
}

} // namespace wholeprogram
