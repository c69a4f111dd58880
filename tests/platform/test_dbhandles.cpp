// Handles of the Firebird layer: a statement, blob or transaction our code forgets to free stays
// on the server (its monitoring tables count it) and in the client library's memory. The leak
// check of the sanitizer runs cannot see those: the client library takes its memory in its own
// pools, outside the allocator. So the server's count of the connection's statements and
// transactions, the attachment's memory and the process's heap must stay flat however many
// statements and blobs have run, in every build.
#include "platform/db/db.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace vessar;

namespace {

db::ConnectionParams scratchParams()
{
    static testsupport::TestDatabases dbs(false,
        QStringLiteral("CREATE TABLE T_PROBE (ID BIGINT, NOTE BLOB SUB_TYPE 1, PIC BLOB SUB_TYPE 0);"));
    return dbs.mainParams();
}

// Bytes the process's heap holds for live allocations. Under the sanitizers freed memory is held
// back before reuse, so their allocator's count is taken instead of the C library's.
long long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

// What the server keeps for one connection, read on another one (so that reading it adds
// nothing to what it counts).
struct ServerHold {
    int statements = 0;
    int transactions = 0;
    long long memoryUsed = 0;
};

ServerHold serverHold(db::Session& monitor, long long attachment)
{
    ServerHold h;
    const db::Result r = monitor.query(QStringLiteral(
        "select (select count(*) from mon$statements s where s.mon$attachment_id = a.mon$attachment_id) statements, "
        "(select count(*) from mon$transactions t where t.mon$attachment_id = a.mon$attachment_id) transactions, "
        "m.mon$memory_used memory_used "
        "from mon$attachments a join mon$memory_usage m on m.mon$stat_id = a.mon$stat_id "
        "where a.mon$attachment_id = :id"),
        {{QStringLiteral("id"), attachment}});
    if (r.size() == 1) {
        h.statements = r.value(0, QStringLiteral("STATEMENTS")).toInt();
        h.transactions = r.value(0, QStringLiteral("TRANSACTIONS")).toInt();
        h.memoryUsed = r.value(0, QStringLiteral("MEMORY_USED")).toLongLong();
    }
    return h;
}

} // namespace

TEST(DbHandles, StatementsBlobsAndTransactionsLeaveNothingBehind)
{
    db::Session s;
    s.open(scratchParams());
    db::Session monitor;
    monitor.open(scratchParams());
    const long long attachment = s.scalar(QStringLiteral("select current_connection from rdb$database")).toLongLong();
    s.exec(QStringLiteral("delete from t_probe"));

    const QByteArray pic(5000, 'x');
    auto round = [&](int i) {
        // Single statements, each committing on its own, with text and binary blobs both ways.
        s.exec(QStringLiteral("insert into t_probe (id, note, pic) values (:id, :note, :pic)"),
               {{QStringLiteral("id"), i}, {QStringLiteral("note"), QStringLiteral("заметка %1").arg(i)},
                {QStringLiteral("pic"), pic}});
        const db::Result r = s.query(QStringLiteral("select id, note, pic from t_probe where id = :id"),
                                     {{QStringLiteral("id"), i}});
        EXPECT_EQ(r.value(0, QStringLiteral("PIC")).toByteArray().size(), pic.size());
        // A fetch stopped early, with blob columns still open in the rows not fetched.
        int seen = 0;
        s.queryEach(QStringLiteral("select id, note, pic from t_probe"), {},
                    [&](const db::Row&) { return ++seen < 2; });
        s.scalar(QStringLiteral("select max(id) from t_probe"));
        // A unit of work committed, and one left without commit (rolled back).
        {
            db::Transaction t(s);
            s.exec(QStringLiteral("update t_probe set note = :note where id = :id"),
                   {{QStringLiteral("note"), QStringLiteral("правка")}, {QStringLiteral("id"), i}});
            t.commit();
        }
        {
            db::Transaction t(s);
            s.exec(QStringLiteral("update t_probe set pic = :pic where id = :id"),
                   {{QStringLiteral("pic"), QByteArray(100, 'y')}, {QStringLiteral("id"), i}});
        }
        // A statement the server refuses.
        if (i % 10 == 0) {
            EXPECT_THROW(s.query(QStringLiteral("select no_such_column from t_probe")), db::DbError);
        }
    };

    // The first rounds fill what the server and the libraries keep once (compiled statements,
    // metadata, buffers); the next ones run a thousand statements.
    for (int i = 0; i < 25; ++i)
        round(i);
    const ServerHold before = serverHold(monitor, attachment);
    const long long heapBefore = heapInUse();
    ASSERT_GT(before.memoryUsed, 0);
    for (int i = 25; i < 150; ++i)
        round(i);
    const ServerHold after = serverHold(monitor, attachment);
    const long long heapAfter = heapInUse();

    EXPECT_LE(after.statements, before.statements);
    EXPECT_LE(after.transactions, before.transactions);
    // A statement left open holds about ten kilobytes on the server and four in the process; the
    // thousand statements here leave a few hundred bytes either side.
    EXPECT_LT(after.memoryUsed - before.memoryUsed, 256 * 1024)
        << before.memoryUsed << " -> " << after.memoryUsed;
    EXPECT_LT(heapAfter - heapBefore, 64 * 1024) << heapBefore << " -> " << heapAfter;
}
