// The watch list: which passages a check reports (age, direction, repeat, late ticks, two
// entries), the people grid with its filters and search, adding and removing entries, and the
// queue that shows one report box at a time.
#include "integration/ui/watchentrydialog.h"
#include "integration/ui/watchlistpanel.h"
#include "integration/watchlist.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "integrationsuite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

using namespace vessar::integration;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

const QString kIn = QStringLiteral("00003C1B2C03");  // vor 1: code 3 is an entry
const QString kOut = QStringLiteral("00003B0A0A01"); // vor 2: code 3 is an exit
// User ids are text here because WatchEntry::userId is compared as text, while SetUp writes the
// same numbers as SQL literals and passage() converts them with toLongLong(). Change an id in all
// these places together.
const QString kAnna = QStringLiteral("1700000001001");
const QString kBoris = QStringLiteral("1700000001002");
const QString kGuest = QStringLiteral("1700000001003");

// Gives each test two controllers, two departments and three people. The helpers are public
// because the case table calls passage() through a plain WatchSuite reference, which protected
// access would not allow from a derived test body.
class WatchSuite : public integrationtest::IntegrationSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_EVN", "FB_DVS", "FB_USR", "FB_POD", "FB_DOL"});
        Exec(QStringLiteral("INSERT INTO fb_dvs (id,name,vor) VALUES (:id,'Вход',1)"), {{QStringLiteral("id"), kIn}});
        Exec(QStringLiteral("INSERT INTO fb_dvs (id,name,vor) VALUES (:id,'Склад',2)"), {{QStringLiteral("id"), kOut}});
        Exec(QStringLiteral("INSERT INTO fb_pod (id,parent,name) VALUES (1700000000001,1001,'Цех')"));
        Exec(QStringLiteral("INSERT INTO fb_pod (id,parent,name) VALUES (1700000000002,1001,'Офис')"));
        // Only Anna has a patronymic and a dop1 text; the grid test reads the latter in column 9
        // and the search test looks for the former.
        Exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,fname,sname,podr,guest,dop1) VALUES "
                            "(1700000001001,'001','Ларина','Анна','Петровна',1700000000001,0,'пропуск 7')"));
        // Boris has NULL for both sname and guest. The grid test relies on the NULL guest being
        // shown as "0", and the removal question on the missing patronymic.
        Exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,fname,sname,podr,guest) VALUES "
                            "(1700000001002,'002','Орлов','Борис',NULL,1700000000002,NULL)"));
        Exec(QStringLiteral("INSERT INTO fb_usr (id,tabnum,lname,fname,sname,podr,guest) VALUES "
                            "(1700000001003,'003','Гость','Иван',NULL,1700000000002,1)"));
    }
public:
    // A passage `age` seconds before the database's clock.
    void passage(const QString& usr, const QString& dvs, int evn, int age, int evnh = 0)
    {
        // The server computes dt from its own clock, and check() asks the same database for the
        // time, so the clock of the test machine plays no part. The counter keeps rising when a
        // test empties fb_evn, so a later passage still has the higher id.
        Exec(QStringLiteral("INSERT INTO fb_evn (id,dt,dvs,evn,evnh,usr) VALUES "
                            "(:id, DATEADD(:age SECOND TO CURRENT_TIMESTAMP), :dvs, :evn, :evnh, :usr)"),
             {{QStringLiteral("id"), ++m_eventId}, {QStringLiteral("age"), -age}, {QStringLiteral("dvs"), dvs}, {QStringLiteral("evn"), evn},
              {QStringLiteral("evnh"), evnh}, {QStringLiteral("usr"), usr.toLongLong()}});
    }
    // The names are Anna's whatever user id is given, so a test that looks for another person in
    // the report must set lname itself. Both controllers are watched, which leaves the direction
    // and the events to decide a case.
    static WatchEntry entry(const QString& usr, bool exit, bool repeating = false)
    {
        WatchEntry e;
        e.userId = usr;
        e.lname = QStringLiteral("Ларина");
        e.fname = QStringLiteral("Анна");
        e.sname = QStringLiteral("Петровна");
        e.exit = exit;
        e.controllerIds = {kIn, kOut};
        e.repeating = repeating;
        e.repeatMark = repeating ? QStringLiteral("+") : QString();
        return e;
    }
    qint64 m_eventId = 0;
    // Reads the database time anew for each call. The late-tick test calls WatchList::check
    // directly instead, because it needs a time in the past.
    std::optional<QString> check(WatchList& list) { return list.check(Db(), DatabaseNow(Db())); }
};

TEST_F(WatchSuite, WhichPassagesAreReported)
{
    // Each case fills fb_evn through its callback and then runs one check on a new list. The two
    // age cases put the limit of a first check between 10 and 20 seconds; the others stay well
    // inside it, so their age cannot be what hides them.
    const struct {
        const char* what;
        bool exit;
        std::function<void(WatchSuite&)> events;
        bool reported;
    } cases[] = {
        {"entry 10 s ago", false, [](WatchSuite& t) { t.passage(kAnna, kIn, 3, 10); }, true},
        {"entry 20 s ago", false, [](WatchSuite& t) { t.passage(kAnna, kIn, 3, 20); }, false},
        {"code 5 at a reversed controller is an entry", false, [](WatchSuite& t) { t.passage(kAnna, kOut, 5, 5); }, true},
        {"code 3 at a reversed controller is an exit", false, [](WatchSuite& t) { t.passage(kAnna, kOut, 3, 5); }, false},
        {"exit watched", true, [](WatchSuite& t) { t.passage(kAnna, kOut, 3, 5); }, true},
        {"a refusal qualifier is no passage", false, [](WatchSuite& t) { t.passage(kAnna, kIn, 3, 5, 1); }, false},
        {"another person", false, [](WatchSuite& t) { t.passage(kBoris, kIn, 3, 5); }, false},
        {"newest goes the other way", false,
         [](WatchSuite& t) {
             // The entry 8 seconds ago would be reported alone, but the exit 2 seconds ago is
             // newer and decides: a person who has already left again is not announced as coming
             // in.
             t.passage(kAnna, kIn, 3, 8);
             t.passage(kAnna, kOut, 3, 2);
         },
         false},
    };
    for (const auto& c : cases) {
        // Without this the passages of earlier cases, still only seconds old, would reach the next
        // list.
        Exec(QStringLiteral("DELETE FROM fb_evn"));
        c.events(*this);
        WatchList list;
        list.add(entry(kAnna, c.exit));
        const auto report = check(list);
        EXPECT_EQ(report.has_value(), c.reported) << c.what;
        EXPECT_EQ(list.isEmpty(), c.reported) << c.what << ": a one-time entry goes with its report";
    }
}

TEST_F(WatchSuite, RepeatLateTickAndTwoEntries)
{
    // A repeating entry reports a passage once however many ticks see it, then the next one.
    passage(kAnna, kIn, 3, 6);
    // The list must live across the following checks, since what stops a second report of the same
    // passage is kept in it.
    WatchList list;
    list.add(entry(kAnna, false, true));
    const auto first = check(list);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->startsWith(QStringLiteral("Время: ")));
    // The lines are parted by carriage returns alone. The direction comes from vor 1 with code 3,
    // while the last word is the controller's name from fb_dvs and only happens to look like it.
    EXPECT_TRUE(first->contains(QStringLiteral("\rСобытие: ВХОД\rПользователь: Ларина Анна Петровна\rКонтроллер: Вход")));
    // The passage is about 6 seconds old and so still within the age limit; only the memory of the
    // earlier report can keep these two checks quiet.
    EXPECT_FALSE(check(list).has_value());
    EXPECT_FALSE(check(list).has_value());
    ASSERT_EQ(list.entries().size(), 1);
    // The entry stays after its report, but its mark moves on from the initial "+".
    EXPECT_NE(list.entries()[0].repeatMark, QStringLiteral("+"));
    passage(kAnna, kIn, 3, 1);
    EXPECT_TRUE(check(list).has_value());

    // A tick that comes late still sees what happened since the check before it began.
    Exec(QStringLiteral("DELETE FROM fb_evn"));
    WatchList late;
    late.add(entry(kAnna, false));
    // This check finds nothing, but leaves the list with a last check 25 seconds back. The passage
    // added next is 20 seconds old, too old for a first check as the case table shows, yet later
    // than that last check, so it is reported.
    EXPECT_FALSE(late.check(Db(), DatabaseNow(Db()).addSecs(-25)).has_value());
    passage(kAnna, kIn, 3, 20);
    EXPECT_TRUE(check(late).has_value());

    // Two entries reporting at once: the upper one first, the lower one at the next tick.
    Exec(QStringLiteral("DELETE FROM fb_evn"));
    passage(kAnna, kIn, 3, 3);
    passage(kBoris, kIn, 3, 3);
    WatchList two;
    two.add(entry(kAnna, false));
    WatchEntry boris = entry(kBoris, false);
    boris.lname = QStringLiteral("Орлов");
    two.add(boris);
    // One check returns at most one report. Boris's entry must therefore survive this call
    // untouched, or his passage would be lost before the next one.
    const auto a = check(two);
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->contains(QStringLiteral("Ларина")));
    const auto b = check(two);
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(b->contains(QStringLiteral("Орлов")));
    EXPECT_TRUE(two.isEmpty());
}

TEST_F(WatchSuite, PeopleGridFiltersAndDepartmentsAreBound)
{
    WatchListPanel panel;
    panel.OpenSection();
    EXPECT_EQ(panel.peopleFilter(), PeopleFilter::All);
    // Cells takes the column first and the row second. Data rows start at 1, and the three people
    // stand in the order Anna, Boris, guest.
    EXPECT_EQ(panel.peopleGrid->DataRowCount(), 3);
    EXPECT_EQ(panel.peopleGrid->Cells(7, 1), QStringLiteral("Цех"));
    EXPECT_EQ(panel.peopleGrid->Cells(9, 1), QStringLiteral("пропуск 7"));
    EXPECT_EQ(panel.peopleGrid->Cells(kPeopleGuestColumn, 3), QStringLiteral("1"));
    EXPECT_EQ(panel.peopleGrid->Cells(kPeopleGuestColumn, 2), QStringLiteral("0")); // NULL counts as staff
    // Each click moves the filter one step and refills the grid: three rows for all, two for staff
    // (Anna and Boris with his NULL), one for guests, then back to all.
    panel.onFilterClicked();
    EXPECT_EQ(panel.peopleFilter(), PeopleFilter::Staff);
    EXPECT_EQ(panel.peopleGrid->DataRowCount(), 2);
    panel.onFilterClicked();
    EXPECT_EQ(panel.peopleFilter(), PeopleFilter::Guests);
    EXPECT_EQ(panel.peopleGrid->DataRowCount(), 1);
    panel.onFilterClicked();
    EXPECT_EQ(panel.peopleFilter(), PeopleFilter::All);

    // The operator's departments are values, not SQL: an injected text matches nobody extra.
    vessar::session::state().workstation().DepartmentFilter = QStringLiteral("1700000000002");
    // A changed department filter shows only after a refill. The second department holds Boris and
    // the guest, hence two rows.
    panel.FillNotifyPeopleGrid();
    EXPECT_EQ(panel.peopleGrid->DataRowCount(), 2);
    vessar::session::state().workstation().DepartmentFilter = QStringLiteral("0) OR (1=1");
    // Pasted into a bracketed condition, this text would make it true for everybody and bring back
    // all three rows. Bound as a value it equals no department, so the grid stays empty.
    panel.FillNotifyPeopleGrid();
    EXPECT_EQ(panel.peopleGrid->DataRowCount(), 0);
    // The busy flag has to be down again after a fill, also after one that found no rows.
    EXPECT_FALSE(panel.PeopleGridBusy());
}

TEST_F(WatchSuite, SearchPaintsAndMoves)
{
    WatchListPanel panel;
    panel.OpenSection();
    // Stepping on makes no sense before a search has found something, so the button starts
    // disabled.
    EXPECT_FALSE(panel.nextButton->isEnabled());
    panel.searchEdit->setText(QStringLiteral("нет такого"));
    panel.onSearch(vessar::people::GridSearchKind::First);
    EXPECT_EQ(panel.searchEdit->palette().color(QPalette::Base), QColor(255, 128, 128));
    EXPECT_FALSE(panel.nextButton->isEnabled());
    EXPECT_FALSE(panel.previousButton->isEnabled());

    panel.searchEdit->setText(QStringLiteral("иван"));
    panel.onSearch(vessar::people::GridSearchKind::First);
    // A hit also has to undo the traces of the failed search before it: the field turns white
    // again and the button comes back.
    EXPECT_EQ(panel.searchEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(panel.nextButton->isEnabled());
    EXPECT_EQ(panel.peopleGrid->Row(), 3); // "Иван" the guest, case ignored
    // Only the chosen column: "Отчество" holds "Петровна" but no "иван".
    panel.searchColumn->setCurrentIndex(4);
    // Changing the column is enough to switch the button off; no search is started by hand in
    // between.
    EXPECT_FALSE(panel.nextButton->isEnabled());
    panel.searchEdit->setText(QStringLiteral("петр"));
    panel.onSearch(vessar::people::GridSearchKind::First);
    // Part of a word is enough for a match: "петр" finds "Петровна" in Anna's row.
    EXPECT_EQ(panel.peopleGrid->Row(), 1);
}

TEST_F(WatchSuite, AddRemoveAndQueuedReports)
{
    // The session keeps the allowed controllers as text with a comma after each id. Naming only
    // one here hides the second controller of SetUp from the dialog.
    vessar::session::state().workstation().AllowedDevices = kIn + QLatin1Char(',');
    MessageScript script;
    WatchListPanel panel;
    panel.OpenSection();
    // The runner takes the place of showing the dialog: it works the controls directly and hands
    // back the result that the panel acts on.
    panel.SetEntryRunner([](WatchEntryDialog* d) {
        EXPECT_EQ(d->personLabel->text(), QStringLiteral("Ларина Анна Петровна"));
        EXPECT_EQ(d->controllerList->count(), 1); // only the allowed controller
        // Confirming with nothing ticked must only show a message and leave the dialog unaccepted,
        // so that the second confirm below can still succeed.
        d->onConfirm();                           // nothing ticked
        EXPECT_EQ(d->result(), int(QDialog::Rejected));
        d->controllerList->item(0)->setCheckState(Qt::Checked);
        d->onConfirm();
        return d->result();
    });
    // The argument is a row of the people grid: 1 is Anna and 2, further down, is Boris.
    panel.onAddPerson(1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Выберите контроллеры."));
    ASSERT_EQ(panel.watchGrid->DataRowCount(), 1);
    EXPECT_EQ(panel.watchGrid->Cells(5, 1), QStringLiteral("сообщение"));
    EXPECT_EQ(panel.watchGrid->Cells(6, 1), QStringLiteral("вход"));
    EXPECT_EQ(panel.watchGrid->Cells(7, 1), QStringLiteral("Вход"));
    EXPECT_EQ(panel.watchGrid->Cells(8, 1), kIn);
    EXPECT_EQ(panel.watchGrid->Cells(10, 1), QStringLiteral("нет"));
    // The timer runs only while there is something to watch. At 5000 ms between ticks, a passage
    // that a first check would accept at 10 seconds old is normally met by more than one tick.
    EXPECT_TRUE(panel.uved->isActive());
    EXPECT_EQ(panel.uved->interval(), 5000);

    script.clear();
    panel.onAddPerson(1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Данный пользователь уже есть в списке уведомлений."));
    EXPECT_EQ(panel.watchGrid->DataRowCount(), 1);

    // Boris repeating too; both pass; the box of the first report is open while the next tick
    // comes: its report waits and is shown after, not inside it.
    panel.SetEntryRunner([](WatchEntryDialog* d) {
        d->controllerList->item(0)->setCheckState(Qt::Checked);
        d->repeatBox->setChecked(true);
        d->onConfirm();
        return d->result();
    });
    panel.onAddPerson(2);
    ASSERT_EQ(panel.watchGrid->DataRowCount(), 2);
    passage(kAnna, kIn, 3, 4);
    passage(kBoris, kIn, 3, 4);
    script.clear();
    // Counts how many boxes are open at once; a second box opened from inside the first would
    // raise the maximum to 2.
    int depth = 0, deepest = 0;
    // Runs while a box counts as open. Only the first box starts another tick, which is how the
    // timer firing behind an open box is imitated.
    script.onMessage = [&](const vessar::ui::MessageRecord&) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (script.records().size() == 1)
            panel.onWatchTick();
        --depth;
        return Button::Ok;
    };
    // This one call shows both boxes: the nested tick only queues Boris's report, and the outer
    // call shows it once Anna's box has closed.
    panel.onWatchTick();
    ASSERT_EQ(script.records().size(), 2u);
    EXPECT_EQ(deepest, 1);
    EXPECT_TRUE(script.records()[0].text.contains(QStringLiteral("Ларина")));
    EXPECT_TRUE(script.records()[1].text.contains(QStringLiteral("Орлов")));
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Вессар Контроль доступа - Клиент"));
    ASSERT_EQ(panel.watchGrid->DataRowCount(), 1); // Anna's one-time entry went
    EXPECT_EQ(panel.watchGrid->Cells(2, 1), QStringLiteral("Орлов"));
    EXPECT_NE(panel.watchGrid->Cells(9, 1), QStringLiteral("+"));
    // The callback has to go before the next tick, which should find nothing new: Boris's passage
    // was already reported, so the count of boxes stays at two.
    script.onMessage = nullptr;
    panel.onWatchTick();
    EXPECT_EQ(script.records().size(), 2u);

    script.clear();
    // The answer has to be set before the removal, which asks for confirmation. The name in the
    // question ends in a space because Boris has no patronymic.
    script.answer(Button::Yes);
    panel.onRemoveEntry(1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Вы действительно хотите удалить пользователя \"Орлов Борис \" из списка уведомлений?"));
    EXPECT_EQ(panel.watchGrid->DataRowCount(), 0);
    // Removing the last entry stops the timer again.
    EXPECT_FALSE(panel.uved->isActive());
}

} // namespace
