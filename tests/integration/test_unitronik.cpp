// The Unitronik fire panel: the request lines and the reading of the panel's answers, the fetch of
// the object list through the simulated server (its failures included), the page's save in one
// transaction, the journal of the panel's events, and the live plan commands with the greying of
// the icons in the real main window.
#include "integration/ui/modulepageextension.h"
#include "integration/ui/modulessectionpanel.h"
#include "integration/ui/unitronikjournalpanel.h"
#include "integration/ui/unitronikpage.h"
#include "integration/ui/unitronikplancommands.h"
#include "integration/ui/unitronikregister.h"
#include "integration/unitronikclient.h"
#include "integration/unitronikcommands.h"
#include "integration/unitroniklog.h"
#include "mainwindow/keepalive.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/planobjects.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringregister.h"
#include "monitoring/ui/planpictures.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "serversim/serversim.h"
#include "serversim/eventlink.h"
#include "session/eventlink.h"
#include "serversim/unitronik_behaviour.h"
#include "integrationsuite.h"
#include "devices/planservice.h"
#include "support/dayofstep.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace vessar::integration;
using serversim::UnitronikPanel;
using vessar::ui::Button;
using vessar::ui::MessageScript;

namespace {

using vessar::monitoring::UnitronikObject;

// Short waits for the failures that run into a time-out (the real ones are 3, 70 and 5.5 s).
struct ShortTiming {
    // The timing is set through a static call, so it holds for the clients used while this object
    // lives. A test must therefore keep it as a named local for as long as it expects the short
    // waits.
    ShortTiming()
    {
        UnitronikClient::Timing t;
        t.lineMs = 1500;
        t.listMs = 400;
        t.answerMs = 300;
        UnitronikClient::setTiming(t);
    }
    // Goes back to a default-built Timing, not to the values found on entry, so two nested
    // ShortTiming objects would end the short waits when the inner one goes.
    ~ShortTiming() { UnitronikClient::setTiming({}); }
};

// The panel's objects as the plans keep them: device 26 with sensor 27, sensor 30 without a device.
QVector<UnitronikObject> panelObjects()
{
    // Objects 26 and 30 both have parent 0 and differ in type, 2 against 25. The launch tests rely
    // on this pair: the first may be addressed by its own id, the second must be refused.
    return {{26, 0, QStringLiteral("ППК-3"), {}, 2, 0},
            {27, 26, QStringLiteral("Тепловой датчик"), QStringLiteral("ППК-3"), 25, 26},
            {30, 0, QStringLiteral("Датчик без прибора"), {}, 25, 0}};
}

} // namespace

TEST(UnitronikLines, RequestLinesAndResetVerdicts)
{
    // The device id follows the fixed command digits as four upper-case hexadecimal digits padded
    // with zeros: 26 is 0x1A and becomes 001A, 1 becomes 0001, and 0xbeef fills all four as BEEF.
    EXPECT_EQ(UnitronikLaunchLine(26), QStringLiteral("unitronik|0100040009001A|5000"));
    EXPECT_EQ(UnitronikLaunchLine(0xbeef), QStringLiteral("unitronik|0100040009BEEF|5000"));
    EXPECT_EQ(UnitronikLaunchLine(1), QStringLiteral("unitronik|01000400090001|5000"));
    // Success needs the leading "@", the result digits 00 and something after them. The good
    // answer has 15 characters; cutting its last two leaves 13, and it then no longer counts as a
    // success.
    const struct {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"", "Timeout"},
        {"@010002000E00A5", "Успешно"},
        {"@010002000E00", "@010002000E00"},     // exactly 13 characters: shown as it came
        {"@010002000E01A5", "@010002000E01A5"}, // another result code
        {"#010002000E00A5", "#010002000E00A5"}, // no "@"
    };
    // Only an empty answer turns into "Timeout". Whatever is not recognised comes back unchanged,
    // so the operator sees exactly what the panel sent.
    for (const auto& c : cases)
        EXPECT_EQ(UnitronikResetVerdict(QString::fromUtf8(c.answer)), QString::fromUtf8(c.shown)) << c.answer;
}

TEST(UnitronikLines, LaunchTargets)
{
    const auto objects = panelObjects();
    const struct {
        const char* id;
        const char* hint;
        int device; // 0: refused
    } cases[] = {
        {"27", "[ППК-3] Тепловой датчик", 26}, // a sensor addresses its device
        {"26", "ППК-3", 26},                    // a device itself
        {"30", "[] Датчик без прибора", 0},     // a sensor without a device never sends 0000
        {"99", "[?] неизвестный", 0},           // a sensor the plans do not know
        {"0", "ППК", 0},
        {"-4", "ППК", 0},
        {"abc", "ППК", 0},
        {"70000", "ППК", 0},                    // beyond four hexadecimal digits
    };
    // The id arrives as text, so zero, negative and non-numeric input has to be refused as well.
    // 70000 is 0x11170, five digits, which would not fit the four-digit address of the request
    // line.
    for (const auto& c : cases) {
        const UnitronikLaunchTarget t = LaunchTargetOf(QString::fromUtf8(c.id), QString::fromUtf8(c.hint), objects);
        EXPECT_EQ(t.device, c.device) << c.id;
        // Device and refusal exclude each other: a usable target has an empty refusal text, and a
        // refused one has device 0 together with a reason to show.
        EXPECT_EQ(t.refusal.isEmpty(), c.device != 0) << c.id;
    }
    EXPECT_EQ(UnitronikObjectName(objects, 27), QStringLiteral("Тепловой датчик"));
    EXPECT_EQ(UnitronikObjectName(objects, 5), QStringLiteral("???"));
}

TEST(UnitronikJournalTexts, CodesAndUnknownCodes)
{
    EXPECT_EQ(UnitronikEventText(1), QStringLiteral("Внимание! (сработка одного датчика в объекте)"));
    EXPECT_EQ(UnitronikEventText(2), QStringLiteral("Пожар!"));
    // The blank at the end belongs to the expected text; trimming it in the table of texts would
    // fail this comparison.
    EXPECT_EQ(UnitronikEventText(120), QStringLiteral("Напряжение ОК "));
    EXPECT_EQ(UnitronikEventText(143), QStringLiteral("Команда Мониторинга"));
    // A code without a text is shown as its number in brackets, so no event is lost from view. 0
    // and 144 sit just outside the known codes 1 and 143 and catch a lookup that is off by one.
    EXPECT_EQ(UnitronikEventText(0), QStringLiteral("[0]"));
    EXPECT_EQ(UnitronikEventText(144), QStringLiteral("[144]"));
    EXPECT_EQ(UnitronikEventText(200), QStringLiteral("[200]"));
}

// ---- the page and the journal on fresh databases, the simulated server beside them ---------

class UnitronikSuite : public integrationtest::IntegrationSuite {
protected:
    // The order matters: the simulator must be running before its command port is copied into the
    // session, and the page extension must be registered before a test builds a modules section
    // that looks for it.
    void SetUp() override
    {
        OpenSession({"FB_MIN", "UNITRONIK", "UNITRONIK_LOGS"});
        sim = std::make_unique<serversim::ServerSim>();
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a panel that was never created; reset() on an empty pointer does nothing.
        ASSERT_TRUE(sim->start());
        panel = std::make_unique<UnitronikPanel>(*sim);
        vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
        vessar::session::state().setServerPort(sim->cmdPort());
        vessar::session::state().setServerOffline(false);
        RegisterUnitronikPage();
    }
    // The page extension and the current plan objects are global and would leak into the next
    // test. The panel is released before the simulator because it was built on a reference to it.
    void TearDown() override
    {
        RegisterModulePageExtension(ModulePage::Unitronik, {});
        vessar::monitoring::SetCurrentPlanObjects({});
        panel.reset();
        sim.reset();
    }
    // The page, shown as the modules section shows it.
    std::unique_ptr<ModulesSectionPanel> openPage()
    {
        auto p = std::make_unique<ModulesSectionPanel>();
        // The enum value doubles as the tab index, so the order of ModulePage and the order of the
        // tabs must stay the same.
        p->pager->setCurrentIndex(int(ModulePage::Unitronik));
        return p;
    }
    // Clicks the button and waits for the end of the fetch, successful or not, which is why the
    // failure tests can use it too. The assertion on the page leaves only this helper; the calling
    // test carries on.
    static void fetch(ModulesSectionPanel& modules)
    {
        UnitronikPage* page = UnitronikPage::of(modules);
        ASSERT_NE(page, nullptr);
        bool done = false;
        // Connected before the click, because a fetch that is turned down at once may report its
        // end while click() is still running.
        QObject::connect(page, &UnitronikPage::fetchFinished, page, [&] { done = true; });
        page->fetchButton->click();
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    }
    static QStringList tableRows()
    {
        // Each row becomes "id/parent/name/type/plan", for example "26/0/ППК-3/2/-1". Sorting by
        // id keeps the comparison independent of the order in which the save inserts the rows.
        const auto r = vessar::session::DbQuery(Db(), QStringLiteral("SELECT id,parent_id,name,tip,plan_id FROM unitronik ORDER BY id"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1/%2/%3/%4/%5").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                                                        r.value(i, 3).toString(), r.value(i, 4).toString());
        return out;
    }
    static int switchAct()
    {
        // The default of -1 keeps a missing switch row apart from a switch that is stored as 0.
        return vessar::session::DbScalar(Db(), QStringLiteral("SELECT act FROM fb_min WHERE name='unitronik496'"), {}, -1).toInt();
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<UnitronikPanel> panel;
};

TEST_F(UnitronikSuite, FetchBuildsTheTreeFromTheServersList)
{
    auto modules = openPage();
    UnitronikPage* page = UnitronikPage::of(*modules);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->fetchButton->objectName(), QStringLiteral("AdvGlowButton222"));
    // Children named before their parents still find them.
    panel->setObjects({{27, 26, QStringLiteral("Тепловой датчик"), 25}, {26, 0, QStringLiteral("ППК-3"), 2},
                       {28, 26, QStringLiteral("Ручной извещатель"), 26}});
    MessageScript script;
    fetch(*modules);
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    // One fetch sends exactly one request line. The simulated panel keeps collecting lines over
    // the whole test, so this exact comparison works only after the first fetch.
    EXPECT_EQ(panel->lines(), QStringList{QStringLiteral("unitronik|getdvs|70000")});
    EXPECT_TRUE(modules->unitronikFetched->isChecked());
    // The text keeps the server's order, with sensor 27 ahead of its device 26; only the tree is
    // arranged by parent. Fields are separated by "&&", and each record ends with "||".
    EXPECT_EQ(modules->unitronikText->text(),
              QStringLiteral("27&&26&&Тепловой датчик&&25||26&&0&&ППК-3&&2||28&&26&&Ручной извещатель&&26||"));
    // Objects 27 and 28 both name 26 as their parent, so three records give one root with two
    // children.
    ASSERT_EQ(modules->unitronikTree->topLevelItemCount(), 1);
    EXPECT_TRUE(modules->unitronikTree->isEnabled());
    EXPECT_EQ(modules->unitronikTree->topLevelItem(0)->text(0), QStringLiteral("ППК-3"));
    EXPECT_EQ(modules->unitronikTree->topLevelItem(0)->childCount(), 2);

    // A list without "*" ends after its first line.
    panel->setListLines({QStringLiteral("1&&0&&A&&2||"), QStringLiteral("2&&1&&B&&25||")});
    fetch(*modules);
    // The second record, B, was offered by the server but must not be taken: without the opening
    // "*" the first line is the whole answer.
    EXPECT_EQ(modules->unitronikText->text(), QStringLiteral("1&&0&&A&&2||"));

    // An orphan fails the build at once, without a 20-second wait.
    panel->setListLines({QStringLiteral("*"), QStringLiteral("1&&0&&A&&2||"), QStringLiteral("9&&8&&lost&&25||"), QStringLiteral("*")});
    QElapsedTimer clock;
    clock.start();
    fetch(*modules);
    // The bound is generous on purpose: it only has to tell an immediate failure from a long wait,
    // even on a slow machine.
    EXPECT_LT(clock.elapsed(), 5000);
    // The script has been collecting since the first fetch, so only the latest message is looked
    // at.
    EXPECT_EQ(script.lastText(), QStringLiteral("Невозможно построить дерево"));
    // One orphan spoils the whole list. Record 1 is valid, and the previous fetch had left
    // "1&&0&&A&&2||" in the text, yet afterwards the tree is disabled and the text is empty, so no
    // partial list can be saved.
    EXPECT_FALSE(modules->unitronikTree->isEnabled());
    EXPECT_EQ(modules->unitronikText->text(), QString());
}

TEST_F(UnitronikSuite, FetchFailuresAreReportedAndChangeNothing)
{
    // Needed for the silent server: with the real list time-out of 70 s the fetch would outlast
    // the 10 s that fetch() waits for its end.
    ShortTiming timing;
    auto modules = openPage();
    const QString before = modules->unitronikText->text();
    const struct {
        UnitronikPanel::Mode mode;
        const char* firstLine;
        const char* shown;
    } cases[] = {
        {UnitronikPanel::Mode::WrongFirstLine, "busy", "ОШИБКА: busy"},
        {UnitronikPanel::Mode::OkThenSilence, "", "ОШИБКА: сервер вернул пустой ответ"},
        {UnitronikPanel::Mode::DropAfterOk, "", "ОШИБКА: сервер закрыл соединение"},
    };
    // All cases run on the same open page, so each one also proves that the failure before it left
    // the page usable. A new MessageScript per case keeps the messages apart.
    for (const auto& c : cases) {
        MessageScript script;
        panel->setMode(c.mode, QString::fromUtf8(c.firstLine));
        fetch(*modules);
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.shown)});
        EXPECT_FALSE(modules->unitronikFetched->isChecked());
        EXPECT_EQ(modules->unitronikText->text(), before);
        // The button must come back after a failure too, otherwise the operator could not try
        // again without reopening the page.
        EXPECT_TRUE(UnitronikPage::of(*modules)->fetchButton->isEnabled());
    }

    // A server that takes no connections.
    {
        MessageScript script;
        // Only the connection is refused here; the session still counts the server as online, so
        // the client really tries and reports the refusal.
        ASSERT_TRUE(sim->setReachable(false));
        fetch(*modules);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("ОШИБКА: сервер отказал в соединении")});
        ASSERT_TRUE(sim->setReachable(true));
    }
    // While the server is offline nothing is sent.
    {
        MessageScript script;
        // The panel is put back to normal answers first. A request that slipped out would then
        // succeed and be counted, so an unchanged count means that nothing was sent.
        panel->setMode(UnitronikPanel::Mode::Answer);
        const int sent = panel->lines().size();
        vessar::session::state().setServerOffline(true);
        // Even without a request the page must signal the end of the fetch, or this call would run
        // into its time-out and fail.
        fetch(*modules);
        vessar::session::state().setServerOffline(false);
        EXPECT_EQ(panel->lines().size(), sent);
        EXPECT_TRUE(script.records().empty());
    }
}

TEST_F(UnitronikSuite, SaveAsksFirstAndWritesSwitchAndListTogether)
{
    // The switch starts at 0 and object 1 is placed on plan 0. Each later step can then be told by
    // its traces: a changed switch, a kept row 1, or new rows with plan -1.
    Exec(QStringLiteral("INSERT INTO fb_min (name,act) VALUES ('unitronik496',0)"));
    Exec(QStringLiteral("INSERT INTO unitronik (id,name,parent_id,tip,posx,posy,plan_id) VALUES (1,'ППК-1',0,2,360,60,0)"));
    auto modules = openPage();
    auto& box = *modules->pages[int(ModulePage::Unitronik)].switchBox;
    // The tree is already enabled before any fetch, because the page builds it from the rows
    // stored in the table.
    ASSERT_TRUE(modules->unitronikTree->isEnabled());
    panel->setObjects({{26, 0, QStringLiteral("ППК-3"), 2}, {27, 26, QStringLiteral("Тепловой датчик"), 25}});
    fetch(*modules);
    ASSERT_TRUE(modules->unitronikFetched->isChecked());

    // No: the old table and its plan placement stay, the switch is stored.
    {
        MessageScript script;
        // The answer is laid down before the click, since the question is asked and answered while
        // click() runs.
        script.answer(Button::No);
        box.setChecked(true);
        modules->pages[int(ModulePage::Unitronik)].saveButton->click();
        // No refuses only the replacement of the list, not the whole save, so the success message
        // still follows the question.
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("Данная операция удалит размещенные на плане устройства "
                                                              "\"Юнитроник\". Продолжить?"),
                                               QStringLiteral("Изменения успешно сохранены.")}));
        EXPECT_EQ(tableRows(), QStringList{QStringLiteral("1/0/ППК-1/2/0")});
        EXPECT_EQ(switchAct(), 1);
        EXPECT_TRUE(vessar::session::state().workstation().ModuleUnitronik);
    }
    // A write that fails half-way (a name too long for the table) leaves switch and table alone.
    {
        const QString good = modules->unitronikText->text();
        // The save takes its records from this text field, so a bad record can be planted without
        // the server. Objects 26 and 27 come first and are fine; the 300-character name of object
        // 28 makes the write fail after the work has begun.
        modules->unitronikText->setText(good + QStringLiteral("28&&26&&") + QString(300, QLatin1Char('x')) + QStringLiteral("&&26||"));
        MessageScript script;
        script.answer(Button::Yes);
        box.setChecked(false);
        modules->pages[int(ModulePage::Unitronik)].saveButton->click();
        EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Изменения не сохранены"))) << script.lastText().toStdString();
        // Row 1 is back although the replacement had been confirmed, and the switch is still 1
        // although the box was cleared: both writes share one transaction and are undone together.
        EXPECT_EQ(tableRows(), QStringList{QStringLiteral("1/0/ППК-1/2/0")});
        EXPECT_EQ(switchAct(), 1);
        // The flag in the session must follow the database, so it may change only once the save
        // has succeeded.
        EXPECT_TRUE(vessar::session::state().workstation().ModuleUnitronik);
        // Puts back the two fetched records, so that the next step saves 26 and 27 alone.
        modules->unitronikText->setText(good);
    }
    // Yes: the fetched list replaces the table, every object off the plans.
    {
        MessageScript script;
        script.answer(Button::Yes);
        box.setChecked(false);
        modules->pages[int(ModulePage::Unitronik)].saveButton->click();
        EXPECT_EQ(script.lastText(), QStringLiteral("Изменения успешно сохранены."));
        // Old row 1 is gone, and both new rows carry plan -1, the mark for an object that is on no
        // plan.
        EXPECT_EQ(tableRows(), (QStringList{QStringLiteral("26/0/ППК-3/2/-1"), QStringLiteral("27/26/Тепловой датчик/25/-1")}));
        EXPECT_EQ(switchAct(), 0);
        EXPECT_FALSE(vessar::session::state().workstation().ModuleUnitronik);
        const auto r = vessar::session::DbQuery(Db(), QStringLiteral("SELECT parent_name,upa_id,posx,posy,flag,control FROM unitronik WHERE id=27"));
        // The parent's name is left empty in the table although object 27 has parent 26; the link
        // is kept by parent_id alone.
        EXPECT_EQ(r.value(0, 0).toString(), QString());
        EXPECT_EQ(r.value(0, 5).toInt(), 1);
    }
    // Without a valid tree nothing at all is stored, the switch neither.
    {
        MessageScript script;
        modules->fillUnitronikTree(QStringLiteral("1&&0&&A&&2||9&&8&&lost&&25||"));
        box.setChecked(true);
        // Filling the tree with an orphan reports its own message. Clearing it here means that the
        // check below sees only what the save itself says, which is nothing.
        script.clear();
        modules->pages[int(ModulePage::Unitronik)].saveButton->click();
        EXPECT_TRUE(script.records().empty());
        EXPECT_EQ(switchAct(), 0);
    }
}

TEST_F(UnitronikSuite, JournalListsThePeriodsEventsNewestRowFirst)
{
    const QDate today = QDate::currentDate();
    // The seconds are fixed at 30, so no event falls exactly on a full minute: "09:59" is 09:59:30
    // and lies clearly before a period that starts at 10:00.
    auto at = [&](int h, int m, int daysBack = 0) { return QDateTime(today.addDays(-daysBack), QTime(h, m, 30)); };
    const struct {
        int id;
        QDateTime when;
        int uid, wid, evn;
    } rows[] = {
        {1, at(10, 0), 26, 27, 2},
        {2, at(9, 59), 0, 99, 200},
        {3, at(12, 0, 1), 26, 26, 3}, // yesterday
        {4, at(8, 0), -1, 26, 143},
    };
    // Values go in as bound parameters, so the date needs no text format that would depend on the
    // database's settings.
    for (const auto& r : rows)
        Exec(QStringLiteral("INSERT INTO unitronik_logs (id,data,uid,wid,evn,shl) VALUES (:i,:d,:u,:w,:e,3)"),
             {{QStringLiteral("i"), r.id}, {QStringLiteral("d"), r.when}, {QStringLiteral("u"), r.uid},
              {QStringLiteral("w"), r.wid}, {QStringLiteral("e"), r.evn}});
    vessar::monitoring::PlanObjects objects;
    // The journal stores only ids; the names come from the current plan objects, so these must be
    // set before the rows are shown.
    objects.unitronikObjects = panelObjects();
    vessar::monitoring::SetCurrentPlanObjects(objects);

    UnitronikJournalPanel journal;
    EXPECT_EQ(journal.grid->objectName(), QStringLiteral("AdvStringGrid33"));
    // The period opens on the day; the rows' day is read from then on (a day may have ended since).
    EXPECT_TRUE(testsupport::DayOfTheStep(journal.period.startDate->date(), today))
        << journal.period.startDate->date().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(journal.period.endDate->date(), journal.period.startDate->date());
    journal.period.startDate->setDate(today);
    journal.period.endDate->setDate(today);
    // The four fields joined: by default the period covers the whole day up to 23:59, which takes
    // in today's three events and leaves out yesterday's.
    EXPECT_EQ(journal.period.startHour->text() + journal.period.startMinute->text() + journal.period.endHour->text() + journal.period.endMinute->text(),
              QStringLiteral("0002359"));
    {
        MessageScript script;
        journal.showButton->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("За выбранный период найдено событий: 3")});
        ASSERT_EQ(journal.grid->DataRowCount(), 3);
        // The rows come by falling id, 4, 2, 1, so the event of 08:00 stands first although it is
        // the earliest. Its uid of -1 names no object, and the second name column stays empty.
        EXPECT_EQ(journal.grid->RowCells(1), (QStringList{at(8, 0).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                                          QStringLiteral("Команда Мониторинга"), QStringLiteral("ППК-3"),
                                                          QString(), QString()}));
        EXPECT_EQ(journal.grid->RowCells(2).mid(1), (QStringList{QStringLiteral("[200]"), QStringLiteral("???"), QString(), QString()}));
        // Here both ids are known: wid 27 fills the first name column and uid 26 the second.
        EXPECT_EQ(journal.grid->RowCells(3).mid(1),
                  (QStringList{QStringLiteral("Пожар!"), QStringLiteral("Тепловой датчик"), QStringLiteral("ППК-3"), QString()}));
    }
    // 10:00 is inside a period from 10:00, 09:59 is not.
    {
        MessageScript script;
        // Only the hour changes; the minute field keeps its default, so the period now runs from
        // 10:00 to 23:59.
        journal.period.startHour->setText(QStringLiteral("10"));
        journal.showButton->click();
        ASSERT_EQ(journal.grid->DataRowCount(), 1);
        EXPECT_EQ(journal.grid->Cells(1, 1), QStringLiteral("Пожар!"));
    }
    // An end before the start is refused and reads nothing.
    {
        MessageScript script;
        // The start hour is still 10 from the step before, so the end of 09:59 lies before it on
        // the same day. The grid keeps the one row it had, which shows that no new query replaced
        // it.
        journal.period.endHour->setText(QStringLiteral("9"));
        journal.showButton->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Дата начала периода не должна быть больше даты окончания периода.")});
        EXPECT_EQ(journal.grid->DataRowCount(), 1);
    }
    // With the module off the plans know no objects: every named column shows "???".
    {
        vessar::monitoring::SetCurrentPlanObjects({});
        MessageScript script;
        // Opening the section empties the grid and also puts the hours back. With the leftover
        // period, yesterday 10:00 to today 09:59, the event of 10:00:30 would be missing and the
        // count below would not reach four.
        journal.OpenSection();
        EXPECT_EQ(journal.grid->DataRowCount(), 0);
        journal.period.startDate->setDate(today.addDays(-1));
        journal.period.endDate->setDate(today);
        journal.showButton->click();
        ASSERT_EQ(journal.grid->DataRowCount(), 4);
        // Row 4 is the event with id 1, whose wid 27 and uid 26 are both set, so both columns have
        // something to look up and neither finds it.
        EXPECT_EQ(journal.grid->Cells(2, 4), QStringLiteral("???"));
        EXPECT_EQ(journal.grid->Cells(3, 4), QStringLiteral("???"));
    }
}

// ---- the live plan commands in the real main window ----------------------------------------

TEST(UnitronikPlanCommandsTest, CommandsAskCheckAndShowThePanelsAnswerAndIconsTurnGrey)
{
    namespace mw = vessar::mainwindow;
    namespace session = vessar::session;
    using namespace vessar::monitoring;
    testsupport::TestDatabases dbs(true);
    {
        vessar::db::Session m;
        m.open(dbs.mainParams());
        m.exec(QStringLiteral("UPDATE fb_min SET act=1 WHERE name='unitronik496'"));
        // Leaves a single plan at position 0, and the three objects below are placed on plan_id 0,
        // so all their icons are on the plan the window shows.
        m.exec(QStringLiteral("DELETE FROM fb_plm"));
        m.exec(QStringLiteral("INSERT INTO fb_plm (pos,name,filename) VALUES (0,'Этаж','P0')"));
        // The three types decide the pictures checked at the end: type 2 uses picture 2, type 25
        // picture 0 and type 26 picture 1. Object 30 has no parent and serves as the sensor that
        // cannot be launched.
        for (const char* sql : {"DELETE FROM unitronik",
                                "INSERT INTO unitronik (id,name,parent_id,tip,posx,posy,plan_id) VALUES (26,'ППК-3',0,2,150,60,0)",
                                "INSERT INTO unitronik (id,name,parent_id,tip,posx,posy,plan_id) VALUES (27,'Тепловой датчик',26,25,200,60,0)",
                                "INSERT INTO unitronik (id,name,parent_id,tip,posx,posy,plan_id) VALUES (30,'Без прибора',0,26,250,60,0)"})
            m.exec(QString::fromUtf8(sql));
    }
    serversim::Options o;
    // The simulated server works on the same database as the window, so both see the rows written
    // above.
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    ASSERT_TRUE(sim.start());
    UnitronikPanel firePanel(sim);
    QTemporaryDir settings;
    testsupport::UseTestSession(dbs, settings.path(), sim.cmdPort(), sim.eventPort());
    session::state().setOperatorLogin(QStringLiteral("admin"));
    session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    session::state().setOperatorType(1);
    session::state().setServerOffline(false);
    mw::SetKeepAliveFactory([] { return mw::KeepAlive{}; });
    MessageScript script;
    // The registry is global and the window takes its sections from it, so it is emptied and
    // filled again before create() is called.
    mw::ClearRegistry();
    RegisterMonitoringSections();
    RegisterUnitronik();
    ShortTiming timing;
    {
        mw::MainWindow window;
        ASSERT_TRUE(window.create());
        session::state().workstation().ModuleUnitronik = true;
        // The reload comes after the flag is set, so that it loads the fire panel's objects and
        // the live icons exist.
        vessar::devices::ReloadPlanObjects(&window);
        window.show();
        EXPECT_EQ(window.sectionPanel(mw::Section::FirePanelJournal)->objectName(), QStringLiteral("panel3_4"));
        EXPECT_NE(qobject_cast<UnitronikJournalPanel*>(window.sectionPanel(mw::Section::FirePanelJournal)), nullptr);
        auto* panel = MonitoringPanel::of(&window);
        ASSERT_NE(panel, nullptr);
        UnitronikPlanCommands* commands = UnitronikPlanCommands::instance();
        ASSERT_NE(commands, nullptr);
        // Runs one command to its end and returns the messages it raised. The signal is connected
        // before the start because a refusal may finish at once. Clearing the script drops old
        // messages but keeps an answer laid down beforehand.
        auto run = [&](const std::function<void()>& start) {
            bool done = false;
            auto c = QObject::connect(commands, &UnitronikPlanCommands::commandFinished, commands, [&] { done = true; });
            script.clear();
            start();
            // A non-fatal check, because the fatal kind needs a function without a return value
            // and this lambda returns the texts.
            EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
            // The command object outlives this call, while "done" does not; a connection left
            // behind would write to a dead variable at the next command.
            QObject::disconnect(c);
            return script.texts();
        };

        // Monitoring stopped: nothing is sent.
        EXPECT_EQ(run([] { monitoringControlHooks().unitronikReset(); }),
                  QStringList{QStringLiteral("Для выполнения данной операции необходимо запустить мониторинг")});
        ASSERT_NE(panel->eventLink(), nullptr);
        panel->eventLink()->toggleMonitoring();
        // Starting is not immediate, since the event link has to connect first. The commands below
        // would be refused if they ran before the running picture appears.
        ASSERT_TRUE(testsupport::waitUntil([&] { return panel->monitoringImage() == kMonitoringRunningImage; }, 10000));
        // The fire-panel timer runs while the event link is open.
        EXPECT_TRUE(commands->monitorTimer()->isActive());

        // The menu of the sensor's live icon starts extinguishing in its device, after a question.
        QLabel* sensor = panel->findChild<QLabel*>(QStringLiteral("monitor_unitronik_ico27"));
        ASSERT_NE(sensor, nullptr);
        firePanel.setAnswer(QStringLiteral("@0100040009FF"));
        script.answer(Button::Yes);
        const QStringList shown = run([&] {
            // The request tells the menu which icon it belongs to. The menu is then hidden and its
            // first action triggered directly, so no mouse is needed.
            emit sensor->customContextMenuRequested(QPoint(2, 2));
            panel->livePlans->firePanelMenu->hide();
            panel->livePlans->firePanelMenu->actions().at(0)->trigger();
        });
        // The question names the device and not the clicked sensor, because the command works on
        // the device: sensor 27 leads to device 26, sent as 001A.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Запустить пожаротушение в объекте \"ППК-3\"?"), QStringLiteral("@0100040009FF")}));
        EXPECT_EQ(firePanel.lines(), QStringList{QStringLiteral("unitronik|0100040009001A|5000")});

        // No to the question, a sensor without a device, an observer without commands: nothing sent.
        script.answer(Button::No);
        // The returned texts are not looked at here; the line count checked further down proves
        // that a No sends nothing.
        run([] { monitoringControlHooks().unitronikExtinguish(QStringLiteral("26"), QStringLiteral("ППК-3")); });
        const QStringList noDevice = run([] { monitoringControlHooks().unitronikExtinguish(QStringLiteral("30"), QStringLiteral("[] Без прибора")); });
        ASSERT_EQ(noDevice.size(), 1);
        EXPECT_TRUE(noDevice.first().startsWith(QStringLiteral("Датчик не относится")));
        // A change of operator takes effect at once, with no new login or window. Type and set are
        // put back afterwards, or the resets below would be refused as well.
        session::state().setOperatorType(3);
        session::state().setOperatorSet(QStringLiteral("1000"));
        EXPECT_EQ(run([] { monitoringControlHooks().unitronikReset(); }), QStringList{QStringLiteral("Недостаточно прав")});
        session::state().setOperatorType(1);
        session::state().setOperatorSet(QString());
        // Still only the line from the sensor's menu: the declined question, the sensor without a
        // device and the missing rights added none.
        EXPECT_EQ(firePanel.lines().size(), 1);

        // The reset: success, a 13-character answer, no answer, a refused command.
        const struct {
            UnitronikPanel::Mode mode;
            const char* answer;
            const char* shown;
        } resets[] = {
            {UnitronikPanel::Mode::Answer, "@010002000E00A5", "Успешно"},
            {UnitronikPanel::Mode::Answer, "@010002000E00", "@010002000E00"},
            {UnitronikPanel::Mode::OkThenSilence, "", "Timeout"},
            {UnitronikPanel::Mode::WrongFirstLine, "error", "ОШИБКА: error"},
        };
        for (const auto& c : resets) {
            // The same string goes to both setters: a wrong first line is given with the mode,
            // while a normal answer is taken from setAnswer().
            firePanel.setMode(c.mode, QString::fromUtf8(c.answer));
            firePanel.setAnswer(QString::fromUtf8(c.answer));
            // The result is the only message, so a reset asks no question first, unlike the
            // launch.
            EXPECT_EQ(run([] { monitoringControlHooks().unitronikReset(); }), QStringList{QString::fromUtf8(c.shown)}) << c.answer;
            // The request went out in every case, including those that failed, and it carries no
            // device address: the reset goes to the panel as a whole.
            EXPECT_EQ(firePanel.lines().last(), QStringLiteral("unitronik|010002000E|5000"));
        }
        // The server offline: a plain "Ошибка".
        session::state().setServerOffline(true);
        // The page's fetch stays silent while the server is offline, but a command from the plan
        // must tell the operator that it was not carried out.
        EXPECT_EQ(run([] { monitoringControlHooks().unitronikReset(); }), QStringList{QStringLiteral("Ошибка")});
        session::state().setServerOffline(false);

        // The fire-panel timer runs with the event link; its first tick greys the live icons once.
        monitoringHooks().monitoringTimer(true);
        EXPECT_TRUE(commands->monitorTimer()->isActive());
        // With 10 seconds between ticks the test calls onMonitorTick() itself below and does not
        // wait for the timer.
        EXPECT_EQ(commands->monitorTimer()->interval(), 10000);
        QLabel* device = panel->findChild<QLabel*>(QStringLiteral("monitor_unitronik_ico26"));
        ASSERT_NE(device, nullptr);
        // Pictures are compared as QImage because QPixmap offers no comparison of its contents.
        const QImage grey2 = PlanPicture(QStringLiteral("image_unitronik2_grey")).toImage();
        // Makes sure that the icon is not grey beforehand; otherwise the check after the tick
        // would prove nothing.
        EXPECT_NE(device->pixmap().toImage(), grey2);
        commands->onMonitorTick();
        EXPECT_TRUE(commands->greyed());
        EXPECT_EQ(device->pixmap().toImage(), grey2);
        EXPECT_EQ(sensor->pixmap().toImage(), PlanPicture(QStringLiteral("image_unitronik0_grey")).toImage());
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("monitor_unitronik_ico30"))->pixmap().toImage(),
                  PlanPicture(QStringLiteral("image_unitronik1_grey")).toImage());
        monitoringHooks().monitoringTimer(false);
        EXPECT_FALSE(commands->monitorTimer()->isActive());
    }
    // The registry, the hooks and the factory are global. They are emptied only after the window
    // is gone, so that no later test calls into objects of this one.
    mw::ClearRegistry();
    monitoringControlHooks().unitronikExtinguish = {};
    monitoringControlHooks().unitronikReset = {};
    monitoringHooks().monitoringTimer = {};
    mw::SetKeepAliveFactory({});
}

// The page fetching the tree and the fire panel's journal on the demo databases; their pictures on
// the side when VESSAR_SCREENSHOT_DIR is set.
TEST(UnitronikDemo, PageFetchesAndJournalShows)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    testsupport::TestDatabases dbs(true);
    QTemporaryDir settings;
    serversim::ServerSim sim;
    ASSERT_TRUE(sim.start());
    // No objects are set here, so the tree shows the list that the simulated panel offers by
    // itself.
    UnitronikPanel firePanel(sim);
    testsupport::UseTestSession(dbs, settings.path(), sim.cmdPort());
    vessar::session::state().setServerOffline(false);
    // Both panels read through the session's main connections, so these open before the first
    // panel is built and close after the last one is gone.
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::session::state().workstation().ModuleUnitronik = true;
    RegisterUnitronikPage();
    MessageScript script;
    auto save = [&](QWidget* w, const char* name) {
        // Lets pending layout and paint events run first, so that the picture shows the finished
        // widget.
        QApplication::processEvents();
        if (!dir.isEmpty() && QDir().mkpath(dir)) {
            EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
        }
    };
    {
        ModulesSectionPanel modules;
        modules.resize(1000, 560);
        modules.show();
        modules.OpenSection();
        modules.pager->setCurrentIndex(int(ModulePage::Unitronik));
        UnitronikPage* page = UnitronikPage::of(modules);
        bool done = false;
        QObject::connect(page, &UnitronikPage::fetchFinished, page, [&] { done = true; });
        page->fetchButton->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        save(&modules, "integration_unitronik_fetched.png");
        // The save asks before it removes the placed devices; without this Yes the fetched list
        // would not reach the table.
        script.answer(Button::Yes);
        modules.pages[int(ModulePage::Unitronik)].saveButton->click();
    }
    vessar::monitoring::PlanModules on;
    on.unitronik = true;
    // Reads the objects back from the table that was just saved, so the journal can look up names
    // from the fetched list. Only the fire panel's module is switched on for the load.
    vessar::monitoring::SetCurrentPlanObjects(vessar::monitoring::LoadPlanObjects(vessar::session::pFIBDatabase1(), on));
    {
        UnitronikJournalPanel journal;
        journal.resize(1200, 500);
        journal.show();
        journal.OpenSection();
        journal.showButton->click();
        save(&journal, "integration_unitronik_journal.png");
    }
    vessar::monitoring::SetCurrentPlanObjects({});
    RegisterModulePageExtension(ModulePage::Unitronik, {});
    vessar::session::CloseMainConnections();
}
