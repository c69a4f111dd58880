#pragma once
// The demo installation for the window sets that picture sections over real-looking data: a fresh
// pair of test databases holding what scripts/demo loads (the demo people, devices, plans and every
// section's file of schema/demo.d), the session pointed at them as after a login of "admin", and
// the main connections open for the life of the object.
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QDir>
#include <QTemporaryDir>

namespace shots {

class DemoSession {
public:
    // extraSql runs on the main database after the demo data (rows a set's pictures need).
    explicit DemoSession(const QString& extraSql = {}) : m_databases(true, demoSql() + QLatin1Char('\n') + extraSql)
    {
        testsupport::UseTestSession(m_databases, m_settings.path());
        vessar::session::OpenMainConnections(m_databases.mainParams(), m_databases.imageParams());
        vessar::session::state().setOperatorLogin(QStringLiteral("admin"));
    }
    ~DemoSession() { vessar::session::CloseMainConnections(); }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

private:
    // What scripts/demo runs after cbase.sql and demo.sql, in its order.
    static QString demoSql()
    {
        QStringList files{QStringLiteral("demo_devices.sql"), QStringLiteral("demo_plans.sql"),
                          QStringLiteral("cbase_optional.sql")};
        const QDir more(QStringLiteral(VESSAR_SOURCE_DIR "/schema/demo.d"));
        for (const QString& f : more.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            files << QStringLiteral("demo.d/") + f;
        QString sql;
        for (const QString& f : std::as_const(files))
            sql += QLatin1Char('\n') + testsupport::readSchemaFile(f);
        return sql;
    }

    QTemporaryDir m_settings;
    testsupport::TestDatabases m_databases;
};

} // namespace shots
