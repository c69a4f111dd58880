// The Dahua change queue: what the client appends, and a queued change reaching the simulated
// terminal through the server's queue reader.
#include "dahuafixture.h"
#include "support/qstringprint.h"

#include "people/dahuaautosync.h"
#include "session/sessionstate.h"

#include <gtest/gtest.h>

using namespace dahuatest;
using vessar::people::DahuaPersonChanged;
using vessar::people::DahuaPersonDeleted;
using vessar::people::QueueDahuaAutosync;
using terminaltest::kPerson1;

namespace {

int queued(vessar::db::Session& main)
{
    return main.scalar(QStringLiteral("SELECT COUNT(*) FROM dahua_autosync")).toInt();
}

} // namespace

TEST(DahuaQueue, RowsOnlyWithTheQueueAndAPersonAndTheyReachTheTerminal)
{
    DahuaDatabases dbs;
    DahuaSim s(&dbs);
    // Queue IDs are above 0, so a mark of 0 makes every queued change new to both terminals.
    dbs.main.exec(QStringLiteral("UPDATE DAHUA_BIO_DVS SET LAST_UPD_ID=0"));
    auto& ws = vessar::session::state().workstation();
    // The flag is shared by the whole process, so it is put back as soon as the calls that read it
    // are done.
    const bool before = ws.DahuaAutoSyncExists;

    ws.DahuaAutoSyncExists = false; // not there at start-up: a table made later is not used
    QueueDahuaAutosync(dbs.main, DahuaPersonChanged, 0, kPerson1.toLongLong());
    EXPECT_EQ(queued(dbs.main), 0);
    ws.DahuaAutoSyncExists = true;
    // Person 0 means nobody: no row is written even though the queue is there.
    QueueDahuaAutosync(dbs.main, DahuaPersonChanged, 0, 0);
    EXPECT_EQ(queued(dbs.main), 0);
    QueueDahuaAutosync(dbs.main, DahuaPersonChanged, 0, kPerson1.toLongLong());
    ws.DahuaAutoSyncExists = before;
    const auto row = dbs.main.query(QStringLiteral("SELECT ID, UID, UTYPE, FLAG1, DT FROM dahua_autosync"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_GT(row.value(0, 0).toLongLong(), 0);
    EXPECT_EQ(row.value(0, 1).toLongLong(), kPerson1.toLongLong());
    // DahuaPersonChanged is stored as UTYPE 1, the value by which the reader knows a change from a
    // deletion.
    EXPECT_EQ(row.value(0, 2).toInt(), 1);
    EXPECT_EQ(row.value(0, 3).toInt(), 0);
    EXPECT_FALSE(row.value(0, 4).isNull());

    // The server's reader brings the person to both terminals and moves their marks.
    EXPECT_EQ(s.dahua->applyQueue(), 2);
    for (const QString& ip : {kDahuaIp1, kDahuaIp2}) {
        const serversim::DahuaStores st = s.dahua->stores(ip, kDahuaPort);
        EXPECT_TRUE(st.users.contains(kPerson1));
        EXPECT_EQ(st.cards.size(), 2);
    }
    // The lowest mark equals the row's ID, so neither terminal was left behind.
    EXPECT_EQ(dbs.main.scalar(QStringLiteral("SELECT MIN(LAST_UPD_ID) FROM DAHUA_BIO_DVS")).toLongLong(), row.value(0, 0).toLongLong());

    // This overload takes the queue flag as an argument, as the shared one has been restored by
    // now.
    QueueDahuaAutosync(dbs.main, true, DahuaPersonDeleted, 0, kPerson1.toLongLong());
    EXPECT_EQ(s.dahua->applyQueue(), 2);
    EXPECT_TRUE(s.dahua->stores(kDahuaIp1, kDahuaPort).users.isEmpty());
}

TEST(DahuaQueue, AFailingInsertGoesToTheCaller)
{
    DahuaDatabases dbs(false);
    // These databases have no queue table, so the insert fails and the error passes through. With
    // the flag false no insert is tried, so the missing table does not matter.
    EXPECT_THROW(QueueDahuaAutosync(dbs.main, true, DahuaPersonChanged, 0, kPerson1.toLongLong()), vessar::db::DbError);
    EXPECT_NO_THROW(QueueDahuaAutosync(dbs.main, false, DahuaPersonChanged, 0, kPerson1.toLongLong()));
}
