#pragma once
// Watching the links of the main window: the lost-link hook of every database connection, the
// reconnect tick with its probe thread, the header banner, the event-link watchdog and the
// warning tick that starts the background controller check and shows its result.
//
// LinkMonitor holds the four timers (dbreconnect 5 s, offpantimer 1 s, wsconnectwd 5 s,
// warnpantimer 3 s) and their handlers; it touches no widget. The main window creates one,
// connects its signals to the header banner, the main panel, the pending-load bar and the status
// bar, and starts the timers at the documented moments. Tests call the handlers directly.
#include "platform/db/db.h"
#include "session/pendingloadbar.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>

namespace vessar::session {

class ReconnectThread;

// ---- Shut-down ------------------------------------------------------------------------------

// Set when the main window starts closing: from then on a lost link is raised like any other
// error and no recovery starts.
bool ShuttingDown();
void SetShuttingDown(bool on);

// ---- The lost-link hook ---------------------------------------------------------------------

// Every database error of every connection of the process passes here before it reaches the
// caller, on whatever thread met it. The error is never swallowed: the caller always gets it.
// A lost-link error while neither DbLost nor ShuttingDown is set sets DbLost (under
// LinkStateLock) and hands the disconnect of the main pair and the start of the dbreconnect
// timer to the user-interface thread (at once when called on it). Returns true when this error
// started the recovery; false for every other error, and for a lost link while DbLost is
// already set or the window is closing.
bool pFibErrorHandler1FIBErrorEvent(const vessar::db::DbError& error);

// Starts the recovery as a lost link does, whatever the error: for a connection that could not
// be opened at all once the main window is up (the event side), where the program goes on with
// the banner and the retries. Returns true when this call started it; false while DbLost is
// already set or the window is closing.
bool StartDbLinkRecovery();

// Runs f; a DbError thrown by it passes the hook and is thrown on.
template <class F>
decltype(auto) WithLinkHook(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const vessar::db::DbError& e) {
        pFibErrorHandler1FIBErrorEvent(e);
        throw;
    }
}

// ---- The header banner ----------------------------------------------------------------------

// What the header shows: offlinepanel with its text (visible) or header_images (not visible),
// and whether mainpanel is enabled.
struct BannerState {
    bool visible = false;
    QString text;
    bool mainPanelEnabled = true;
    bool operator==(const BannerState&) const = default;
};

// One banner tick from the current state and the two link flags.
BannerState NextBannerState(const BannerState& current, bool dbLost, bool serverOffline);

inline constexpr char kBannerBothLostText[] = "Связь с сервером и базой данных отсутствует";
inline constexpr char kBannerDbLostText[] = "Связь с базой данных отсутствует";
inline constexpr char kBannerServerLostText[] = "Связь с сервером отсутствует";

// ---- Warning flags (written by the warning check and the pending-load test) -----------------

struct WarningFlags {
    bool pendingUpdates = false;  // WarnPendingUpdates
    bool fullLoadNeeded = false;  // WarnFullLoadNeeded
    bool hasWarnings = false;     // WarnHasWarnings
    bool checkRunning = false;    // WarnCheckRunning
};

// The four flags, read in one step (they are kept in one atomic word).
WarningFlags ReadWarningFlags();
// WarnPendingUpdates and WarnFullLoadNeeded together (the pending-load test).
void SetPendingLoadFlags(bool pendingUpdates, bool fullLoadNeeded);
// The result of a warning check: three flags together.
void SetWarningCheckResult(bool pendingUpdates, bool fullLoadNeeded, bool hasWarnings);
void SetWarnFullLoadNeeded(bool on);
// Sets WarnCheckRunning unless it is set already; true when this call set it.
bool TryStartWarningCheck();
void FinishWarningCheck();
// All four back to false (a new session, tests).
void ResetWarningFlags();

// Starts the background controller check (the controller subsystem registers it; see
// devices/changequeue.h). The warning tick calls it while no check is running.
void SetWarningCheckStarter(std::function<void()> starter);

// Status-bar panel 9 while warnings exist (the status bar renders it as HTML).
inline constexpr char kWarningsLinkText[] = "<u><font color=\"clBlue\">имеются предупреждения</font></u>";

// ---- The monitor ----------------------------------------------------------------------------

struct LinkTimings {
    int reconnectMs = 5000;           // dbreconnect
    int bannerMs = 1000;              // offpantimer
    int watchdogMs = 5000;            // wsconnectwd
    int warningMs = 3000;             // warnpantimer
    int probeLimitMs = 10000;         // a probe not done by then counts as failed
    int probeConnectTimeoutSec = 9;   // the probe's connect gives up after this, so it never
                                      // holds DbConnectLock for more than the 10 s limit
};

class LinkMonitor : public QObject {
    Q_OBJECT
public:
    // How a reconnect attempt ended.
    enum class ReconnectOutcome {
        TimedOut = 0,  // the probe did not finish within probeLimitMs
        Connected = 1, // the probe and the reconnect of the main pair succeeded
        Failed = 2,
    };
    Q_ENUM(ReconnectOutcome)

    explicit LinkMonitor(LinkTimings timings = {}, QObject* parent = nullptr);
    ~LinkMonitor() override; // waits for a running probe (bounded by its connect time-out)

    // The monitor the lost-link hook reports to (the last one created that still exists).
    static LinkMonitor* current();

    // The timers, named as in the main window. dbreconnect is switched on by the hook only;
    // offpantimer and warnpantimer by the main window's show step (off at shut-down); wsconnectwd
    // when the event link opens, off when the operator stops monitoring.
    QTimer* dbreconnect() const { return m_dbreconnect; }
    QTimer* offpantimer() const { return m_offpantimer; }
    QTimer* wsconnectwd() const { return m_wsconnectwd; }
    QTimer* warnpantimer() const { return m_warnpantimer; }

    // The event link, for the watchdog: whether it is open (EventClientConnected) and the
    // operator's "Запустить мониторинг" action.
    void setEventLink(std::function<bool()> connected, std::function<void()> startMonitoring);

    // The timer handlers.
    void dbreconnectTimer();
    void offpantimerTimer();
    void wsconnectwdTimer();
    void warnpantimerTimer();

    // Where the probe connects: by default MainConnectionParams() at each tick.
    void setProbeParams(std::function<vessar::db::ConnectionParams()> source) { m_probeParams = std::move(source); }

    bool probeRunning() const { return m_probe != nullptr; }
    const BannerState& banner() const { return m_banner; }
    // Status-bar panel 9 text as the warning tick left it (empty or kWarningsLinkText).
    const QString& warningsLinkText() const { return m_warningsLink; }

    const LinkTimings& timings() const { return m_timings; }

    // Called by the hook on the user-interface thread: disconnect the main pair, switch
    // dbreconnect on.
    void linkLost();

signals:
    // The header: offlinepanel shown with text (visible) or header_images shown; mainpanel enabled.
    void bannerChanged(const QString& text, bool visible, bool mainPanelEnabled);
    // Status-bar panel 9 text and the image of panel 10 (0, or -1 for none).
    void warningsLinkChanged(const QString& panel9Text, int panel10Image);
    void dbLinkLost();
    void dbLinkRestored();
    // End of a reconnect attempt.
    void reconnectAttemptFinished(vessar::session::LinkMonitor::ReconnectOutcome outcome);

private:
    void probeFinished();
    void probeDeadline();

    LinkTimings m_timings;
    QTimer* m_dbreconnect;
    QTimer* m_offpantimer;
    QTimer* m_wsconnectwd;
    QTimer* m_warnpantimer;
    QTimer* m_probeLimit;
    ReconnectThread* m_probe = nullptr;
    bool m_probeExpired = false;
    QElapsedTimer m_probeClock;
    BannerState m_banner;
    QString m_warningsLink;
    std::function<bool()> m_eventConnected;
    std::function<void()> m_startMonitoring;
    std::function<vessar::db::ConnectionParams()> m_probeParams;
    LinkMonitor* m_previous = nullptr;
};

} // namespace vessar::session
