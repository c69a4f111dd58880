// The event archive against the real Firebird fixture and the server simulator: the ".dbs" file
// byte for byte, deletion of exactly the exported rows, the load back with its presence check and
// its single transaction, the transfer into archive tables, their list, restore and delete.
#include "support/linkfixture.h"

#include "serversim/archive_behaviour.h"
#include "platform/ui/grid.h"
#include "platform/dialogs/messages.h"
#include "database/ui/databasesectionpanel.h"
#include "database/eventexport.h"
#include "database/eventarchive.h"
#include "support/fbfixture.h"
#include "support/dblinkproxy.h"
#include "session/sessionstate.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <functional>
#include <soci/soci.h>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vessar::db::Session;
using namespace vessar::database;

namespace {

// DDL straight on the connection (it takes effect with the commit).
void ddl(Session& s, const QString& sql)
{
    vessar::db::Transaction t(s);
    s.raw() << sql.toStdString();
    t.commit();
}

const QString kHeaderHex = QStringLiteral(
    "14B9BB659000000000000127A144470000000000297376CB1FFFFFFD0000297376CB1FB433E90000D9C4D000000007DA");

testsupport::TestDatabases& archiveDb()
{
    static testsupport::TestDatabases dbs;
    return dbs;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.open(archiveDb().mainParams());
        s.exec("delete from fb_evn");
        s.exec("delete from fb_evn_arch");
        for (const auto& r : s.query("select trim(rdb$relation_name) from rdb$relations where rdb$relation_name starting with 'ARCH_FB_EVN_'").rows)
            ddl(s, "drop table \"" + r[0].toString() + "\"");
        ASSERT_TRUE(dir.isValid());
    }

    void addEvent(qint64 id, const QString& dtLiteral, const QVariant& dvs, int evn, int evnh, const QVariant& uid,
                  const QVariant& idh, const QVariant& usr)
    {
        s.exec("insert into fb_evn (id,dt,dvs,evn,evnh,uid,idh,usr) values (:id, cast('" + dtLiteral
                   + "' as timestamp), :dvs, :evn, :evnh, :uid, :idh, :usr)",
               {{"id", id}, {"dvs", dvs}, {"evn", evn}, {"evnh", evnh}, {"uid", uid}, {"idh", idh}, {"usr", usr}});
    }

    // Two events before 2023-06-01 (the second with a fraction of a second, a short dvs and NULLs),
    // one after it, one from before 2000.
    void addKnownRows()
    {
        addEvent(1700000000001, "2023-05-06 07:08:09", "00112233AABB", 3, 200, "DEADBEEF0001", 42, 1700000000555LL);
        addEvent(2, "2023-05-06 07:08:10.7500", "abc", 0, 0, QVariant(), QVariant(), 0);
        addEvent(3, "2024-01-01 00:00:00", "00112233AABB", 1, 1, "000000000001", 0, 0);
        addEvent(4, "1999-12-31 23:59:59", "00112233AABB", 1, 1, "000000000001", 0, 0);
    }

    QStringList journalIds()
    {
        QStringList out;
        for (const auto& r : s.query("select id from fb_evn order by id").rows)
            out << r[0].toString();
        return out;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    const QDateTime kBefore{QDate(2023, 6, 1), QTime(0, 0)};
    Session s;
    QTemporaryDir dir;
};

// Event records written out by hand from the rows of addKnownRows().
const QString kRecordA = QStringLiteral("018BCFE56801" "060517070809" "00112233AABB" "03C8" "DEADBEEF0001"
                                        "00000000002A" "018BCFE56A2B" "00000000000000000000");
const QString kRecordB = QStringLiteral("000000000002" "06051707080A" "000000000ABC" "0000" "000000000000"
                                        "000000000000" "000000000000" "00000000000000000000");

} // namespace

TEST_F(ArchiveTest, ExportWritesHeaderAndRecordsByteForByte)
{
    addKnownRows();
    EventExport exp(archiveDb().mainParams());
    EXPECT_EQ(exp.run(kBefore, path("a.dbs")), 2);
    EXPECT_TRUE(exp.canDelete());
    exp.finish();
    EXPECT_EQ(readFile(path("a.dbs")).toHex().toUpper(), (kHeaderHex + kRecordA + kRecordB).toLatin1());
    // Nothing deleted without the operator's yes.
    EXPECT_EQ(journalIds(), (QStringList{"2", "3", "4", "1700000000001"}));
}

TEST_F(ArchiveTest, RecordEncodingOfOddValues)
{
    struct Case {
        const char* what;
        QString dvs, uid;
        int evn;
        const char* dvsHex;
        const char* evnHex;
        const char* uidHex;
    };
    const std::vector<Case> cases = {
        {"lower case", "00aabbccddee", "0a0b0c0d0e0f", 5, "00AABBCCDDEE", "05", "0A0B0C0D0E0F"},
        {"short values padded", "1", "FF", 255, "000000000001", "FF", "0000000000FF"},
        {"empty and non-hex as zeros", "", "XYZ", 0, "000000000000", "00", "000000000000"},
        {"too long as zeros", "0011223344556677", "00112233445566", 256, "000000000000", "00", "000000000000"},
    };
    for (const Case& c : cases) {
        ArchiveEvent e;
        e.dt = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        e.dvs = c.dvs;
        e.uid = c.uid;
        e.evn = c.evn;
        const QByteArray hex = EncodeArchiveRecord(e).toHex().toUpper();
        EXPECT_EQ(hex.mid(24, 12), QByteArray(c.dvsHex)) << c.what;
        EXPECT_EQ(hex.mid(36, 2), QByteArray(c.evnHex)) << c.what;
        EXPECT_EQ(hex.mid(40, 12), QByteArray(c.uidHex)) << c.what;
        EXPECT_EQ(hex.mid(12, 12), QByteArray("010100000000")) << c.what;
    }
    // A record decodes to what was encoded (dvs and uid as 12 upper-case digits).
    ArchiveEvent e{281474976710655, QDateTime(QDate(2255, 12, 31), QTime(23, 59, 59)), "FFFFFFFFFFFF", 255, 254,
                   "123456789ABC", 7, 8};
    EXPECT_EQ(DecodeArchiveRecord(EncodeArchiveRecord(e)), e);
    EXPECT_EQ(ArchiveHeaderRecord().toHex().toUpper(), kHeaderHex.toLatin1());
}

TEST_F(ArchiveTest, DeletionRemovesExactlyTheExportedRows)
{
    addKnownRows();
    EventExport exp(archiveDb().mainParams());
    ASSERT_EQ(exp.run(kBefore, path("b.dbs")), 2);
    // The server stores a late event from before the date while the operator reads the question.
    Session other;
    other.open(archiveDb().mainParams());
    other.exec("insert into fb_evn (id,dt,dvs,evn,evnh,uid,idh,usr) values (77, cast('2023-01-01 10:00:00' as timestamp), "
               "'00112233AABB', 1, 1, '000000000001', 0, 0)");
    // A late copy of an exported event: the file holds one of the two.
    other.exec("insert into fb_evn (id,dt,dvs,evn,evnh,uid,idh,usr) values (1700000000001, "
               "cast('2023-05-06 07:08:09' as timestamp), '00112233AABB', 3, 200, 'DEADBEEF0001', 42, 1700000000555)");
    EXPECT_EQ(exp.deleteExported(), 2);
    // The late events were not exported and stay; so do the event after the date and the one the
    // file cannot hold (before 2000).
    EXPECT_EQ(journalIds(), (QStringList{"3", "4", "77", "1700000000001"}));
    EXPECT_THROW(exp.deleteExported(), ArchiveError);
}

TEST_F(ArchiveTest, NoTransactionStaysOpenWhileTheDeletionIsAsked)
{
    addKnownRows();
    auto session = std::make_unique<Session>();
    session->open(archiveDb().mainParams());
    const qint64 attachment = session->scalar("select current_connection from rdb$database").toLongLong();
    const auto openTransactions = [&] {
        return s.scalar("select count(*) from mon$transactions where mon$attachment_id = :a", {{"a", attachment}})
            .toInt();
    };
    EventExport exp(std::move(session));
    ASSERT_EQ(exp.run(kBefore, path("open.dbs")), 2);
    EXPECT_EQ(openTransactions(), 0);
    EXPECT_TRUE(exp.canDelete());

    // An exported event removed meanwhile: the journal no longer matches the file, nothing goes.
    s.exec("delete from fb_evn where id = 2");
    EXPECT_THROW(exp.deleteExported(), ArchiveError);
    EXPECT_EQ(journalIds(), (QStringList{"3", "4", "1700000000001"}));
    EXPECT_EQ(openTransactions(), 0);
}

TEST_F(ArchiveTest, ExportWithoutEventsWritesNoFileAndOffersNoDeletion)
{
    addKnownRows();
    writeFile(path("old.dbs"), "keep me");
    EventExport exp(archiveDb().mainParams());
    EXPECT_EQ(exp.run(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), path("old.dbs")), 0);
    EXPECT_FALSE(exp.canDelete());
    EXPECT_THROW(exp.deleteExported(), ArchiveError);
    EXPECT_EQ(readFile(path("old.dbs")), QByteArray("keep me"));
    EXPECT_EQ(journalIds().size(), 4);
}

TEST_F(ArchiveTest, ExportToAnUnwritablePlaceFailsAndKeepsTheEvents)
{
    addKnownRows();
    EventExport exp(archiveDb().mainParams());
    EXPECT_THROW(exp.run(kBefore, path("no/such/folder/c.dbs")), ArchiveError);
    EXPECT_FALSE(exp.canDelete());
    EXPECT_THROW(exp.deleteExported(), ArchiveError);
    EXPECT_EQ(journalIds().size(), 4);
}

TEST_F(ArchiveTest, LoadRestoresExportedEventsOnceOnly)
{
    addKnownRows();
    {
        EventExport exp(archiveDb().mainParams());
        ASSERT_EQ(exp.run(kBefore, path("d.dbs")), 2);
        ASSERT_EQ(exp.deleteExported(), 2);
    }
    ArchiveLoadResult r = LoadArchiveFile(s, path("d.dbs"));
    EXPECT_EQ(r.status, ArchiveLoadResult::Status::Loaded);
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(r.inserted, 2);
    const auto rows = s.query("select id,dt,dvs,evn,evnh,uid,idh,usr from fb_evn where id in (2, 1700000000001) order by dt").rows;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (vessar::db::Row{1700000000001LL, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)), "00112233AABB", 3LL,
                                        200LL, "DEADBEEF0001", 42LL, 1700000000555LL}));
    // The fraction of a second is gone; the short dvs and the NULLs come back as the file holds them.
    EXPECT_EQ(rows[1], (vessar::db::Row{2LL, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10)), "000000000ABC", 0LL, 0LL,
                                        "000000000000", 0LL, 0LL}));
    EXPECT_EQ(s.scalar("select extract(millisecond from dt) from fb_evn where id = 2").toInt(), 0);

    r = LoadArchiveFile(s, path("d.dbs"));
    EXPECT_EQ(r.status, ArchiveLoadResult::Status::AlreadyPresent);
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(journalIds(), (QStringList{"2", "3", "4", "1700000000001"}));
}

TEST_F(ArchiveTest, LoadJudgesPresenceByTheEventsThemselves)
{
    addKnownRows();
    {
        EventExport exp(archiveDb().mainParams());
        ASSERT_EQ(exp.run(kBefore, path("e.dbs")), 2);
    }
    // Event A gone; B still there with its NULL columns and its fraction of a second; a different
    // event takes A's place in time, so a count over the span alone would call the file present.
    s.exec("delete from fb_evn where id = 1700000000001");
    addEvent(99, "2023-05-06 07:08:09", "00112233AABB", 9, 9, "000000000009", 0, 0);
    const ArchiveLoadResult r = LoadArchiveFile(s, path("e.dbs"));
    EXPECT_EQ(r.status, ArchiveLoadResult::Status::Loaded);
    EXPECT_EQ(r.inserted, 1);
    EXPECT_EQ(journalIds(), (QStringList{"2", "3", "4", "99", "1700000000001"}));
    // B was judged present (NULLs equal to the file's zeros): it is not doubled.
    EXPECT_EQ(s.scalar("select count(*) from fb_evn where id = 2").toInt(), 1);
}

TEST_F(ArchiveTest, LoadRunsInOneTransaction)
{
    const auto rec = [](qint64 id) {
        ArchiveEvent e;
        e.id = id;
        e.dt = QDateTime(QDate(2022, 2, 2), QTime(2, 2, 2));
        e.dvs = "00112233AABB";
        return EncodeArchiveRecord(e);
    };
    writeFile(path("f.dbs"), ArchiveHeaderRecord() + rec(10) + rec(666) + rec(11));
    ddl(s, "create exception e_archive_test 'refused'");
    ddl(s, "create trigger t_archive_test for fb_evn before insert as begin if (new.id = 666) then exception e_archive_test; end");
    EXPECT_THROW(LoadArchiveFile(s, path("f.dbs")), vessar::db::DbError);
    ddl(s, "drop trigger t_archive_test");
    ddl(s, "drop exception e_archive_test");
    EXPECT_TRUE(journalIds().isEmpty());
    EXPECT_EQ(LoadArchiveFile(s, path("f.dbs")).inserted, 3);
}

TEST_F(ArchiveTest, LoadRefusesWhatIsNotAnArchiveFile)
{
    ArchiveEvent e;
    e.dt = QDateTime(QDate(2022, 2, 2), QTime(2, 2, 2));
    const QByteArray good = EncodeArchiveRecord(e);
    QByteArray badMonth = good;
    badMonth[7] = 13;
    QByteArray otherHeader = ArchiveHeaderRecord();
    otherHeader[0] = 0;
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"header only", ArchiveHeaderRecord()},
        {"other header", otherHeader + good},
        {"short last block", ArchiveHeaderRecord() + good + good.left(20)},
        {"impossible date", ArchiveHeaderRecord() + good + badMonth},
    };
    for (const auto& [what, bytes] : cases) {
        writeFile(path("g.dbs"), bytes);
        const ArchiveLoadResult r = LoadArchiveFile(s, path("g.dbs"));
        EXPECT_EQ(r.status, ArchiveLoadResult::Status::BadFormat) << what;
    }
    EXPECT_TRUE(journalIds().isEmpty());
    EXPECT_THROW(LoadArchiveFile(s, path("missing.dbs")), ArchiveError);
}

TEST_F(ArchiveTest, Statistics)
{
    JournalStatistics st = ReadJournalStatistics(s);
    EXPECT_EQ(st.count, "0");
    EXPECT_EQ(st.first, "-");
    addKnownRows();
    st = ReadJournalStatistics(s);
    EXPECT_EQ(st.count, "4");
    EXPECT_EQ(st.first, "31.12.1999 23:59:59");
    EXPECT_EQ(st.last, "01.01.2024 0:00:00");
}

TEST_F(ArchiveTest, TableNamesAndTexts)
{
    EXPECT_EQ(ArchiveTransferDateCode(QDate(2024, 3, 15)), "18030F000000");
    EXPECT_EQ(ArchiveTransferDateCode(QDate(2031, 12, 1)), "1F0C01000000");
    const std::vector<std::pair<QString, bool>> names = {
        {"ARCH_FB_EVN_20240315120000", true},
        {"ARCH_FB_EVN_2024031512000", false},    // 25 characters
        {"ARCH_FB_EVN_202403151200001", false},  // 27
        {"ARCX_FB_EVN_20240315120000", false},   // another prefix
        {"FB_EVN\"ARCH_20240315120000", false},  // quote
        {"FB EVN ARCH_20240315120000", false},
        {"_B_EVN_ARCH_20240315120000", false},
        {"ARCH_FB_EVN_2024031512000X", false},
    };
    for (const auto& [name, ok] : names) {
        EXPECT_EQ(IsArchiveTableName(name), ok) << name.toStdString();
        if (!ok) {
            EXPECT_THROW(QuotedArchiveTableName(name), ArchiveError) << name.toStdString();
        }
    }
    // The catalogue holds upper case; the registry's names are read in upper case.
    EXPECT_FALSE(IsArchiveTableName("arch_fb_evn_20240315120000"));
    EXPECT_EQ(QuotedArchiveTableName("arch_fb_evn_20240315120000"), "\"ARCH_FB_EVN_20240315120000\"");
    EXPECT_EQ(ArchiveStatusText(1), "выполнено");
    EXPECT_EQ(ArchiveStatusText(0), "идет перенос событий");
    EXPECT_EQ(ArchiveStatusText(0x18030F), "идет перенос событий (15.03.2024)");
    EXPECT_EQ(ArchiveStatusText(0x181F0F), "идет перенос событий");
}

// ---- Transfer and the registry with the simulator -------------------------------------------

namespace {

class TransferTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        sim = linktest::startLoggedIn();
        behaviour = std::make_unique<serversim::ArchiveBehaviour>(*sim, archiveDb().mainParams());
        behaviour->setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)); });
    }
    void TearDown() override
    {
        behaviour.reset();
        sim.reset();
        linktest::resetLink();
    }

    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::ArchiveBehaviour> behaviour;
};

} // namespace

TEST_F(TransferTest, TransferListRestoreAndDelete)
{
    addKnownRows();
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::Accepted);
    ASSERT_EQ(sim->requestsOf("startevnarch").size(), 1);
    EXPECT_EQ(sim->requestsOf("startevnarch")[0].value("param1").toString(), "170601000000");
    EXPECT_EQ(behaviour->process(), 1);
    EXPECT_EQ(journalIds(), (QStringList{"3"}));

    QVector<ArchiveTableRow> list = ListArchiveTables(s);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].tableName, "ARCH_FB_EVN_20240315120000");
    EXPECT_EQ(list[0].createdText, "15.03.2024 12:00:00");
    EXPECT_EQ(list[0].countText, "3");
    EXPECT_EQ(list[0].startText, "31.12.1999 23:59:59");
    EXPECT_EQ(list[0].finishText, "06.05.2023 7:08:10");
    EXPECT_EQ(list[0].statusText, "выполнено");

    RestoreArchiveTable(s, list[0].tableName);
    EXPECT_EQ(journalIds(), (QStringList{"2", "3", "4", "1700000000001"}));
    EXPECT_TRUE(ListArchiveTables(s).isEmpty());
    EXPECT_EQ(s.scalar("select count(*) from fb_evn_arch").toInt(), 0); // the registry row went with the table
    EXPECT_EQ(s.scalar("select count(*) from rdb$relations where rdb$relation_name = 'ARCH_FB_EVN_20240315120000'").toInt(), 0);

    // A second transfer, then its deletion.
    behaviour->setClock([] { return QDateTime(QDate(2024, 3, 16), QTime(8, 30, 5)); });
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::Accepted);
    behaviour->process();
    list = ListArchiveTables(s);
    ASSERT_EQ(list.size(), 1);
    DeleteArchiveTable(s, list[0].tableName);
    EXPECT_EQ(journalIds(), (QStringList{"3"}));
    EXPECT_EQ(s.scalar("select count(*) from fb_evn_arch").toInt(), 0);
    EXPECT_EQ(s.scalar("select count(*) from rdb$relations where rdb$relation_name starting with 'ARCH_FB_EVN_'").toInt(), 0);
}

TEST_F(TransferTest, RestoreAfterTheFileLoadLeavesEachEventOnce)
{
    addKnownRows();
    s.exec("update fb_evn set ekey = 77, ekeyh = 'k77' where id = 4");
    {
        EventExport exp(archiveDb().mainParams());
        ASSERT_EQ(exp.run(kBefore, path("same.dbs")), 2);
    }
    ASSERT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::Accepted);
    ASSERT_EQ(behaviour->process(), 1);
    const QString table = "ARCH_FB_EVN_20240315120000";
    // An event held twice by the archive and once by the journal comes back once more.
    for (int copy = 0; copy < 2; ++copy)
        s.exec("insert into " + table + " (id,dt,dvs,evn,evnh,uid,idh,usr) values (5, "
                   "cast('2023-05-07 00:00:01.5000' as timestamp), '00112233AABB', 1, 1, '000000000001', 0, 0)");
    addEvent(5, "2023-05-07 00:00:01", "00112233AABB", 1, 1, "000000000001", 0, 0);

    // The same events come back from the file first.
    ASSERT_EQ(LoadArchiveFile(s, path("same.dbs")).inserted, 2);
    RestoreArchiveTable(s, table);
    EXPECT_EQ(journalIds(), (QStringList{"2", "3", "4", "5", "5", "1700000000001"}));
    // What the journal lacked comes back whole: every column, the fraction of a second.
    EXPECT_EQ(s.query("select ekey, ekeyh from fb_evn where id = 4").rows,
              (QVector<vessar::db::Row>{{77LL, "k77"}}));
    EXPECT_EQ(s.scalar("select count(*) from fb_evn where id = 5 and extract(millisecond from dt) = 500").toInt(), 1);
    EXPECT_TRUE(ListArchiveTables(s).isEmpty());
}

TEST_F(TransferTest, TransferIsRefusedWhenItCannotStart)
{
    // No event before the date: nothing is sent.
    addEvent(5, "2024-01-01 00:00:00", "00112233AABB", 1, 1, "000000000001", 0, 0);
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::NoEvents);
    EXPECT_TRUE(sim->requestsOf("startevnarch").isEmpty());

    addKnownRows();
    behaviour->refuseNextTransfer(serversim::Reply::fail("busy"));
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::Refused);
    behaviour->refuseNextTransfer(serversim::Reply::ok("no"));
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::Refused);

    // A transfer that has started and not finished blocks the next one; the list shows it.
    behaviour->setTransferStage(serversim::ArchiveBehaviour::TransferStage::InProgress, QDate(2023, 2, 3));
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::Accepted);
    behaviour->process();
    EXPECT_EQ(StartEventTransfer(s, QDate(2023, 6, 1)), TransferStart::AlreadyRunning);
    const QVector<ArchiveTableRow> list = ListArchiveTables(s);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].countText, "???");
    EXPECT_EQ(list[0].statusText, "идет перенос событий (03.02.2023)");
}

TEST_F(TransferTest, RegistryNamesAreCheckedAndQuoted)
{
    addKnownRows();
    // Rows that are not of the archive form: not listed, and neither restored nor dropped.
    const QString hostile = "FB_EVN;DROP_20240315120000";      // 26 characters, not an identifier
    const QString lower = "arch_fb_evn_20240101000000";         // created by the server unquoted
    s.exec("insert into fb_evn_arch (tablename, evncount, compleate) values (:n, 1, 1)", {{"n", hostile}});
    s.exec("insert into fb_evn_arch (tablename, evncount, compleate) values ('FB_EVN', 1, 1)");
    ddl(s, "create table arch_fb_evn_20240101000000 (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, "
           "EVNH SMALLINT, UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64))");
    s.exec("insert into fb_evn_arch (tablename, evncount, compleate) values (:n, 0, 1)", {{"n", lower}});

    const QVector<ArchiveTableRow> list = ListArchiveTables(s);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].tableName, lower);
    EXPECT_THROW(RestoreArchiveTable(s, hostile), ArchiveError);
    EXPECT_THROW(DeleteArchiveTable(s, hostile), ArchiveError);
    EXPECT_THROW(DeleteArchiveTable(s, "FB_EVN"), ArchiveError);
    // A well-formed name that is not registered is refused too.
    EXPECT_THROW(DeleteArchiveTable(s, "ARCH_FB_EVN_20200101000000"), ArchiveError);
    EXPECT_EQ(journalIds().size(), 4);

    // The unquoted lower-case registry name reaches its table.
    DeleteArchiveTable(s, lower);
    EXPECT_EQ(s.scalar("select count(*) from fb_evn_arch").toInt(), 2);
    EXPECT_EQ(s.scalar("select count(*) from rdb$relations where rdb$relation_name = 'ARCH_FB_EVN_20240101000000'").toInt(), 0);
}

TEST_F(TransferTest, FailedRestoreChangesNothingAndMissingTableIsOnlyUnregisteredOnDelete)
{
    addKnownRows();
    // An archive table whose rows cannot go back (a column too many).
    ddl(s, "create table ARCH_FB_EVN_20240102000000 (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, "
           "EVNH SMALLINT, UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64), EXTRA INTEGER)");
    s.exec("insert into ARCH_FB_EVN_20240102000000 (ID, DT) values (50, cast('2020-01-01 00:00:00' as timestamp))");
    s.exec("insert into fb_evn_arch (tablename, evncount, compleate) values ('ARCH_FB_EVN_20240102000000', 1, 1)");
    EXPECT_THROW(RestoreArchiveTable(s, "ARCH_FB_EVN_20240102000000"), vessar::db::DbError);
    EXPECT_EQ(s.scalar("select count(*) from ARCH_FB_EVN_20240102000000").toInt(), 1);
    EXPECT_EQ(s.scalar("select count(*) from fb_evn_arch").toInt(), 1);
    EXPECT_EQ(journalIds().size(), 4);

    // A registered table that no longer exists: restore says so, delete removes the row.
    s.exec("insert into fb_evn_arch (tablename, evncount, compleate) values ('ARCH_FB_EVN_20240103000000', 1, 1)");
    EXPECT_THROW(RestoreArchiveTable(s, "ARCH_FB_EVN_20240103000000"), ArchiveError);
    DeleteArchiveTable(s, "ARCH_FB_EVN_20240103000000");
    EXPECT_EQ(s.scalar("select count(*) from fb_evn_arch").toInt(), 1);
}

// Passes stamped .001, .500 and .999 into a second, on both sides of each bound of the export: the
// earliest moment the file holds (2000-01-01 00:00) and the chosen moment.
namespace {

const QDateTime kLastBefore2000(QDate(1999, 12, 31), QTime(23, 59, 59));
const QDateTime kFirstOf2000(QDate(2000, 1, 1), QTime(0, 0));
const QDateTime kLastOfMay(QDate(2023, 5, 31), QTime(23, 59, 59));
const QDateTime kFirstOfJune(QDate(2023, 6, 1), QTime(0, 0));

// The stamps within each of the given seconds, in order.
QList<QDateTime> fractionsOf(const QList<QDateTime>& seconds)
{
    QList<QDateTime> out;
    for (const QDateTime& at : seconds)
        for (int ms : {1, 500, 999})
            out << at.addMSecs(ms);
    return out;
}

// One pass of the same key at each moment, ids from 100 on.
void addPasses(Session& s, const QList<QDateTime>& moments)
{
    qint64 id = 100;
    for (const QDateTime& at : moments)
        s.exec("insert into fb_evn (id,dt,dvs,evn,evnh,uid,idh,usr) values (:id,:dt,'00112233AABB',3,0,"
               "'000000000001',0,0)",
               {{"id", id++}, {"dt", at}});
}

// The moments of the journal's rows, in order.
QList<QDateTime> journalStamps(Session& s)
{
    QList<QDateTime> out;
    for (const auto& r : s.query("select dt from fb_evn order by dt, id").rows)
        out << r[0].toDateTime();
    return out;
}

} // namespace

TEST_F(TransferTest, ExportAndDeletionTakeEachFractionOfASecondOnItsSideOfTheBounds)
{
    const QList<QDateTime> all = fractionsOf({kLastBefore2000, kFirstOf2000, kLastOfMay, kFirstOfJune});
    const auto between = [&](const QDateTime& from, const QDateTime& before) {
        QList<QDateTime> out;
        for (const QDateTime& at : all)
            if (at >= from && at < before)
                out << at;
        return out;
    };
    const struct {
        const char* what;
        QDateTime before;
    } cases[] = {
        {"the chosen date", kFirstOfJune},
        {"a moment at .500 after it", kFirstOfJune.addMSecs(500)},
        {"a moment at .999 before it", kLastOfMay.addMSecs(999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.exec("delete from fb_evn");
        addPasses(s, all);
        const QList<QDateTime> exported = between(kFirstOf2000, c.before);
        QList<QDateTime> kept = all;
        for (const QDateTime& at : exported)
            kept.removeOne(at);

        EventExport exp(archiveDb().mainParams());
        ASSERT_EQ(exp.run(c.before, path("fractions.dbs")), exported.size());
        // The file keeps each exported pass to its second.
        const QByteArray file = readFile(path("fractions.dbs"));
        ASSERT_EQ(file.size(), (exported.size() + 1) * kArchiveRecordSize);
        for (qsizetype i = 0; i < exported.size(); ++i) {
            const auto e = DecodeArchiveRecord(file.mid((i + 1) * kArchiveRecordSize, kArchiveRecordSize));
            ASSERT_TRUE(e);
            EXPECT_EQ(e->dt, exported[i].addMSecs(-exported[i].time().msec()));
        }
        // Exactly the exported rows go; the others stay with their fractions.
        EXPECT_EQ(exp.deleteExported(), exported.size());
        EXPECT_EQ(journalStamps(s), kept);
    }
}

TEST_F(TransferTest, RestoreKeepsFractionsOfASecondAndDoublesNothingTheFileBroughtBack)
{
    const QList<QDateTime> all = fractionsOf({kFirstOf2000, kLastOfMay, kFirstOfJune});
    addPasses(s, all);
    // The passes before June moved into an archive table; its name.
    const auto transfer = [&] {
        EXPECT_EQ(StartEventTransfer(s, kFirstOfJune.date()), TransferStart::Accepted);
        EXPECT_EQ(behaviour->process(), 1);
        EXPECT_EQ(journalStamps(s), fractionsOf({kFirstOfJune}));
        const QVector<ArchiveTableRow> list = ListArchiveTables(s);
        return list.size() == 1 ? list[0].tableName : QString();
    };

    // Moved into an archive table and back: every pass as it was.
    RestoreArchiveTable(s, transfer());
    EXPECT_EQ(journalStamps(s), all);

    // The same passes brought back from a file first (to their second): the table adds none again,
    // not even those in the first and the last second it holds.
    {
        EventExport exp(archiveDb().mainParams());
        ASSERT_EQ(exp.run(kFirstOfJune, path("same.dbs")), 6);
    }
    const QString table = transfer();
    ASSERT_EQ(LoadArchiveFile(s, path("same.dbs")).inserted, 6);
    RestoreArchiveTable(s, table);
    QList<QDateTime> expected;
    for (const QDateTime& at : fractionsOf({kFirstOf2000, kLastOfMay}))
        expected << at.addMSecs(-at.time().msec());
    expected << fractionsOf({kFirstOfJune});
    EXPECT_EQ(journalStamps(s), expected);
}

// ---- The page " Очистка журнала событий " ----------------------------------------------------

namespace {

class ArchivePanelTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        panel = std::make_unique<DatabaseSectionPanel>();
        panel->SetDatabase([this]() -> Session& { return s; }, [] { return archiveDb().mainParams(); });
        panel->SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(12, 0)); });
        panel->archiveBeforeDate->setDate(QDate(2023, 6, 1));
    }
    void TearDown() override
    {
        panel.reset();
        TransferTest::TearDown();
    }
    // Runs a handler that works on a worker thread and waits for its end.
    template <class F>
    void runAndWait(F handler)
    {
        QSignalSpy idle(panel.get(), &DatabaseSectionPanel::idle);
        handler();
        ASSERT_TRUE(idle.wait(30000));
        EXPECT_FALSE(panel->Busy());
        EXPECT_TRUE(panel->isEnabled());
    }

    std::unique_ptr<DatabaseSectionPanel> panel;
    vessar::ui::MessageScript messages;
};

} // namespace

TEST_F(ArchivePanelTest, ExportDeleteAndLoadBack)
{
    addKnownRows();
    const QString file = path("panel.dbs");
    messages.answer(vessar::ui::Button::Yes); // export to a file
    messages.file(file);
    messages.answer(vessar::ui::Button::Yes); // delete the exported events
    runAndWait([&] { panel->onArchiveRun(); });
    ASSERT_EQ(messages.records().size(), 3u);
    EXPECT_EQ(messages.records()[0].text,
              "Вы выбрали выгрузку событий в файл.\r\nВНИМАНИЕ! Без создаваемого файла восстановить события за указанный "
              "период будет невозможно. Храните данный файл в надежном месте.\r\nПродолжить?");
    EXPECT_EQ(messages.records()[0].caption, "Подтверждение");
    EXPECT_EQ(messages.records()[1].kind, "save");
    EXPECT_EQ(messages.records()[2].text,
              "События успешно выгружены в файл " + file + "\r\nКоличество выгруженых событий: 2\r\nВНИМАНИЕ! Без данного "
              "файла восстановить события за указанный период будет невозможно.\r\n\r\nУдалить выгруженные события из БД?");
    EXPECT_EQ(journalIds(), (QStringList{"3", "4"}));

    // Load it back, then once more.
    messages.clear();
    panel->archiveFileEdit->setText(file);
    runAndWait([&] { panel->onFileRestore(); });
    EXPECT_EQ(messages.lastText(), "События из архивного файла успешно восстановлены.");
    EXPECT_EQ(journalIds(), (QStringList{"2", "3", "4", "1700000000001"}));
    runAndWait([&] { panel->onFileRestore(); });
    EXPECT_EQ(messages.lastText(), "События из архивного файла уже присутствуют в базе данных!");
    EXPECT_EQ(journalIds().size(), 4);

    // A file that is not an archive.
    writeFile(path("bad.dbs"), ArchiveHeaderRecord());
    panel->archiveFileEdit->setText(path("bad.dbs"));
    runAndWait([&] { panel->onFileRestore(); });
    EXPECT_EQ(messages.lastText(), "Неверный формат архивного файла!");
    EXPECT_EQ(messages.records().back().caption, "Ошибка");
}

TEST_F(ArchivePanelTest, ALoadWithoutAFileSaysWhy)
{
    struct Case {
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Укажите архивный файл событий (кнопка «Обзор...»).")},
        {QStringLiteral("   "), QStringLiteral("Укажите архивный файл событий (кнопка «Обзор...»).")},
        {path("missing.dbs"), QStringLiteral("Архивный файл «%1» не найден.").arg(path("missing.dbs"))},
    };
    for (const Case& c : cases) {
        messages.clear();
        panel->archiveFileEdit->setText(c.typed);
        panel->onFileRestore();
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.lastText(), c.message);
    }
}

TEST_F(ArchivePanelTest, ExportRefusalsAndNothingToExport)
{
    addKnownRows();
    // A date after the present moment.
    panel->archiveBeforeDate->setDate(QDate(2024, 3, 16));
    panel->onArchiveRun();
    EXPECT_EQ(messages.lastText(), "Укажите дату не позднее сегодняшнего дня.");
    // No answer to the first question (default No): nothing happens.
    panel->archiveBeforeDate->setDate(QDate(2023, 6, 1));
    messages.clear();
    panel->onArchiveRun();
    EXPECT_EQ(messages.records().size(), 1u);
    // Nothing before the date: no file and no deletion question.
    panel->archiveBeforeDate->setDate(QDate(2001, 1, 1));
    messages.clear();
    messages.answer(vessar::ui::Button::Yes);
    messages.file(path("none.dbs"));
    runAndWait([&] { panel->onArchiveRun(); });
    EXPECT_EQ(messages.lastText(), "События до указанной даты отсутствуют. Файл не создан.");
    EXPECT_FALSE(QFile::exists(path("none.dbs")));
    // Export kept, deletion declined.
    panel->archiveBeforeDate->setDate(QDate(2023, 6, 1));
    messages.answer(vessar::ui::Button::Yes);
    messages.file(path("kept.dbs"));
    messages.answer(vessar::ui::Button::No);
    runAndWait([&] { panel->onArchiveRun(); });
    EXPECT_EQ(readFile(path("kept.dbs")).size(), 3 * 48);
    EXPECT_EQ(journalIds().size(), 4);
}

// The link lost while the exported events are deleted: the box says in Russian that the link was
// lost, that the events stay in the database and the file is kept, then the server's own text;
// a lost link before the export says nothing was written. Nothing is deleted either way.
TEST_F(ArchivePanelTest, ALostLinkIsCalledSoAndSaysWhatWasLeft)
{
    addKnownRows();
    testsupport::DbLinkProxy proxy;
    const vessar::db::ConnectionParams relayed = proxy.through(archiveDb().mainParams());
    panel->SetDatabase([this]() -> Session& { return s; }, [relayed] { return relayed; });
    messages.answer(vessar::ui::Button::Yes);
    messages.file(path("lost.dbs"));
    messages.onMessage = [&](const vessar::ui::MessageRecord& r) {
        if (r.text.contains(QStringLiteral("Удалить выгруженные события из БД?"))) {
            proxy.resetAll(); // the link breaks while the operator answers
            return vessar::ui::Button::Yes;
        }
        return vessar::ui::Button::Yes;
    };
    runAndWait([&] { panel->onArchiveRun(); });
    messages.onMessage = nullptr;
    vessar::session::state().setDbLost(false);
    const QString shown = messages.lastText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Связь с базой данных потеряна: выгруженные события не удалены из базы данных, "
                                                "файл выгрузки сохранен.\nСообщение сервера: ")))
        << shown.toStdString();
    EXPECT_EQ(messages.records().back().caption, "Ошибка");
    EXPECT_EQ(journalIds().size(), 4) << "nothing deleted";
    EXPECT_EQ(readFile(path("lost.dbs")).size(), 3 * 48);

    // No link at all when the export starts.
    vessar::db::ConnectionParams nowhere = relayed;
    nowhere.location = QStringLiteral("127.0.0.1/1") + relayed.location.mid(relayed.location.indexOf(QLatin1Char(':')));
    panel->SetDatabase([this]() -> Session& { return s; }, [nowhere] { return nowhere; });
    messages.clear();
    messages.answer(vessar::ui::Button::Yes);
    messages.file(path("never.dbs"));
    runAndWait([&] { panel->onArchiveRun(); });
    vessar::session::state().setDbLost(false);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Связь с базой данных потеряна: события не выгружены: файл не создан, "
                                                              "база данных не изменена.\nСообщение сервера: ")))
        << messages.lastText().toStdString();
    EXPECT_FALSE(QFile::exists(path("never.dbs")));
    EXPECT_EQ(journalIds().size(), 4);
}

TEST_F(ArchivePanelTest, TheExportFileGetsItsExtension)
{
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {
        {"/tmp/archive", "/tmp/archive.dbs"},
        {"/tmp/archive.", "/tmp/archive.dbs"},
        {"/tmp/old.v2/archive", "/tmp/old.v2/archive.dbs"},
        {"/tmp/archive.dbs", "/tmp/archive.dbs"},
        {"/tmp/archive.bak", "/tmp/archive.bak"},
        {"", ""}, // the dialog was cancelled
    };
    for (const auto& n : names)
        EXPECT_EQ(ArchiveFileNameWithExtension(QString::fromUtf8(n.chosen)), QString::fromUtf8(n.written)) << n.chosen;

    addKnownRows();
    messages.answer(vessar::ui::Button::Yes);
    messages.file(path("without_extension"));
    messages.answer(vessar::ui::Button::No);
    runAndWait([&] { panel->onArchiveRun(); });
    EXPECT_EQ(readFile(path("without_extension.dbs")).size(), 3 * 48);
    EXPECT_FALSE(QFile::exists(path("without_extension")));
    EXPECT_TRUE(messages.lastText().startsWith("События успешно выгружены в файл " + path("without_extension.dbs") + "\r\n"));
}

TEST_F(ArchivePanelTest, TransferThenRestoreAndDeleteFromTheGrid)
{
    addKnownRows();
    panel->moveToTableRadio->setChecked(true);
    EXPECT_FALSE(panel->exportToFileRadio->isChecked());
    messages.answer(vessar::ui::Button::Yes);
    // The server does its work while the operator reads the answer.
    messages.onMessage = [&](const vessar::ui::MessageRecord&) {
        behaviour->process();
        return vessar::ui::Button::None;
    };
    panel->onArchiveRun();
    ASSERT_EQ(messages.records().size(), 2u);
    EXPECT_EQ(messages.records()[0].text,
              "Вы выбрали выгрузку событий в архивную таблицу.\r\nАрхивная таблица будет храниться в рабочей базе "
              "данных.\r\nДанный вариант не уменьшает общий объем базы данных.\r\nПродолжить?");
    EXPECT_EQ(messages.records()[1].text, "Выгрузка событий будет выполнена в ближайшее время. Клиент можно закрыть.");
    EXPECT_EQ(messages.records()[1].caption, "Перенос данных");
    ASSERT_EQ(panel->archiveTableGrid->DataRowCount(), 1);
    EXPECT_EQ(panel->archiveTableGrid->RowCells(1),
              (QStringList{"15.03.2024 12:00:00", "3", "31.12.1999 23:59:59", "06.05.2023 7:08:10", "выполнено",
                           "ARCH_FB_EVN_20240315120000"}));
    EXPECT_TRUE(panel->archiveTableGrid->IsHiddenColumn(5));

    // A second transfer now finds nothing to move.
    messages.clear();
    messages.answer(vessar::ui::Button::Yes);
    panel->onArchiveRun();
    EXPECT_EQ(messages.lastText(), "Отсутствуют события для переноса");

    // Restore or delete without a selected row says so and does nothing; with it, the events come back.
    for (const auto& action : {std::function<void()>([&] { panel->onArchiveRestore(); }),
                               std::function<void()>([&] { panel->onArchiveDelete(); })}) {
        messages.clear();
        panel->archiveTableGrid->SetRow(-1);
        action();
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.lastText(), "Выберите архивную таблицу в списке.");
        EXPECT_EQ(panel->archiveTableGrid->DataRowCount(), 1);
    }
    panel->archiveTableGrid->SetRow(1);
    messages.answer(vessar::ui::Button::Yes);
    runAndWait([&] { panel->onArchiveRestore(); });
    EXPECT_EQ(messages.lastText(), "Архивная таблица успешно восстановлена.");
    EXPECT_EQ(panel->archiveTableGrid->DataRowCount(), 0);
    EXPECT_EQ(journalIds().size(), 4);

    // Transfer again and delete the table.
    behaviour->setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(12, 30)); });
    messages.answer(vessar::ui::Button::Yes);
    panel->onArchiveRun();
    ASSERT_EQ(panel->archiveTableGrid->DataRowCount(), 1);
    panel->archiveTableGrid->SetRow(1);
    messages.clear();
    messages.answer(vessar::ui::Button::Yes);
    panel->onArchiveDelete();
    EXPECT_EQ(messages.records()[0].text,
              "Вы действительно хотите удалить выбранную архивную таблицу?\r\nСодержащиеся в ней события будут "
              "безвозвратно утеряны.\r\nПродолжить удаление?");
    EXPECT_EQ(messages.lastText(), "Архивная таблица успешно удалена.");
    EXPECT_EQ(panel->archiveTableGrid->DataRowCount(), 0);
    EXPECT_EQ(journalIds(), (QStringList{"3"}));
}

TEST_F(ArchivePanelTest, StatisticsAndPageChange)
{
    addKnownRows();
    runAndWait([&] { panel->onStatistics(); });
    EXPECT_EQ(panel->eventCountLabel->text(), "4");
    EXPECT_EQ(panel->firstEventLabel->text(), "31.12.1999 23:59:59");
    EXPECT_EQ(panel->lastEventLabel->text(), "01.01.2024 0:00:00");

    // Choosing the event archive page refreshes the archive list.
    s.exec("insert into fb_evn_arch (tablename, evncount, compleate) values ('ARCH_FB_EVN_20240101000000', 0, 0)");
    panel->pager->setCurrentIndex(static_cast<int>(DatabasePage::Backup));
    panel->pager->setCurrentIndex(static_cast<int>(DatabasePage::EventArchive));
    ASSERT_EQ(panel->archiveTableGrid->DataRowCount(), 1);
    EXPECT_EQ(panel->archiveTableGrid->Cells(4, 1), "идет перенос событий");
    EXPECT_EQ(panel->archiveTableGrid->Cells(1, 1), "???");
}
