// Section "Графики для отчетов" as the operator drives it: the registration and loader, the report
// time modes page (add, intervals, change with the use warning, delete), the report schedules page
// (add, open, days, fill, replace, statistics, default flag, save, delete refusals), the fill
// disabled without a source, the print of the open report schedule and TForm33 in its
// report-schedule mode moving the holders.
#include "access/access.h"
#include "access/ui/boundpeopledialog.h"
#include "access/ui/schedulespage.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/dialogs/messages.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/report/reportengine.h"
#include "platform/ui/colorselector.h"
#include "platform/ui/grid.h"
#include "platform/ui/monthcalendar.h"
#include "reports/ui/reportschedulespanel.h"
#include "reports/ui/reportsregister.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "reportscheduledb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vessar::access;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

// Each test gets a newly registered section, so the panel is built by the createPanel and load
// handlers that the section registry holds. The helpers find widgets by object name and drive them
// with clicks, keys and emitted signals. Results are checked in three places: the widgets
// themselves, page()->days() for days that are edited but perhaps not yet saved, and the tables
// read through db().
class ReportScheduleSectionTest : public ::testing::Test {
protected:
    // The connections are opened and the tables emptied before the panel exists, so that its
    // creation and load() meet an open database without old rows. If the section is not
    // registered, the ASSERT leaves SetUp early; gtest then skips the test body but still runs
    // TearDown, with panel null.
    void SetUp() override
    {
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
        vessar::session::OpenMainConnections(reportScheduleDb().mainParams(), reportScheduleDb().imageParams());
        clearReportScheduleTables(db());
        vessar::mainwindow::ClearRegistry();
        vessar::reports::RegisterReportSchedulesSection();
        const auto* handlers = vessar::mainwindow::RegisteredSection(vessar::mainwindow::Section::ReportSchedules);
        ASSERT_NE(handlers, nullptr);
        panel.reset(handlers->createPanel(nullptr));
        panel->resize(1400, 900);
        panel->show();
        handlers->load(panel.get());
    }
    // The panel goes first, so that it does not outlive the connections and anything written while
    // it closes is still counted. The two counts must come before CloseMainConnections, since db()
    // returns that main session.
    void TearDown() override
    {
        panel.reset();
        vessar::mainwindow::ClearRegistry();
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_upd")).toInt(), 0) << "nothing queued";
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_SYL")).toInt(), 0) << "nothing journalled";
        vessar::session::CloseMainConnections();
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }
    // A missing widget is only reported by EXPECT, because ASSERT cannot be used in a function
    // that returns a value. The caller then gets null, and the helpers here use the result without
    // a check.
    template <typename T>
    T* w(const char* name)
    {
        auto* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    // ASCII text is sent as key events, so input handling reacts as it would to an operator.
    // Cyrillic goes in by setText, because keyClicks passes each character on as Latin-1; setText
    // emits textChanged but not textEdited.
    void typeInto(const char* name, const QString& text)
    {
        auto* e = w<QLineEdit>(name);
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (!latin) {
            e->setText(text);
            return;
        }
        // Selecting the old content lets the first key replace it, which matters when the interval
        // boxes are filled again. With an empty text no key is sent and the old content stays.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Adds a mode and saves it. Each interval is start hour, start minute, end hour, end minute,
    // so {"09", "00", "18", "00"} means 09:00 to 18:00. The add click must come first, as the
    // intervals go into the mode just added, and the save click last, as until then they are only
    // in the editor. An empty list gives a saved mode without intervals.
    void addMode(const QString& name, const QVector<std::array<const char*, 4>>& intervals, const QColor& color = {})
    {
        typeInto("Edit70", name);
        click("AdvGlowButton118");
        for (const auto& i : intervals) {
            typeInto("AdvEdit5", QString::fromLatin1(i[0]));
            typeInto("AdvEdit6", QString::fromLatin1(i[1]));
            typeInto("AdvEdit7", QString::fromLatin1(i[2]));
            typeInto("AdvEdit8", QString::fromLatin1(i[3]));
            click("AdvGlowButton106");
        }
        if (color.isValid())
            w<vessar::ui::ColorSelector>("AdvOfficeColorSelector2")->setColor(color);
        click("AdvGlowButton119");
    }
    void addSchedule(const QString& name, int year)
    {
        typeInto("Edit72", name);
        w<QSpinBox>("AdvSpinEdit16")->setValue(year);
        click("AdvGlowButton110");
    }
    // The section is the year group and the item the schedule within it, both counted from 0 with
    // the newest year first. The signal is emitted directly, so the row need not be expanded or
    // scrolled into view.
    void open(int section, int item)
    {
        auto* list = w<QTreeWidget>("SectionListBox2");
        emit list->itemClicked(list->topLevelItem(section)->child(item), 0);
    }
    void pickDay(int month, int day)
    {
        auto* c = w<vessar::ui::MonthCalendar>(QStringLiteral("PlannerCalendar%1r").arg(month).toLatin1().constData());
        QTest::mouseClick(c, Qt::LeftButton, {}, c->dayRect(day).center());
    }
    // QComboBox emits activated only for a user's choice, so setCurrentIndex alone would not reach
    // a handler of that signal. Emitting it by hand also works when the index stays the same, as
    // when one mode is given to several days in a row.
    void chooseMode(int index)
    {
        auto* combo = w<QComboBox>("ComboBox28");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    SchedulesPage* page() { return panel->findChild<SchedulesPage*>(); }

    std::unique_ptr<QWidget> panel;
};

} // namespace

// Takes one mode from adding to deletion. The steps build on each other: the interval that is
// added in the middle and never saved is what shows, further down, that answering No writes
// nothing.
TEST_F(ReportScheduleSectionTest, ModesPageFromAddToDelete)
{
    MessageScript script;
    EXPECT_EQ(panel->objectName(), QString()) << "the frame names the panel, not the factory";
    auto* pager15 = w<QTabWidget>("AdvOfficePager15");
    EXPECT_EQ(pager15->currentIndex(), 0);
    EXPECT_EQ(pager15->tabText(0), QStringLiteral(" Временные режимы "));
    EXPECT_EQ(pager15->tabText(1), QStringLiteral(" Графики "));
    ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("AdvOfficePage25")), nullptr);
    ASSERT_NE(panel->findChild<QWidget*>(QStringLiteral("AdvOfficePage28")), nullptr);
    auto* pager16 = w<QTabWidget>("AdvOfficePager16");
    EXPECT_FALSE(pager16->isTabEnabled(1)) << "no mode yet";

    typeInto("Edit70", QStringLiteral("   "));
    click("AdvGlowButton118");
    EXPECT_EQ(script.lastText(), QStringLiteral("Укажите, пожалуйста, название режима."));
    addMode(QStringLiteral("Пятидневка"), {{"09", "00", "18", "00"}}, QColor(Qt::green));
    EXPECT_EQ(script.lastText(), QStringLiteral("Временной режим изменен."));
    auto* grid = w<vessar::ui::StringGrid>("AdvStringGrid20");
    // Data rows start at 1, below the header row. Column 2 is the total: 09:00 to 18:00 is 540
    // minutes, shown as 9:00, while the interval list pads the hour to two digits.
    ASSERT_EQ(grid->DataRowCount(), 1);
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("1"));
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("9:00"));
    EXPECT_EQ(w<QListWidget>("ListBox15")->item(0)->text(), QStringLiteral("09:00 - 18:00"));
    EXPECT_EQ(w<QLabel>("Label189")->text(), QStringLiteral("9:00"));
    // Qt::green is pure 00FF00, which is stored under the colour name clLime and not as a hex
    // value.
    EXPECT_EQ(db().scalar(QStringLiteral("select color from fb_trg_r")).toString(), QStringLiteral("clLime"));

    // Touching intervals are taken, overlapping ones refused; 24 in the end hour forces 00.
    typeInto("AdvEdit5", QStringLiteral("18"));
    typeInto("AdvEdit6", QStringLiteral("00"));
    typeInto("AdvEdit7", QStringLiteral("25"));
    EXPECT_EQ(w<QLineEdit>("AdvEdit7")->text(), QStringLiteral("24"));
    typeInto("AdvEdit8", QStringLiteral("30"));
    EXPECT_EQ(w<QLineEdit>("AdvEdit8")->text(), QStringLiteral("00"));
    click("AdvGlowButton106");
    EXPECT_EQ(w<QListWidget>("ListBox15")->count(), 2);
    // 17:59 to 19:00 shares one minute with the first interval and the hour from 18:00 with the
    // second.
    typeInto("AdvEdit5", QStringLiteral("17"));
    typeInto("AdvEdit6", QStringLiteral("59"));
    typeInto("AdvEdit7", QStringLiteral("19"));
    typeInto("AdvEdit8", QStringLiteral("00"));
    script.clear();
    click("AdvGlowButton106");
    EXPECT_EQ(script.lastText(), QStringLiteral("Добавляемый временной интервал пересекается с существующими интервалами."));

    // Used by a schedule: answering No keeps name, intervals and fork.
    const qint64 mode = grid->Cells(5, 1).toLongLong();
    // The editor holds an unsaved second interval by now, so a save that went through would change
    // this bitmap as well as the name.
    const QString fork = db().scalar(QStringLiteral("select fork from fb_trg_r")).toString();
    // Both rows are written without the page knowing, so the use has to be found in the database
    // at the moment of saving, not in what the page loaded earlier.
    db().exec(QStringLiteral("insert into fb_gra_r (id,name,vyear,prost) values (77,'Основной',2025,'')"));
    db().exec(QStringLiteral("insert into fb_gra2_r (graf,dat,tr) values (77,'2025-01-09',:tr)"), {{QStringLiteral("tr"), mode}});
    typeInto("Edit71", QStringLiteral("Другое имя"));
    script.answer(Button::No);
    click("AdvGlowButton119");
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Внимание"));
    EXPECT_TRUE(script.lastText().endsWith(QStringLiteral(" \"Основной\" \n\nСохранить изменения?")));
    EXPECT_EQ(db().scalar(QStringLiteral("select name from fb_trg_r")).toString(), QStringLiteral("Пятидневка"));
    EXPECT_EQ(db().scalar(QStringLiteral("select fork from fb_trg_r")).toString(), fork);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_tin_r")).toInt(), 1);

    // Deletion: refused while used, asked once free.
    grid->SetRow(1);
    click("AdvGlowButton103");
    EXPECT_TRUE(script.lastText().endsWith(QStringLiteral("Удаление невозможно.")));
    // Removing the day row is enough to free the mode, although schedule 77 itself stays: use is
    // judged by fb_gra2_r.
    db().exec(QStringLiteral("delete from fb_gra2_r"));
    script.answer(Button::Yes);
    click("AdvGlowButton103");
    EXPECT_EQ(script.lastText(), QStringLiteral("Временной режим удален."));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_trg_r")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_tin_r")).toInt(), 0);
}

// Works through the editor with three schedules in two years. The day counts carry over from step
// to step: 7 picked days, 17 after the repeat, 17 copied into the other year and 16 after the
// replacement.
TEST_F(ReportScheduleSectionTest, SchedulesPageEditorAndTools)
{
    MessageScript script;
    // This locale has a decimal comma and groups thousands, and the statistics texts below are
    // checked under it. setDefault is process-wide and is not undone here, so it also holds for
    // tests that run later.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    addMode(QStringLiteral("Восьмичасовой"), {{"08", "00", "12", "00"}, {"13", "00", "17", "00"}}, QColor(Qt::green));
    addMode(QStringLiteral("Выходной 00"), {}); // no intervals: never offered
    addMode(QStringLiteral("Ночной"), {{"22", "00", "24", "00"}}, QColor(Qt::blue));
    w<QTabWidget>("AdvOfficePager15")->setCurrentIndex(1);
    auto* editor = w<QGroupBox>("GroupBox9");
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(w<QLabel>("HTMLabel2")->text(), QStringLiteral("<P align=\"right\">Всего графиков: <B>0</B></P>"));

    addSchedule(QStringLiteral("Единственный"), 2024);
    open(0, 0);
    EXPECT_FALSE(w<QPushButton>("AdvGlowButton116")->isEnabled()) << "no other schedule to fill from";
    EXPECT_FALSE(w<QCheckBox>("CheckBox19_2")->isVisibleTo(panel.get())) << "no guest default for report schedules";

    addSchedule(QStringLiteral("Образец"), 2024);
    addSchedule(QStringLiteral("Копия"), 2025);
    EXPECT_EQ(w<QLabel>("HTMLabel2")->text(), QStringLiteral("<P align=\"right\">Всего графиков: <B>3</B></P>"));
    auto* list = w<QTreeWidget>("SectionListBox2");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("2025 (1)"));

    // "Образец" 2024: the mode list leaves out the mode without intervals.
    open(1, 1);
    EXPECT_EQ(editor->title(), QStringLiteral(" Образец "));
    auto* modes = w<QComboBox>("ComboBox28");
    // The three entries are "пустой" and the two modes that have intervals. So index 1 is the
    // 8-hour mode and index 2 the night mode, though that one was the third to be added.
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->itemText(0), QStringLiteral("пустой"));
    EXPECT_EQ(w<QComboBox>("ComboBox63")->count(), 3);
    EXPECT_TRUE(w<QPushButton>("AdvGlowButton116")->isEnabled());
    for (int day = 1; day <= 5; ++day) {
        pickDay(1, day);
        chooseMode(1);
    }
    pickDay(1, 31);
    chooseMode(2);
    pickDay(3, 1);
    chooseMode(1);
    EXPECT_EQ(w<vessar::ui::MonthCalendar>("PlannerCalendar1r")->dayColor(31), QColor(Qt::blue));
    EXPECT_EQ(w<QLabel>("Label195")->text(), QStringLiteral("01.03.2024"));

    // "Повторить": 1-5 January twice from the 6th.
    w<QTabWidget>("AdvOfficePager17")->setCurrentIndex(1);
    pickDay(1, 6);
    EXPECT_EQ(w<QLabel>("Label202")->text(), QStringLiteral("06.01.2024"));
    // A pattern of 5 days, the ones just before the picked day, is laid down 2 times: 5 x 2 = 10
    // new days, 6 to 15 January. With the 5 + 1 + 1 days picked by hand that makes 17.
    w<QSpinBox>("AdvSpinEdit17")->setValue(5);
    w<QSpinBox>("AdvSpinEdit18")->setValue(2);
    click("AdvGlowButton115");
    EXPECT_EQ(page()->days().size(), 17);

    // Statistics of the year: 17 days of 8 hours... and 31 January of 2 hours.
    auto* pager17 = w<QTabWidget>("AdvOfficePager17");
    pager17->setCurrentIndex(6);
    auto* period = w<QComboBox>("ComboBox31");
    ASSERT_EQ(period->count(), 17);
    period->setCurrentIndex(0);
    emit period->activated(0);
    // Index 0 is the whole of 2024, a year of 366 days. Of the 17 filled days 16 have 8 hours and
    // one has 2, so 16 x 8 + 2 = 130 hours. That leaves 366 - 17 = 349 days and 366 x 24 - 130 =
    // 8654 hours.
    EXPECT_EQ(w<QLabel>("Label209")->text(), QStringLiteral("17"));
    EXPECT_EQ(w<QLabel>("Label210")->text(), QStringLiteral("130,00"));
    EXPECT_EQ(w<QLabel>("Label213")->text(), QStringLiteral("349"));
    EXPECT_EQ(w<QLabel>("Label214")->text(), QStringLiteral("8654,00")) << "no thousands grouping";

    // Save as the default; prost holds the codes, slot 30 (31 January) the night mode's code.
    pager17->setCurrentIndex(5);
    w<QCheckBox>("CheckBox19")->setChecked(true);
    click("AdvGlowButton112");
    EXPECT_EQ(script.lastText(), QStringLiteral("График успешно сохранен!"));
    const auto row = db().query(QStringLiteral("select prost,flag1 from fb_gra_r where name='Образец'"));
    const int night = db().scalar(QStringLiteral("select id2 from fb_trg_r where name='Ночной'")).toInt();
    // Each slot takes two characters, so slot 30, counted from 0, starts at character 30 x 2 = 60.
    EXPECT_EQ(row.value(0, 0).toString().mid(60, 2), DayCode(night));
    EXPECT_EQ(row.value(0, 1).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gra2_r")).toInt(), 17);

    // "Копия" 2025 filled from it; "Заменить" night by "пустой".
    open(0, 0);
    auto* source = w<QComboBox>("ComboBox29");
    source->setCurrentIndex(source->findText(QStringLiteral("[2024] Образец")));
    click("AdvGlowButton116");
    EXPECT_EQ(page()->days().size(), 17);
    // The shift fits a match by day number: 1 March 2024 is day 31 + 29 + 1 = 61, and day 61 of
    // 2025 is 2 March.
    EXPECT_TRUE(page()->days().contains(QDate(2025, 3, 2))) << "from a leap source, one day later from March on";
    // Index 2 is the night mode and index 0 is "пустой", so the replacement frees 31 January, the
    // only night day: 17 - 1 = 16.
    w<QComboBox>("ComboBox63")->setCurrentIndex(2);
    w<QComboBox>("ComboBox64")->setCurrentIndex(0);
    click("AdvGlowButton162");
    EXPECT_EQ(page()->days().size(), 16);
    click("AdvGlowButton112");

    // The first schedule cannot be deleted while two people hold it.
    const qint64 sample = db().scalar(QStringLiteral("select id from fb_gra_r where name='Образец'")).toLongLong();
    for (int user : {1, 2})
        db().exec(QStringLiteral("insert into fb_tdg_r (userid,gyear1,graph1) values (:u,2024,:g)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("g"), sample}});
    open(1, 1);
    click("AdvGlowButton113");
    EXPECT_EQ(script.lastText(), QStringLiteral("Данный график выбран для 2 пользователей.\nУдаление невозможно."));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_gra_r")).toInt(), 3);

    // Folding the open schedule's year closes the editor.
    list->topLevelItem(1)->setExpanded(false);
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(page()->openIndex(), -1);
}

// A mode whose intervals were all removed stays listed for the days that already use it, and is
// offered for no other day: not by the mode box, not by "Заменить", not by "Заполнить".
TEST_F(ReportScheduleSectionTest, AModeWithoutIntervalsIsKeptButNotOffered)
{
    MessageScript script;
    addMode(QStringLiteral("Восьмичасовой"), {{"08", "00", "17", "00"}});
    addMode(QStringLiteral("Выходной 00"), {});
    w<QTabWidget>("AdvOfficePager15")->setCurrentIndex(1);
    addSchedule(QStringLiteral("Старый"), 2024);
    addSchedule(QStringLiteral("Источник"), 2024);
    const qint64 empty = db().scalar(QStringLiteral("select id from fb_trg_r where name='Выходной 00'")).toLongLong();
    // The day rows are inserted by SQL, because the editor does not give this mode to a day. Both
    // schedules get the same date, which the fill step near the end needs.
    for (const char* name : {"Старый", "Источник"})
        db().exec(QStringLiteral("insert into fb_gra2_r (graf,dat,tr) values "
                                 "((select id from fb_gra_r where name=:n),'2024-01-10',:tr)"),
                  {{QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("tr"), empty}});
    auto* list = w<QTreeWidget>("SectionListBox2");
    ASSERT_EQ(list->topLevelItem(0)->childCount(), 2);
    open(0, list->topLevelItem(0)->child(0)->text(0) == QStringLiteral("Старый") ? 0 : 1);
    ASSERT_EQ(w<QGroupBox>("GroupBox9")->title(), QStringLiteral(" Старый "));

    auto* modes = w<QComboBox>("ComboBox28");
    // The same index is used for all three mode boxes below, so they have to list the modes in one
    // order. Index 0 is "пустой", hence the check for more than 0.
    const int kept = modes->findText(QStringLiteral("Выходной 00"));
    ASSERT_GT(kept, 0) << "listed for the day that uses it";
    EXPECT_TRUE(page()->days().contains(QDate(2024, 1, 10)));
    for (const char* box : {"ComboBox28", "ComboBox64"})
        EXPECT_FALSE(qobject_cast<QStandardItemModel*>(w<QComboBox>(box)->model())->item(kept)->isEnabled()) << box;
    EXPECT_TRUE(qobject_cast<QStandardItemModel*>(w<QComboBox>("ComboBox63")->model())->item(kept)->isEnabled())
        << "it can still be replaced away";

    // Picked for a free day anyway: the day stays free and the box shows its own mode again.
    pickDay(1, 11);
    // setCurrentIndex accepts a disabled entry, so this gets past the box and checks the page's
    // own refusal.
    chooseMode(kept);
    EXPECT_FALSE(page()->days().contains(QDate(2024, 1, 11)));
    EXPECT_EQ(modes->currentIndex(), 0);
    pickDay(1, 10);
    EXPECT_EQ(modes->currentIndex(), kept);

    // "Заменить" "пустой" by it: nothing changes.
    w<QTabWidget>("AdvOfficePager17")->setCurrentIndex(3);
    // If this were allowed, the empty days of the year would all get the mode; the count stays at
    // 1, which is 10 January.
    w<QComboBox>("ComboBox63")->setCurrentIndex(0);
    w<QComboBox>("ComboBox64")->setCurrentIndex(kept);
    click("AdvGlowButton162");
    EXPECT_EQ(page()->days().size(), 1);

    // "Повторить" of the day that holds it: the following day stays free.
    pickDay(1, 11);
    w<QTabWidget>("AdvOfficePager17")->setCurrentIndex(1);
    w<QSpinBox>("AdvSpinEdit17")->setValue(1);
    w<QSpinBox>("AdvSpinEdit18")->setValue(1);
    click("AdvGlowButton115");
    EXPECT_TRUE(page()->days().contains(QDate(2024, 1, 10)));
    EXPECT_FALSE(page()->days().contains(QDate(2024, 1, 11)));

    // "Заполнить" from a schedule that uses it on the same day: the day is not given to it.
    click("AdvGlowButton116");
    // The fill replaces the open schedule's days and does not merge into them: the source's only
    // day is not taken over, and 10 January, kept until now, is gone as well.
    EXPECT_TRUE(page()->days().isEmpty());

    // A mode with intervals is given to a free day as ever.
    pickDay(1, 12);
    chooseMode(modes->findText(QStringLiteral("Восьмичасовой")));
    EXPECT_EQ(page()->days().size(), 1);
}

// "Печать графика" prints the open report schedule: its name, year, days and the report modes'
// intervals, unsaved days included.
TEST_F(ReportScheduleSectionTest, PrintOfTheOpenReportSchedule)
{
    MessageScript script;
    addMode(QStringLiteral("С обедом"), {{"09", "00", "13", "00"}, {"14", "00", "18", "00"}});
    // An access mode with the same code 1 but another interval. If the print read the access
    // tables, 3 February would show 01:00 to 02:00.
    db().exec(QStringLiteral("insert into fb_trg (id,id2,name,fork) values (5,1,'Доступный',:f)"), {{QStringLiteral("f"), EmptyFork()}});
    db().exec(QStringLiteral("insert into fb_tin (id,parent,start1,finish) values (5,5,'01:00','02:00')"));
    w<QTabWidget>("AdvOfficePager15")->setCurrentIndex(1);
    addSchedule(QStringLiteral("Отчетный"), 2025);
    open(0, 0);
    // The day is not saved before printing, so it can reach the print only from the editor.
    pickDay(2, 3);
    chooseMode(1);
    w<QTabWidget>("AdvOfficePager17")->setCurrentIndex(4);
    ASSERT_TRUE(w<QPushButton>("AdvGlowButton117")->isEnabled());
    click("AdvGlowButton117");
    vessar::report::PreviewWindow* preview = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<vessar::report::PreviewWindow*>(top); p && p->isVisible())
            preview = p;
    ASSERT_NE(preview, nullptr);
    const auto report = preview->preview()->report();
    QStringList titles, dates, intervals;
    for (int p = 0; p < report->pageCount(); ++p) {
        for (const auto* o : report->objectsNamed(p, QStringLiteral("Memo2")))
            titles << o->text();
        for (const auto* o : report->objectsNamed(p, QStringLiteral("Memo3")))
            dates << o->text();
        for (const auto* o : report->objectsNamed(p, QStringLiteral("Memo4")))
            intervals << o->text();
    }
    // Closed before the ASSERT below, which could leave the test early with the window still open;
    // the texts are already copied.
    preview->close();
    EXPECT_TRUE(titles.join(QString()).contains(QStringLiteral("Отчетный")));
    ASSERT_EQ(dates.size(), 365);
    // Index 31 + 2 = 33, counted from 0, passes the 31 days of January and then 1 and 2 February,
    // which leads to the 3rd.
    EXPECT_EQ(dates[31 + 2], QStringLiteral("3.02.2025 "));
    EXPECT_EQ(intervals[31 + 2], QStringLiteral(" 09:00 - 13:00; 14:00 - 18:00; ")) << "the report mode, not access code 1";
    EXPECT_EQ(intervals[0], QStringLiteral(" "));
    db().exec(QStringLiteral("delete from fb_tin"));
    db().exec(QStringLiteral("delete from fb_trg"));
}

// "Показать пользователей": TForm33 in mode 2 lists the holders and moves them to another report
// schedule with its year.
TEST_F(ReportScheduleSectionTest, BoundPeopleMoveToAnotherReportSchedule)
{
    MessageScript script;
    w<QTabWidget>("AdvOfficePager15")->setCurrentIndex(1);
    addSchedule(QStringLiteral("Старый"), 2025);
    addSchedule(QStringLiteral("Новый"), 2026);
    const qint64 old = db().scalar(QStringLiteral("select id from fb_gra_r where name='Старый'")).toLongLong();
    const qint64 fresh = db().scalar(QStringLiteral("select id from fb_gra_r where name='Новый'")).toLongLong();
    for (int user : {1, 2}) {
        db().exec(QStringLiteral("delete from fb_usr where id=:u"), {{QStringLiteral("u"), user}});
        db().exec(QStringLiteral("insert into fb_usr (id,tabnum,lname,guest,dolz,podr) values (:u,:t,'Иванов',0,0,0)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("t"), QString::number(user)}});
        db().exec(QStringLiteral("insert into fb_tdg_r (userid,gyear1,graph1) values (:u,2025,:g)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("g"), old}});
    }
    open(1, 0);
    ASSERT_TRUE(w<QPushButton>("AdvGlowButton246")->isEnabled());
    bool seen = false;
    // The dialog is modal, so the click below does not return until it closes. The zero timer is
    // therefore set before the click and fires inside the dialog's own event loop. If no dialog is
    // active at that moment, seen stays false and the check after the click reports it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<BoundPeopleDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm33"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("График назначен следующим пользователям"));
        auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox60"));
        if (!choice)
            for (auto* c : dialog->findChildren<QComboBox*>())
                if (c->isVisibleTo(dialog))
                    choice = c;
        ASSERT_NE(choice, nullptr);
        choice->setCurrentIndex(choice->findText(QStringLiteral("[2026] Новый")));
        // The handler is called directly instead of through its button. The close() after it ends
        // the modal loop and lets the outer click return.
        dialog->onReplaceReportSchedule();
        dialog->close();
    });
    click("AdvGlowButton246");
    EXPECT_TRUE(seen);
    // The move has to change both columns, the schedule id and the year; a row with the new id but
    // still 2025 would not be counted.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from fb_tdg_r where graph1=:g and gyear1=2026"),
                          {{QStringLiteral("g"), fresh}}).toInt(), 2);
    db().exec(QStringLiteral("delete from fb_usr where id in (1,2)"));
}
