// A deleted person leaves the Uface and Tank terminals: one clearuser per terminal of each family
// whose module is on, a terminal that does not take the request named, the families' face rows
// removed with the person; a slow or stopped server never holds the window.
#include "tankfixture.h"
#include "support/liveprobe.h"
#include "support/qstringprint.h"

#include "biometrics/terminaldeletion.h"
#include "people/persondelete.h"
#include "session/sessionstate.h"
#include "serversim/serversim.h"
#include "serversim/tank_behaviour.h"
#include "session/servercommands.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace tanktest;
using vessar::people::TerminalAddress;

namespace {

// Adds the second family to the Tank tables of the base: two terminals on the same controller, and
// a stored face for each of the two persons, so a test can delete one and check that the other
// keeps its rows.
struct DeletionFixture : TankFixture {
    DeletionFixture()
    {
        main.exec(QStringLiteral("CREATE TABLE UFACE_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, DVS VARCHAR(12))"));
        for (const auto& [ip, port] : {std::pair{QStringLiteral("10.0.0.41"), 8090}, std::pair{QStringLiteral("10.0.0.42"), 8090}})
            main.exec(QStringLiteral("INSERT INTO UFACE_BIO_DVS (IP, NAME, PORT, DVS) VALUES (:i, 'U', :p, :d)"),
                      {{"i", ip}, {"p", port}, {"d", kCtrl1}});
        image.exec(QStringLiteral("CREATE TABLE UFACE_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT)"));
        // The content need not be a picture, as the tests count the rows and do not read them.
        for (const QString& p : {terminaltest::kPerson1, terminaltest::kPerson2})
            image.exec(QStringLiteral("INSERT INTO UFACE_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                       {{"u", p.toLongLong()}, {"f", QByteArray("jpeg")}});
    }
    // Serves both families' face tables, so the table name goes into the SQL text and the id is
    // bound as a number, matching the BIGINT column.
    int faces(const QString& table, const QString& person)
    {
        return image.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE userid=:u").arg(table), {{"u", person.toLongLong()}})
            .toInt();
    }
};

// Connects a logged-in session to a simulated server that answers both families, and registers the
// terminal part of the person deletion for the length of one test.
class TerminalDeletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = linktest::startLoggedIn();
        // The uface command gets a default task script, while tank requests go to a behaviour
        // object that is told its terminals below.
        sim->setTaskScript(QStringLiteral("uface"), serversim::TaskScript{});
        tank = std::make_unique<serversim::TankBehaviour>(*sim);
        // The second terminal has port 8080 and the others 80, so a port mixed up between
        // terminals would show in the requests.
        for (const auto& [ip, port] : {std::pair{kTankIp1, 80}, std::pair{kTankIp2, 8080}, std::pair{kTankIp3, 80},
                                       std::pair{kTankIp4, 80}}) {
            serversim::SimTerminal t;
            t.ip = ip;
            t.port = port;
            tank->addTerminal(t);
        }
        RegisterTerminalDeletion();
    }
    void TearDown() override
    {
        // Undoes the registration with an empty value, so that a person deleted in a later test
        // does not reach the terminals.
        vessar::people::SetDeletedPersonFaceTerminals({});
        auto& ws = vessar::session::state().workstation();
        // ModulesOffSendNothingButTheRowsStillGo does not set the switches itself and relies on
        // finding both off.
        ws.ModuleTank = ws.ModuleUface = false;
        // The behaviour was built on the simulator by reference, so it goes first. The link is
        // reset last, after the server has stopped.
        tank.reset();
        sim->stop();
        linktest::resetLink();
    }
    vessar::people::DeleteOutcome deletePerson(DeletionFixture& fx, const QString& person)
    {
        // Uses the environment current at the time of the call, so the registration made in SetUp
        // takes part as it would in the program.
        return vessar::people::DeletePerson(fx.main, fx.image, {person, false, QStringLiteral("Иванов Иван")},
                                            vessar::people::CurrentDeleteEnvironment());
    }
    QStringList sent(const QString& command) const
    {
        QStringList out;
        // Copies each object on purpose: the access key is taken out of the copy and the recorded
        // request stays whole. QJsonObject keeps its keys sorted, so the texts come out in
        // alphabetical order whatever order was sent.
        for (QJsonObject o : sim->requestsOf(command)) {
            o.remove(QStringLiteral("accesskey"));
            out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        }
        return out;
    }
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::TankBehaviour> tank;
};

} // namespace

// Compares the raw text, and with it the order of the fields, which the sorted texts of sent()
// cannot show.
TEST(TerminalDeletionText, UfaceByIpAloneTankByIpAndPort)
{
    // The address has port 8090, yet the text carries no port for this family.
    EXPECT_EQ(DeletionClearUserText({QStringLiteral("uface"), QStringLiteral("10.0.0.41"), QStringLiteral("8090")},
                                    QStringLiteral("1000000000001"), QStringLiteral("K")),
              QStringLiteral("{\"command\":\"uface\",\"param1\":\"clearuser\",\"param2\":\"1000000000001\","
                             "\"ip\":\"10.0.0.41\",\"accesskey\":\"K\"}"));
    EXPECT_EQ(DeletionClearUserText({QStringLiteral("tank"), QStringLiteral("10.0.0.31"), QStringLiteral("80")},
                                    QStringLiteral("1000000000001"), QStringLiteral("K")),
              QStringLiteral("{\"command\":\"tank\",\"param1\":\"clearuser\",\"param2\":\"1000000000001\","
                             "\"ip\":\"10.0.0.31\",\"port\":\"80\",\"accesskey\":\"K\"}"));
}

// One refusal among six requests must not stop the other five or the deletion of the person.
TEST_F(TerminalDeletion, EveryTerminalOfBothFamiliesIsAskedAndTheFaceRowsGo)
{
    DeletionFixture fx;
    auto& ws = vessar::session::state().workstation();
    ws.ModuleTank = ws.ModuleUface = true;
    // The first Uface terminal is not taken by the server: it is named, the others still asked.
    sim->queueReply(QStringLiteral("uface"), serversim::Reply::fail(QStringLiteral("terminal not found")));
    const auto out = deletePerson(fx, terminaltest::kPerson1);
    ASSERT_TRUE(out.deleted) << out.error.toStdString();
    // A terminal that refuses is reported in unconfirmed and is not an error of the deletion
    // itself.
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    const QString p = terminaltest::kPerson1;
    // Exactly two requests in the order of the terminals: the refused one is not asked a second
    // time.
    EXPECT_EQ(sent(QStringLiteral("uface")),
              (QStringList{"{\"command\":\"uface\",\"ip\":\"10.0.0.41\",\"param1\":\"clearuser\",\"param2\":\"" + p + "\"}",
                           "{\"command\":\"uface\",\"ip\":\"10.0.0.42\",\"param1\":\"clearuser\",\"param2\":\"" + p + "\"}"}));
    // The port stands last here because of the alphabetical order of the keys.
    QStringList tank;
    for (const auto& [ip, port] : {std::pair{kTankIp1, "80"}, std::pair{kTankIp2, "8080"}, std::pair{kTankIp3, "80"},
                                   std::pair{kTankIp4, "80"}})
        tank << "{\"command\":\"tank\",\"ip\":\"" + ip + "\",\"param1\":\"clearuser\",\"param2\":\"" + p
                    + "\",\"port\":\"" + QString::fromLatin1(port) + "\"}";
    EXPECT_EQ(sent(QStringLiteral("tank")), tank);
    // The terminal is named with its port 8090, although the request did not contain it.
    EXPECT_EQ(out.unconfirmed, (QVector<TerminalAddress>{{QStringLiteral("10.0.0.41"), QStringLiteral("8090")}}));
    for (const QString& table : {QStringLiteral("TANK_FACES"), QStringLiteral("UFACE_FACES")}) {
        EXPECT_EQ(fx.faces(table, terminaltest::kPerson1), 0) << table.toStdString();
        // The other person's row shows that the delete is limited to one id.
        EXPECT_EQ(fx.faces(table, terminaltest::kPerson2), 1) << table.toStdString();
    }
}

TEST_F(TerminalDeletion, ModulesOffSendNothingButTheRowsStillGo)
{
    // The module switches stay off, while the registration from SetUp is still in force.
    DeletionFixture fx;
    const auto out = deletePerson(fx, terminaltest::kPerson2);
    ASSERT_TRUE(out.deleted);
    EXPECT_TRUE(out.unconfirmed.isEmpty());
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("uface")).isEmpty());
    EXPECT_TRUE(sim->requestsOf(QStringLiteral("tank")).isEmpty());
    EXPECT_EQ(fx.faces(QStringLiteral("TANK_FACES"), terminaltest::kPerson2), 0);
    EXPECT_EQ(fx.faces(QStringLiteral("UFACE_FACES"), terminaltest::kPerson2), 0);
    EXPECT_EQ(fx.faces(QStringLiteral("TANK_FACES"), terminaltest::kPerson1), 1);
}

// The clear requests wait on a worker: with the server answering after 5 s, or taking the
// requests and never answering, the window keeps turning (a live frame sent meanwhile is handled
// before the deletion returns) and the outcome is the one a quick server gives.
TEST_F(TerminalDeletion, ASlowOrStoppedServerLeavesTheWindowTurning)
{
    DeletionFixture fx;
    auto& ws = vessar::session::state().workstation();
    // Just this module is on, so each deletion below sends two requests, one for each terminal of
    // the fixture.
    ws.ModuleUface = true;
    testsupport::LiveProbe probe(*sim);
    ASSERT_TRUE(probe.open());
    // Each case has its own person, because the first one's rows are gone once that case has run.
    struct Case {
        const char* what;
        QString person;
        bool stopped;
    };
    const Case cases[] = {{"server answering after 5 s", terminaltest::kPerson1, false},
                          {"server stopped", terminaltest::kPerson2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the requests of the case before, so that the count of 2 below belongs to this one.
        sim->clearRequests();
        if (c.stopped) {
            sim->setAnswerDelayMs(0);
            sim->setSlow(true);
            // With no answer coming, this limit is what ends the wait, after 1.5 s for a request.
            vessar::session::SetJsonRequestTimeoutMs(1500);
        } else {
            sim->setAnswerDelayMs(5000);
            // Longer than the 5 s delay, so the late answer still counts as a confirmation.
            vessar::session::SetJsonRequestTimeoutMs(10000);
        }
        vessar::people::DeleteOutcome out;
        // The probe waits until a uface request has reached the server, so its live frame falls
        // inside the deletion, which runs in the lambda on the test's own thread.
        const auto live = probe.run(QStringLiteral("deletion, %1").arg(QString::fromLatin1(c.what)),
                                    probe.requestArrived(QStringLiteral("uface")), [&] { out = deletePerson(fx, c.person); });
        // Put back before the checks, because a failed ASSERT leaves the test at once and the
        // simulator would stay slow.
        sim->setSlow(false);
        sim->setAnswerDelayMs(0);
        EXPECT_TRUE(live.frameHandledDuring);
        EXPECT_GT(live.ticksDuring, 0);
        ASSERT_TRUE(out.deleted) << out.error.toStdString();
        EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(sent(QStringLiteral("uface")).size(), 2);
        const QVector<TerminalAddress> both{{QStringLiteral("10.0.0.41"), QStringLiteral("8090")},
                                            {QStringLiteral("10.0.0.42"), QStringLiteral("8090")}};
        // Late answers leave the list empty, while a stopped server leaves both terminals in it.
        EXPECT_EQ(out.unconfirmed, c.stopped ? both : QVector<TerminalAddress>{});
        // The face rows go in both cases, so removing them does not depend on a terminal's
        // confirmation.
        EXPECT_EQ(fx.faces(QStringLiteral("UFACE_FACES"), c.person), 0);
    }
}
