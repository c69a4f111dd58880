// Keep-alive against the simulator over real sockets, with a short period.
#include "serversim/serversim.h"
#include "session/clientconfig.h"
#include "platform/crypto/digests.h"
#include "session/sessionstate.h"
#include "session/keepalivethread.h"
#include "session/servercommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace vessar::session;
using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;

namespace {

bool waitFor(const std::function<bool()>& pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

class OnlineThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::state().reset();
        vessar::session::state().setClientIdent(clientConfig().clientIdent);
        vessar::session::state().setSessionUniqueId(vessar::session::MakeSessionUniqueId());
        vessar::session::state().setOperatorLogin("keeper");
        vessar::session::state().setOperatorPassHash(Md5DigestToHex(Md5OfText("secret")));
        sim = std::make_unique<serversim::ServerSim>();
        ASSERT_TRUE(sim->start());
        sim->addUser(vessar::session::state().operatorLogin(), vessar::session::state().operatorPassHash());
        SetJsonRequestTimeoutMs(500);
        // A session as the login window leaves it.
        jsonansw a;
        jsonrequest("127.0.0.1", sim->cmdPort(),
                    MakeJsonObjectText({{"command", "login"},
                                        {"user", vessar::session::state().operatorLogin()},
                                        {"password", vessar::session::state().operatorPassHash()},
                                        {"uniqueid", vessar::session::state().sessionUniqueId()},
                                        {"client", vessar::session::state().clientIdent()}}),
                    a);
        ASSERT_TRUE(a.error.isEmpty()) << a.error.toStdString();
        vessar::session::state().setServerAccessKey(a.answer);
        sim->clearRequests();
    }
    void TearDown() override
    {
        thread.reset();
        sim.reset();
        vessar::session::state().setServerOffline(false);
        SetJsonRequestTimeoutMs(5000);
    }

    void startThread(int periodMs = 150, int pauseMs = 20)
    {
        thread = std::make_unique<KeepAliveThread>("127.0.0.1", sim->cmdPort(),
                                                 KeepAliveThread::Timing{std::chrono::milliseconds(periodMs),
                                                                       std::chrono::milliseconds(pauseMs)});
        thread->start();
    }

    int count(const QString& command) const { return static_cast<int>(sim->requestsOf(command).size()); }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<KeepAliveThread> thread;
};

TEST_F(OnlineThreadTest, OnlineGoesOutEveryPeriodWithTheSessionKey)
{
    QElapsedTimer t;
    t.start();
    startThread(150, 20);
    ASSERT_TRUE(waitFor([&] { return count("online") >= 3; }));
    // Not before a whole period has passed, and not much more often.
    EXPECT_GE(t.elapsed(), 3 * 150);
    const QJsonObject o = sim->requestsOf("online").first();
    EXPECT_EQ(o.value("uniqueid").toString(), vessar::session::state().sessionUniqueId());
    EXPECT_EQ(o.value("accesskey").toString(), vessar::session::state().serverAccessKey());
    EXPECT_EQ(count("login"), 0);
    EXPECT_FALSE(vessar::session::state().serverOffline());
}

// The server lost its sessions: one new login at once, never offline.
TEST_F(OnlineThreadTest, ForgottenKeyIsRenewedAtOnce)
{
    const QString oldKey = vessar::session::state().serverAccessKey();
    startThread(150, 20);
    ASSERT_TRUE(waitFor([&] { return count("online") >= 1; }));
    sim->expireKeys();
    ASSERT_TRUE(waitFor([&] { return count("login") >= 1; }));
    ASSERT_TRUE(waitFor([&] { return vessar::session::state().serverAccessKey() != oldKey; }));
    EXPECT_TRUE(sim->activeKeys().contains(vessar::session::state().serverAccessKey()));
    const QJsonObject login = sim->requestsOf("login").first();
    EXPECT_EQ(login.value("user").toString(), "keeper");
    EXPECT_EQ(login.value("password").toString(), vessar::session::state().operatorPassHash());
    EXPECT_EQ(login.value("client").toString(), vessar::session::state().clientIdent());
    EXPECT_EQ(login.value("uniqueid").toString(), vessar::session::state().sessionUniqueId());
    // online goes on with the new key.
    const int before = count("online");
    ASSERT_TRUE(waitFor([&] { return count("online") > before + 1; }));
    EXPECT_EQ(sim->requestsOf("online").last().value("accesskey").toString(), vessar::session::state().serverAccessKey());
    EXPECT_FALSE(vessar::session::state().serverOffline());
    EXPECT_FALSE(thread->offlineMode());
}

// The server gone: offline within a period, login attempts about every pause, back online when the
// server takes the login.
TEST_F(OnlineThreadTest, OfflineAndBack)
{
    startThread(150, 20);
    ASSERT_TRUE(waitFor([&] { return count("online") >= 1; }));
    ASSERT_TRUE(sim->setReachable(false));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitFor([&] { return vessar::session::state().serverOffline(); }));
    EXPECT_LT(t.elapsed(), 150 + 500 + 200);
    EXPECT_TRUE(thread->offlineMode());
    QThread::msleep(200);
    sim->clearRequests();
    ASSERT_TRUE(sim->setReachable(true));
    ASSERT_TRUE(waitFor([&] { return !vessar::session::state().serverOffline(); }));
    EXPECT_GE(count("login"), 1);
    EXPECT_TRUE(sim->activeKeys().contains(vessar::session::state().serverAccessKey()));
    // online resumes a period later.
    ASSERT_TRUE(waitFor([&] { return count("online") >= 1; }));
    EXPECT_EQ(sim->requestsOf("online").last().value("accesskey").toString(), vessar::session::state().serverAccessKey());
}

// ServerOffline set by the command channel while the server answers: the thread logs in again
// and clears it, instead of leaving the program offline.
TEST_F(OnlineThreadTest, OfflineSetElsewhereIsClearedByANewLogin)
{
    startThread(10000, 20);
    QThread::msleep(50);
    vessar::session::state().setServerOffline(true);
    ASSERT_TRUE(waitFor([&] { return !vessar::session::state().serverOffline(); }, 2000));
    EXPECT_EQ(count("login"), 1);
    EXPECT_EQ(count("online"), 0);
    EXPECT_TRUE(sim->activeKeys().contains(vessar::session::state().serverAccessKey()));
}

TEST_F(OnlineThreadTest, StopsPromptly)
{
    startThread(10000, 1000);
    QThread::msleep(50);
    QElapsedTimer t;
    t.start();
    thread->terminate();
    thread->wait();
    EXPECT_LT(t.elapsed(), 200);
    EXPECT_FALSE(thread->isRunning());

    // Also while it keeps trying to log in to an unreachable server.
    ASSERT_TRUE(sim->setReachable(false));
    vessar::session::state().setServerOffline(true);
    startThread(10000, 1000);
    QThread::msleep(100);
    t.restart();
    thread.reset();
    EXPECT_LT(t.elapsed(), 700); // at most the one request under way
}

TEST(OnlineThreadVersion, ProgramVersionText)
{
    EXPECT_EQ(FormatFileVersion(1, 2, 3, 4), "1.2.3 сборка 4");
    // The login sends this text (with "build") as the client version the server checks.
    const QString own = GetFileVersionText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^3\\.2\\.60 сборка [1-9][0-9]*$")).match(own).hasMatch())
        << own.toStdString();
    // Asked by its own file name the program gives the same text; any other file gives none.
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), own);
    EXPECT_EQ(GetFileVersionText("/bin/sh"), "");
}

} // namespace
