#pragma once
// Fresh CBASE.FDB and GBASE.FDB from schema/ on the local Firebird server, in a temporary folder.
#include "platform/db/db.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testsupport {

// SYSDBA password of the local server (VESSAR_FB_PASSWORD, default "masterkey").
QString fbPassword();

class TestDatabases {
public:
    // Creates both databases; extraMainSql is run on the main database after the schema
    // (e.g. the contents of schema/cbase_optional.sql or test rows). Throws std::runtime_error.
    explicit TestDatabases(bool withDemoData = false, const QString& extraMainSql = {});
    ~TestDatabases();

    // One pair per test program, created on first use (schema only).
    static TestDatabases& shared();

    QString folder() const { return m_dir->path(); }
    // "127.0.0.1:<folder>", as the server's getdb would name it.
    QString location() const { return QStringLiteral("127.0.0.1:") + folder(); }
    vessar::db::ConnectionParams mainParams() const;
    vessar::db::ConnectionParams imageParams() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs an SQL script with isql-fb against the local server; returns isql's output.
// Throws std::runtime_error with the output when isql fails.
QString runIsql(const QString& script);
// Runs `create`, which makes a database in a folder of its own, again when the server refuses the
// new file with "File exists", after a pause that grows each time; `create` is told the attempt
// (from 1) so that a later one takes a fresh folder. Other failures, and the fifth failure, are
// thrown.
void CreateRetryingRefusedFiles(const std::function<void(int attempt)>& create);
QString readSchemaFile(const QString& name);

// gfix on a database of the local server: "-shut full -force 0" throws every attachment out and
// refuses new ones, as a database going down under the program; "-online" brings it back.
// Throws std::runtime_error with gfix's output when it fails.
void ShutDownDatabase(const QString& databasePath);
void BringDatabaseOnline(const QString& databasePath);
// Runs gfix on the database through the server (e.g. {"-shut", "full", "-force", "0"} shuts it
// down under every open connection, {"-online"} brings it back). Throws std::runtime_error.
void runGfix(const QStringList& args, const vessar::db::ConnectionParams& database);

} // namespace testsupport
