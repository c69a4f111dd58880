// The task window against the server simulator: tasks that end well, fail, run out of time or
// are not taken, the stage line, and a program that keeps running while it waits.
#include "support/linkfixture.h"

#include "platform/dialogs/messages.h"
#include "session/ui/servertaskdialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace vessar::session;

using serversim::Reply;
using serversim::TaskScript;

namespace {

// Runs the task window against a logged-in simulator with time scaled down, so time-outs given in
// seconds pass in milliseconds. The message script keeps a record of the messages shown, and tests
// check both its contents and its emptiness.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = linktest::startLoggedIn();
        // 1 "second" = 50 ms; gettask every 2 passes of 5 ms.
        SetTaskTiming({10, 5, 2, 50});
    }
    void TearDown() override
    {
        // The timing is set by a free function and not held by the fixture, so without this reset
        // the shortened seconds would carry over into later tests.
        SetTaskTiming({});
        sim.reset();
        linktest::resetLink();
    }

    // Reads the access key from the session state at the time of the call, so it is of use only
    // after SetUp has logged in.
    static QString command(const QString& word)
    {
        return MakeJsonObjectText({{QStringLiteral("command"), word}, {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}});
    }

    std::unique_ptr<serversim::ServerSim> sim;
    vessar::ui::MessageScript messages;
};

} // namespace

TEST_F(TaskTest, BackupEndsWellThroughItsStages)
{
    sim->setTaskScript(QStringLiteral("backup_now"),
                       TaskScript::success({"process", "CBASE.FDB in progress", "CBASE.FDB complete", "GBASE.FDB in progress"},
                                           QStringLiteral("backup.fbk")));
    ServerTaskDialog w;
    QStringList stages;
    // Connected before exec(), which returns only once the window has closed; a later connection
    // would miss the stages.
    QObject::connect(w.runner, &TaskRunner::stageChanged, [&](const QString& s) { stages << s; });
    w.command = command(QStringLiteral("backup_now"));
    w.timeout = 600;
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(w.outcome().ok());
    EXPECT_EQ(w.result, QStringLiteral("backup.fbk"));
    // Four scripted stages give three texts because "process" has none of its own. The closing
    // empty string clears the stage line when the task ends.
    EXPECT_EQ(stages, (QStringList{"выполняется резервирование CBASE.FDB", "резервирование CBASE.FDB выполнено",
                                   "выполняется резервирование GBASE.FDB", ""}));
    EXPECT_EQ(w.statusLabel->text(), QStringLiteral("Ожидание выполнения запроса"));
    EXPECT_EQ(w.elapsedBar->maximum(), 600);
    EXPECT_TRUE(messages.records().empty());

    // The polls on the wire.
    const QList<QJsonObject> polls = sim->requestsOf(QStringLiteral("gettask"));
    // One poll for each of the four stages and one that brings the result.
    ASSERT_EQ(polls.size(), 5);
    // Index 0 is the request that started the task, so index 1 is the first poll. Its raw body is
    // compared, not the parsed object.
    EXPECT_EQ(sim->requests().at(1).body,
              MakeJsonObjectText({{"command", "gettask"}, {"param1", w.runner->taskId()}, {"accesskey", vessar::session::state().serverAccessKey()}})
                  .toLatin1());
}

TEST_F(TaskTest, FailedTaskEndsAsFailureWithItsCode)
{
    struct Case {
        QString params;
        int code;
    };
    // "01" must not read as success, and "00" or a short code must still close the window.
    const std::vector<Case> cases = {{"0A", 10}, {"01", 1}, {"00", 0}, {"8B;details", 139}, {"7", 0}, {"", 0}, {"zz", 0}};
    // The first two characters are read as a hexadecimal number: "8B;details" gives 8 * 16 + 11 =
    // 139. Text that is too short or not hexadecimal gives 0, and the outcome is still Failed, so
    // the kind decides and not the code.
    for (const Case& c : cases) {
        sim->setTaskScript(QStringLiteral("setdvs"), TaskScript::failure({"process"}, c.params));
        const TaskOutcome out = ServerTaskDialog::run(command(QStringLiteral("setdvs")), 20);
        EXPECT_EQ(out.kind, TaskOutcome::Kind::Failed) << c.params.toStdString();
        EXPECT_EQ(out.code, c.code) << c.params.toStdString();
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.result, QString());
    }
    EXPECT_TRUE(messages.records().empty()); // the caller reports a failed task
}

TEST_F(TaskTest, TaskThatNeverEndsRunsOutOfTime)
{
    sim->setTaskScript(QStringLiteral("clearreenter"), TaskScript::never());
    ServerTaskDialog w;
    w.command = command(QStringLiteral("clearreenter"));
    w.timeout = 4; // 200 ms here
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    // The lower bound shows that the window did not give up early; the upper one is wide to allow
    // for a loaded machine.
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(w.outcome().kind, TaskOutcome::Kind::TimedOut);
    // A time-out has a code of its own, which a task's hexadecimal code could equal, so callers
    // need the kind to tell them apart.
    EXPECT_EQ(w.outcome().code, 2);
    EXPECT_EQ(w.result, QString());
    EXPECT_GE(sim->requestsOf(QStringLiteral("gettask")).size(), 2);
    EXPECT_TRUE(messages.records().empty());
}

TEST_F(TaskTest, StartThatIsNotTakenShowsWhy)
{
    struct Case {
        Reply reply;
        QString message;
    };
    // Known errors are translated, while others, and answers other than "task", are shown as they
    // came. "task" without an ID has its own message, and a JSON array is refused because an
    // object is expected.
    const std::vector<Case> cases = {
        {Reply::fail(QStringLiteral("backup in progress")), QStringLiteral("Ошибка: Резервирование уже выполняется")},
        {Reply::fail(QStringLiteral("error: backup path not found")), QStringLiteral("Ошибка: Не указан путь для резервирования БД")},
        {Reply::fail(QStringLiteral("lib_error")), QStringLiteral("Ошибка: lib_error")},
        {Reply::ok(QStringLiteral("busy")), QStringLiteral("Ошибка: busy")},
        {Reply::ok(QStringLiteral("task")), QStringLiteral("Не получен ID задачи")},
        {Reply::raw("[]"), QStringLiteral("Ошибка: JSON error #6002")},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one message, so those of the previous case must go first.
        messages.clear();
        sim->setReply(QStringLiteral("backup_now"), c.reply);
        const TaskOutcome out = ServerTaskDialog::run(command(QStringLiteral("backup_now")), 600);
        EXPECT_EQ(out.kind, TaskOutcome::Kind::Rejected);
        EXPECT_FALSE(out.ok());
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.records().front().text, c.message);
        EXPECT_EQ(messages.records().front().caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(messages.records().front().icon, vessar::ui::Icon::Critical);
    }
    // Checked after all the cases: a start that was not taken, even "task" without an ID, never
    // leads to a poll.
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("gettask")).isEmpty());
}

TEST_F(TaskTest, FailedPollIsNotTheEnd)
{
    // With no stages in the script, the first poll that reaches it gets the result. The two queued
    // replies come before that, which makes three polls in all.
    sim->setTaskScript(QStringLiteral("getdvsversion"), TaskScript::success({}, QStringLiteral("6.4.9")));
    sim->queueReply(QStringLiteral("gettask"), Reply::fail(QStringLiteral("lib_error")));
    sim->queueReply(QStringLiteral("gettask"), Reply::raw("<html/>"));
    const TaskOutcome out = ServerTaskDialog::run(command(QStringLiteral("getdvsversion")), 60);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.result, QStringLiteral("6.4.9"));
    EXPECT_EQ(sim->requestsOf(QStringLiteral("gettask")).size(), 3);
}

TEST_F(TaskTest, ProgramKeepsRunningWhileAPollHangs)
{
    // Every poll hangs for the whole request time-out; the window still ends on time and the
    // program's timers keep running meanwhile.
    SetJsonRequestTimeoutMs(3000);
    sim->setTaskScript(QStringLiteral("setdvs"), TaskScript::never());
    // The standing reply takes the place of the task's script, so the polls get no answer at all.
    sim->setReply(QStringLiteral("gettask"), Reply::silent());
    int beats = 0;
    QTimer heart;
    QObject::connect(&heart, &QTimer::timeout, [&] { ++beats; });
    // The timer fires only while events are being processed. At 10 ms a beat, the 300 ms window
    // leaves room for about 30, of which 10 are required.
    heart.start(10);
    ServerTaskDialog w;
    QStringList elapsedTexts;
    QObject::connect(w.runner, &TaskRunner::elapsedChanged, [&](int, const QString& s) {
        // Keeps only changes of the text, since the signal may repeat the same one within a
        // second.
        if (elapsedTexts.isEmpty() || elapsedTexts.last() != s)
            elapsedTexts << s;
    });
    w.command = command(QStringLiteral("setdvs"));
    w.timeout = 6; // 300 ms here
    QElapsedTimer t;
    t.start();
    w.exec();
    // Half the request time-out of 3000 ms, so a window that waited for the hanging poll to finish
    // would fail here.
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(w.outcome().kind, TaskOutcome::Kind::TimedOut);
    EXPECT_GE(beats, 10);
    EXPECT_EQ(elapsedTexts.first(), QStringLiteral("00:00"));
    EXPECT_TRUE(elapsedTexts.contains(QStringLiteral("00:05")));
}

TEST(TaskHelpers, CodesAndStages)
{
    EXPECT_EQ(TaskErrorCode(QStringLiteral("FF")), 255);
    EXPECT_EQ(TaskErrorCode(QStringLiteral("0a")), 0); // lower-case digits do not read
    // The stage is recognised even with other text in front of it.
    EXPECT_EQ(TaskStageText(QStringLiteral("x CBASE.FDB in progress")), QStringLiteral("выполняется резервирование CBASE.FDB"));
    // No value means that the answer has no stage text, which is different from the empty text
    // that clears the line.
    EXPECT_EQ(TaskStageText(QStringLiteral("process")), std::nullopt);
}
