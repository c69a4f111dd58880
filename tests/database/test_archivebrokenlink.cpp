// The export's deletion step meeting a database shut down or a reset of its TCP link (a relay in
// the test): it fails with a lost-link error, nothing is deleted, the export and its connection go
// without ending the process, and an export on a new connection deletes once the link is back.
#include "database/archiveerror.h"
#include "database/eventexport.h"
#include "support/dblinkproxy.h"
#include "support/fbfixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using vessar::db::Session;
using namespace vessar::database;

namespace {

testsupport::TestDatabases& brokenArchiveDb()
{
    static testsupport::TestDatabases dbs;
    return dbs;
}

int journalCount(Session& s) { return s.scalar(QStringLiteral("select count(*) from fb_evn")).toInt(); }

} // namespace

TEST(ArchiveBrokenLink, TheExportDeletionMeetsAShutdownAndAResetWithoutAnAbort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const vessar::db::ConnectionParams direct = brokenArchiveDb().mainParams();
    const QDateTime before(QDate(2023, 6, 1), QTime(0, 0));
    enum class Break { Shutdown, Reset };
    for (Break kind : {Break::Shutdown, Break::Reset}) {
        SCOPED_TRACE(kind == Break::Shutdown ? "shutdown" : "reset");
        {
            Session s;
            s.open(direct);
            s.exec(QStringLiteral("delete from fb_evn"));
            for (int i = 1; i <= 3; ++i)
                s.exec(QStringLiteral("insert into fb_evn (id,dt,dvs,evn,evnh,uid,idh,usr) values (:id, :dt, "
                                      "'00112233AABB', 1, 1, '000000000001', 0, 0)"),
                       {{QStringLiteral("id"), i},
                        {QStringLiteral("dt"), QDateTime(QDate(2023, 5, 6), QTime(7, 8, i))}});
        }
        testsupport::DbLinkProxy proxy;
        {
            // A reset needs the relay; a shutdown is met as the program meets it, on a direct link.
            EventExport exp(kind == Break::Reset ? proxy.through(direct) : direct);
            ASSERT_EQ(exp.run(before, dir.filePath(QStringLiteral("cut.dbs"))), 3);
            if (kind == Break::Shutdown)
                testsupport::runGfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                      QStringLiteral("0")},
                                     direct);
            else
                ASSERT_GT(proxy.resetAll(), 0);
            try {
                exp.deleteExported();
                ADD_FAILURE() << "the deletion reported success on a broken link";
            } catch (const vessar::db::DbError& e) {
                EXPECT_TRUE(e.lostLink()) << e.message().toStdString();
            }
        } // the export and its broken connection go here
        if (kind == Break::Shutdown)
            testsupport::runGfix({QStringLiteral("-online")}, direct);
        Session check;
        check.open(direct);
        EXPECT_EQ(journalCount(check), 3) << "nothing may be deleted by a failed deletion";
        EventExport again(proxy.through(direct));
        ASSERT_EQ(again.run(before, dir.filePath(QStringLiteral("again.dbs"))), 3);
        EXPECT_EQ(again.deleteExported(), 3);
        EXPECT_EQ(journalCount(check), 0);
    }
}
