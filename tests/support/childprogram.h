#pragma once
// Another program started by a test, with fork() and exec rather than QProcess. QProcess starts a
// child with vfork semantics, which the thread sanitizer's runtime does not follow: the child runs
// the runtime's hooks on this process's memory. Afterwards the main thread's signal handlers no
// longer run, and the sanitizer has lost part of what it knew of the order between threads, so
// that every later hand-over between threads may be reported as a race. Tests start every other
// program this way.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QTemporaryFile>

#include <memory>
#include <sys/types.h>

namespace testsupport {

class ChildProgram {
public:
    ChildProgram() = default;
    // A child still running is killed and reaped: no test leaves a process behind.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The child's error output goes to errors() instead of output(); call before start().
    void keepErrorsApart() { m_errorsApart = true; }
    // Starts the program (looked up in PATH unless it holds a slash) with the given standard input;
    // its output and error output are kept together. environment: "NAME=value" entries, the whole
    // environment of the child; empty keeps this process's one. False, with the reason in
    // output(), when it could not be started (not found, not executable).
    bool start(const QString& program, const QStringList& args, const QStringList& environment = {},
               const QByteArray& input = {});
    // True once the child has ended within limitMs (at once when it has already ended).
    bool waitForFinished(int limitMs);
    // Sends the signal to a running child.
    void signal(int signo);
    void terminate();

    bool running() const { return m_pid > 0; }
    // The exit code of a child that ended by itself; -1 when it was ended by a signal, never
    // started or still runs.
    int exitCode() const { return m_exitCode; }
    int endedBySignal() const { return m_signal; }
    // Everything the child wrote so far (read from its output file).
    QByteArray output() const;
    // Its error output, when kept apart.
    QByteArray errors() const;

private:
    void reap(int status);
    void keepSanitizerReport() const;

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_exitCode = -1;
    int m_signal = 0;
    QString m_program;
    std::unique_ptr<QTemporaryFile> m_output;
    std::unique_ptr<QTemporaryFile> m_errors;
    bool m_errorsApart = false;
    QByteArray m_startError;
};

// A program run to its end: its exit code (-1 when it could not start, was killed or ran out of
// time), its output and its error output.
struct ChildRun {
    int exitCode = -1;
    bool timedOut = false;
    QByteArray output;
    QByteArray errors;
};
// Runs a program and waits up to limitMs for its end (then kills it). environment and input as for
// ChildProgram::start(); a program that cannot start says why in errors.
ChildRun RunChild(const QString& program, const QStringList& args, int limitMs = 60000,
                  const QStringList& environment = {}, const QByteArray& input = {});

// The child's environment: this process's own with the given entries set ("NAME=value").
QStringList EnvironmentWith(const QStringList& entries);

} // namespace testsupport
