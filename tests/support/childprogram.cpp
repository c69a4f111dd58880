#include "support/childprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
// glibc 2.36 declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

std::vector<std::string> toStrings(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

QStringList EnvironmentWith(const QStringList& entries)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : entries) {
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        env.insert(e.left(eq), e.mid(eq + 1));
    }
    return env.toStringList();
}

ChildProgram::~ChildProgram()
{
    if (running()) {
        signal(SIGKILL);
        waitForFinished(10000);
    }
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

bool ChildProgram::start(const QString& program, const QStringList& args, const QStringList& environment,
                         const QByteArray& input)
{
    m_startError.clear();
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty() || running()) {
        m_startError = path.isEmpty() ? "program not found: " + program.toUtf8() : "already running";
        return false;
    }
    QTemporaryFile in;
    m_output = std::make_unique<QTemporaryFile>();
    m_errors = m_errorsApart ? std::make_unique<QTemporaryFile>() : nullptr;
    if (!in.open() || !m_output->open() || (m_errors && !m_errors->open()) || in.write(input) != input.size()
        || !in.flush()) {
        m_startError = "no temporary files for " + program.toUtf8();
        return false;
    }
    // Everything the child needs is made before the fork: between fork and exec it may only make
    // async-signal-safe calls.
    std::vector<std::string> argStore = toStrings(QStringList{path} + args);
    std::vector<char*> argv = pointersTo(argStore);
    std::vector<std::string> envStore = toStrings(environment.isEmpty() ? EnvironmentWith({}) : environment);
    std::vector<char*> envp = pointersTo(envStore);
    // The child reads its input through a file description of its own: the temporary file's, which
    // QTemporaryFile seeks back to the start when it is closed, would rewind the child in the middle
    // of its reading (isql then ran the first statements of its script twice).
    const int inFd = ::open(QFile::encodeName(in.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0) {
        m_startError = "no temporary files for " + program.toUtf8();
        return false;
    }
    const int outFd = m_output->handle();
    const int errFd = m_errors ? m_errors->handle() : outFd;
    // The exec's failure comes back through a pipe that a successful exec closes.
    int failure[2];
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        ::close(inFd);
        m_startError = "no pipe for " + program.toUtf8();
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(inFd);
        ::close(failure[0]);
        ::close(failure[1]);
        m_startError = "fork failed for " + program.toUtf8();
        return false;
    }
    if (pid == 0) {
        if (::dup2(inFd, 0) >= 0 && ::dup2(outFd, 1) >= 0 && ::dup2(errFd, 2) >= 0)
            ::execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(failure[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(inFd);
    ::close(failure[1]);
    int error = 0;
    ssize_t got;
    while ((got = ::read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(failure[0]);
    m_pid = pid;
    m_program = QFileInfo(path).fileName();
    m_exitCode = -1;
    m_signal = 0;
    m_pidFd = ::pidfd_open(pid, 0);
    if (got > 0) {
        waitForFinished(10000);
        m_startError = "cannot start " + path.toUtf8() + ": " + QByteArray(std::strerror(error));
        return false;
    }
    return true;
}

bool ChildProgram::waitForFinished(int limitMs)
{
    if (!running())
        return true;
    if (m_pidFd >= 0) {
        pollfd pfd{m_pidFd, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&pfd, 1, limitMs)) < 0 && errno == EINTR) {
        }
        if (ready != 1)
            return false;
    }
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done == m_pid)
        reap(status);
    else
        m_pid = -1;
    return true;
}

void ChildProgram::reap(int status)
{
    keepSanitizerReport();
    m_pid = -1;
    if (WIFEXITED(status))
        m_exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_signal = WTERMSIG(status);
    if (m_pidFd >= 0) {
        ::close(m_pidFd);
        m_pidFd = -1;
    }
}

void ChildProgram::signal(int signo)
{
    if (running())
        ::kill(m_pid, signo);
}

void ChildProgram::terminate() { signal(SIGTERM); }

namespace {

QByteArray contentsOf(const std::unique_ptr<QTemporaryFile>& file)
{
    if (!file)
        return {};
    QFile f(file->fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QByteArray ChildProgram::output() const { return m_errorsApart ? contentsOf(m_output) : m_startError + contentsOf(m_output); }

QByteArray ChildProgram::errors() const { return m_startError + contentsOf(m_errors); }

// In a sanitizer run (scripts/test sets VESSAR_SANITIZER_LOGS), the error output of an ended child
// that holds a sanitizer's report is kept as a file of that folder, where the run looks for reports.
// The address and leak sanitizers write their reports there by themselves (log_path), UBSan does not:
// GCC's runtime for it, loaded beside the address sanitizer's, hands its log_path to the address
// sanitizer's copy of the setting and keeps writing to the standard error, which a test reads, if at
// all, into a temporary file.
void ChildProgram::keepSanitizerReport() const
{
    const QString folder = qEnvironmentVariable("VESSAR_SANITIZER_LOGS");
    if (folder.isEmpty())
        return;
    const QByteArray errors = contentsOf(m_errorsApart ? m_errors : m_output);
    if (!errors.contains("runtime error:") && !errors.contains("Sanitizer"))
        return;
    QFile report(QStringLiteral("%1/report.%2.%3.stderr").arg(folder, m_program).arg(m_pid));
    // Failing that, the report goes to this program's own error output, which the run scans too.
    if (!report.open(QIODevice::WriteOnly) || report.write(errors) != errors.size())
        qWarning("%s (error output of %s)", errors.constData(), qPrintable(m_program));
}

ChildRun RunChild(const QString& program, const QStringList& args, int limitMs, const QStringList& environment,
                  const QByteArray& input)
{
    ChildRun run;
    ChildProgram child;
    child.keepErrorsApart();
    if (child.start(program, args, environment, input)) {
        run.timedOut = !child.waitForFinished(limitMs);
        if (run.timedOut) {
            child.signal(SIGKILL);
            child.waitForFinished(10000);
        }
        if (!run.timedOut)
            run.exitCode = child.exitCode();
    }
    run.output = child.output();
    run.errors = child.errors();
    return run;
}

} // namespace testsupport
