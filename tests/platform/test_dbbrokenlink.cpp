// Connections that break under the program - the database shut down, or the TCP link reset on
// both sides - must fail the statement with a lost-link error and then close without ending the
// process, whatever was open on them; a connection opened afterwards works.
#include "platform/db/db.h"
#include "support/dblinkproxy.h"
#include "support/fbfixture.h"

#include <soci/soci.h>
#include <ibase.h>

#include <gtest/gtest.h>

#include <functional>

using namespace vessar;

namespace {

enum class Break { Shutdown, Reset };

testsupport::TestDatabases& brokenLinkDbs()
{
    static testsupport::TestDatabases dbs(
        false, QStringLiteral("CREATE TABLE T_LINK (ID BIGINT, NOTE BLOB SUB_TYPE 1, PIC BLOB SUB_TYPE 0);"));
    return dbs;
}

class BrokenLink {
public:
    explicit BrokenLink(Break kind) : m_kind(kind) {}
    ~BrokenLink()
    {
        if (m_shut)
            testsupport::runGfix({QStringLiteral("-online")}, brokenLinkDbs().mainParams());
    }

    // A reset needs the relay; a shutdown is met as the program meets it, on a direct link.
    db::ConnectionParams params() const
    {
        return m_kind == Break::Reset ? m_proxy.through(brokenLinkDbs().mainParams()) : brokenLinkDbs().mainParams();
    }

    void breakIt()
    {
        if (m_kind == Break::Shutdown) {
            testsupport::runGfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                  QStringLiteral("0")},
                                 brokenLinkDbs().mainParams());
            m_shut = true;
        } else {
            ASSERT_GT(m_proxy.resetAll(), 0);
        }
    }

    void mend()
    {
        if (m_shut)
            testsupport::runGfix({QStringLiteral("-online")}, brokenLinkDbs().mainParams());
        m_shut = false;
    }

private:
    Break m_kind;
    testsupport::DbLinkProxy m_proxy;
    bool m_shut = false;
};

void expectLostLink(const std::function<void()>& work)
{
    try {
        work();
        ADD_FAILURE() << "the statement on the broken connection did not fail";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.lostLink()) << e.message().toStdString();
    }
}

} // namespace

TEST(DbBrokenLink, WhateverIsOpenTheConnectionClosesWithoutAnAbortAndNothingHalfDoneStays)
{
    {
        db::Session s;
        s.open(brokenLinkDbs().mainParams());
        s.exec(QStringLiteral("insert into t_link (id, note, pic) values (1, :n, :p)"),
               {{"n", QStringLiteral("заметка")}, {"p", QByteArray(5000, 'x')}});
    }

    struct Case {
        const char* name;
        // Leaves something open on the connection; `after` is what meets the break.
        std::function<void(db::Session&)> before;
        std::function<void(db::Session&)> after;
        bool reachesServer; // `after` fails with a lost link (else it is not run)
        // Also met by a database shutdown. Each shutdown and bringing back costs seconds, and the
        // server has been seen to stall on a quick series of them (a call then waits for ever),
        // so the shutdown is met by the cases that end in a rollback, as the lost-link hook does.
        bool shutdownToo;
    };
    soci::statement* kept = nullptr;
    int keptCount = 0;
    bool keptReleased = false;
    const Case cases[] = {
        {"a write inside a transaction",
         [](db::Session& s) {
             s.begin();
             s.exec(QStringLiteral("insert into t_link (id) values (2)"));
         },
         [](db::Session& s) { s.exec(QStringLiteral("insert into t_link (id) values (3)")); }, true, true},
        {"a read of blobs outside a transaction", [](db::Session&) {},
         [](db::Session& s) { s.query(QStringLiteral("select id, note, pic from t_link")); }, true, false},
        {"a statement kept prepared by its owner",
         [&](db::Session& s) {
             keptReleased = false;
             kept = new soci::statement((s.raw().prepare << "select count(*) from t_link", soci::into(keptCount)));
             s.addCloseHandler([&] {
                 db::releaseStatement(*kept);
                 delete kept;
                 kept = nullptr;
                 keptReleased = true;
             });
         },
         [&](db::Session&) {
             try {
                 kept->execute(true);
             } catch (const soci::soci_error& e) {
                 throw db::toDbError(e);
             }
         },
         true, false},
        {"an open transaction never used after the break",
         [](db::Session& s) {
             s.begin();
             s.exec(QStringLiteral("insert into t_link (id) values (4)"));
         },
         {}, false, true},
    };

    for (Break kind : {Break::Shutdown, Break::Reset}) {
        for (const Case& c : cases) {
            if (kind == Break::Shutdown && !c.shutdownToo)
                continue;
            SCOPED_TRACE(std::string(c.name) + (kind == Break::Shutdown ? " / shutdown" : " / reset"));
            BrokenLink link(kind);
            {
                db::Session s;
                s.open(link.params());
                c.before(s);
                link.breakIt();
                if (c.reachesServer)
                    expectLostLink([&] { c.after(s); });
                s.close();
                EXPECT_FALSE(s.isOpen());
                EXPECT_EQ(s.connectionId(), 0u);
            }
            EXPECT_EQ(kept, nullptr);
            link.mend();
            db::Session again;
            again.open(link.params());
            EXPECT_EQ(again.scalar(QStringLiteral("select count(*) from t_link")).toInt(), 1)
                << "a unit of work cut by the break must not be committed";
        }
    }
    EXPECT_TRUE(keptReleased);
}

TEST(DbBrokenLink, ConnectionsAreNumberedAndCloseHandlersRunOnceBeforeTheClose)
{
    db::Session s;
    EXPECT_EQ(s.connectionId(), 0u);
    s.open(brokenLinkDbs().mainParams());
    const quint64 first = s.connectionId();
    EXPECT_NE(first, 0u);
    int ran = 0;
    bool openWhenRun = false;
    s.addCloseHandler([&] {
        ++ran;
        openWhenRun = s.isOpen();
    });
    const int removed = s.addCloseHandler([&] { ran += 100; });
    s.removeCloseHandler(removed);
    s.open(brokenLinkDbs().mainParams()); // a reopen closes the first connection
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(openWhenRun);
    EXPECT_GT(s.connectionId(), first);
    s.close();
    EXPECT_EQ(ran, 1);
}

// Once the client library has shut down (at exit, or on a signal nobody else answers) it refuses
// every call, the detach of a connection too, and a detach failing in SOCI's destructor ends the
// process: a connection still open then is let go instead. The shut-down cannot be undone, so it
// runs in a child process of its own (which gets the database from this one).
TEST(DbBrokenLink, AConnectionOutlivingTheClientLibraryClosesWithoutAnAbort)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "death tests start a child process, which the thread sanitizer's runtime does not follow";
#endif
    static const char* const kDatabaseVar = "VESSAR_TEST_DB_OUTLIVING_LIBRARY";
    if (!qEnvironmentVariableIsSet(kDatabaseVar))
        qputenv(kDatabaseVar, brokenLinkDbs().mainParams().databasePath().toUtf8());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            db::ConnectionParams params;
            params.location = qEnvironmentVariable(kDatabaseVar);
            params.password = testsupport::fbPassword();
            // One connection in a unit of work, one idle after a statement of its own.
            db::Session working;
            db::Session idle;
            working.open(params);
            working.begin();
            working.exec(QStringLiteral("INSERT INTO T_LINK (ID) VALUES (771)"));
            idle.open(params);
            idle.query(QStringLiteral("SELECT COUNT(*) FROM T_LINK"));
            if (fb_shutdown(5000, fb_shutrsn_app_stopped) != 0)
                std::_Exit(2);
            working.close();
            idle.close();
            std::_Exit(working.isOpen() || idle.isOpen() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // The insert of the child was never committed.
    db::Session s;
    s.open(brokenLinkDbs().mainParams());
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT COUNT(*) FROM T_LINK WHERE ID = 771")).toInt(), 0);
}
