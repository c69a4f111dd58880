#pragma once
// The command line every screenshot program takes, "<program> <host:folder> <output folder>": the
// output folder made, and the main connections opened on CBASE.FDB and GBASE.FDB of the server's
// folder (SYSDBA password from VESSAR_FB_PASSWORD, "masterkey" without it).
#include "platform/db/db.h"
#include "session/dbconnections.h"

#include <QDir>
#include <QTextStream>

#include <optional>

// The exit code when the command line or the databases fail (the reason printed), else nothing.
inline std::optional<int> OpenScreenshotDatabases(int argc, char** argv, const char* program, QDir& out)
{
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: " << program << " <host:folder> <output folder>\n";
        return 2;
    }
    out = QDir(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral("."))) {
        err << "cannot make " << out.path() << '\n';
        return 1;
    }
    vessar::db::ConnectionParams main;
    main.location = QString::fromLocal8Bit(argv[1]);
    main.file = QStringLiteral("CBASE.FDB");
    main.password = qEnvironmentVariable("VESSAR_FB_PASSWORD", QStringLiteral("masterkey"));
    vessar::db::ConnectionParams image = main;
    image.file = QStringLiteral("GBASE.FDB");
    try {
        vessar::session::OpenMainConnections(main, image);
    } catch (const vessar::db::DbError& e) {
        err << "cannot open the databases: " << e.message() << '\n';
        return 1;
    }
    return std::nullopt;
}
