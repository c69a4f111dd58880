// Commands to controllers over real sockets: the simulated server with controllers behind it
// (reachable or not, CAN devices answering their frames, synchronisation counters), the group
// window, the synchronisation status window and the single commands of the menus and pages.
#include "devicefixture.h"

#include "devices/cancommand.h"
#include "devices/changequeue.h"
#include "devices/groupoperations.h"
#include "devices/servicecommands.h"
#include "devices/ui/groupoperationdialog.h"
#include "devices/ui/syncstatusdialog.h"
#include "platform/ui/grid.h"
#include "serversim/controllers_behaviour.h"
#include "support/linkfixture.h"

#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using namespace vessar::devices;
using devicetest::DevicesDb;
using serversim::ControllersBehaviour;
namespace ui = vessar::ui;
namespace session = vessar::session;

namespace {

// Sends commands through a logged-in link to a simulated server and checks what comes back in
// windows, messages, the stat and rel columns of fb_dvs and the journal. A test inserts its
// controllers, hands them to the server with serverKnowsThem and then bends single ones with
// setReachable, setCanAnswer or setSyncCounters; sim->setReply replaces the server's answer to a
// command altogether. The command database and the timings are set through free functions and
// reach beyond the fixture, so TearDown has to undo what SetUp sets.
class ServiceCommands : public DevicesDb {
protected:
    void SetUp() override
    {
        DevicesDb::SetUp();
        // The journal checks compare the complete list of entries, so rows left by an earlier test
        // would break them.
        d().exec(QStringLiteral("delete from fb_SYL"));
        const auto& dbs = testsupport::TestDatabases::shared();
        sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
        // A function is handed over instead of a pointer, so the connection is fetched when it is
        // asked for.
        session::SetCommandDatabase([] { return &session::pFIBDatabase1(); });
        session::SetControllerWaitTiming({20, 15});
        session::SetTaskTiming({0, 5, 1, 1000});
        SetCanCommandTiming({5, 4});
        controllers = std::make_unique<ControllersBehaviour>(*sim, dbs.mainParams());
    }
    void TearDown() override
    {
        // Undone from the dependent part down: the behaviour holds a reference to *sim, so it goes
        // before the server, and the database fixture is torn down last.
        controllers.reset();
        sim.reset();
        session::SetCommandDatabase({});
        session::SetControllerWaitTiming({});
        session::SetTaskTiming({});
        SetCanCommandTiming({});
        linktest::resetLink();
        DevicesDb::TearDown();
    }
    // The controllers of fb_dvs become the server's.
    void serverKnowsThem() { controllers->loadFromDatabase(); }

    // Static, so that it can be passed to the commands as a plain function without a fixture
    // object.
    static session::TaskOutcome runTask(const QString& command, int timeout) { return devicetest::RunTaskInLoop(command, timeout); }
    int stat(const char* id) { return d().scalar(QStringLiteral("select stat from fb_dvs where id=:i"), {{"i", QString::fromLatin1(id)}}).toInt(); }
    int rel(const char* id) { return d().scalar(QStringLiteral("select rel from fb_dvs where id=:i"), {{"i", QString::fromLatin1(id)}}).toInt(); }
    QStringList journal()
    {
        QStringList out;
        const vessar::db::Result r = d().query(QStringLiteral("select evnt from fb_SYL"));
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    std::unique_ptr<serversim::ServerSim> sim;
    // Declared after sim on purpose to keep: members are destroyed in reverse order, so this one
    // is gone before the server it refers to even if TearDown did not release it.
    std::unique_ptr<ControllersBehaviour> controllers;
};

} // namespace

// ---- the synchronisation status window --------------------------------------------------------

TEST_F(ServiceCommands, SyncStatusShowsTheServersRecordsOfVisibleControllers)
{
    controller({.id = "0012CA3B0001", .name = "Проходная"});
    controller({.id = "00113A000002", .name = "Склад"});
    // The operator may see only the first controller. Counters are set for both on the server, so
    // the single row shows that the window does the filtering.
    operatorIs(2, QStringLiteral("0012CA3B0001,"));
    serverKnowsThem();
    controllers->setSyncCounters(QStringLiteral("0012CA3B0001"), 5, 0, true);
    controllers->setSyncCounters(QStringLiteral("00113A000002"), 1, 1, false); // hidden from this operator
    SyncStatusDialog dialog;
    dialog.updatestat();
    ASSERT_EQ(dialog.grid->DataRowCount(), 1);
    // The values 5, 0 and true from setSyncCounters appear as 5, 0 and "да"; the error column is
    // empty as no error was recorded.
    EXPECT_EQ(dialog.grid->RowCells(1), (QStringList{QStringLiteral("00:12:CA:3B:00:01"), QStringLiteral("Проходная"),
                                                     QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("да"), QString()}));
    EXPECT_EQ(dialog.countLabel->text(), QStringLiteral("1"));
    EXPECT_TRUE(dialog.refreshButton->isEnabled());
    EXPECT_TRUE(script.records().empty());

    // Error fields, and a record of another length skipped.
    sim->setReply(QStringLiteral("syncrostat"), serversim::Reply::ok(QStringLiteral("0012CA3B0001,2,3,0,17,timeout;0012CA3B0001")));
    dialog.onRefresh();
    ASSERT_EQ(dialog.grid->DataRowCount(), 1);
    // The scripted record has six fields: its fourth, 0, is shown as "нет", and the last two, 17
    // and timeout, are joined into one cell. The second record has the id alone and adds no row.
    EXPECT_EQ(dialog.grid->Cells(5, 1), QStringLiteral("[17]timeout"));
    EXPECT_EQ(dialog.grid->Cells(4, 1), QStringLiteral("нет"));
}

TEST_F(ServiceCommands, SyncStatusMessagesForAllSynchronisedNoControllersAndNoAnswer)
{
    // An empty reply leaves the answer to the simulated controllers. One without any counters set
    // counts as synchronised, which is what the first case uses.
    struct Case {
        const char* what;
        bool withController;
        std::optional<serversim::Reply> reply;
        QString message;
    };
    const Case cases[] = {
        {"every controller synchronised", true, std::nullopt, QStringLiteral("Все активные контроллеры синхронизированы.")},
        {"no answer", true, serversim::Reply::fail(QStringLiteral("busy")),
         QStringLiteral("Не удалось получить состояние синхронизации. Попробуйте повторить попытку позже.")},
        {"no controllers", false, std::nullopt, QStringLiteral("Контроллеров не обнаружено.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d().exec(QStringLiteral("delete from fb_dvs"));
        if (c.withController)
            controller({.id = "00113A000001"});
        serverKnowsThem();
        // The failing reply of the second case would otherwise still be in force in the third and
        // hide the message about missing controllers.
        sim->clearReplies();
        if (c.reply)
            sim->setReply(QStringLiteral("syncrostat"), *c.reply);
        script.clear();
        SyncStatusDialog dialog;
        dialog.updatestat();
        EXPECT_EQ(script.lastText(), c.message);
        EXPECT_EQ(dialog.grid->DataRowCount(), 0);
        EXPECT_EQ(dialog.countLabel->text(), QStringLiteral("0"));
        EXPECT_TRUE(dialog.refreshButton->isEnabled());
    }
}

// ---- the group window -------------------------------------------------------------------------

TEST_F(ServiceCommands, ModeForASectionSwitchesItsSubsectionsControllersThatAreOn)
{
    // The ids are larger than 32 bits can hold, so they need qint64. The two floors name s as
    // their parent, while the fourth section stands apart at the top level.
    const qint64 s = 1700000000001, s1 = 1700000000002, s2 = 1700000000003, other = 1700000000004;
    section(s, QStringLiteral("Корпус"), 0, 1, 1);
    section(s1, QStringLiteral("Этаж 1"), s, 1, 0);
    section(s2, QStringLiteral("Этаж 2"), s, 1, 0);
    section(other, QStringLiteral("Другой"), 0, 1, 0);
    // The seven controllers each have their own part: К1 to К3 are switched, К4 is left out for
    // its stat of 3, К5 lies outside the chosen section, К6 does not answer and К7 is denied to
    // this observer.
    controller({.id = "00113A000001", .name = "К1", .stat = 0, .group = s});
    controller({.id = "00113A000002", .name = "К2", .stat = 1, .group = s1});
    controller({.id = "00113A000003", .name = "К3", .stat = 0, .group = s2});
    controller({.id = "00113A000004", .name = "К4 выключен", .stat = 3, .group = s2});
    controller({.id = "00113A000005", .name = "К5 другой", .stat = 0, .group = other});
    controller({.id = "00113A000006", .name = "К6 без связи", .stat = 0, .group = s1});
    controller({.id = "00113A000007", .name = "К7 наблюдателю запрещен", .stat = 0, .group = s1});
    operatorIs(3, {}, {"B,", "B,", "B,00113A000007,"});
    serverKnowsThem();
    controllers->setReachable(QStringLiteral("00113A000006"), false);

    GroupOperationDialog dialog;
    // Operation and section must be set before runWork, which is called directly here and so skips
    // the question that OpenGroupOperation asks.
    dialog.operation = GroupOperation::ModeClosed;
    dialog.section = s;
    dialog.runWork();
    QStringList lines = dialog.lines();
    // Drops all up to the first closing bracket and the space after it, leaving just the text to
    // compare.
    for (QString& l : lines)
        l = l.mid(l.indexOf(QLatin1Char(']')) + 2);
    // Sorted because the order in which the controllers finish is not part of the check.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Контроллер К1 переведен в режим \"Закрыт\""),
                                  QStringLiteral("Контроллер К2 переведен в режим \"Закрыт\""),
                                  QStringLiteral("Контроллер К3 переведен в режим \"Закрыт\""),
                                  QStringLiteral("Ошибка изменения режима. Контроллер К6 без связи")}));
    for (const char* id : {"00113A000001", "00113A000002", "00113A000003"})
        EXPECT_EQ(stat(id), 2) << id;
    EXPECT_EQ(stat("00113A000004"), 3);
    EXPECT_EQ(stat("00113A000005"), 0);
    // The unreachable controller keeps its old mode: stat is changed only where the command
    // succeeded.
    EXPECT_EQ(stat("00113A000006"), 0);
    EXPECT_EQ(stat("00113A000007"), 0);
    // The bar has to reach its end although one of the controllers failed.
    EXPECT_EQ(dialog.progress->value(), dialog.progress->maximum());
    EXPECT_TRUE(dialog.okButton->isEnabled());
}

// Three controllers give three outcomes: the load is requested, is already running, or is refused
// because the keys would not fit.
TEST_F(ServiceCommands, GroupFullLoadMeasuresEachControllerWithoutTheCanStep)
{
    controller({.id = "00113A000001", .name = "Обычный"});
    controller({.id = "00113A000002", .name = "Уже грузится", .rel = 2});
    controller({.id = "00CA3A000003", .name = "CAN"});
    // 600 guest keys of a scheme that holds the CAN device: more than its 500 without the CAN step.
    d().exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (77,'00CA3A000003')"));
    // A system table joined with itself serves only as a source of enough rows; row_number turns
    // them into 600 different key ids, above the device's limit of 500.
    d().exec(QStringLiteral("insert into fb_gkey_odo (keyid, odo) select first 600 row_number() over (), 77 "
                            "from rdb$types a cross join rdb$types b"));
    serverKnowsThem();
    script.answer(ui::Button::Yes);
    GroupOperationDialog dialog;
    dialog.operation = GroupOperation::FullLoad;
    dialog.runWork();
    const QStringList lines = dialog.lines();
    // Ends the test if a line is missing, since the checks below index the list directly.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[00:11:3A:00:00:01] Обычный: Загрузка будет выполнена в ближайшее время.")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[00:11:3A:00:00:02] Уже грузится: В данный контроллер полная загрузка уже выполняется.")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("CAN: Загрузка невозможна. В контроллере не хватит места для добавления всех ключей.")));
    // A requested load is stored as rel 2. The refused CAN device stays at 0, so the refusal
    // leaves no request behind.
    EXPECT_EQ(rel("00113A000001"), 2);
    EXPECT_EQ(rel("00113A000002"), 2);
    EXPECT_EQ(rel("00CA3A000003"), 0);
    EXPECT_EQ(ControllerKeyCounts(d()).value(QStringLiteral("00CA3A000003")), 600);

    // The single load of the same device takes the CAN step (15000).
    EXPECT_TRUE(fullupdatedvs(QStringLiteral("00CA3A000003"), false));
    // The server works the requested loads off.
    EXPECT_EQ(controllers->process(), 3);
    // The three loads worked off are those of the two network controllers and the one just
    // accepted for the CAN device. Finishing a load puts rel back from 2 to 0.
    EXPECT_EQ(rel("00113A000001"), 0);
}

TEST_F(ServiceCommands, GroupWindowReportsADatabaseErrorAndCanBeClosed)
{
    // Never opened, so the first query fails. It is declared before the dialog, which reaches it
    // by reference and must not outlive it.
    vessar::db::Session closed;
    GroupOperationDialog dialog;
    dialog.SetDatabase([&closed]() -> vessar::db::Session& { return closed; });
    dialog.operation = GroupOperation::ModeOpen;
    dialog.runWork();
    // A closed connection is a lost link to the operator, with what was left undone.
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Связь с базой данных потеряна: групповая операция прервана, остальные "
                                                            "контроллеры не изменены.\nСообщение сервера: ")))
        << script.lastText().toStdString();
    // An aborted run must still release the button, or the operator could not leave the window.
    EXPECT_TRUE(dialog.okButton->isEnabled());
}

TEST_F(ServiceCommands, EmptyWorkListAndRefusedRightsStopBeforeTheWork)
{
    // The one controller has stat 3, so the work list comes out empty and the run ends with a
    // message instead of an empty report.
    controller({.id = "00113A000001", .stat = 3});
    GroupOperationDialog dialog;
    dialog.operation = GroupOperation::ModeControl;
    dialog.runWork();
    EXPECT_EQ(script.lastText(), QStringLiteral("Контроллеры не обнаружены или они отключены. Изменить режим работы невозможно."));

    struct Case {
        int type;
        QString set;
    };
    // Types 3 and 4 are refused with an empty operator set; type 2 is refused here with the set
    // "1".
    for (const Case& c : {Case{3, {}}, Case{4, {}}, Case{2, QStringLiteral("1")}}) {
        operatorIs(c.type);
        session::state().setOperatorSet(c.set);
        script.clear();
        EXPECT_FALSE(OpenGroupOperation(GroupOperation::FullLoad, 0, nullptr));
        ExecuteExtraCommand(QStringLiteral("00:11:3A:00:00:01"), QStringLiteral("1"), 0, runTask);
        // Exactly two messages, one from the group opener and one from item 0 of the extra page.
        // No question appears among them, so the rights are checked before the operator is asked.
        EXPECT_EQ(script.texts(), QStringList(2, QStringLiteral("Недостаточно прав для полной загрузки данных в контроллеры")))
            << c.type;
    }
    EXPECT_EQ(rel("00113A000001"), 0);
}

TEST_F(ServiceCommands, OpenersAskTheirQuestions)
{
    // The pair is the question and its caption. Section 0 stands for all controllers; another
    // value, such as 5, changes the wording to the nested ones.
    EXPECT_EQ(GroupOperationQuestion(GroupOperation::FullLoad, 0),
              std::pair(QStringLiteral("Выполнить принудительную загрузку данных во ВСЕ контроллеры?"), QStringLiteral("Загрузка данных")));
    EXPECT_EQ(GroupOperationQuestion(GroupOperation::ModeOpen, 5),
              std::pair(QStringLiteral("Перевести ВСЕ ВЛОЖЕННЫЕ контроллеры в режим \"Открыт\"?"), QStringLiteral("Изменить режим работы")));
    // After "No" the question is still the last text, so declining adds no message of its own.
    script.answer(ui::Button::No);
    EXPECT_FALSE(OpenGroupOperation(GroupOperation::ModeClosed, 0, nullptr));
    EXPECT_EQ(script.lastText(), QStringLiteral("Перевести ВСЕ контроллеры в режим \"Закрыт\"?"));
}

// ---- single commands ---------------------------------------------------------------------------

TEST_F(ServiceCommands, ModeOfOneControllerByItsKindAndTheOperatorsRights)
{
    controller({.id = "00113A000001"});
    controller({.id = "00113A000002"});
    controller({.id = "00CA3A000003"});
    controller({.id = "00CA3A000004"});
    serverKnowsThem();
    controllers->setReachable(QStringLiteral("00113A000002"), false);
    controllers->setCanAnswer(QStringLiteral("00CA3A000004"), ControllersBehaviour::CanAnswer::Error);
    struct Case {
        const char* id;
        int vtype;
        int mode;
        QString message;
        QString caption;
    };
    // A network controller and a CAN device each succeed and fail once, with different wording and
    // captions for the two kinds. The last case repeats a working controller with vtype 9 and
    // expects silence.
    const Case cases[] = {
        {"00113A000001", 1, 1, QStringLiteral("Режим успешно изменен!"), QStringLiteral("Изменение режима")},
        {"00113A000002", 1, 1, QStringLiteral("Ошибка изменения режима"), QStringLiteral("Ошибка")},
        {"00CA3A000003", 1, 2, QStringLiteral("Режим успешно изменён"), QStringLiteral("Выполнено")},
        {"00CA3A000004", 1, 2, QStringLiteral("error"), QStringLiteral("Ошибка CAN")},
        {"00113A000001", 9, 1, QString(), QString()},
    };
    for (const Case& c : cases) {
        script.clear();
        SetControllerMode(QString::fromLatin1(c.id), c.vtype, c.mode, QStringLiteral("открыт"));
        EXPECT_EQ(script.lastText(), c.message) << c.id;
        // The silent case has no record, and back() on an empty list would be undefined behaviour.
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(script.records().back().caption, c.caption) << c.id;
        }
    }
    EXPECT_EQ(stat("00113A000001"), 1);
    EXPECT_EQ(sim->requestsOf(QStringLiteral("cancommand")).first().value(QStringLiteral("param2")).toString(), QStringLiteral("0A01070103"));
    // The device is addressed by the last eight characters of its id: 00CA3A000003 becomes
    // 3A000003. This is the first cancommand because the network controllers before it are
    // switched with another command.
    EXPECT_EQ(sim->requestsOf(QStringLiteral("cancommand")).first().value(QStringLiteral("param1")).toString(), QStringLiteral("3A000003"));
    // Five calls leave two entries, as failures and the silent case are not journalled. The mode's
    // name is the text passed in: the CAN device was sent mode 2, yet its entry says "открыт" like
    // the argument.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("Режим работы контроллера \"00:11:3A:00:00:01\" изменен на: открыт"),
                                      QStringLiteral("Режим работы контроллера \"00:CA:3A:00:00:03\" изменен на: открыт")}));

    operatorIs(3, {}, {"B,", "B,", "B,00113A000001,"});
    SetControllerMode(QStringLiteral("00113A000001"), 1, 0, QStringLiteral("контроль"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Недостаточно прав"));
    // The operator still lacks the right, but the message changes to the missing link, so the link
    // is checked before the rights.
    session::state().setServerOffline(true);
    SetControllerMode(QStringLiteral("00113A000001"), 1, 0, QStringLiteral("контроль"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Связь с сервером отсутствует."));
}

// Answers and failures come back in the same string, and a failure is recognised by its [ERROR]
// prefix. The unfinished task gets a limit of 300 ms so that the time-out comes soon; the other
// cases have 3000 ms and end by their answer.
TEST_F(ServiceCommands, CanCommandEndsWithTheAnswerAnErrorOrTheTimeOut)
{
    controller({.id = "00CA3A000001"});
    serverKnowsThem();
    struct Case {
        ControllersBehaviour::CanAnswer answer;
        bool reachable;
        int timeoutMs;
        QString result;
    };
    const Case cases[] = {
        {ControllersBehaviour::CanAnswer::Normal, true, 3000, QStringLiteral("FE01")},
        {ControllersBehaviour::CanAnswer::Slow, true, 3000, QStringLiteral("FE01")},
        {ControllersBehaviour::CanAnswer::Error, true, 3000, QStringLiteral("[ERROR]error")},
        {ControllersBehaviour::CanAnswer::InProgress, true, 300, QStringLiteral("[ERROR]Превышен интервал ожидания для запроса")},
        {ControllersBehaviour::CanAnswer::Normal, false, 3000, QStringLiteral("[ERROR]device offline")},
        // A poll refused with an error and no answer is the server's error, not a task running.
        {ControllersBehaviour::CanAnswer::Refused, true, 3000, QStringLiteral("[ERROR]CAN bus timeout")},
    };
    for (const Case& c : cases) {
        // Both settings are made in each pass, so that the unreachable state of one case does not
        // decide the result of the next.
        controllers->setCanAnswer(QStringLiteral("00CA3A000001"), c.answer);
        controllers->setReachable(QStringLiteral("00CA3A000001"), c.reachable);
        EXPECT_EQ(execcandvscommand(QStringLiteral("00CA3A000001"), QStringLiteral("FE01"), c.timeoutMs), c.result);
    }
    // The test signal of a CAN device says nothing when it is echoed.
    controllers->setReachable(QStringLiteral("00CA3A000001"), true);
    controllers->setCanAnswer(QStringLiteral("00CA3A000001"), ControllersBehaviour::CanAnswer::Normal);
    script.clear();
    SendTestSignal(QStringLiteral("00CA3A000001"), 1);
    EXPECT_TRUE(script.records().empty());
}

// Success is silent for a network controller as well, so the single beep request is the proof that
// the signal went out. On failure the server's text follows the colon.
TEST_F(ServiceCommands, FailedTestSignalIsShown)
{
    controller({.id = "00113A000001"});
    serverKnowsThem();
    SendTestSignal(QStringLiteral("00113A000001"), 1);
    EXPECT_TRUE(script.records().empty());
    EXPECT_EQ(sim->requestsOf(QStringLiteral("beep")).size(), 1);
    sim->setReply(QStringLiteral("beep"), serversim::Reply::fail(QStringLiteral("device offline")));
    SendTestSignal(QStringLiteral("00113A000001"), 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("Тестовый сигнал не отправлен: device offline"));
}

// A network controller returns one version, a CAN device a text of several lines with the version
// first. An unreachable controller gives an empty string along with a message, so a caller can
// tell failure by the result.
TEST_F(ServiceCommands, FirmwareVersionOfEachKind)
{
    controller({.id = "00113A000001"});
    controller({.id = "00CA3A000002"});
    controller({.id = "00113A000003"});
    serverKnowsThem();
    controllers->setReachable(QStringLiteral("00113A000003"), false);
    EXPECT_EQ(getdvsversion(QStringLiteral("00113A000001"), runTask), QStringLiteral("3.12.4"));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Версия микропрограммы"));
    EXPECT_EQ(getdvsversion(QStringLiteral("00CA3A000002"), runTask),
              QStringLiteral("0001.0002\nbl: BL-1.0\nfw: FW-2.4\nhw: HW-C1"));
    EXPECT_EQ(getdvsversion(QStringLiteral("00113A000003"), runTask), QString());
    EXPECT_EQ(script.lastText(), QStringLiteral("Версия микропрограммы не получена"));
    // The conversion is also checked on its own, with no controller involved.
    EXPECT_EQ(CanVersionText(QStringLiteral("FF020100FE020200")), QStringLiteral("0001.0002"));
}

TEST_F(ServiceCommands, ExtraPageCommandsCheckTheControllerFirst)
{
    controller({.id = "00113A000001"});
    serverKnowsThem();
    struct Case {
        const char* mac;
        const char* vtype;
        int item;
        QString message;
    };
    // The first two controllers have no rows inserted here, so the refusal is decided from the
    // address alone. The third exists, but its vtype 9 ends the command without a message.
    const Case cases[] = {
        {"00:0B:FC:00:00:01", "1", 2, QStringLiteral("Неприменимо для виртуального контроллера.")},
        {"00:CA:3A:00:00:02", "1", 1, QStringLiteral("Неприменимо для данного контроллера.")},
        {"00:11:3A:00:00:01", "9", 2, QString()},
    };
    for (const Case& c : cases) {
        script.clear();
        ExecuteExtraCommand(QString::fromLatin1(c.mac), QString::fromLatin1(c.vtype), c.item, runTask);
        EXPECT_EQ(script.lastText(), c.message) << c.mac;
    }

    script.clear();
    // The reset asks for confirmation, so the answer must be queued before the command starts.
    script.answer(ui::Button::Yes);
    ExecuteExtraCommand(QStringLiteral("00:11:3A:00:00:01"), QStringLiteral("1"), 1, runTask);
    EXPECT_EQ(script.lastText(), QStringLiteral("Сброс состояния повторных проходов выполнен!"));
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Сброшено состояние повторных проходов. Контроллер: \"00:11:3A:00:00:01")});

    // The device menu: no reset for a CAN device; an unreachable controller fails.
    script.clear();
    // No answer is queued for this call: the CAN device is turned away before any question. The
    // wording differs from that of the extra page for the same kind of device.
    EXPECT_FALSE(ClearRepeatPasses(QStringLiteral("00CA3A000002"), 1, false, runTask));
    EXPECT_EQ(script.lastText(), QStringLiteral("Недоступно на данном устройстве"));
    controllers->setReachable(QStringLiteral("00113A000001"), false);
    // The earlier "Yes" was used up by the first reset, so this one needs its own; the failure
    // then comes from the controller and not from a declined question.
    script.answer(ui::Button::Yes);
    EXPECT_FALSE(ClearRepeatPasses(QStringLiteral("00113A000001"), 1, false, runTask));
    EXPECT_EQ(script.lastText(), QStringLiteral("Сброс состояния повторных проходов не выполнен!"));
}
