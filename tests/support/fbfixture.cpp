#include "support/fbfixture.h"

#include "support/childprogram.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>

namespace testsupport {

QString fbPassword()
{
    const QByteArray p = qgetenv("VESSAR_FB_PASSWORD");
    return p.isEmpty() ? QStringLiteral("masterkey") : QString::fromUtf8(p);
}

QString readSchemaFile(const QString& name)
{
    QFile f(QStringLiteral(VESSAR_SCHEMA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema file missing: " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}


QString runIsql(const QString& script)
{
    const ChildRun run = RunChild(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b")}, 120000, {},
                                  script.toUtf8());
    const QString out = QString::fromUtf8(run.output + run.errors);
    if (run.exitCode != 0)
        throw std::runtime_error(QStringLiteral("isql-fb failed (exit code %1%2): ")
                                     .arg(run.exitCode)
                                     .arg(run.timedOut ? QStringLiteral(", timed out") : QString())
                                     .toStdString()
                                 + out.toStdString());
    return out;
}

namespace {

void runGfixOnPath(const QStringList& args, const QString& databasePath)
{
    const ChildRun run = RunChild(QStringLiteral("gfix"),
                                  args + QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                     QStringLiteral("-password"), fbPassword(), databasePath});
    if (run.exitCode != 0)
        throw std::runtime_error("gfix failed: " + (run.output + run.errors).toStdString());
}

} // namespace

void runGfix(const QStringList& args, const vessar::db::ConnectionParams& database)
{
    runGfixOnPath(args, database.databasePath());
}

void ShutDownDatabase(const QString& databasePath)
{
    runGfixOnPath({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}, databasePath);
}

void BringDatabaseOnline(const QString& databasePath) { runGfixOnPath({QStringLiteral("-online")}, databasePath); }

namespace {

// Folders of databases a test has let go of, deleted a while later (once a number of newer ones
// have been let go of, or when the program ends). The server closes a database some time after its
// last detach; were its file deleted at once, the next test's new file could take over its inode
// while the server still holds the old database under that file identity, and the server's create
// of the new one then fails with "File exists".
struct LeftFolders {
    static constexpr std::size_t kKept = 16; // a program with many fixtures must not fill /tmp
    std::deque<QString> paths;
    void add(const QString& path)
    {
        paths.push_back(path);
        while (paths.size() > kKept) {
            QDir(paths.front()).removeRecursively();
            paths.pop_front();
        }
    }
    ~LeftFolders()
    {
        for (const QString& p : paths)
            QDir(p).removeRecursively();
    }
};

LeftFolders& leftFolders()
{
    static LeftFolders folders;
    return folders;
}

QString createDatabaseSql(const QString& path)
{
    return QStringLiteral("SET NAMES UTF8;\nCREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' "
                          "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n")
        .arg(path, fbPassword());
}

} // namespace

namespace {

std::unique_ptr<QTemporaryDir> newFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/vessar-test-XXXXXX"));
    if (!dir->isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // The server runs as its own user and must be able to write here.
    QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return dir;
}

} // namespace

TestDatabases::TestDatabases(bool withDemoData, const QString& extraMainSql) : m_dir(newFolder())
{
    leftFolders(); // made before any set of databases, so that it outlives the shared one
    QString main = readSchemaFile(QStringLiteral("cbase.sql"));
    if (withDemoData)
        main += QStringLiteral("\n") + readSchemaFile(QStringLiteral("demo.sql"));
    if (!extraMainSql.isEmpty())
        main += QStringLiteral("\n") + extraMainSql + QStringLiteral("\nCOMMIT;\n");
    const QString image = readSchemaFile(QStringLiteral("gbase.sql"));
    CreateRetryingRefusedFiles([&](int attempt) {
        if (attempt > 1) {
            m_dir->setAutoRemove(false);
            leftFolders().add(m_dir->path());
            m_dir = newFolder();
        }
        runIsql(createDatabaseSql(mainParams().databasePath()) + main);
        runIsql(createDatabaseSql(imageParams().databasePath()) + image);
    });
}

void CreateRetryingRefusedFiles(const std::function<void(int attempt)>& create)
{
    for (int attempt = 1;; ++attempt) {
        try {
            create(attempt);
            return;
        } catch (const std::runtime_error& e) {
            const QString what = QString::fromUtf8(e.what());
            if (attempt == 5 || !what.contains(QLatin1String("File exists")))
                throw;
            std::fprintf(stderr, "test databases: creation failed (%s); trying again\n", e.what());
            QThread::msleep(250 * attempt);
        }
    }
}

TestDatabases::~TestDatabases()
{
    m_dir->setAutoRemove(false);
    leftFolders().add(m_dir->path());
}

TestDatabases& TestDatabases::shared()
{
    static TestDatabases dbs;
    return dbs;
}

vessar::db::ConnectionParams TestDatabases::mainParams() const
{
    vessar::db::ConnectionParams p;
    p.location = location();
    p.file = QStringLiteral("CBASE.FDB");
    p.password = fbPassword();
    return p;
}

vessar::db::ConnectionParams TestDatabases::imageParams() const
{
    vessar::db::ConnectionParams p = mainParams();
    p.file = QStringLiteral("GBASE.FDB");
    return p;
}

} // namespace testsupport
