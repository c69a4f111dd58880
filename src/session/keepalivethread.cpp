/*
 * Keeps a logged-in session alive from its own thread, and builds the program's version text.
 * execute() loops between two modes: online, where a request goes out once a period has passed
 * since the last success, and offline, where each turn is a login attempt. It shares the offline
 * flag, access key and operator credentials with other code through the session state. m_stop,
 * guarded by m_lock, ends the loop between requests.
 */
#include "session/keepalivethread.h"

#include "session/sessionstate.h"
#include "session/servercommands.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vessar::session {

KeepAliveThread::KeepAliveThread(const QString& host_, quint16 port_) : KeepAliveThread(host_, port_, Timing{}) {}

KeepAliveThread::KeepAliveThread(const QString& host_, quint16 port_, Timing timing)
    : host(host_), port(port_), m_timing(timing)
{
}

KeepAliveThread::~KeepAliveThread()
{
    // Both calls are needed in this order: destroying a std::thread that is still joinable ends
    // the program.
    terminate();
    wait();
}

void KeepAliveThread::start()
{
    // A thread that has ended but was not joined is still joinable, so a restart needs wait()
    // first.
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stop = false;
    }
    // Set before the thread exists, so that isRunning() is true as soon as start() returns and a
    // quick end of the thread is not overwritten.
    m_running = true;
    m_thread = std::thread([this] {
        execute();
        m_running = false;
    });
}

void KeepAliveThread::terminate()
{
    {
        // Changing m_stop under the lock keeps pause() from missing the wake-up between its test
        // and its sleep.
        std::lock_guard<std::mutex> l(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
}

void KeepAliveThread::wait()
{
    // A thread cannot join itself, so a call from the keep-alive thread returns at once.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool KeepAliveThread::pause(std::chrono::milliseconds d)
{
    std::unique_lock<std::mutex> l(m_lock);
    // wait_for() returns the predicate's value, so a spurious wake-up sleeps on and a stop set
    // beforehand returns false without sleeping.
    return !m_wake.wait_for(l, d, [this] { return m_stop; });
}

bool KeepAliveThread::relogin()
{
    jsonansw a;
    const auto [user, passHash] = vessar::session::state().operatorCredentials();
    jsonrequest(host, port,
                MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                                    {QStringLiteral("user"), user},
                                    {QStringLiteral("password"), passHash},
                                    {QStringLiteral("uniqueid"), vessar::session::state().sessionUniqueId()},
                                    {QStringLiteral("client"), vessar::session::state().clientIdent()}}),
                a);
    // The answer is the new access key, so an empty one counts as a failed login.
    if (!a.error.isEmpty() || a.answer.isEmpty())
        return false;
    vessar::session::state().setServerAccessKey(a.answer);
    return true;
}

void KeepAliveThread::execute()
{
    using clock = std::chrono::steady_clock;
    auto lastSuccess = clock::now();
    for (;;) {
        {
            std::lock_guard<std::mutex> l(m_lock);
            if (m_stop)
                return;
        }
        // The command channel may have found the server gone: log in again at once rather than
        // wait for our own `online` to fail, so the program does not stay offline while the
        // server answers.
        if (!m_offline && vessar::session::state().serverOffline())
            m_offline = true;
        if (m_offline) {
            if (relogin()) {
                // The shared flag must be cleared too, or the next turn would read it and go
                // offline again.
                vessar::session::state().setServerOffline(false);
                lastSuccess = clock::now();
                m_offline = false;
                continue;
            }
            if (!pause(m_timing.pause))
                return;
            continue;
        }
        if (clock::now() - lastSuccess >= m_timing.period) {
            jsonansw a;
            jsonrequest(host, port,
                        MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("online")},
                                            {QStringLiteral("uniqueid"), vessar::session::state().sessionUniqueId()},
                                            {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}}),
                        a);
            // An unknown key means the server does answer, so one login is tried at once; any
            // other error switches to offline mode.
            if (a.error.isEmpty()) {
                lastSuccess = clock::now();
            } else if (!a.error.contains(QLatin1String("unknown accesskey"))) {
                vessar::session::state().setServerOffline(true);
                m_offline = true;
            } else if (relogin()) {
                lastSuccess = clock::now();
            } else {
                vessar::session::state().setServerOffline(true);
                m_offline = true;
            }
        }
        if (!pause(m_timing.pause))
            return;
    }
}

QString FormatFileVersion(int major, int minor, int release, int build)
{
    return QStringLiteral("%1.%2.%3 сборка %4").arg(major).arg(minor).arg(release).arg(build);
}

QString GetFileVersionText(const QString& fileName)
{
    if (!fileName.isEmpty()) {
        const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // Canonical paths make a symbolic link to the program count as the program; a file that
        // does not exist gives an empty path and so no version.
        if (QFileInfo(fileName).canonicalFilePath() != own)
            return QString();
    }
    return FormatFileVersion(VESSAR_VERSION_MAJOR, VESSAR_VERSION_MINOR, VESSAR_VERSION_PATCH, VESSAR_BUILD_NUMBER);
}

} // namespace vessar::session
