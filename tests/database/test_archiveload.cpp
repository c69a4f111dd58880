// The load of a ".dbs" file larger than one chunk of records: the events the journal lacks are
// added and each event ends up there as often as the file or the journal had it, whatever the
// order of the file, with equal events on both sides of a chunk boundary.
#include "database/archiverecord.h"
#include "database/eventarchive.h"
#include "database/journalrows.h"
#include "support/fbfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using vessar::db::Session;
using namespace vessar::database;

namespace {

testsupport::TestDatabases& loadDb()
{
    static testsupport::TestDatabases dbs;
    return dbs;
}

// Event i: one per 2 s, so 9000 events span five hours; events 4090..4100 share one record, so
// equal events straddle the first chunk boundary.
ArchiveEvent eventNo(int i)
{
    const int n = (i >= 4090 && i <= 4100) ? 4090 : i;
    ArchiveEvent e;
    e.id = 1000 + n;
    e.dt = QDateTime(QDate(2023, 3, 1), QTime(8, 0)).addSecs(2 * n);
    e.dvs = QStringLiteral("00112233AABB");
    e.evn = 1;
    e.evnh = n % 7;
    e.uid = QStringLiteral("000000000001");
    return e;
}

void writeArchive(const QString& name, const QVector<ArchiveEvent>& events)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ArchiveHeaderRecord());
    for (const ArchiveEvent& e : events)
        f.write(EncodeArchiveRecord(e));
}

QHash<QByteArray, int> counts(const QVector<ArchiveEvent>& events)
{
    QHash<QByteArray, int> out;
    for (const ArchiveEvent& e : events)
        ++out[EncodeArchiveRecord(e)];
    return out;
}

} // namespace

TEST(ArchiveLoad, AFileOfManyChunksAddsExactlyWhatTheJournalLacksInAnyOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<ArchiveEvent> all;
    for (int i = 0; i < 9000; ++i)
        all.push_back(eventNo(i));
    // The journal already holds every third event and one of the eleven equal ones.
    QVector<ArchiveEvent> some;
    for (int i = 0; i < 9000; ++i)
        if (i % 3 == 0 && !(i > 4090 && i <= 4100))
            some.push_back(eventNo(i));

    QVector<ArchiveEvent> reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    const QHash<QByteArray, int> fileCounts = counts(all);
    const QHash<QByteArray, int> heldCounts = counts(some);
    int missing = 0;
    for (auto it = fileCounts.cbegin(); it != fileCounts.cend(); ++it)
        missing += std::max(0, it.value() - heldCounts.value(it.key()));

    struct Case {
        const char* name;
        QVector<ArchiveEvent> file;
    };
    const Case cases[] = {{"in time order", all}, {"in reverse order", reversed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.open(loadDb().mainParams());
        s.exec(QStringLiteral("delete from fb_evn"));
        writeArchive(dir.filePath(QStringLiteral("some.dbs")), some);
        ASSERT_EQ(LoadArchiveFile(s, dir.filePath(QStringLiteral("some.dbs"))).inserted, some.size());

        writeArchive(dir.filePath(QStringLiteral("all.dbs")), c.file);
        const ArchiveLoadResult r = LoadArchiveFile(s, dir.filePath(QStringLiteral("all.dbs")));
        EXPECT_EQ(r.status, ArchiveLoadResult::Status::Loaded);
        EXPECT_EQ(r.records, 9000);
        EXPECT_EQ(r.inserted, missing);
        const QHash<QByteArray, int> journal =
            JournalRecordCounts(s, eventNo(0).dt, eventNo(8999).dt);
        EXPECT_EQ(journal, fileCounts) << "each event as often as the file has it";

        const ArchiveLoadResult again = LoadArchiveFile(s, dir.filePath(QStringLiteral("all.dbs")));
        EXPECT_EQ(again.status, ArchiveLoadResult::Status::AlreadyPresent);
        EXPECT_EQ(again.inserted, 0);
    }
}

TEST(ArchiveLoad, ARecordThatDoesNotDecodeInALaterChunkLoadsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<ArchiveEvent> events;
    for (int i = 0; i < 5000; ++i)
        events.push_back(eventNo(i));
    const QString name = dir.filePath(QStringLiteral("bad.dbs"));
    writeArchive(name, events);
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Record 4500: month 13 cannot be decoded.
        f.seek(static_cast<qint64>(4501) * kArchiveRecordSize + 7);
        f.write(QByteArray(1, char(0x0D)));
    }
    Session s;
    s.open(loadDb().mainParams());
    s.exec(QStringLiteral("delete from fb_evn"));
    EXPECT_EQ(LoadArchiveFile(s, name).status, ArchiveLoadResult::Status::BadFormat);
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from fb_evn")).toInt(), 0);
}
