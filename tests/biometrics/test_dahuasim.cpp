// The Dahua row of the terminal family and the simulator's Dahua side: per-person operations,
// the full load with its counters and failed items, the server's change queue reader.
#include "dahuafixture.h"
#include "support/qstringprint.h"

#include "biometrics/terminalfamily.h"
#include "biometrics/terminaltaskwait.h"
#include "session/sessionstate.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace dahuatest;
using terminaltest::kCtrl1;
using terminaltest::kPerson1;
using terminaltest::kPerson2;

namespace {

const TerminalFamily& dh() { return TerminalFamily::dahua(); }

// Read at each call, so a command carries the key that the session state holds at that moment.
QString accessKey() { return vessar::session::state().serverAccessKey(); }

// How one command ended: kind is "ok" or the name of the signal that ended it, text is what that
// signal carried, and progress holds the interim reports in order of arrival.
struct Outcome {
    QString kind;
    QString text;
    QStringList progress;
};

// Turns the signals of TerminalTaskWait into a plain return value by keeping the event loop
// running until one of the five ending signals comes. If none does, the expectation fails and kind
// stays empty.
Outcome runDahua(const QString& command, int timeoutMs = 10000)
{
    TerminalTaskWait wait(dh());
    Outcome r;
    bool ended = false;
    // Shared by all ending signals. They are connected before start(), so a command refused at
    // once is not missed.
    auto end = [&](const char* kind, const QString& t) { r.kind = kind; r.text = t; ended = true; };
    QObject::connect(&wait, &TerminalTaskWait::commandFailed, [&](const QString& t) { end("commandFailed", t); });
    QObject::connect(&wait, &TerminalTaskWait::notTask, [&](const QString& t) { end("notTask", t); });
    QObject::connect(&wait, &TerminalTaskWait::succeeded, [&](const QString& t) { end("ok", t); });
    QObject::connect(&wait, &TerminalTaskWait::failed, [&](const QString& t) { end("failed", t); });
    QObject::connect(&wait, &TerminalTaskWait::timedOut, [&] { end("timedOut", {}); });
    // A progress report is only collected; it does not end the wait.
    QObject::connect(&wait, &TerminalTaskWait::progressed, [&](const QString& p) { r.progress << p; });
    wait.start(command, timeoutMs);
    // Longer than the default 10 s given to the command, so its own timeout is reported as
    // "timedOut" before this wait gives up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    return r;
}

// Fills in the fixture's port and the access key; p2 and p3 go on as param2 and param3 in the
// order given.
QString op(const QString& operation, const QString& ip, std::optional<QString> p2 = std::nullopt,
           std::optional<QString> p3 = std::nullopt)
{
    return TerminalCommandText(dh(), operation, ip, QString::number(kDahuaPort), accessKey(), p2, p3);
}

} // namespace

TEST(DahuaSim, FamilyRowAndTheCardCommandOrder)
{
    EXPECT_EQ(dh().command, QStringLiteral("dahua"));
    EXPECT_EQ(dh().failureWord, QStringLiteral("lib_error"));
    EXPECT_EQ(dh().terminalTable, QStringLiteral("DAHUA_BIO_DVS"));
    EXPECT_EQ(dh().facesTable, QStringLiteral("DAHUA_FACES"));
    EXPECT_EQ(dh().fingersTable, QStringLiteral("DAHUA_FINGERS"));
    // The page falls back to this port when the typed one is not a number, and the dialog proposes
    // it.
    EXPECT_EQ(dh().defaultPort, 37777);
    EXPECT_EQ(dh().runnerObjectName, QStringLiteral("TForm84"));
    EXPECT_EQ(dh().dialogObjectName, QStringLiteral("TForm47"));
    EXPECT_TRUE(dh().fingerCaptureObjectName.isEmpty());
    // Person id first, key number second: the reverse of the other family.
    EXPECT_EQ(TerminalCommandText(dh(), QStringLiteral("addcard"), QStringLiteral("10.0.1.31"), QStringLiteral("37777"),
                                  QStringLiteral("K"), QStringLiteral("123"), QStringLiteral("77")),
              QStringLiteral("{\"command\":\"dahua\",\"param1\":\"addcard\",\"param2\":\"123\",\"param3\":\"77\","
                             "\"ip\":\"10.0.1.31\",\"port\":\"37777\",\"accesskey\":\"K\"}"));
}

TEST(DahuaSim, PersonOperationsAndClearAll)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    // The person has to come before the card, or the card would be refused like the one for 999
    // below.
    EXPECT_EQ(runDahua(op(QStringLiteral("adduser"), kDahuaIp1, QStringLiteral("123"))).kind, "ok");
    EXPECT_EQ(runDahua(op(QStringLiteral("addcard"), kDahuaIp1, QStringLiteral("123"), QStringLiteral("77"))).kind, "ok");
    // A face, unlike a card, is accepted with no adduser before it: kPerson1 was never added to
    // this terminal.
    EXPECT_EQ(runDahua(op(QStringLiteral("addface"), kDahuaIp1, kPerson1)).kind, "ok");
    // A card for a person the terminal does not hold is refused with the failure word.
    const Outcome orphan = runDahua(op(QStringLiteral("addcard"), kDahuaIp1, QStringLiteral("999"), QStringLiteral("78")));
    EXPECT_EQ(orphan.kind, "failed");
    // A copy of the terminal's contents at this moment, so it is read again after every command
    // that changes them.
    serversim::DahuaStores st = s.dahua->stores(kDahuaIp1, kDahuaPort);
    EXPECT_TRUE(st.users.contains(QStringLiteral("123")));
    EXPECT_EQ(st.cards.value(QStringLiteral("77")), QStringLiteral("123"));
    EXPECT_TRUE(st.faces.contains(kPerson1));

    // Clearing a person takes his cards too: 77 goes with 123, and 78 was never stored, so no card
    // is left.
    EXPECT_EQ(runDahua(op(QStringLiteral("clearuser"), kDahuaIp1, QStringLiteral("123"))).kind, "ok");
    st = s.dahua->stores(kDahuaIp1, kDahuaPort);
    EXPECT_FALSE(st.users.contains(QStringLiteral("123")));
    EXPECT_TRUE(st.cards.isEmpty());

    // The face of kPerson1 outlived clearuser for 123, so clearall still has something to remove.
    EXPECT_EQ(runDahua(op(QStringLiteral("clearall"), kDahuaIp1)).kind, "ok");
    st = s.dahua->stores(kDahuaIp1, kDahuaPort);
    EXPECT_TRUE(st.users.isEmpty() && st.faces.isEmpty());
    EXPECT_EQ(st.clears, 1);
    EXPECT_EQ(s.sent().count(QStringLiteral("clearall")), 1);

    // An unreachable terminal ends in "failed" with the failure word in the text, not in a
    // timeout.
    s.dahua->setReachable(kDahuaIp2, kDahuaPort, false);
    const Outcome away = runDahua(op(QStringLiteral("clearall"), kDahuaIp2));
    EXPECT_EQ(away.kind, "failed");
    EXPECT_TRUE(away.text.contains(QStringLiteral("lib_error")));
}

TEST(DahuaSim, FullLoadCountsPeopleKeysPhotosAndLogsFailedItems)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs, 100); // the second terminal takes no photo of the fixture's size
    // A full load takes the controller as param2, where the commands for one person take the
    // person.
    const Outcome one = runDahua(op(QStringLiteral("fullsync"), kDahuaIp1, kCtrl1));
    // The result is three groups of 12 digits for people, keys and photos, each holding total,
    // loaded and failed in four digits: "000200010001" is 2 people, 1 loaded, 1 failed.
    ASSERT_EQ(one.kind, "ok");
    // Two people (the guest's key does not count), three keys, one photo marked for access.
    EXPECT_EQ(one.text, QStringLiteral("000200020000" "000300030000" "000100010000"));
    ASSERT_FALSE(one.progress.isEmpty());
    // Progress grows a group at a time: 12 characters while people load, 24 once keys are counted,
    // 36 with photos.
    for (const QString& p : one.progress)
        EXPECT_TRUE(p.size() == 12 || p.size() == 24 || p.size() == 36) << p.toStdString();
    const serversim::DahuaStores st = s.dahua->stores(kDahuaIp1, kDahuaPort);
    EXPECT_EQ(st.users, (QSet<QString>{kPerson1, kPerson2}));
    EXPECT_EQ(st.cards.size(), 3);
    EXPECT_EQ(st.faces.keys(), QStringList{kPerson1});

    // Set after the first load, so that one stayed free of failures and only the second terminal
    // meets it.
    s.dahua->setFailingPerson(kPerson2.toLongLong());
    const Outcome two = runDahua(op(QStringLiteral("fullsync"), kDahuaIp2, kCtrl1));
    ASSERT_EQ(two.kind, "ok");
    // Person 2 refused (and with him his key), the photo too large.
    EXPECT_EQ(two.text, QStringLiteral("000200010001" "000300020001" "000100000001"));
    // The log keeps the items of both loads, so the task id is taken from the latest status
    // request, which belongs to the second load.
    const QString task = s.sim->requestsOf(QStringLiteral("gettask")).last().value(QStringLiteral("param1")).toString();
    const vessar::db::Result failed = dbs.main.query(
        QStringLiteral("SELECT OPERATION, UID FROM DAHUA_LOGS WHERE TASK_ID=:t AND RESULT=0 ORDER BY OPERATION"), {{"t", task}});
    // One failure of each kind, in the order of their codes: 1000 for the person, 1001 for his
    // key, 1002 for the photo.
    ASSERT_EQ(failed.size(), 3);
    EXPECT_EQ(failed.value(0, 0).toInt(), 1000);
    EXPECT_EQ(failed.value(0, 1).toLongLong(), kPerson2.toLongLong());
    EXPECT_EQ(failed.value(1, 0).toInt(), 1001);
    EXPECT_EQ(failed.value(2, 0).toInt(), 1002);
    EXPECT_EQ(failed.value(2, 1).toLongLong(), kPerson1.toLongLong());
    // The loaded items are logged too: one person, two keys and no photo make 3.
    EXPECT_EQ(dbs.main.scalar(QStringLiteral("SELECT COUNT(*) FROM DAHUA_LOGS WHERE TASK_ID=:t AND RESULT=1"), {{"t", task}}).toInt(), 3);
}

TEST(DahuaSim, QueueReaderAppliesChangesAboveEachTerminalsMark)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    dbs.main.exec(QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=0"));
    // Writes to the queue without the client's code and leaves the ID to the database. In utype, 1
    // is a change and 2 a deletion.
    auto queue = [&](const QString& person, int utype) {
        dbs.main.exec(QStringLiteral("INSERT INTO dahua_autosync (dt,uid,utype,flag1) VALUES (CURRENT_TIMESTAMP,:u,:t,0)"),
                      {{"u", person.toLongLong()}, {"t", utype}});
    };
    queue(kPerson1, 1);
    EXPECT_EQ(s.dahua->applyQueue(), 2); // one change, two terminals
    serversim::DahuaStores st = s.dahua->stores(kDahuaIp1, kDahuaPort);
    EXPECT_TRUE(st.users.contains(kPerson1));
    // Two of the fixture's three keys belong to this person, and both arrive with the one change.
    EXPECT_EQ(st.cards.size(), 2);
    EXPECT_TRUE(st.faces.contains(kPerson1));
    const qint64 newest = dbs.main.scalar(QStringLiteral("SELECT MAX(ID) FROM DAHUA_AUTOSYNC")).toLongLong();
    // The lowest mark has reached the newest ID, so both terminals have moved on.
    EXPECT_EQ(dbs.main.scalar(QStringLiteral("SELECT MIN(LAST_UPD_ID) FROM DAHUA_BIO_DVS")).toLongLong(), newest);
    EXPECT_EQ(s.dahua->applyQueue(), 0); // nothing above the marks

    // A terminal already past a change does not get it again.
    queue(kPerson1, 2);
    // One step up covers the deletion just queued: with marks at 1 and the deletion at ID 2, this
    // terminal now stands at 2 and has nothing above its mark, while the first still does.
    dbs.main.exec(QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=LAST_UPD_ID+1 WHERE IP=:ip"), {{"ip", kDahuaIp2}});
    // One change for one terminal. The person stays on the second, which shows that it really was
    // passed over.
    EXPECT_EQ(s.dahua->applyQueue(), 1);
    EXPECT_FALSE(s.dahua->stores(kDahuaIp1, kDahuaPort).users.contains(kPerson1));
    EXPECT_TRUE(s.dahua->stores(kDahuaIp2, kDahuaPort).users.contains(kPerson1));
}

TEST(DahuaSim, QueueReaderWithoutTheServerObjectsDoesNothing)
{
    DahuaDatabases dbs(false);
    DahuaSim s(&dbs);
    // A missing queue counts as nothing to apply: the reader returns 0 instead of failing on the
    // absent table.
    EXPECT_EQ(s.dahua->applyQueue(), 0);
}
