// Keep-alive against the simulator over real sockets, with a short period.
#include "serversim/serversim.h"
#include "shell/clientconfig.h"
#include "shell/convert.h"
#include "shell/gvars.h"
#include "shell/onlinethread.h"
#include "shell/serverlink.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs TOnlineThread against a ServerSim on a local port and judges it by the requests the
// simulator recorded and by the session state in gvars. SetUp logs in by itself, so the thread
// starts with a valid key, and each test then picks its own period and pause through startThread.
// Because the thread acts in its own time, the tests poll for a state with waitFor before they
// check details. The version text test at the end uses none of this.
bool waitFor(const std::function<bool()>& pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns at once, and one
    // that came true during the last sleep still counts.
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
        gvars::ResetSessionState();
        gvars::ClientIdent = clientConfig().clientIdent;
        gvars::SessionUniqueId = gvars::MakeSessionUniqueId();
        gvars::OperatorLogin = "keeper";
        gvars::OperatorPassHash = Md5DigestToHex(Md5OfText("secret"));
        sim = std::make_unique<serversim::ServerSim>();
        ASSERT_TRUE(sim->start());
        sim->addUser(gvars::OperatorLogin, gvars::OperatorPassHash);
        // Bounds every request to half a second; the time limits in OfflineAndBack and
        // StopsPromptly are reckoned from this value.
        SetJsonRequestTimeoutMs(500);
        // A session as the login window leaves it.
        jsonansw a;
        jsonrequest("127.0.0.1", sim->cmdPort(),
                    MakeJsonObjectText({{"command", "login"},
                                        {"user", gvars::OperatorLogin},
                                        {"password", gvars::OperatorPassHash},
                                        {"uniqueid", gvars::SessionUniqueId},
                                        {"client", gvars::ClientIdent}}),
                    a);
        ASSERT_TRUE(a.error.isEmpty()) << a.error.toStdString();
        gvars::SetServerAccessKey(a.answer);
        // Forgets the login made here, so that count("login") shows only logins sent by the
        // thread.
        sim->clearRequests();
    }
    void TearDown() override
    {
        // The thread ends before the simulator does; left running, it could meet a dead server and
        // set the offline flag again after the reset below.
        thread.reset();
        sim.reset();
        gvars::SetServerOffline(false);
        SetJsonRequestTimeoutMs(5000);
    }

    void startThread(int periodMs = 150, int pauseMs = 20)
    {
        // A second call in the same test replaces the earlier thread object, whose destructor then
        // runs.
        thread = std::make_unique<TOnlineThread>("127.0.0.1", sim->cmdPort(),
                                                 TOnlineThread::Timing{std::chrono::milliseconds(periodMs),
                                                                       std::chrono::milliseconds(pauseMs)});
        thread->start();
    }

    int count(const QString& command) const { return static_cast<int>(sim->requestsOf(command).size()); }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<TOnlineThread> thread;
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
    EXPECT_EQ(o.value("uniqueid").toString(), gvars::SessionUniqueId);
    EXPECT_EQ(o.value("accesskey").toString(), gvars::ServerAccessKey());
    EXPECT_EQ(count("login"), 0);
    EXPECT_FALSE(gvars::ServerOffline());
}

// The server lost its sessions: one new login at once, never offline.
TEST_F(OnlineThreadTest, ForgottenKeyIsRenewedAtOnce)
{
    // Taken before the thread starts, since from then on the key may change.
    const QString oldKey = gvars::ServerAccessKey();
    startThread(150, 20);
    ASSERT_TRUE(waitFor([&] { return count("online") >= 1; }));
    sim->expireKeys();
    ASSERT_TRUE(waitFor([&] { return count("login") >= 1; }));
    // The simulator records the login before the client has handled the answer, so the new key
    // needs a wait of its own.
    ASSERT_TRUE(waitFor([&] { return gvars::ServerAccessKey() != oldKey; }));
    EXPECT_TRUE(sim->activeKeys().contains(gvars::ServerAccessKey()));
    const QJsonObject login = sim->requestsOf("login").first();
    EXPECT_EQ(login.value("user").toString(), "keeper");
    EXPECT_EQ(login.value("password").toString(), gvars::OperatorPassHash);
    EXPECT_EQ(login.value("client").toString(), gvars::ClientIdent);
    EXPECT_EQ(login.value("uniqueid").toString(), gvars::SessionUniqueId);
    // online goes on with the new key.
    const int before = count("online");
    // Asks for at least two more requests (from 2 to 4, say), so that the last one surely carries
    // the key of the new login.
    ASSERT_TRUE(waitFor([&] { return count("online") > before + 1; }));
    EXPECT_EQ(sim->requestsOf("online").last().value("accesskey").toString(), gvars::ServerAccessKey());
    EXPECT_FALSE(gvars::ServerOffline());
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
    ASSERT_TRUE(waitFor([&] { return gvars::ServerOffline(); }));
    // 850 ms in all: up to one period until the next request, one request time-out, and 200 ms of
    // slack.
    EXPECT_LT(t.elapsed(), 150 + 500 + 200);
    EXPECT_TRUE(thread->offlineMode());
    QThread::msleep(200);
    // Cleared while the server is still unreachable, so the logins counted below came after its
    // return.
    sim->clearRequests();
    ASSERT_TRUE(sim->setReachable(true));
    ASSERT_TRUE(waitFor([&] { return !gvars::ServerOffline(); }));
    EXPECT_GE(count("login"), 1);
    // Checked without another wait, so the new key must be in place before the offline flag falls.
    EXPECT_TRUE(sim->activeKeys().contains(gvars::ServerAccessKey()));
    // online resumes a period later.
    ASSERT_TRUE(waitFor([&] { return count("online") >= 1; }));
    EXPECT_EQ(sim->requestsOf("online").last().value("accesskey").toString(), gvars::ServerAccessKey());
}

// ServerOffline set by the command channel while the server answers: the thread logs in again
// and clears it, instead of leaving the program offline.
TEST_F(OnlineThreadTest, OfflineSetElsewhereIsClearedByANewLogin)
{
    // With a period of 10 s no online request falls due within the 2 s wait, so only the flag
    // itself can cause the login.
    startThread(10000, 20);
    // Lets the thread settle into its wait, so that the flag changes under a running thread.
    QThread::msleep(50);
    gvars::SetServerOffline(true);
    ASSERT_TRUE(waitFor([&] { return !gvars::ServerOffline(); }, 2000));
    EXPECT_EQ(count("login"), 1);
    EXPECT_EQ(count("online"), 0);
    EXPECT_TRUE(sim->activeKeys().contains(gvars::ServerAccessKey()));
}

TEST_F(OnlineThreadTest, StopsPromptly)
{
    // Period and pause are both far longer than the 200 ms allowed below, so the test passes only
    // if terminate() cuts the wait short.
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
    // Set before the start, so the new thread goes to its login attempts instead of waiting out
    // the 10 s period.
    gvars::SetServerOffline(true);
    startThread(10000, 1000);
    QThread::msleep(100);
    t.restart();
    // Destroying the object must stop the thread as well; 700 ms is one request time-out of 500 ms
    // plus 200 ms of slack.
    thread.reset();
    EXPECT_LT(t.elapsed(), 700); // at most the one request under way
}

TEST(OnlineThreadVersion, ProgramVersionText)
{
    EXPECT_EQ(FormatFileVersion(1, 2, 3, 4), "1.2.3 сборка 4");
    EXPECT_EQ(GetFileVersionText(), FormatFileVersion(VESSAR_VERSION_MAJOR, VESSAR_VERSION_MINOR,
                                                      VESSAR_VERSION_PATCH, VESSAR_BUILD_NUMBER));
    // A file without a version gives an empty text, not a row of zeros.
    EXPECT_EQ(GetFileVersionText("/bin/sh"), "");
}

} // namespace
