// The operator journal: rows with the database server's time, texts bound unchanged, the flag
// fixed in the SQL for writers inside their own transaction.
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/journal.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

using namespace vessar::session;

namespace db = vessar::db;

namespace {

// Each test starts with an empty journal table and a known login in the session state, from which
// LogOperatorAction takes the user name. Row counts can therefore be checked exactly.
class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
        OpenMainConnections(dbs.mainParams(), dbs.imageParams());
        pFIBDatabase1().exec(QStringLiteral("delete from fb_syl"));
        vessar::session::state().setOperatorLogin(QStringLiteral("Оператор_1"));
    }
    void TearDown() override { CloseMainConnections(); }

    // Rows are stamped by the database server, so the bounds are read from the same clock; the
    // client's clock might differ.
    QDateTime serverNow() { return pFIBDatabase1().scalar(QStringLiteral("select current_timestamp from rdb$database")).toDateTime(); }
};

} // namespace

TEST_F(Journal, RowCarriesTheTextTheLoginTheFlagAndTheServerTime)
{
    // Quotes, a line break and a piece of SQL have to come back unchanged, which works only if the
    // text is bound as a parameter and not pasted into the statement.
    const QString text = QStringLiteral("Изменена учетная запись \"new\" (старое имя \"old\")\r\n'; drop table fb_syl; --");
    // One second of slack on each side absorbs differences in how fractions of a second are kept.
    const QDateTime before = serverNow().addSecs(-1);
    LogOperatorAction(text, 1);
    LogOperatorAction(QString::fromUtf8(kJournalLoginText), 0);
    const QDateTime after = serverNow().addSecs(1);

    // Sorting by the flag puts the row with flag 1 first, so row 0 is the first entry whatever
    // order the table returns.
    const db::Result r = pFIBDatabase1().query(QStringLiteral("select evnt,usr,sync,ev_t from fb_syl order by sync desc"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.value(0, "EVNT").toString(), text);
    EXPECT_EQ(r.value(0, "USR").toString(), QStringLiteral("Оператор_1"));
    EXPECT_EQ(r.value(0, "SYNC").toInt(), 1);
    EXPECT_EQ(r.value(1, "SYNC").toInt(), 0);
    for (int i = 0; i < 2; ++i) {
        const QDateTime t = r.value(i, "EV_T").toDateTime();
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
    }
}

TEST_F(Journal, LaterEntriesCarryAChangedLogin)
{
    LogOperatorAction(QStringLiteral("a"), 1);
    vessar::session::state().setOperatorLogin(QStringLiteral("renamed"));
    LogOperatorAction(QStringLiteral("b"), 1);
    const db::Result r = pFIBDatabase1().query(QStringLiteral("select usr from fb_syl order by evnt"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("Оператор_1"));
    EXPECT_EQ(r.value(1, 0).toString(), QStringLiteral("renamed"));
}

TEST_F(Journal, FixedFlagRowsFollowTheirTransaction)
{
    db::Session& s = pFIBDatabase1();
    {
        // WriteJournalRow does not commit by itself, so this row vanishes with the transaction,
        // while the second one stays because of the explicit commit.
        db::Transaction tx(s);
        WriteJournalRow(s, QStringLiteral("отменено"), 1);
        // leaving without commit rolls back
    }
    {
        db::Transaction tx(s);
        WriteJournalRow(s, QStringLiteral("сохранено"), 0);
        tx.commit();
    }
    const db::Result r = s.query(QStringLiteral("select evnt,sync from fb_syl"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("сохранено"));
    EXPECT_EQ(r.value(0, 1).toInt(), 0);
}

TEST_F(Journal, AFailedInsertReachesTheCaller)
{
    // Text longer than the column: the database refuses it and the caller hears of it.
    EXPECT_THROW(LogOperatorAction(QString(5000, QLatin1Char('x')), 1), db::DbError);
    // The connection is still usable after the refusal, and a refused row does not count as a lost
    // database.
    EXPECT_EQ(pFIBDatabase1().scalar(QStringLiteral("select count(*) from fb_syl")).toInt(), 0);
    EXPECT_FALSE(vessar::session::state().dbLost());
}
