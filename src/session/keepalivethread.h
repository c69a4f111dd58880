#pragma once
// Keep-alive of the server session: `online` every 10 seconds; a new login at once when the
// server has forgotten the access key; offline mode (ServerOffline set) with a new login about
// once a second until the server takes it. Also the program's version text.
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vessar::session {

class KeepAliveThread {
public:
    struct Timing {
        std::chrono::milliseconds period{10000}; // between two `online` requests
        std::chrono::milliseconds pause{1000};   // one turn of the loop; also between login attempts
    };

    // host and port: normally vessar::session::state().serverHost() and vessar::session::state().serverPort() when the thread is made.
    KeepAliveThread(const QString& host, quint16 port);
    KeepAliveThread(const QString& host, quint16 port, Timing timing);
    ~KeepAliveThread(); // asks the thread to end and waits for it
    KeepAliveThread(const KeepAliveThread&) = delete;
    KeepAliveThread& operator=(const KeepAliveThread&) = delete;

    void start();
    // Asks the thread to end; it ends within the request it may be making.
    void terminate();
    // Waits until the thread has ended.
    void wait();
    bool isRunning() const { return m_running.load(); }
    // The thread's own mode: true while it tries to log in again.
    bool offlineMode() const { return m_offline.load(); }

    const QString host;
    const quint16 port;

private:
    void execute();
    bool relogin();
    // Sleeps d or until terminate(); false when asked to end.
    bool pause(std::chrono::milliseconds d);

    Timing m_timing;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_offline{false};
};

// major "." minor "." release " сборка " build.
QString FormatFileVersion(int major, int minor, int release, int build);
// The version text of a program file: for this program (an empty name or its own file) the
// version it was built with; empty for any other file (Linux programs carry no version resource).
QString GetFileVersionText(const QString& fileName = QString());

} // namespace vessar::session
