// Section "Графики доступа" as the operator drives it: the main window's registration and loader,
// the time modes page (adding a mode, typing intervals, saving, the use warning, deleting) and the
// schedules page (adding, opening, picking days and modes, saving, the tools of the editor's
// pager, folding the open schedule's year). Screenshots go to $VESSAR_SCREENSHOT_DIR when set.
#include "access/access.h"
#include "access/ui/accessregister.h"
#include "access/ui/accessschedulespanel.h"
#include "platform/ui/colorselector.h"
#include "access/ui/schedulespage.h"
#include "access/ui/timemodespage.h"
#include "accessdb.h"

#include "mainwindow/ui/sectionregistry.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "platform/ui/monthcalendar.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::access;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// Drives the real section panel against a test database and checks each action in the widgets, in
// the stored rows and in the update queue fb_upd. The fixture empties the tables, registers the
// section, builds the panel through the registered handlers and loads it, so every fixture test
// starts from empty lists. Tests find widgets by object name, send clicks and keys, and create a
// MessageScript first to record messages and answer questions. Hooks, registry and connections are
// shared by the whole process, so TearDown puts them back. The demo test opens databases of its
// own, and the print test needs none.
class SectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(accessDb().mainParams(), accessDb().imageParams());
        // Has to come before the panel loads, or rows of the previous test would appear in its
        // lists. The literal ids in the queue checks, such as 1/1/1 and 2/2/1, count on numbering
        // that starts from 1 here.
        clearAccessTables(db());
        vessar::mainwindow::ClearRegistry();
        RegisterAccessSchedulesSection();
        const auto* handlers = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::AccessSchedules);
        // A fatal failure here leaves SetUp at once and the test body is skipped; TearDown still
        // runs and copes with a panel that was never made.
        ASSERT_NE(handlers, nullptr);
        panel.reset(handlers->createPanel(nullptr));
        // A fixed size and a shown window give the widgets real geometry, which the mouse clicks
        // and the calendar's day rectangles depend on.
        panel->resize(1400, 900);
        panel->show();
        handlers->load(panel.get());
    }
    void TearDown() override
    {
        // The panel goes first, while the registry and the connections it works with still exist.
        panel.reset();
        vessar::mainwindow::ClearRegistry();
        // A hook set by a test captures that test's local variables by reference, and they are
        // gone by now. A hook left in place would also enable the print button that the schedule
        // editor test expects to be disabled.
        SetSchedulePrintHook({});
        SetSchedulePeopleHook({});
        vessar::session::CloseMainConnections();
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    // Returns null for a missing widget after recording its name. EXPECT is used because a fatal
    // ASSERT is not allowed in a function that returns a value.
    template <typename T>
    T* w(const char* name)
    {
        auto* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    void typeInto(const char* name, const QString& text)
    {
        auto* e = w<QLineEdit>(name);
        // Typed key by key where QTest can (the time edits' rules act on keys); names are set.
        bool latin = true;
        // One letter outside ASCII switches the whole text to setText: "08" is typed key by key,
        // "Дневной" is set in one step and so raises no key events.
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (!latin) {
            e->setText(text);
            return;
        }
        // The first key then replaces the old content instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The update queue in the order it was written, each entry as type/id/flag. In these tests
    // type 1 is a time mode and type 2 a schedule; flag 1 follows a save and flag 2 a deletion.
    QStringList queue()
    {
        QStringList q;
        const auto r = db().query(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
        for (int i = 0; i < r.size(); ++i)
            q << QStringLiteral("%1/%2/%3").arg(r.value(i, 0).toInt()).arg(r.value(i, 1).toString()).arg(r.value(i, 2).toInt());
        return q;
    }
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            panel->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // Adds a mode the way the operator does: name, add, intervals, save. It relies on a new mode
    // opening in the editor straight away, so no row is selected in between. Each interval is
    // start hour, start minute, end hour, end minute. A default QColor is invalid and leaves the
    // mode's colour as the page set it.
    void addMode(const QString& name, const QVector<std::array<const char*, 4>>& intervals, const QColor& color = {})
    {
        typeInto("Edit20", name);
        click("AdvGlowButton21");
        for (const auto& i : intervals) {
            typeInto("Edit51", QString::fromLatin1(i[0]));
            typeInto("Edit52", QString::fromLatin1(i[1]));
            typeInto("Edit53", QString::fromLatin1(i[2]));
            typeInto("Edit54", QString::fromLatin1(i[3]));
            click("AdvGlowButton24");
        }
        if (color.isValid())
            w<vessar::ui::ColorSelector>("AdvOfficeColorSelector1")->setColor(color);
        click("AdvGlowButton22");
    }
    // Clicks the middle of a day in the calendar of that month; the calendars are named
    // PlannerCalendar1 to PlannerCalendar12. The temporary byte array behind constData() lives
    // until the full expression ends, which is long enough for the lookup.
    void pickDay(int month, int day)
    {
        auto* c = w<vessar::ui::MonthCalendar>(QStringLiteral("PlannerCalendar%1").arg(month).toLatin1().constData());
        QTest::mouseClick(c, Qt::LeftButton, {}, c->dayRect(day).center());
    }
    // Setting the index from code does not raise activated(), which Qt keeps for a choice by the
    // user, so it is emitted by hand. The mode then goes to the day picked last, so pickDay()
    // comes first.
    void chooseMode(int index)
    {
        auto* combo = w<QComboBox>("ComboBox4");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    std::unique_ptr<QWidget> panel;
};

} // namespace

// Takes one mode through its whole life: refused without a name, added, given intervals, saved,
// blocked while a schedule uses it, and deleted once it is free. Each stage starts from the state
// the previous one left.
TEST_F(SectionTest, TimeModeEditorFromAddToDelete)
{
    MessageScript script;
    auto* grid = w<vessar::ui::StringGrid>("AdvStringGrid15");
    auto* pager = w<QTabWidget>("AdvOfficePager13");
    EXPECT_EQ(grid->DataRowCount(), 0);
    EXPECT_EQ(pager->currentIndex(), 0);
    // The second tab is the editor, and it stays closed while no mode is chosen.
    EXPECT_FALSE(pager->isTabEnabled(1));

    // A name of spaces alone counts as no name.
    typeInto("Edit20", QStringLiteral("  "));
    click("AdvGlowButton21");
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, название режима."));

    typeInto("Edit20", QStringLiteral("Дневной"));
    click("AdvGlowButton21");
    ASSERT_EQ(grid->DataRowCount(), 1);
    // Row 0 is the header, so the first mode is row 1. Cells() takes the column first and then the
    // row.
    EXPECT_EQ(grid->Row(), 1) << "the new mode opens in the editor";
    EXPECT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(w<QLineEdit>("Edit21")->text(), QStringLiteral("Дневной"));

    // Opening the section again leaves no mode chosen.
    vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::AccessSchedules)->load(panel.get());
    // -1 means that no row is chosen, which is a different state from the header row 0.
    EXPECT_EQ(grid->Row(), -1);
    // Adding an interval, saving and deleting all need a chosen mode. The script is cleared before
    // each click so that the text read afterwards can only come from that button.
    for (const char* b : {"AdvGlowButton24", "AdvGlowButton22", "AdvGlowButton23"}) {
        script.clear();
        click(b);
        EXPECT_EQ(script.lastText(), QStringLiteral("Не выбран режим!")) << b;
    }
    grid->SetRow(1);
    EXPECT_EQ(w<QLineEdit>("Edit21")->text(), QStringLiteral("Дневной"));

    // The time edits: digits only, limits on release, 24 hours end with 00 minutes.
    typeInto("Edit51", QStringLiteral("9x9"));
    // The letter is dropped, which leaves 99; that is above the highest start hour and becomes 23.
    EXPECT_EQ(w<QLineEdit>("Edit51")->text(), QStringLiteral("23"));
    // The minutes go in before the hour, so that the 24 typed next has a 30 to reset. In the other
    // order the rule would not be seen acting on minutes already there.
    typeInto("Edit54", QStringLiteral("30"));
    typeInto("Edit53", QStringLiteral("24"));
    EXPECT_EQ(w<QLineEdit>("Edit54")->text(), QStringLiteral("00"));

    // One attempt to add an interval: the four edits from start hour to end minute, and the
    // message expected from it.
    struct Step {
        const char* edits[4];
        QString message; // empty: added
    };
    // The attempts build on each other. 12:00-13:00 may start exactly where 08:00-12:00 ends,
    // because touching ends are no overlap, while 11:59-12:30 cuts into both. Equal and reversed
    // times have messages of their own, and 24:00 is accepted as an end.
    const std::vector<Step> steps{
        {{"08", "00", "12", "00"}, {}},
        {{"12", "00", "13", "00"}, {}},
        {{"11", "59", "12", "30"}, QStringLiteral("Добавляемый временной интервал пересекается с существующими интервалами.")},
        {{"14", "00", "14", "00"}, QStringLiteral("Время \"конец\" не должно быть равно времени \"начало\".")},
        {{"15", "00", "14", "00"}, QStringLiteral("Время \"конец\" не должно быть меньше времени \"начало\".")},
        {{"22", "00", "24", "00"}, {}},
    };
    for (const Step& st : steps) {
        // After clearing, lastText() is empty unless the click shows something, which is how an
        // accepted interval matches its empty message.
        script.clear();
        typeInto("Edit51", QString::fromLatin1(st.edits[0]));
        typeInto("Edit52", QString::fromLatin1(st.edits[1]));
        typeInto("Edit53", QString::fromLatin1(st.edits[2]));
        typeInto("Edit54", QString::fromLatin1(st.edits[3]));
        click("AdvGlowButton24");
        EXPECT_EQ(script.lastText(), st.message) << st.edits[0] << ":" << st.edits[1];
    }
    auto* list = w<QListWidget>("ListBox3");
    // Three of the six attempts were accepted, and the refused ones left nothing in the list.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("22:00 - 24:00"));
    EXPECT_EQ(w<QListWidget>("ListBox3_1")->count(), 3);
    // 4 hours from 08:00, 1 hour from 12:00 and 2 hours from 22:00 make 7:00.
    EXPECT_EQ(w<QLabel>("Label114")->text(), QStringLiteral("7:00"));
    // A successful add puts the edits back to the whole day: the start hour was 22 a moment ago.
    EXPECT_EQ(w<QLineEdit>("Edit51")->text(), QStringLiteral("00"));
    EXPECT_EQ(w<QLineEdit>("Edit53")->text(), QStringLiteral("24"));
    shoot(QStringLiteral("timemodes-intervals"));

    // Nothing is written before "Изменить режим"; removing an interval is unsaved too.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_tin")).toInt(), 0);
    // Row 1 is 12:00-13:00, so the total drops by one hour to 6:00.
    list->setCurrentRow(1);
    click("AdvGlowButton25");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(w<QLabel>("Label114")->text(), QStringLiteral("6:00"));

    script.clear();
    click("AdvGlowButton22");
    EXPECT_EQ(script.lastText(), QStringLiteral("Временной режим изменен."));
    // Column 1 holds the number of intervals and column 2 their total time; both change in the
    // grid once the mode is saved.
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("2"));
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("6:00"));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(list->count(), 2) << "the saved intervals are read back";
    // Adding and then saving the mode leaves a single entry in the queue.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("1/1/1")});

    // A schedule uses the mode: the save asks (No changes nothing), the delete refuses.
    db().exec(QStringLiteral("insert into fb_gra (id,id2,name,vyear,prost) values (77,1,'Сменный',2025,'')"));
    db().exec(QStringLiteral("insert into fb_gra2 (graf,dat,tr) values (77,'2025-01-01',:tr)"),
              {{QStringLiteral("tr"), grid->Cells(5, 1).toLongLong()}});
    // With the queue emptied, an entry found after the click could only come from the save that
    // was answered with No.
    db().exec(QStringLiteral("delete from fb_upd"));
    script.clear();
    // The answer is queued before the click, because the question is asked and answered while the
    // click is still being handled.
    script.answer(Button::No);
    click("AdvGlowButton22");
    // Stops the test before records()[0] is read from an empty list.
    ASSERT_FALSE(script.records().empty());
    EXPECT_EQ(script.records()[0].caption, QStringLiteral("Внимание"));
    EXPECT_TRUE(script.records()[0].text.contains(QStringLiteral("\"Сменный\"")));
    EXPECT_TRUE(queue().isEmpty());
    script.clear();
    click("AdvGlowButton23");
    EXPECT_TRUE(script.lastText().endsWith(QStringLiteral("Удаление невозможно.")));
    EXPECT_EQ(grid->DataRowCount(), 1);

    // Only the day rows go, and the schedule itself stays: a mode counts as used through the days
    // that carry it.
    db().exec(QStringLiteral("delete from fb_gra2"));
    script.clear();
    script.answer(Button::Yes);
    click("AdvGlowButton23");
    // The deletion shows two messages: the question comes first in the records and the result
    // comes last.
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Вы действительно хотите удалить временной режим \"Дневной\"?"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Временной режим удален."));
    EXPECT_EQ(grid->DataRowCount(), 0);
    EXPECT_EQ(queue(), QStringList{QStringLiteral("1/1/2")});
}

// Follows one schedule through adding, editing, statistics, saving, replacing, cloning, reopening
// and folding. The day counts are a chain, 24, 23, 366, 0 and 24 again, so a change to an early
// step shifts the later numbers.
TEST_F(SectionTest, ScheduleEditorFromAddToFold)
{
    MessageScript script;
    // The order of adding matters later: the day codes in the saved string are 1 for the first
    // mode and 2 for the second.
    addMode(QStringLiteral("Восьмичасовой"), {{"08", "00", "16", "00"}}, QColor(Qt::green));
    addMode(QStringLiteral("Ночной"), {{"00", "00", "06", "00"}}, QColor(Qt::blue));
    auto* pager4 = w<QTabWidget>("AdvOfficePager4");
    pager4->setCurrentIndex(1);

    auto* list = w<QTreeWidget>("SectionListBox1");
    auto* editor = w<QGroupBox>("GroupBox10");
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(editor->title(), QStringLiteral(" Не выбран график для редактирования "));
    EXPECT_FALSE(w<QPushButton>("AdvGlowButton59")->isEnabled()) << "no print until a module registers it";
    EXPECT_FALSE(w<QPushButton>("AdvGlowButton245")->isEnabled());

    // Added with the oldest year first, so the order of the list below cannot be the order of
    // entry.
    for (const auto& [name, year] : std::vector<std::pair<QString, int>>{
             {QStringLiteral("Прошлогодний"), 2023}, {QStringLiteral("Пятидневка"), 2024}, {QStringLiteral("Сменный"), 2024}}) {
        typeInto("Edit23", name);
        w<QSpinBox>("AdvSpinEdit5")->setValue(year);
        click("AdvGlowButton29");
    }
    // Years run from newest to oldest, and each heading carries the number of its schedules in
    // brackets.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("2024 (2)"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("2023 (1)"));
    // The count covers all years, 2 and 1 here, and the label's text includes its markup.
    EXPECT_EQ(w<QLabel>("HTMLabel1")->text(), QStringLiteral("<P align=\"right\">Всего графиков: <B>3</B> из <B>200</B></P>"));

    // Open "Пятидневка" (2024), give 23 January days the eight-hour mode and 31 January the night
    // (the mode list is by name: "пустой", "Восьмичасовой", "Ночной").
    emit list->itemClicked(list->topLevelItem(0)->child(0), 0);
    auto* page = panel->findChild<SchedulesPage*>();
    EXPECT_EQ(page->openIndex(), 0);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(editor->title(), QStringLiteral(" Пятидневка "));
    // Two modes plus the empty entry at index 0, so index 1 is the first real mode.
    EXPECT_EQ(w<QComboBox>("ComboBox4")->count(), 3);
    // The first source offered for cloning is the neighbour of the same year and not the open
    // schedule itself.
    EXPECT_EQ(w<QComboBox>("ComboBox5")->itemText(0), QStringLiteral("[2024] Сменный"));
    for (int day = 1; day <= 23; ++day) {
        pickDay(1, day);
        chooseMode(1);
    }
    pickDay(1, 31);
    chooseMode(2);
    EXPECT_EQ(w<QLabel>("Label58")->text(), QStringLiteral("31.01.2024"));
    // Days are painted in the colours that addMode() gave their modes.
    EXPECT_EQ(w<vessar::ui::MonthCalendar>("PlannerCalendar1")->dayColor(31), QColor(Qt::blue));
    EXPECT_EQ(w<vessar::ui::MonthCalendar>("PlannerCalendar1")->dayColor(5), QColor(Qt::green));
    // The list still stands on the night mode, index 2, from the last choice, so picking the 5th
    // has to move it back to 1.
    pickDay(1, 5);
    EXPECT_EQ(w<QComboBox>("ComboBox4")->currentIndex(), 1) << "a picked day shows its mode";

    // Statistics of January.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* pager7 = w<QTabWidget>("AdvOfficePager7");
    pager7->setCurrentIndex(6);
    auto* period = w<QComboBox>("ComboBox20");
    EXPECT_EQ(period->currentIndex(), -1);
    period->setCurrentIndex(5);
    emit period->activated(5);
    // 23 days of 8 hours and one of 6 give 24 working days and 190 hours. January has 31 days and
    // 744 hours, so 7 days and 554 hours are free.
    EXPECT_EQ(w<QLabel>("Label140")->text(), QStringLiteral("24"));
    EXPECT_EQ(w<QLabel>("Label141")->text(), QStringLiteral("190,00"));
    EXPECT_EQ(w<QLabel>("Label142")->text(), QStringLiteral("7"));
    EXPECT_EQ(w<QLabel>("Label143")->text(), QStringLiteral("554,00"));
    // The default locale belongs to the whole process, so it is put back for the code that runs
    // after this.
    QLocale::setDefault(QLocale::c());
    shoot(QStringLiteral("schedule-statistics"));

    // Save: the days, the codes, the flags, one queue entry.
    w<QCheckBox>("CheckBox8")->setChecked(true);
    script.clear();
    click("AdvGlowButton26");
    EXPECT_EQ(script.lastText(), QStringLiteral("График успешно сохранен!"));
    // One row for each assigned day, 23 and 1; free days have no row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gra2")).toInt(), 24);
    const QString prost = db().scalar(QStringLiteral("select prost from fb_gra where name='Пятидневка'")).toString();
    EXPECT_EQ(ProstDayCode(prost, 1, 31), 2) << "the night mode was added second";
    EXPECT_EQ(ProstDayCode(prost, 1, 1), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select flag1 from fb_gra where name='Пятидневка'")).toInt(), 1);
    // The check is for containment because saving the two modes has put entries in the queue too.
    // The id is 2 because "Пятидневка" was the second schedule added.
    EXPECT_TRUE(queue().contains(QStringLiteral("2/2/1")));
    pager7->setCurrentIndex(0);
    shoot(QStringLiteral("schedule-editor"));

    // Replace the night mode by "пустой", then fill every free day of the year.
    pager7->setCurrentIndex(3);
    // ComboBox34 names the mode to replace and ComboBox62 its replacement, both in the order of
    // the mode list with the empty entry at 0.
    w<QComboBox>("ComboBox34")->setCurrentIndex(2);
    w<QComboBox>("ComboBox62")->setCurrentIndex(0);
    click("AdvGlowButton161");
    // A day given the empty mode leaves the map altogether, so 24 becomes 23.
    EXPECT_EQ(page->days().size(), 23);
    shoot(QStringLiteral("schedule-replace"));
    // Replacing the empty entry acts on the free days: 366 days of a leap year less 23 assigned
    // ones are 343 to fill.
    w<QComboBox>("ComboBox34")->setCurrentIndex(0);
    w<QComboBox>("ComboBox62")->setCurrentIndex(1);
    click("AdvGlowButton161");
    EXPECT_EQ(page->days().size(), 366);

    // Clone from "Сменный" (empty): the result replaces every day; the database keeps the saved ones.
    pager7->setCurrentIndex(2);
    shoot(QStringLiteral("schedule-clone"));
    click("AdvGlowButton32");
    EXPECT_TRUE(page->days().isEmpty());
    // Replacing and cloning change only the days held by the editor; the 24 rows of the earlier
    // save stay until the next one.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gra2")).toInt(), 24);

    // Reopening reads the saved days back from fb_gra2.
    emit list->itemClicked(list->topLevelItem(0)->child(0), 0);
    EXPECT_EQ(page->days().size(), 24);
    EXPECT_TRUE(w<QCheckBox>("CheckBox8")->isChecked());

    // Folding another year keeps the schedule open; folding its own year closes the editor.
    list->collapseItem(list->topLevelItem(1));
    EXPECT_EQ(page->openIndex(), 0);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0)->child(0));
    list->collapseItem(list->topLevelItem(0));
    EXPECT_EQ(page->openIndex(), -1);
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(editor->title(), QStringLiteral(" Не выбран график для редактирования "));
}

// Shows that the print button passes the open schedule to its hook, and that two references to
// schedules in one user row have different effects on deletion.
TEST_F(SectionTest, ScheduleDeletionAndHooks)
{
    MessageScript script;
    int printed = 0;
    OpenSchedule seen;
    // The hook is set before a schedule is opened, so the button is available by then. The
    // schedule arrives by reference, so a copy is kept for the checks.
    SetSchedulePrintHook([&](QWidget*, const OpenSchedule& s) {
        ++printed;
        seen = s;
    });
    w<QTabWidget>("AdvOfficePager4")->setCurrentIndex(1);
    auto* list = w<QTreeWidget>("SectionListBox1");
    // The years follow today's date, giving one schedule for this year and one for the year
    // before.
    const int year = QDate::currentDate().year();
    typeInto("Edit23", QStringLiteral("Текущий"));
    w<QSpinBox>("AdvSpinEdit5")->setValue(year);
    click("AdvGlowButton29");
    typeInto("Edit23", QStringLiteral("Старый"));
    w<QSpinBox>("AdvSpinEdit5")->setValue(year - 1);
    click("AdvGlowButton29");
    const qint64 current = db().scalar(QStringLiteral("select id from fb_gra where name='Текущий'")).toLongLong();
    const qint64 old = db().scalar(QStringLiteral("select id from fb_gra where name='Старый'")).toLongLong();
    // One row refers to both schedules: the older one in graph1 and the current one in graph2. The
    // first does not stop a deletion and the second does.
    db().exec(QStringLiteral("insert into fb_tdg (userid,td,gyear1,graph1,gyear2,graph2,flag1) values (1,1,0,:a,0,:b,1)"),
              {{QStringLiteral("a"), old}, {QStringLiteral("b"), current}});

    emit list->itemClicked(list->topLevelItem(0)->child(0), 0);
    // Printing needs both a registered hook and an open schedule.
    EXPECT_TRUE(w<QPushButton>("AdvGlowButton59")->isEnabled());
    click("AdvGlowButton59");
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(seen.name, QStringLiteral("Текущий"));
    EXPECT_EQ(seen.year, year);

    script.clear();
    click("AdvGlowButton30");
    EXPECT_EQ(script.lastText(), QStringLiteral("Данный график выбран для 1 пользователя.\nУдаление невозможно."));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gra")).toInt(), 2);

    // The newer year comes first in the tree, so group 1 is last year's.
    emit list->itemClicked(list->topLevelItem(1)->child(0), 0);
    script.clear();
    script.answer(Button::Yes);
    click("AdvGlowButton30");
    EXPECT_EQ(script.records()[0].text, QStringLiteral("Вы действительно хотите удалить график?"));
    EXPECT_EQ(script.lastText(), QStringLiteral("График удален."));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    // The user's row survives, and its reference to the deleted schedule is set to 0.
    EXPECT_EQ(db().scalar(QStringLiteral("select graph1 from fb_tdg")).toLongLong(), 0);
    // Adding the two schedules and the refused deletion left nothing in the queue.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("2/2/2")});
}

TEST(DemoSectionTest, TheDemoModesAndSchedulesOpen)
{
    // The demo's own data: its modes listed with their times, and this year's five-day week
    // opened with every weekday in the first mode.
    testsupport::TestDatabases demo(true);
    vessar::session::OpenMainConnections(demo.mainParams(), demo.imageParams());
    {
        // The panel lives in an inner block so that it is destroyed before the connections are
        // closed.
        AccessSchedulesPanel panel;
        panel.resize(1400, 900);
        panel.show();
        panel.OpenSection();
        auto* grid = panel.findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid15"));
        ASSERT_EQ(grid->DataRowCount(), 4);
        // The last of four rows; 09:00 to 16:00 gives the 7:00 in its total column.
        EXPECT_EQ(grid->Cells(0, 4), QStringLiteral("Сокращённый день 09:00-16:00"));
        EXPECT_EQ(grid->Cells(2, 4), QStringLiteral("7:00"));
        grid->SetRow(1);
        const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            panel.grab().save(dir + QStringLiteral("/demo-timemodes.png"));

        panel.findChild<QTabWidget*>(QStringLiteral("AdvOfficePager4"))->setCurrentIndex(1);
        auto* list = panel.findChild<QTreeWidget*>(QStringLiteral("SectionListBox1"));
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // The list starts with the newest year, so this year's group is the second one.
        emit list->itemClicked(list->topLevelItem(1)->child(0), 0);
        const int year = QDate::currentDate().year();
        int weekdays = 0;
        // Weekdays are counted for the running year because the number varies: 2023 has 260 and
        // 2024 has 262. dayOfWeek() runs from 1 for Monday to 7 for Sunday, and the loop ends when
        // the date passes 31 December.
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
            weekdays += d.dayOfWeek() <= 5 ? 1 : 0;
        EXPECT_EQ(panel.schedules()->days().size(), weekdays);
        if (!dir.isEmpty())
            panel.grab().save(dir + QStringLiteral("/demo-schedule.png"));
    }
    vessar::session::CloseMainConnections();
}

// Checks the two tools that compute days from other days: the repeat, which copies a stretch lying
// just before the picked day, and the fill from a schedule of another year.
TEST_F(SectionTest, RepeatAndFillInTheEditor)
{
    MessageScript script;
    addMode(QStringLiteral("Смена"), {{"08", "00", "20", "00"}}, QColor(Qt::yellow));
    w<QTabWidget>("AdvOfficePager4")->setCurrentIndex(1);
    for (const auto& [name, year] : std::vector<std::pair<QString, int>>{{QStringLiteral("Образец"), 2024},
                                                                        {QStringLiteral("Копия"), 2025}}) {
        typeInto("Edit23", name);
        w<QSpinBox>("AdvSpinEdit5")->setValue(year);
        click("AdvGlowButton29");
    }
    auto* list = w<QTreeWidget>("SectionListBox1");
    auto* page = panel->findChild<SchedulesPage*>();

    // "Образец" 2024: 7 and 9 January, repeated twice from the 10th; then 1 March; saved.
    emit list->itemClicked(list->topLevelItem(1)->child(0), 0);
    EXPECT_FALSE(w<QPushButton>("AdvGlowButton27")->isEnabled()) << "no day picked yet";
    for (int day : {7, 9}) {
        pickDay(1, day);
        chooseMode(1);
    }
    // The stretch to repeat ends on the day before the picked one. Two days before 2 January are
    // 31 December and 1 January, so it would leave the year and is refused.
    pickDay(1, 2);
    w<QSpinBox>("AdvSpinEdit1")->setValue(2);
    script.clear();
    click("AdvGlowButton27");
    EXPECT_EQ(script.lastText(), QStringLiteral("Выбранный интервал выходит за 1 января"));
    pickDay(1, 10);
    EXPECT_EQ(w<QLabel>("Label113")->text(), QStringLiteral("10.01.2024"));
    // Three days before the 10th are 7, 8 and 9 January: assigned, free, assigned. Two repeats
    // cover 10 to 12 and 13 to 15.
    w<QSpinBox>("AdvSpinEdit1")->setValue(3);
    w<QSpinBox>("AdvSpinEdit2")->setValue(2);
    click("AdvGlowButton27");
    // The free day of the pattern is repeated as free, so the 11th and the 14th are absent just
    // like the 8th.
    EXPECT_EQ(page->days().keys(), (QList<QDate>{QDate(2024, 1, 7), QDate(2024, 1, 9), QDate(2024, 1, 10),
                                                 QDate(2024, 1, 12), QDate(2024, 1, 13), QDate(2024, 1, 15)}));
    pickDay(3, 1);
    chooseMode(1);
    // Saved before the other schedule is opened, since opening a schedule replaces the days in the
    // editor.
    click("AdvGlowButton26");

    // "Копия" 2025 filled from it with no offset: 1 March of a leap year lands on 2 March.
    emit list->itemClicked(list->topLevelItem(0)->child(0), 0);
    // The sample is already chosen as the source, so the fill needs no selection.
    EXPECT_EQ(w<QComboBox>("ComboBox5")->currentText(), QStringLiteral("[2024] Образец"));
    click("AdvGlowButton32");
    EXPECT_EQ(page->days().size(), 7);
    // Days keep their distance from 1 January. 1 March 2024 is day 61 of its year, and day 61 of
    // 2025 is 2 March; 7 January is day 7 in both.
    EXPECT_TRUE(page->days().contains(QDate(2025, 3, 2)));
    EXPECT_TRUE(page->days().contains(QDate(2025, 1, 7)));

    // "Очистить график" asks; No keeps the days, Yes clears them (the database keeps nothing new).
    script.answer(Button::No);
    click("AdvGlowButton28");
    EXPECT_EQ(page->days().size(), 7);
    script.answer(Button::Yes);
    click("AdvGlowButton28");
    EXPECT_TRUE(page->days().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gra2 where extract(year from dat)=2025")).toInt(), 0);
}

// The print reads the editor's days: each month its length, each assigned day its mode's code,
// free days and days of another year empty.
TEST(SchedulePrintData, TheEditorsDaysAsThePrintReadsThem)
{
    OpenSchedule s;
    s.name = QStringLiteral("Пятидневка");
    s.year = 2024;
    // A mode is listed with its name, id, colour and code. The days below refer to it by id, and
    // the print shows the code: 7 becomes 0A.
    s.modes = {{QStringLiteral("Рабочий"), 7, QStringLiteral("clSkyBlue"), QStringLiteral("0A")},
               {QStringLiteral("Ночной"), 9, QStringLiteral("clRed"), QStringLiteral("1F")}};
    s.days = {{QDate(2024, 1, 1), 7}, {QDate(2024, 2, 29), 9}, {QDate(2024, 12, 31), 7},
              {QDate(2025, 1, 2), 9}, {QDate(2024, 3, 5), 42}};
    const auto year = PrintedYear(s);
    EXPECT_EQ(year.year, 2024);
    // Both indexes count from 0: dayCodes[1] is February, and dayCodes[11][30] is 31 December.
    EXPECT_EQ(year.dayCodes[1].size(), 29u); // a leap February
    EXPECT_EQ(year.dayCodes[3].size(), 30u);
    EXPECT_EQ(year.dayCodes[0][0], QStringLiteral("0A"));
    EXPECT_EQ(year.dayCodes[0][1], QString()); // 2 January 2025 belongs to another year
    EXPECT_EQ(year.dayCodes[1][28], QStringLiteral("1F"));
    EXPECT_EQ(year.dayCodes[11][30], QStringLiteral("0A"));
    EXPECT_EQ(year.dayCodes[2][4], QString()); // a mode the editor does not list
    s.year = 2023;
    s.days.clear();
    // The same structure with a common year and no days: the month lengths come from the year
    // alone.
    EXPECT_EQ(PrintedYear(s).dayCodes[1].size(), 28u);
}
