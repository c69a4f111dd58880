/*
 * Opens the main connections before a test and closes them after it, so the static helpers, which
 * all go through db(), work only between those two points. The writing helpers insert rows with
 * plain SQL and add nothing to the queue or journal themselves; what a test reads there comes from
 * the code it exercises. The reading helpers flatten rows into strings, so a whole table can be
 * compared with one list, and PrintTo makes a mismatch readable.
 */
#pragma once
// A fresh key directory on the shared test databases: the tables the keys section touches are
// emptied before each test, the operator is "admin", and small helpers add people, schemes,
// controllers and keys and read back the queue and the journal.
#include "platform/db/db.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QDir>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <ostream>

#include <gtest/gtest.h>

namespace keystest {

// Saves a picture of the widget for review when VESSAR_SCREENSHOT_DIR is set.
inline void screenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VESSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Lets the event loop handle pending layout and paint events, so that the picture shows the
    // finished widget.
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Cleaning happens before a test and not after it, so rows left by a failed test cannot reach the
// next one. A test of another table has to add it to the list in SetUp.
class KeysDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
        vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
        for (const char* t : {"fb_key", "fb_key_h", "fb_gkey_odo", "fb_upd", "fb_syl", "fb_odo", "fb_odo2", "fb_dvs",
                              "fb_hst", "fb_usr", "fb_evn", "fb_tdg"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    }
    void TearDown() override { vessar::session::CloseMainConnections(); }

public:
    // Static, like the helpers, so lambdas in a test can use it without capturing this.
    static vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }

    static void person(qint64 id, const QString& lname, const QString& fname, qint64 podr = 0)
    {
        db().exec(QStringLiteral("insert into fb_usr (id,lname,fname,podr) values (:id,:l,:f,:p)"),
                  {{"id", qlonglong(id)}, {"l", lname}, {"f", fname}, {"p", qlonglong(podr)}});
    }
    // The guest default goes into flag2, and each controller becomes one fb_odo2 row that points
    // back to the scheme. An empty list gives a scheme without controllers.
    static void scheme(qint64 id, const QString& name, const QStringList& controllers, int guestDefault = 0)
    {
        db().exec(QStringLiteral("insert into fb_odo (id,name,flag1,flag2,flag3,extcode) values (:id,:n,0,:g,0,0)"),
                  {{"id", qlonglong(id)}, {"n", name}, {"g", guestDefault}});
        for (const QString& c : controllers)
            db().exec(QStringLiteral("insert into fb_odo2 (ob,kont) values (:o,:k)"), {{"o", qlonglong(id)}, {"k", c}});
    }
    // The id serves as the name too. kcap is the number of keys the capacity check allows for this
    // controller.
    static void controller(const QString& id, int kcap)
    {
        db().exec(QStringLiteral("insert into fb_dvs (id,name,stat,vtype,rel,tpn,kcap) values (:id,:n,1,1,0,0,:k)"),
                  {{"id", id}, {"n", id}, {"k", kcap}});
    }
    // A key row as the card registers it; flags as given.
    static void key(qint64 id, const QString& descr = {}, qint64 guid = 0, int flag2 = 0, int flag3 = 0, int fblock = 0,
                    int flag1 = 255, QDate expd = QDate(1900, 1, 1), int expt = -1)
    {
        // The defaults for expd and expt, 1900-01-01 and -1, are the values that batch
        // registration writes as well; flag4 is fixed at 1.
        db().exec(QStringLiteral("insert into fb_key (id,uid,expd,descr,fblock,gdate,tip,guid,inhex,flag1,expt,flag2,flag3,"
                                 "flag4,odo,extcode,cid) values (:id,'',:e,:d,:b,'1900-01-01',1,:g,'',:f1,:t,:f2,:f3,1,0,0,0)"),
                  {{"id", qlonglong(id)},
                   {"e", expd},
                   {"d", descr},
                   {"b", fblock},
                   {"g", qlonglong(guid)},
                   {"f1", flag1},
                   {"t", expt},
                   {"f2", flag2},
                   {"f3", flag3}});
    }
    // Queue rows as "type|id|flag", oldest first.
    static QStringList queue()
    {
        // A guest key 41 registered by the batch reads "3|41|1" here. A NULL column would give an
        // empty part, not a missing one.
        const vessar::db::Result r = db().query(QStringLiteral("select type_upd,id_upd,flag_upd from fb_upd order by id"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1|%2|%3").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString());
        return out;
    }
    // Journal rows as "text|sync", oldest first.
    static QStringList journal()
    {
        const vessar::db::Result r = db().query(QStringLiteral("select evnt,sync,usr from fb_syl order by ev_t"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString() + QLatin1Char('|') + r.value(i, 1).toString();
        return out;
    }
    static int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

} // namespace keystest

// GoogleTest finds PrintTo by the namespace of its argument, so it has to stand in Qt's own, which
// these macros open if Qt was built with one. The quotes make empty texts and trailing spaces
// visible.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
