#pragma once
// Another program started by a test, with fork() and exec rather than QProcess. QProcess starts a
// child with vfork semantics, which the thread sanitizer's runtime does not follow: the child runs
// the runtime's hooks on this process's memory, and afterwards the main thread's signal handlers
// no longer run, so a test program that raises signals must start its children this way.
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

private:
    void reap(int status);

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_exitCode = -1;
    int m_signal = 0;
    std::unique_ptr<QTemporaryFile> m_output;
    QByteArray m_startError;
};

// The child's environment: this process's own with the given entries set ("NAME=value").
QStringList EnvironmentWith(const QStringList& entries);

} // namespace testsupport
