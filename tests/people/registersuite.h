#pragma once
// A test suite on one fresh pair of databases, the session pointed at them and the main
// connections open for every test; each test empties and fills what it uses.
#include "people/persondelete.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace peopletest {

class RegisterSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartSuite({}); }
    // A suite of its own data: fresh databases with `sql` run after the schema.
    static void StartSuite(const QString& sql)
    {
        s_dbs = new testsupport::TestDatabases(false, sql);
        s_settings = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        vessar::session::CloseMainConnections();
        delete s_settings;
        delete s_dbs;
        s_settings = nullptr;
        s_dbs = nullptr;
    }
    // Session and connections; then the listed tables emptied.
    static void OpenSession(std::initializer_list<const char*> emptiedTables)
    {
        testsupport::UseTestSession(*s_dbs, s_settings->path());
        vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
        for (const char* table : emptiedTables)
            vessar::session::DbExec(vessar::session::pFIBDatabase1(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    }

    // Another workstation deletes the person, on connections of its own, as its card would.
    static vessar::people::DeleteOutcome DeleteElsewhere(const QString& personId, const QString& name)
    {
        vessar::db::Session main;
        vessar::db::Session image;
        main.open(s_dbs->mainParams());
        image.open(s_dbs->imageParams());
        return vessar::people::DeletePerson(main, image, {personId, false, name}, vessar::people::DeleteEnvironment{});
    }

    // The change queue as type/id/flag, in the order queued.
    static QStringList QueueEntries()
    {
        QStringList out;
        for (const auto& row : vessar::session::pFIBDatabase1().query(QStringLiteral("SELECT type_upd, id_upd, flag_upd FROM fb_upd ORDER BY id")).rows)
            out << QStringLiteral("%1/%2/%3").arg(row.value(0).toInt()).arg(row.value(1).toString()).arg(row.value(2).toInt());
        return out;
    }

    static inline testsupport::TestDatabases* s_dbs = nullptr;
    static inline QTemporaryDir* s_settings = nullptr;
};

} // namespace peopletest
