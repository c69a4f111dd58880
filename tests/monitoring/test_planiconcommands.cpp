// The commands of a live controller icon against the simulated server and its controllers.
#include "devices/devicefixture.h"

#include "devices/cancommand.h"
#include "monitoring/planiconcommands.h"
#include "serversim/controllers_behaviour.h"
#include "session/taskrunner.h"
#include "support/linkfixture.h"

namespace session = vessar::session;
using serversim::ControllersBehaviour;
using namespace vessar::monitoring;

namespace {

// The id's prefix decides how a command is answered: kCan starts with 00CA and gets its own texts,
// no new appearance and no journal row, while the two 000B3C ids take the classic path.
const QString kClassic = QStringLiteral("000B3C1A2B3C");
const QString kOffline = QStringLiteral("000B3C000002");
const QString kCan = QStringLiteral("00CA3A000004");

// Joins a database holding three controllers to a simulated server and simulated controller
// answers. A test calls a command and then checks its effect in three places: the returned
// PlanCommandOutcome, the stat column read by stat(), and the fb_SYL rows read by journal().
class PlanIconCommands : public devicetest::DevicesDb {
protected:
    void SetUp() override
    {
        DevicesDb::SetUp();
        d().exec(QStringLiteral("delete from fb_SYL"));
        controller({kClassic});
        // Starts at 3, away from the mode 1 its test asks for, so reading 3 afterwards shows that
        // nothing was stored.
        controller({kOffline, {}, 3});
        controller({kCan});
        const auto& dbs = testsupport::TestDatabases::shared();
        sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
        session::SetCommandDatabase([] { return &session::pFIBDatabase1(); });
        // These timings are set through free functions and outlive the fixture, so TearDown has to
        // hand back the {} values or later tests would run with them.
        session::SetControllerWaitTiming({20, 15});
        session::SetTaskTiming({0, 5, 1, 1000});
        vessar::devices::SetCanCommandTiming({5, 4});
        controllers = std::make_unique<ControllersBehaviour>(*sim, dbs.mainParams());
        // Runs after the controller() calls above, because the behaviour takes its controllers
        // from the rows in the database.
        controllers->loadFromDatabase();
    }
    void TearDown() override
    {
        // The behaviour was built on *sim, so it goes before the server does.
        controllers.reset();
        sim.reset();
        session::SetCommandDatabase({});
        session::SetControllerWaitTiming({});
        session::SetTaskTiming({});
        vessar::devices::SetCanCommandTiming({});
        linktest::resetLink();
        DevicesDb::TearDown();
    }
    int stat(const QString& id) { return d().scalar(QStringLiteral("select stat from fb_dvs where id=:i"), {{"i", id}}).toInt(); }
    QStringList journal()
    {
        QStringList out;
        for (const auto& row : d().query(QStringLiteral("select evnt from fb_SYL")).rows)
            out << row.value(0).toString();
        return out;
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<ControllersBehaviour> controllers;
};

TEST_F(PlanIconCommands, ModeThatTakesIsStoredJournalledAndKeepsTheArmedForm)
{
    // word is the icon's state passed in, newWord the one handed back. The "sec" ending marks the
    // armed form and has to survive: "controlsec" with mode 2 gives "closesec", while plain
    // "control" with mode 1 gives "open". The cases share one controller, and each mode differs
    // from the one stored before it.
    struct Case { int mode; const char* word; const char* picture; const char* newWord; const char* journalWord; };
    for (const Case& c : {Case{1, "control", "image_lib_open", "open", "Открыто"},
                          Case{2, "controlsec", "image_lib_close_sec", "closesec", "Закрыто"},
                          Case{0, "opensec", "image_lib_sec", "controlsec", "Контроль"}}) {
        const PlanCommandOutcome out = SetControllerMode(kClassic, c.mode, QString::fromLatin1(c.word));
        EXPECT_EQ(out.icon, PlanCommandOutcome::Information);
        EXPECT_EQ(out.text, QStringLiteral("Режим успешно изменен!"));
        ASSERT_TRUE(out.appearance.has_value());
        EXPECT_EQ(out.appearance->picture, QLatin1String(c.picture));
        EXPECT_EQ(out.appearance->word, QLatin1String(c.newWord));
        EXPECT_EQ(stat(kClassic), c.mode);
        // value() yields an empty string for index -1, so an empty journal fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(journal().value(journal().size() - 1),
                  QStringLiteral("Режим работы контроллера \"000B3C1A2B3C\" изменен на: ") + QString::fromUtf8(c.journalWord));
    }
}

TEST_F(PlanIconCommands, ModeTheControllerNeverConfirmsChangesNothing)
{
    const PlanCommandOutcome out = SetControllerMode(kOffline, 1, QStringLiteral("control"));
    EXPECT_EQ(out.icon, PlanCommandOutcome::Error);
    EXPECT_EQ(out.text, QStringLiteral("Ошибка изменения режима"));
    // Without an appearance the icon has no new picture or word to take on, which matches the
    // untouched stat and journal below.
    EXPECT_FALSE(out.appearance.has_value());
    EXPECT_EQ(stat(kOffline), 3);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(PlanIconCommands, CanModeAnswers)
{
    PlanCommandOutcome out = SetControllerMode(kCan, 2, QStringLiteral("active"));
    EXPECT_EQ(out.caption, QStringLiteral("Выполнено"));
    // This text ends in "изменён" with ё, the classic one in "изменен" with е, so the two expected
    // strings are not interchangeable.
    EXPECT_EQ(out.text, QStringLiteral("Режим успешно изменён"));
    EXPECT_FALSE(out.appearance.has_value());
    EXPECT_TRUE(journal().isEmpty());

    controllers->setCanAnswer(kCan, ControllersBehaviour::CanAnswer::Error);
    out = SetControllerMode(kCan, 2, QStringLiteral("active"));
    EXPECT_EQ(out.icon, PlanCommandOutcome::Error);
    EXPECT_EQ(out.caption, QStringLiteral("Ошибка CAN"));
    // The raw error marker must not reach the text shown to the operator.
    EXPECT_FALSE(out.text.contains(QLatin1String("[ERROR]")));
}

TEST_F(PlanIconCommands, RefusalsOfTheButtonAndTheModes)
{
    // An accepted push gives no text; QString() compares equal to any empty string.
    EXPECT_EQ(PushControllerButton(kClassic).text, QString());
    EXPECT_EQ(PushControllerButton(kCan).text, QStringLiteral("Недоступно на данном устройстве"));

    sim->setReply(QStringLiteral("pushbutton"), serversim::Reply::fail(QStringLiteral("Контроллер занят")));
    const PlanCommandOutcome refused = PushControllerButton(kClassic);
    EXPECT_EQ(refused.icon, PlanCommandOutcome::Error);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("Контроллер занят"))) << refused.text.toStdString();

    // An observer denied right 2 (modes) and right 4 (button) for this controller only.
    const QString denied = QStringLiteral("B,") + kClassic + QLatin1Char(',');
    // The third and fifth lists read "B,000B3C1A2B3C,", the other four stay at the bare "B,".
    operatorIs(3, {}, {"B,", "B,", denied, "B,", denied, "B,"});
    // The server would still refuse with "Контроллер занят" from above, so this text shows that
    // missing rights are reported ahead of the server's reply.
    EXPECT_EQ(PushControllerButton(kClassic).text, QStringLiteral("Недостаточно прав"));
    EXPECT_EQ(SetControllerMode(kClassic, 1, QStringLiteral("control")).text, QStringLiteral("Недостаточно прав"));
    EXPECT_EQ(stat(kClassic), 0);
    // The denied lists name kClassic alone, so the same operator can still change the CAN
    // controller's mode.
    EXPECT_EQ(SetControllerMode(kCan, 1, QStringLiteral("active")).text, QStringLiteral("Режим успешно изменён"));
}

} // namespace
