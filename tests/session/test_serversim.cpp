// The server simulator's own behaviour where it carries logic: logins against fb_uzp, access-key
// expiry, session answers, task scripts and the confirmation of pending controller commands.
#include "support/linkfixture.h"

#include "platform/crypto/crypto.h"
#include "platform/db/db.h"
#include "platform/text/cp1251.h"
#include "session/loginprocess.h"
#include "support/fbfixture.h"

#include <QJsonDocument>
#include <QThread>

using namespace vessar::session;

using serversim::Reply;
using serversim::TaskScript;
using serversim::WttMode;

namespace {

// The port comes from the simulator passed in, so the same helper serves the fixture's instance
// and a second one started inside a test. Callers judge the outcome by the returned error, answer
// and params.
jsonansw send(const serversim::ServerSim& sim, const JsonMembers& m)
{
    jsonansw a;
    jsonrequest(QStringLiteral("127.0.0.1"), sim.cmdPort(), MakeJsonObjectText(m), a);
    return a;
}

// The password is hashed with the same passHash that fills u_pass in the suite's set-up, so tests
// can write plain text. The client ident defaults to the configured one; only a test of an unknown
// client has to pass its own.
jsonansw login(const serversim::ServerSim& sim, const QString& user, const QString& password,
               const QString& client = clientConfig().clientIdent)
{
    return send(sim, {{"command", "login"}, {"user", user}, {"password", linktest::passHash(password)},
                      {"client", client}, {"uniqueid", "0123456789ABCDEF0123456789ABCDEF"},
                      {"clientversion", "3.2.60 build 1"}});
}

class SimTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The operator row is shared by all tests here, which
    // log in with it but do not change it.
    static void SetUpTestSuite()
    {
        auto& dbs = testsupport::TestDatabases::shared();
        vessar::db::Session s;
        s.open(dbs.mainParams());
        // Matching in upper case removes the row whatever its letter case, so a database that
        // already holds this operator does not end up with two.
        s.exec(QStringLiteral("DELETE FROM fb_uzp WHERE UPPER(u_login)='КАССИР'"));
        // Stored in mixed case on purpose: the login test then tries the name in all lower and all
        // upper case.
        s.exec(QStringLiteral("INSERT INTO fb_uzp (u_login, u_pass, u_type, u_set) VALUES (:l, :p, 2, '0000')"),
               {{"l", QStringLiteral("Кассир")}, {"p", linktest::passHash(QStringLiteral("пароль 1"))}});
    }

    // Each test gets its own simulator, so keys, task scripts, queued replies and modes set by one
    // test cannot reach the next. The database behind it is shared, and rows written there do
    // outlive a test.
    void SetUp() override
    {
        auto& dbs = testsupport::TestDatabases::shared();
        serversim::Options o;
        o.dbLocation = dbs.location();
        o.dbPassword = testsupport::fbPassword();
        sim = std::make_unique<serversim::ServerSim>(o);
        ASSERT_TRUE(sim->start());
    }

    // Logs in anew on each call. EXPECT is used because ASSERT cannot return from a non-void
    // function, so after a refused login the test goes on with whatever answer came back.
    QString key()
    {
        const jsonansw a = login(*sim, QStringLiteral("Кассир"), QStringLiteral("пароль 1"));
        EXPECT_EQ(a.error, QString());
        return a.answer;
    }

    std::unique_ptr<serversim::ServerSim> sim;
};

} // namespace

TEST_F(SimTest, LoginChecksOperatorPasswordAndClient)
{
    // The operator's name is matched regardless of letter case, Cyrillic included, and a
    // successful login answers with a 32-character access key.
    EXPECT_EQ(login(*sim, QStringLiteral("кассир"), QStringLiteral("пароль 1")).error, QString());
    EXPECT_EQ(login(*sim, QStringLiteral("КАССИР"), QStringLiteral("пароль 1")).answer.size(), 32);
    // A wrong password and an unknown operator get the same error, so the reply does not tell
    // which of the two was wrong.
    EXPECT_EQ(login(*sim, QStringLiteral("Кассир"), QStringLiteral("пароль 2")).error,
              QStringLiteral("unknown command #1002"));
    EXPECT_EQ(login(*sim, QStringLiteral("Никто"), QStringLiteral("пароль 1")).error,
              QStringLiteral("unknown command #1002"));
    // Name and password are right here, so the refusal can only come from the client ident.
    EXPECT_EQ(login(*sim, QStringLiteral("Кассир"), QStringLiteral("пароль 1"), QStringLiteral("00")).error,
              QStringLiteral("unknown client"));
    // The mode's name itself comes back as the error text, even though the credentials are good.
    for (const QString& m : {QStringLiteral("monopoly"), QStringLiteral("monopoly2")}) {
        sim->setMonopoly(m);
        EXPECT_EQ(login(*sim, QStringLiteral("Кассир"), QStringLiteral("пароль 1")).error, m);
    }
    // The request as it came, parsed.
    const QJsonObject last = sim->lastRequest();
    // The last request is the login refused under "monopoly2", so refused requests are recorded
    // too, with Cyrillic text intact.
    EXPECT_EQ(last.value("user").toString(), QStringLiteral("Кассир"));
    EXPECT_EQ(last.value("clientversion").toString(), QStringLiteral("3.2.60 build 1"));
}

TEST_F(SimTest, ExpiredKeysAreUnknownUntilTheNextLogin)
{
    const QString k1 = key();
    EXPECT_EQ(send(*sim, {{"command", "online"}, {"uniqueid", "U"}, {"accesskey", k1}}).error, QString());
    sim->expireKeys();
    // The same request succeeded just before, so only the expiry can account for the change.
    EXPECT_EQ(send(*sim, {{"command", "online"}, {"uniqueid", "U"}, {"accesskey", k1}}).error,
              QStringLiteral("unknown accesskey"));
    // A request with no access key at all is refused with the same error as one with an expired
    // key.
    EXPECT_EQ(send(*sim, {{"command", "getdb"}}).error, QStringLiteral("unknown accesskey"));
    const QString k2 = key();
    EXPECT_NE(k1, k2);
    EXPECT_EQ(send(*sim, {{"command", "online"}, {"accesskey", k2}}).error, QString());
    // A new login does not revive older keys: k2 works while k1 stays unknown.
    EXPECT_EQ(send(*sim, {{"command", "online"}, {"accesskey", k1}}).error, QStringLiteral("unknown accesskey"));
    // bye ends the session.
    EXPECT_EQ(send(*sim, {{"command", "bye"}, {"accesskey", k2}}).error, QString());
    EXPECT_EQ(send(*sim, {{"command", "online"}, {"accesskey", k2}}).error, QStringLiteral("unknown accesskey"));
}

TEST_F(SimTest, SessionAnswers)
{
    const QString k = key();
    // All questions go out under one key and each answer reflects the simulator's settings at that
    // moment, which is why the setters below stand between the calls.
    auto ask = [&](const char* c) { return send(*sim, {{"command", c}, {"accesskey", k}}); };

    EXPECT_EQ(ask("getdb").answer, testsupport::TestDatabases::shared().folder());

    // Encrypted over the password's cp1251 bytes, as the client decodes it.
    EXPECT_EQ(DatabasePasswordFrom(ask("getdbpass").answer, QStringLiteral("dflt"), clientConfig().dbPassKey),
              testsupport::fbPassword());
    {
        // A server whose database password has Cyrillic letters (no database behind it here).
        serversim::Options o;
        o.dbPassword = QStringLiteral("Пароль-1");
        serversim::ServerSim cyr(o);
        // Without a database location there is no fb_uzp row to log in against, so the operator is
        // registered in the simulator directly.
        cyr.addUser(QStringLiteral("Кассир"), linktest::passHash(QStringLiteral("пароль 1")));
        ASSERT_TRUE(cyr.start());
        const QString k2 = login(cyr, QStringLiteral("Кассир"), QStringLiteral("пароль 1")).answer;
        const jsonansw pass = send(cyr, {{"command", "getdbpass"}, {"accesskey", k2}});
        ASSERT_EQ(pass.error, QString());
        EXPECT_EQ(DatabasePasswordFrom(pass.answer, QStringLiteral("dflt"), clientConfig().dbPassKey),
                  QStringLiteral("Пароль-1"));
        // Decrypts once more without the client's decoding to check the bytes themselves: cp1251
        // gives 8 bytes for "Пароль-1", where UTF-8 would give 14.
        QByteArray plain;
        ASSERT_TRUE(vessar::crypto::decryptFromBase64(vessar::text::toCp1251(clientConfig().dbPassKey), pass.answer, &plain));
        EXPECT_EQ(plain, vessar::text::toCp1251(QStringLiteral("Пароль-1")));
    }
    sim->setEmptyDbPass(true);
    EXPECT_EQ(ask("getdbpass").answer, QString());

    EXPECT_EQ(ask("firmware").answer, QStringLiteral("no"));
    sim->setFirmwareUpdating(true);
    EXPECT_EQ(ask("firmware").answer, QStringLiteral("yes"));

    sim->setServerVersion(QStringLiteral("3.2.42.0.0"));
    EXPECT_EQ(ask("getserverversion").answer, QStringLiteral("3.2.42.0.0"));

    sim->setClockOffsetMinutes(-3);
    const qint64 local = serversim::ServerSim::clockMinutes(QDateTime::currentDateTime());
    const qint64 server = ask("gettime").answer.toLongLong();
    EXPECT_GE(local - server, 3);
    EXPECT_LE(local - server, 4);
    // The scale counts years from 2000 as 365 days and months as 31 days: 12614400 + 133920 + 7200
    // + 429 = 12755949. It is not a calendar count, so a difference taken across the end of a
    // shorter month exceeds the real minutes.
    EXPECT_EQ(serversim::ServerSim::clockMinutes(QDateTime(QDate(2024, 3, 5), QTime(7, 9))),
              24LL * 525600 + 3 * 44640 + 5 * 1440 + 7 * 60 + 9);

    // The answer is a string that itself holds JSON, so it is parsed a second time. Only the start
    // of the Firebird version is checked, which leaves the minor version free.
    const QJsonObject info = QJsonDocument::fromJson(ask("getserverinfo").answer.toUtf8()).object();
    EXPECT_EQ(info.value("server_version").toString(), QStringLiteral("3.2.42.0.0"));
    EXPECT_TRUE(info.value("fb_version").toString().startsWith(QLatin1String("3.")));

    EXPECT_EQ(ask("startevnarch").answer, QStringLiteral("ok"));
    EXPECT_EQ(ask("nosuchcommand").error, QStringLiteral("unknown command"));
}

TEST_F(SimTest, TasksFollowTheirScripts)
{
    const QString k = key();
    // Each poll moves the task one step along its script, so the number and order of calls to this
    // helper matter.
    auto state = [&](const QString& id) { return send(*sim, {{"command", "gettask"}, {"param1", id}, {"accesskey", k}}); };

    sim->setTaskScript(QStringLiteral("setdvs"), TaskScript::failure({QStringLiteral("process")}, QStringLiteral("0A")));
    const jsonansw started = send(*sim, {{"command", "setdvs"}, {"param1", "X"}, {"accesskey", k}});
    EXPECT_EQ(started.answer, QStringLiteral("task"));
    // Params carries the task's ID, which the polls below need; without it they would ask about no
    // task.
    ASSERT_FALSE(started.params.isEmpty());
    EXPECT_EQ(state(started.params).answer, QStringLiteral("process"));
    jsonansw end = state(started.params);
    EXPECT_EQ(end.answer, QStringLiteral("error"));
    EXPECT_EQ(end.params, QStringLiteral("0A"));

    // The backup: its stages, "backup in progress" while it runs, then done.
    const jsonansw b = send(*sim, {{"command", "backup_now"}, {"accesskey", k}});
    ASSERT_EQ(b.answer, QStringLiteral("task"));
    EXPECT_EQ(send(*sim, {{"command", "backup_now"}, {"accesskey", k}}).error, QStringLiteral("backup in progress"));
    QStringList seen;
    // Five polls use up the four stages and reach "done". With fewer the backup would still be
    // running and the next backup_now would be refused.
    for (int i = 0; i < 5; ++i)
        seen << state(b.params).answer;
    EXPECT_EQ(seen, (QStringList{"process", "CBASE.FDB in progress", "CBASE.FDB complete", "GBASE.FDB in progress", "done"}));
    EXPECT_EQ(send(*sim, {{"command", "backup_now"}, {"accesskey", k}}).answer, QStringLiteral("task"));

    sim->setTaskScript(QStringLiteral("getdvsversion"), TaskScript::never());
    const jsonansw n = send(*sim, {{"command", "getdvsversion"}, {"accesskey", k}});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state(n.params).answer, QStringLiteral("process"));
    EXPECT_EQ(state(QStringLiteral("999999")).error, QStringLiteral("unknown task"));
}

TEST_F(SimTest, ScriptedRepliesComeFirstAndInOrder)
{
    const QString k = key();
    // Queued replies are used up one at a time, "*" standing for any command, and only then does
    // the standing reply from setReply answer. So the three beeps get "first", the broken text and
    // "always", although "always" was set before any of them was sent.
    sim->queueReply(QStringLiteral("beep"), Reply::fail(QStringLiteral("first")));
    sim->queueReply(QStringLiteral("*"), Reply::raw("not json"));
    sim->setReply(QStringLiteral("beep"), Reply::ok(QStringLiteral("always")));
    EXPECT_EQ(send(*sim, {{"command", "beep"}, {"accesskey", k}}).error, QStringLiteral("first"));
    EXPECT_EQ(send(*sim, {{"command", "beep"}, {"accesskey", k}}).error, QString::fromLatin1(kNotJsonError));
    EXPECT_EQ(send(*sim, {{"command", "beep"}, {"accesskey", k}}).answer, QStringLiteral("always"));
    sim->clearReplies();
    EXPECT_EQ(send(*sim, {{"command", "beep"}, {"accesskey", k}}).answer, QStringLiteral("ok"));
}

TEST_F(SimTest, PendingControllerCommandsAreConfirmedOrNot)
{
    const QString k = key();
    vessar::db::Session db;
    db.open(testsupport::TestDatabases::shared().mainParams());
    // The rows below use the fixed ids 1 and 2, so leftovers in the shared database could clash
    // with them or be read in their place.
    db.exec(QStringLiteral("DELETE FROM fb_wtt"));
    auto insert = [&](qint64 id, const QString& dev) {
        db.exec(QStringLiteral("INSERT INTO fb_wtt (id,dev,comm,tm,st) VALUES (:id,:dev,27,'now',0)"),
                {{"id", id}, {"dev", dev}});
    };
    auto st = [&](qint64 id) { return db.scalar(QStringLiteral("SELECT st FROM fb_wtt WHERE id=:id"), {{"id", id}}).toInt(); };

    sim->setWttMode(WttMode::Confirm, 10);
    insert(1, QStringLiteral("0011AABBCCDD"));
    insert(2, QStringLiteral("00FFEEDDCCBB"));
    send(*sim, {{"command", "setstat"}, {"param1", "0011AABBCCDD"}, {"param2", "01"}, {"accesskey", k}});
    QElapsedTimer t;
    t.start();
    // The confirmation may come after setstat has been answered, so the row is polled for up to 3
    // seconds. The loop ends silently on time-out; the check after it is what fails.
    while (st(1) != 1 && t.elapsed() < 3000)
        QThread::msleep(10);
    EXPECT_EQ(st(1), 1);
    EXPECT_EQ(st(2), 0); // another controller's row is not touched

    sim->setWttMode(WttMode::Never);
    send(*sim, {{"command", "setstat"}, {"param1", "00FFEEDDCCBB"}, {"param2", "01"}, {"accesskey", k}});
    // An absent confirmation cannot be polled for, so the test allows some time for one to arrive
    // and then checks that the row is still pending.
    QThread::msleep(150);
    EXPECT_EQ(st(2), 0);
    db.exec(QStringLiteral("DELETE FROM fb_wtt"));
}
