// The simulator rides out a restart of its database as the installation's server does: a command
// that needs the database while it is down is refused with "lib_error", the first one after it is
// back succeeds, sessions made before stay valid, the event link goes on serving and the server's
// own database work (backups, event transfers) resumes.
#include "support/fbfixture.h"
#include "support/linkfixture.h"

#include "serversim/archive_behaviour.h"
#include "serversim/eventlink.h"

#include "support/childprogram.h"

#include <QStandardPaths>
#include <QTest>
#include <QWebSocket>

#include <stdexcept>

using namespace vessar::session;

namespace {

constexpr int kOutageWait = 5000;

// The database taken down and brought back with Firebird's own tool, as an administrator would.
class Outage {
public:
    explicit Outage(const vessar::db::ConnectionParams& db) : m_path(db.databasePath()) {}
    ~Outage()
    {
        if (m_down)
            gfix({QStringLiteral("-online")});
    }

    void begin()
    {
        gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")});
        m_down = true;
    }
    void end()
    {
        gfix({QStringLiteral("-online")});
        m_down = false;
    }

private:
    void gfix(const QStringList& args) const
    {
        QString tool = QStandardPaths::findExecutable(QStringLiteral("gfix"));
        if (tool.isEmpty())
            tool = QStandardPaths::findExecutable(QStringLiteral("gfix"),
                                                  {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/bin")});
        if (tool.isEmpty())
            throw std::runtime_error("gfix not found");
        const testsupport::ChildRun run = testsupport::RunChild(
            tool, QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                              testsupport::fbPassword()}
                      + args + QStringList{m_path});
        if (run.exitCode != 0)
            throw std::runtime_error("gfix failed: " + (run.output + run.errors).toStdString());
    }

    QString m_path;
    bool m_down = false;
};

// A client of the event link on this thread: logs in and counts what it is sent.
struct EventClient {
    QWebSocket socket;
    int welcomes = 0;
    int refusals = 0;
    int events = 0;

    void open(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::connected, &socket, [this] {
            socket.sendTextMessage(QStringLiteral("{\"command\":\"login\",\"user\":\"admin\",\"password\":\"%1\"}")
                                       .arg(linktest::passHash(QStringLiteral("admin"))));
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& t) {
            if (t.contains(QLatin1String("\"type\":\"event\"")))
                ++events;
            else if (t.contains(QLatin1String("\"answer\":\"welcome\"")))
                ++welcomes;
            else
                ++refusals;
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    }
    bool eventsFlow()
    {
        const int before = events;
        return QTest::qWaitFor([&] { return events > before; }, kOutageWait);
    }
};

class SimOutageTest : public ::testing::Test {
protected:
    jsonansw send(const JsonMembers& m)
    {
        jsonansw a;
        jsonrequest(QStringLiteral("127.0.0.1"), sim->cmdPort(), MakeJsonObjectText(m), a);
        return a;
    }
    jsonansw login()
    {
        return send({{"command", "login"}, {"user", "admin"}, {"password", linktest::passHash(QStringLiteral("admin"))},
                     {"client", clientConfig().clientIdent}, {"uniqueid", "0123456789ABCDEF0123456789ABCDEF"}});
    }
    jsonansw online(const QString& key) { return send({{"command", "online"}, {"accesskey", key}}); }

    void SetUp() override
    {
        dbs = std::make_unique<testsupport::TestDatabases>(true);
        serversim::Options o;
        o.dbLocation = dbs->location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        ASSERT_TRUE(sim->start());
    }
    void TearDown() override { sim.reset(); }

    std::unique_ptr<testsupport::TestDatabases> dbs;
    std::unique_ptr<serversim::ServerSim> sim;
};

} // namespace

TEST_F(SimOutageTest, CommandsAndEventLinkCarryOnAfterTheDatabaseIsBack)
{
    // Both sides hold their database attachment from before the outage.
    const jsonansw first = login();
    ASSERT_EQ(first.error, QString());
    const QString key = first.answer;
    sim->events().startDemoStream(100);
    EventClient kept;
    kept.open(sim->eventPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.welcomes == 1; }, kOutageWait));
    ASSERT_TRUE(kept.eventsFlow());

    Outage outage(dbs->mainParams());
    outage.begin();
    EXPECT_EQ(login().error, QStringLiteral("lib_error"));
    EXPECT_EQ(online(key).error, QString()) << "a session needs no database";

    outage.end();
    const jsonansw after = login();
    EXPECT_EQ(after.error, QString());
    EXPECT_EQ(after.answer.size(), 32);
    EXPECT_EQ(online(key).error, QString());

    EXPECT_TRUE(kept.eventsFlow());
    // A link the client opens again after the outage is welcomed and served.
    EventClient reopened;
    reopened.open(sim->eventPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened.welcomes == 1; }, kOutageWait));
    EXPECT_EQ(reopened.refusals, 0);
    EXPECT_TRUE(reopened.eventsFlow());
}

TEST_F(SimOutageTest, OutageNobodyAskedDuringLeavesNoStaleAttachmentBehind)
{
    // Both sides hold their database attachment from before; nothing asks for the database while
    // it is down but the demo stream, which starts then.
    ASSERT_EQ(login().error, QString());
    EventClient client;
    client.open(sim->eventPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.welcomes == 1; }, kOutageWait));

    Outage outage(dbs->mainParams());
    outage.begin();
    sim->events().startDemoStream(100);
    // Nothing to make events of while the controllers cannot be read.
    EXPECT_TRUE(sim->events().nextDemoFrame().isEmpty());
    outage.end();

    EXPECT_EQ(login().error, QString());
    EXPECT_TRUE(client.eventsFlow());
}

TEST_F(SimOutageTest, BackupAskedDuringTheOutageIsDroppedAndTheNextOneIsRecorded)
{
    serversim::ArchiveBehaviour server(*sim, dbs->mainParams());
    const QString key = login().answer;
    // The server's answer to backup_now, its task followed to the end, then the server's database work.
    auto backup = [&] {
        const jsonansw a = send({{"command", "backup_now"}, {"accesskey", key}});
        for (int turn = 0; turn < 10 && a.answer == QLatin1String("task"); ++turn)
            if (send({{"command", "gettask"}, {"param1", a.params}, {"accesskey", key}}).answer == QLatin1String("done"))
                break;
        return a.error + a.answer + QLatin1Char('/') + QString::number(server.process());
    };
    auto lastBackup = [&] {
        vessar::db::Session db;
        db.open(dbs->mainParams());
        return db.scalar(QStringLiteral("select lastr from fb_bkp")).toDateTime();
    };
    ASSERT_EQ(backup(), QStringLiteral("task/1"));
    const QDateTime before = lastBackup();
    ASSERT_TRUE(before.isValid());

    Outage outage(dbs->mainParams());
    outage.begin();
    EXPECT_EQ(backup(), QStringLiteral("task/1"));
    outage.end();
    // The server's own database work tries a few times over a short while; on a loaded machine the
    // database may take longer to accept connections again, so the next backup waits until it does.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            try {
                return lastBackup() == before;
            } catch (const std::exception&) {
                return false;
            }
        },
        kOutageWait));

    EXPECT_EQ(backup(), QStringLiteral("task/1"));
    EXPECT_GT(lastBackup(), before);
}
