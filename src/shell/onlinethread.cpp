/*
 * Keeps the server session alive from a background thread, logging in again when the key is
 * refused or the link drops, and supplies the program's version text. start() launches execute(),
 * which loops over a keep-alive request, a re-login while offline and an interruptible pause.
 * terminate() raises the stop flag and wakes the pause, and wait() joins the thread.
 */
#include "shell/onlinethread.h"

#include "shell/gvars.h"
#include "shell/serverlink.h"

#include <QCoreApplication>
#include <QFileInfo>

TOnlineThread::TOnlineThread(const QString& host_, quint16 port_) : TOnlineThread(host_, port_, Timing{}) {}

TOnlineThread::TOnlineThread(const QString& host_, quint16 port_, Timing timing)
    : host(host_), port(port_), m_timing(timing)
{
}

TOnlineThread::~TOnlineThread()
{
    // The stop request must come first, or the join would wait on an endless loop; destroying a
    // std::thread that is still joinable would end the program.
    terminate();
    wait();
}

void TOnlineThread::start()
{
    // A thread that has ended but was not joined still counts as joinable, so a restart needs
    // wait() first.
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stop = false;
    }
    m_running = true;
    m_thread = std::thread([this] {
        execute();
        m_running = false;
    });
}

void TOnlineThread::terminate()
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
}

void TOnlineThread::wait()
{
    // A thread cannot join itself, so a call from the worker returns at once.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool TOnlineThread::pause(std::chrono::milliseconds d)
{
    std::unique_lock<std::mutex> l(m_lock);
    // True when the full time has passed, false on a stop. The predicate also catches a stop
    // raised before the wait began and ignores spurious wake-ups.
    return !m_wake.wait_for(l, d, [this] { return m_stop; });
}

bool TOnlineThread::relogin()
{
    jsonansw a;
    jsonrequest(host, port,
                MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                                    {QStringLiteral("user"), gvars::OperatorLogin},
                                    {QStringLiteral("password"), gvars::OperatorPassHash},
                                    {QStringLiteral("uniqueid"), gvars::SessionUniqueId},
                                    {QStringLiteral("client"), gvars::ClientIdent}}),
                a);
    // The answer text becomes the new access key, so an empty one counts as a failed login.
    if (!a.error.isEmpty() || a.answer.isEmpty())
        return false;
    gvars::SetServerAccessKey(a.answer);
    return true;
}

void TOnlineThread::execute()
{
    using clock = std::chrono::steady_clock;
    // The start counts as a success, so unless the link is flagged offline the first request goes
    // out one full period later.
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
        if (!m_offline && gvars::ServerOffline())
            m_offline = true;
        if (m_offline) {
            if (relogin()) {
                gvars::SetServerOffline(false);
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
                                            {QStringLiteral("uniqueid"), gvars::SessionUniqueId},
                                            {QStringLiteral("accesskey"), gvars::ServerAccessKey()}}),
                        a);
            if (a.error.isEmpty()) {
                // An "unknown accesskey" error shows that the server still answers, so a new login
                // is tried first and the offline flag is raised only if that fails; other errors
                // raise it directly.
                lastSuccess = clock::now();
            } else if (!a.error.contains(QLatin1String("unknown accesskey"))) {
                gvars::SetServerOffline(true);
                m_offline = true;
            } else if (relogin()) {
                lastSuccess = clock::now();
            } else {
                gvars::SetServerOffline(true);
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
        // Only the running program's own file has a known version; another path gives an empty
        // text.
        if (QFileInfo(fileName).canonicalFilePath() != own)
            return QString();
    }
    return FormatFileVersion(VESSAR_VERSION_MAJOR, VESSAR_VERSION_MINOR, VESSAR_VERSION_PATCH, VESSAR_BUILD_NUMBER);
}
