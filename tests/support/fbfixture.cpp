#include "support/fbfixture.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <string>
// glibc 2.36 declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

namespace {

// Runs a program with the given standard input; its output and error output come back merged.
// Started with fork() and exec, not QProcess: QProcess starts a child with vfork semantics, which
// the thread sanitizer's runtime does not follow; the child then runs the runtime's hooks on this
// process's memory, and afterwards the main thread's signal handlers no longer run.
struct ProgramRun {
    int exitCode = -1; // -1: not started, killed by a signal, or timed out (then killed)
    bool timedOut = false;
    QByteArray output;
};

ProgramRun RunProgram(const QString& program, const QStringList& args, const QByteArray& input, int timeoutMs)
{
    ProgramRun run;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        run.output = "program not found: " + program.toUtf8();
        return run;
    }
    QTemporaryFile in, out;
    if (!in.open() || !out.open() || in.write(input) != input.size() || !in.flush() || !in.seek(0)) {
        run.output = "no temporary files for " + program.toUtf8();
        return run;
    }
    // Everything the child needs is made before the fork: between fork and exec it may only make
    // async-signal-safe calls.
    std::vector<std::string> argStore{path.toStdString()};
    for (const QString& a : args)
        argStore.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int inFd = in.handle();
    const int outFd = out.handle();
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.output = "fork failed for " + program.toUtf8();
        return run;
    }
    if (pid == 0) {
        if (::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const int pidFd = ::pidfd_open(pid, 0);
    pollfd pfd{pidFd, POLLIN, 0};
    if (pidFd < 0 || ::poll(&pfd, 1, timeoutMs) != 1) {
        ::kill(pid, SIGKILL);
        run.timedOut = true;
    }
    if (pidFd >= 0)
        ::close(pidFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    QFile result(out.fileName());
    if (result.open(QIODevice::ReadOnly))
        run.output += result.readAll();
    return run;
}

} // namespace

QString runIsql(const QString& script)
{
    const ProgramRun run = RunProgram(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b")},
                                      script.toUtf8(), 120000);
    const QString out = QString::fromUtf8(run.output);
    if (run.exitCode != 0)
        throw std::runtime_error("isql-fb failed: " + out.toStdString());
    return out;
}

namespace {

void runGfixOnPath(const QStringList& args, const QString& databasePath)
{
    const ProgramRun run = RunProgram(QStringLiteral("gfix"),
                                      args + QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                         QStringLiteral("-password"), fbPassword(), databasePath},
                                      {}, 60000);
    if (run.exitCode != 0)
        throw std::runtime_error("gfix failed: " + run.output.toStdString());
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

QString createDatabaseSql(const QString& path)
{
    return QStringLiteral("SET NAMES UTF8;\nCREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' "
                          "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n")
        .arg(path, fbPassword());
}

} // namespace

TestDatabases::TestDatabases(bool withDemoData, const QString& extraMainSql)
    : m_dir(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/vessar-test-XXXXXX")))
{
    if (!m_dir->isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // The server runs as its own user and must be able to write here.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    QString main = createDatabaseSql(mainParams().databasePath()) + readSchemaFile(QStringLiteral("cbase.sql"));
    if (withDemoData)
        main += QStringLiteral("\n") + readSchemaFile(QStringLiteral("demo.sql"));
    if (!extraMainSql.isEmpty())
        main += QStringLiteral("\n") + extraMainSql + QStringLiteral("\nCOMMIT;\n");
    runIsql(main);
    runIsql(createDatabaseSql(imageParams().databasePath()) + readSchemaFile(QStringLiteral("gbase.sql")));
}

TestDatabases::~TestDatabases() = default;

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
