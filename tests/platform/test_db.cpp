// The Firebird layer against the real local server.
#include "platform/db/db.h"
#include "support/childprogram.h"
#include "support/fbfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace vessar;

namespace {

db::ConnectionParams scratchParams()
{
    static testsupport::TestDatabases dbs(false,
        QStringLiteral("CREATE TABLE T_PROBE (ID BIGINT, NAME VARCHAR(100), NOTE BLOB SUB_TYPE 1, "
                       "PIC BLOB SUB_TYPE 0, TS TIMESTAMP, D DATE, N SMALLINT);"));
    return dbs.mainParams();
}

} // namespace

TEST(Db, NamedParametersAndTypesRoundTrip)
{
    db::Session s;
    s.open(scratchParams());
    const QString name = QStringLiteral("Иванов Пётр — №5");
    const qint64 key = static_cast<qint64>(18446744073709551615ULL - 41); // unsigned key pattern
    QByteArray pic(70000, '\0');
    for (int i = 0; i < pic.size(); ++i)
        pic[i] = static_cast<char>(i * 7);
    const QDateTime at(QDate(2026, 12, 31), QTime(23, 59, 58));
    s.exec("delete from t_probe");
    EXPECT_EQ(s.exec("insert into t_probe (id, name, note, pic, ts, d, n) values (:id, :name, :note, :pic, :ts, :d, :n)",
                     {{"id", key}, {"name", name}, {"note", QStringLiteral("длинный\r\nтекст")}, {"pic", pic},
                      {"ts", at}, {"d", QDate(1900, 1, 1)}, {"n", QVariant()}}),
              1);
    db::Result r = s.query("select id, name, note, pic, ts, d, n from t_probe where name = :name", {{"name", name}});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.value(0, "ID").toLongLong(), key);
    EXPECT_EQ(r.value(0, "NAME").toString(), name);
    EXPECT_EQ(r.value(0, "NOTE").toString(), QStringLiteral("длинный\r\nтекст"));
    EXPECT_EQ(r.value(0, "PIC").toByteArray(), pic);
    EXPECT_EQ(r.value(0, "TS").toDateTime(), at);
    EXPECT_EQ(r.value(0, "D").toDateTime().date(), QDate(1900, 1, 1));
    EXPECT_TRUE(r.value(0, "N").isNull());
    // The server stores WIN1251: the text's length in that column is its character count.
    EXPECT_EQ(s.scalar("select char_length(name) from t_probe").toInt(), name.size());
    EXPECT_EQ(s.scalar("select octet_length(note) from t_probe").toInt(), 14); // stored as WIN1251
}

// A row's key comes as its bytes and finds the row again as a parameter; other bytes still go as
// a blob.
TEST(Db, RowKeysAreBytesBothWays)
{
    db::Session s;
    s.open(scratchParams());
    s.exec("delete from t_probe");
    for (qint64 id : {1, 2, 3})
        s.exec("insert into t_probe (id, pic) values (:id, :pic)", {{"id", id}, {"pic", QByteArray(3, char(id))}});
    const db::Result keys = s.query("select rdb$db_key, id from t_probe order by id");
    ASSERT_EQ(keys.size(), 3);
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant key = keys.value(i, 0);
        ASSERT_EQ(key.typeId(), QMetaType::QByteArray);
        EXPECT_EQ(key.toByteArray().size(), 8);
        EXPECT_EQ(s.scalar("select id from t_probe where rdb$db_key = :k", {{"k", key}}), keys.value(i, 1));
        EXPECT_EQ(s.exec("update t_probe set pic = :pic where rdb$db_key = :k",
                         {{"k", key}, {"pic", QByteArray(2, 'x')}}),
                  1);
    }
    for (const db::Row& r : s.query("select pic from t_probe").rows)
        EXPECT_EQ(r[0].toByteArray(), QByteArray("xx"));
}

// Date-times keep their milliseconds both ways: bound bounds of a period and read stamps.
TEST(Db, StampsKeepTheirMilliseconds)
{
    db::Session s;
    s.open(scratchParams());
    s.exec("delete from t_probe");
    const QDate day(2026, 3, 10);
    const QDate before = day.addDays(-1), after = day.addDays(1);
    // Passes at .001, .500 and .999 on both bounds of the day, and just outside them.
    const QTime stamps[] = {QTime(0, 0, 0, 1), QTime(0, 0, 0, 500), QTime(0, 0, 0, 999),
                            QTime(23, 59, 59, 1), QTime(23, 59, 59, 500), QTime(23, 59, 59, 999)};
    QList<QDateTime> all;
    for (const QDate& d : {before, day, after})
        for (const QTime& t : stamps)
            all << QDateTime(d, t);
    all << QDateTime(day, QTime(0, 0)) << QDateTime(after, QTime(0, 0));
    qint64 id = 0;
    for (const QDateTime& at : all)
        s.exec("insert into t_probe (id, ts) values (:id, :ts)", {{"id", ++id}, {"ts", at}});
    // Read back exactly, fraction included, and through a TIME cast.
    db::Result back = s.query("select ts, cast(ts as time) from t_probe order by ts");
    ASSERT_EQ(back.size(), all.size());
    QList<QDateTime> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back.value(i, 0).toDateTime(), sorted[i]) << i;
        EXPECT_EQ(back.value(i, 1).toTime(), sorted[i].time()) << i;
    }
    const struct {
        const char* what;
        const char* sql;
        QDateTime st, et;
        int count;
    } bounds[] = {
        {"inclusive to .999", "select count(*) from t_probe where ts>=:st and ts<=:et", QDateTime(day, QTime(0, 0)),
         QDateTime(day, QTime(23, 59, 59, 999)), 7},
        {"before the next midnight", "select count(*) from t_probe where ts>=:st and ts<:et",
         QDateTime(day, QTime(0, 0)), QDateTime(after, QTime(0, 0)), 7},
        {"after .999 of the day before", "select count(*) from t_probe where ts>:st and ts<:et",
         QDateTime(before, QTime(23, 59, 59, 999)), QDateTime(after, QTime(0, 0)), 7},
        {"a bound at .500", "select count(*) from t_probe where ts>=:st and ts<=:et",
         QDateTime(day, QTime(0, 0, 0, 500)), QDateTime(day, QTime(23, 59, 59, 500)), 4},
        {"whole seconds", "select count(*) from t_probe where ts>=:st and ts<=:et", QDateTime(day, QTime(0, 0, 1)),
         QDateTime(day, QTime(23, 59, 59)), 0},
    };
    for (const auto& b : bounds)
        EXPECT_EQ(s.scalar(b.sql, {{"st", b.st}, {"et", b.et}}).toInt(), b.count) << b.what;
    // A stamp found again by the value read.
    EXPECT_EQ(s.scalar("select count(*) from t_probe where ts=:ts", {{"ts", back.value(3, 0)}}).toInt(), 1);
}

TEST(Db, SingleStatementsCommitAndTransactionsRollBack)
{
    db::Session a, b;
    a.open(scratchParams());
    b.open(scratchParams());
    a.exec("delete from t_probe");
    a.exec("insert into t_probe (id) values (1)");
    EXPECT_EQ(b.scalar("select count(*) from t_probe").toInt(), 1); // seen at once by another connection
    {
        db::Transaction t(a);
        a.exec("insert into t_probe (id) values (2)");
        a.exec("insert into t_probe (id) values (3)");
        // no commit: both rows go
    }
    EXPECT_EQ(b.scalar("select count(*) from t_probe").toInt(), 1);
    {
        db::Transaction t(a);
        a.exec("insert into t_probe (id) values (2)");
        t.commit();
    }
    EXPECT_EQ(b.scalar("select count(*) from t_probe").toInt(), 2);
}

TEST(Db, ErrorsCarryTheirKind)
{
    db::Session s;
    s.open(scratchParams());
    try {
        s.query("select nothing from no_such_table");
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.lostLink());
        EXPECT_EQ(e.sqlcode(), -204);
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The session stays usable after an ordinary error.
    EXPECT_EQ(s.scalar("select 1 from rdb$database").toInt(), 1);

    db::ConnectionParams bad = scratchParams();
    bad.password = "wrong-password";
    db::Session t;
    EXPECT_THROW(t.open(bad), db::DbError);
}

TEST(Db, LostLinkClassification)
{
    struct Case { std::vector<long> status; int sqlcode; bool lost; };
    const Case cases[] = {
        {{335544528}, -902, true},            // shutdown
        {{335544721, 335544722}, -902, true}, // network error
        {{335544727}, 0, true},
        {{335544741}, 0, true},
        {{335544856}, -902, true},            // attachment ended by a shutdown
        {{335544721}, -902, true},            // unavailable
        {{335544721}, -901, false},
        {{335544580}, -204, false},           // table unknown
        {{}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::isLostLinkStatus(c.status, c.sqlcode), c.lost) << c.status.size() << " " << c.sqlcode;
}

TEST(Db, ShutDownDatabaseIsALostLink)
{
    testsupport::TestDatabases own;
    db::Session s;
    s.open(own.mainParams());
    EXPECT_EQ(s.scalar("select count(*) from fb_uzp").toInt() >= 0, true);
    // Shut the database down under the open session, as a lost server would.
    testsupport::ShutDownDatabase(own.mainParams().databasePath());
    try {
        s.query("select count(*) from fb_uzp");
        FAIL() << "no error after shutdown";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.lostLink()) << e.message().toStdString() << " sqlcode " << e.sqlcode() << " codes " << e.status().size() << " first " << (e.status().empty() ? 0 : e.status()[0]);
    }
}

TEST(Db, ClientLibraryVersion)
{
    EXPECT_TRUE(db::clientLibraryVersion().startsWith("3.0")) << db::clientLibraryVersion().toStdString();
}

TEST(Db, OutOfRangeNumbersAreRefusedAndDdlRuns)
{
    db::Session s;
    s.open(scratchParams());
    int observed = 0;
    db::SetErrorObserver([&](const db::DbError&) { ++observed; });
    // 70000 does not fit a SMALLINT column: refused, never stored wrapped.
    EXPECT_THROW(s.exec("insert into t_probe (id, n) values (99, :n)", {{"n", 70000}}), db::DbError);
    EXPECT_EQ(s.scalar("select count(*) from t_probe where id = 99").toInt(), 0);
    s.exec("insert into t_probe (id, n) values (99, :n)", {{"n", -32768}});
    EXPECT_EQ(s.scalar("select n from t_probe where id = 99").toInt(), -32768);
    // Statements without a row count run through exec too.
    EXPECT_EQ(s.exec("create table t_ddl (x integer)"), -1);
    EXPECT_EQ(s.exec("drop table t_ddl"), -1);
    // Every statement error is reported to the process-wide observer before it is thrown.
    EXPECT_THROW(s.exec("drop table t_ddl"), db::DbError);
    EXPECT_EQ(observed, 1);
    db::SetErrorObserver({});
}

// Connection values travel whole: a password with a space is that password, and text that looks
// like further settings stays part of the value it was typed into.
TEST(Db, ConnectionValuesAreNeverSplit)
{
    const db::ConnectionParams base = scratchParams();
    const QString login = QStringLiteral("VESSAR_SPACED");
    const QString connect = QStringLiteral("CONNECT '%1' USER 'SYSDBA' PASSWORD '%2';\n")
                                .arg(base.databasePath(), testsupport::fbPassword());
    testsupport::runIsql(connect + QStringLiteral("CREATE OR ALTER USER %1 PASSWORD 'two words';\nCOMMIT;\n").arg(login));
    struct DropUser {
        QString sql;
        ~DropUser()
        {
            try {
                testsupport::runIsql(sql);
            } catch (...) {
            }
        }
    } dropUser{connect + QStringLiteral("DROP USER %1;\nCOMMIT;\n").arg(login)};

    struct Case {
        QString user;
        QString password;
        bool opens;
    };
    const Case cases[] = {
        {login, QStringLiteral("two words"), true},
        {login, QStringLiteral("two"), false},
        {login, QStringLiteral("two words user=SYSDBA"), false},
        {QStringLiteral("SYSDBA"), QStringLiteral("x user=SYSDBA"), false},
        {QStringLiteral("SYSDBA"), QStringLiteral("x password=") + testsupport::fbPassword(), false},
        {login, QStringLiteral("two\" words"), false}, // cannot be written: refused, never cut
    };
    for (const Case& c : cases) {
        db::ConnectionParams p = base;
        p.user = c.user;
        p.password = c.password;
        db::Session s;
        if (c.opens) {
            ASSERT_NO_THROW(s.open(p)) << c.password.toStdString();
            EXPECT_EQ(s.scalar("select current_user from rdb$database").toString().trimmed(), c.user);
        } else {
            EXPECT_THROW(s.open(p), db::DbError) << c.password.toStdString();
            EXPECT_FALSE(s.isOpen());
        }
    }
}

// The fixture's scripts reach isql on its input. A child that is already reading when its starter
// goes on must not be rewound by it (isql then ran a script's first statements twice, and the test
// databases failed with "File exists" or a token cut in two). The starter here runs only when its
// core is idle, and the core is kept busy for a while, so that its child reads ten bytes first; the
// child then waits and reads the rest.
TEST(TestChildren, AChildReadsItsInputOnceAndWhole)
{
    QByteArray input;
    for (int i = 0; input.size() < 100000; ++i)
        input += QByteArray::number(i) + ' ';
    // The starter and one busy thread share one core; the child, started there too, takes its
    // turns with the busy thread while the starter waits for an idle moment. The scheduler does not
    // always play it that way, so it is tried five times.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int core = 0;
    while (core < CPU_SETSIZE - 1 && !CPU_ISSET(core, &allowed))
        ++core;
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(core, &first);
    for (int attempt = 0; attempt < 5 && !HasFailure(); ++attempt) {
        std::atomic<bool> started{false};
        std::thread busy([&] {
            EXPECT_EQ(pthread_setaffinity_np(pthread_self(), sizeof first, &first), 0);
            while (!started.load()) {
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < until) {
            }
        });
        testsupport::ChildRun r;
        std::thread starter([&] {
            sched_param none{};
            EXPECT_EQ(pthread_setaffinity_np(pthread_self(), sizeof first, &first), 0);
            EXPECT_EQ(pthread_setschedparam(pthread_self(), SCHED_IDLE | SCHED_RESET_ON_FORK, &none), 0);
            started = true;
            r = testsupport::RunChild(QStringLiteral("sh"),
                                      {QStringLiteral("-c"), QStringLiteral("dd bs=10 count=1 2>/dev/null; sleep 0.4; cat")},
                                      60000, {}, input);
        });
        starter.join();
        busy.join();
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_EQ(r.output.size(), input.size());
        EXPECT_TRUE(r.output == input);
    }
}

TEST(Db, DatabaseInAFolderWithASpaceOpens)
{
    std::unique_ptr<QTemporaryDir> dir;
    db::ConnectionParams p;
    p.file = QStringLiteral("SPACED.FDB");
    p.password = testsupport::fbPassword();
    testsupport::CreateRetryingRefusedFiles([&](int) {
        dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/vessar test-XXXXXX"));
        ASSERT_TRUE(dir->isValid());
        // The server runs as its own user and must be able to write here.
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        p.location = QStringLiteral("127.0.0.1:") + dir->path();
        testsupport::runIsql(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2';\n")
                                 .arg(p.databasePath(), testsupport::fbPassword()));
    });
    db::Session s;
    ASSERT_NO_THROW(s.open(p));
    EXPECT_EQ(s.scalar("select 1 from rdb$database").toInt(), 1);
}
