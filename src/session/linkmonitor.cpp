#include "session/linkmonitor.h"

#include "platform/threadhandover.h"
#include "session/dbconnections.h"
#include "session/log.h"
#include "session/reconnectthread.h"
#include "session/sessionstate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace vessar::session {

// ---- Shut-down ------------------------------------------------------------------------------

namespace {
std::atomic<bool> g_shuttingDown{false};
LinkMonitor* g_monitor = nullptr; // user-interface thread only

bool onUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs f on the user-interface thread: at once when already there, else queued to it.
void runOnUiThread(std::function<void()> f)
{
    if (onUiThread()) {
        f();
        return;
    }
    vessar::platform::RunQueuedOn(QCoreApplication::instance(), std::move(f));
}
} // namespace

bool ShuttingDown() { return g_shuttingDown.load(); }
void SetShuttingDown(bool on) { g_shuttingDown.store(on); }

// ---- The lost-link hook ---------------------------------------------------------------------

bool pFibErrorHandler1FIBErrorEvent(const vessar::db::DbError& error)
{
    if (!error.lostLink())
        return false;
    return StartDbLinkRecovery();
}

bool StartDbLinkRecovery()
{
    {
        // DbLost is tested and set by one hook call at a time, so that two threads meeting the
        // lost link at once start one recovery only (DbLost itself is read and written under
        // the session state's lock).
        static std::mutex hookLock;
        std::lock_guard<std::mutex> l(hookLock);
        if (g_shuttingDown.load() || vessar::session::state().dbLost())
            return false;
        vessar::session::state().setDbLost(true);
    }
    // The main pair and the timer belong to the user-interface thread.
    runOnUiThread([] {
        if (g_monitor)
            g_monitor->linkLost();
        else
            CloseMainConnections();
    });
    return true;
}

// ---- The header banner ----------------------------------------------------------------------

BannerState NextBannerState(const BannerState& current, bool dbLost, bool serverOffline)
{
    if (!dbLost && !serverOffline) {
        if (!current.visible)
            return current;
        BannerState s = current;
        s.visible = false;
        s.mainPanelEnabled = true;
        return s;
    }
    BannerState s = current;
    s.visible = true;
    s.mainPanelEnabled = !dbLost;
    if (dbLost && serverOffline)
        s.text = QString::fromUtf8(kBannerBothLostText);
    else if (dbLost)
        s.text = QString::fromUtf8(kBannerDbLostText);
    else
        s.text = QString::fromUtf8(kBannerServerLostText);
    return s;
}

// ---- Warning flags --------------------------------------------------------------------------

namespace {
// The four flags live in one atomic word, so that every read sees them as one writer left them
// and the check's three results land together, without a lock on either side.
enum : unsigned { kPendingBit = 1, kFullLoadBit = 2, kWarningsBit = 4, kRunningBit = 8 };
std::atomic<unsigned> g_warnings{0};
std::function<void()> g_warningCheckStarter;

unsigned bitIf(bool on, unsigned bit) { return on ? bit : 0; }

// Replaces the bits of `mask` by those of `value` in one step.
void storeWarningBits(unsigned mask, unsigned value)
{
    unsigned old = g_warnings.load();
    while (!g_warnings.compare_exchange_weak(old, (old & ~mask) | (value & mask))) {
    }
}
} // namespace

WarningFlags ReadWarningFlags()
{
    const unsigned bits = g_warnings.load();
    WarningFlags f;
    f.pendingUpdates = bits & kPendingBit;
    f.fullLoadNeeded = bits & kFullLoadBit;
    f.hasWarnings = bits & kWarningsBit;
    f.checkRunning = bits & kRunningBit;
    return f;
}

void SetPendingLoadFlags(bool pendingUpdates, bool fullLoadNeeded)
{
    storeWarningBits(kPendingBit | kFullLoadBit, bitIf(pendingUpdates, kPendingBit) | bitIf(fullLoadNeeded, kFullLoadBit));
}

void SetWarningCheckResult(bool pendingUpdates, bool fullLoadNeeded, bool hasWarnings)
{
    storeWarningBits(kPendingBit | kFullLoadBit | kWarningsBit, bitIf(pendingUpdates, kPendingBit)
                         | bitIf(fullLoadNeeded, kFullLoadBit) | bitIf(hasWarnings, kWarningsBit));
}

void SetWarnFullLoadNeeded(bool on) { storeWarningBits(kFullLoadBit, bitIf(on, kFullLoadBit)); }

bool TryStartWarningCheck() { return (g_warnings.fetch_or(kRunningBit) & kRunningBit) == 0; }

void FinishWarningCheck() { g_warnings.fetch_and(~unsigned(kRunningBit)); }

void ResetWarningFlags() { g_warnings.store(0); }

void SetWarningCheckStarter(std::function<void()> starter) { g_warningCheckStarter = std::move(starter); }

// ---- The monitor ----------------------------------------------------------------------------

LinkMonitor::LinkMonitor(LinkTimings timings, QObject* parent)
    : QObject(parent), m_timings(timings)
{
    auto makeTimer = [this](int ms, const char* name) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    m_dbreconnect = makeTimer(m_timings.reconnectMs, "dbreconnect");
    m_offpantimer = makeTimer(m_timings.bannerMs, "offpantimer");
    m_wsconnectwd = makeTimer(m_timings.watchdogMs, "wsconnectwd");
    m_warnpantimer = makeTimer(m_timings.warningMs, "warnpantimer");
    m_probeLimit = new QTimer(this);
    m_probeLimit->setSingleShot(true);
    m_probeLimit->setInterval(m_timings.probeLimitMs);
    connect(m_dbreconnect, &QTimer::timeout, this, &LinkMonitor::dbreconnectTimer);
    connect(m_offpantimer, &QTimer::timeout, this, &LinkMonitor::offpantimerTimer);
    connect(m_wsconnectwd, &QTimer::timeout, this, &LinkMonitor::wsconnectwdTimer);
    connect(m_warnpantimer, &QTimer::timeout, this, &LinkMonitor::warnpantimerTimer);
    connect(m_probeLimit, &QTimer::timeout, this, &LinkMonitor::probeDeadline);
    m_previous = g_monitor;
    g_monitor = this;
}

LinkMonitor::~LinkMonitor()
{
    if (m_probe) {
        m_probe->wait();
        vessar::platform::TakeOver(m_probe);
        delete m_probe;
        m_probe = nullptr;
    }
    if (g_monitor == this)
        g_monitor = m_previous;
}

LinkMonitor* LinkMonitor::current() { return g_monitor; }

void LinkMonitor::setEventLink(std::function<bool()> connected, std::function<void()> startMonitoring)
{
    m_eventConnected = std::move(connected);
    m_startMonitoring = std::move(startMonitoring);
}

void LinkMonitor::linkLost()
{
    CloseMainConnections();
    if (ShuttingDown())
        return;
    // A probe still running ends its attempt first and switches the timer on itself.
    if (!m_probe)
        m_dbreconnect->start();
    emit dbLinkLost();
}

void LinkMonitor::dbreconnectTimer()
{
    m_dbreconnect->stop(); // no second tick while this one runs
    if (m_probe)
        return;
    if (ShuttingDown() || !vessar::session::state().dbLost())
        return;
    m_probeExpired = false;
    const vessar::db::ConnectionParams params = m_probeParams ? m_probeParams() : MainConnectionParams();
    m_probe = new ReconnectThread(params, m_timings.probeConnectTimeoutSec, m_timings.probeLimitMs);
    // The probe's end (its unlock of the connect lock too) is ordered before what this thread
    // does after wait(), the lock's destruction at exit included.
    vessar::platform::MarkThreadEnd(*m_probe);
    connect(m_probe, &QThread::finished, this, &LinkMonitor::probeFinished, Qt::QueuedConnection);
    m_probeLimit->start(m_timings.probeLimitMs);
    m_probeClock.start();
    m_probe->start();
}

void LinkMonitor::probeDeadline()
{
    // The probe did not finish in time: this attempt counts as failed. The next one starts
    // reconnectMs after the probe thread has ended.
    m_probeExpired = true;
}

void LinkMonitor::probeFinished()
{
    if (!m_probe)
        return;
    m_probeLimit->stop();
    m_probe->wait();
    vessar::platform::TakeOver(m_probe);
    // Past the limit the attempt has failed, whatever the probe found meanwhile.
    const bool expired = m_probeExpired || m_probeClock.elapsed() >= m_timings.probeLimitMs;
    const ReconnectOutcome outcome = expired ? ReconnectOutcome::TimedOut : m_probe->outcome();
    delete m_probe;
    m_probe = nullptr;

    ReconnectOutcome result = outcome;
    if (outcome == ReconnectOutcome::Connected) {
        try {
            ReconnectMainConnections(std::chrono::milliseconds(m_timings.probeLimitMs));
            vessar::session::state().setDbLost(false);
        } catch (const vessar::db::DbError& e) {
            // The probe got through but the pair did not: the next tick tries again.
            qCWarning(lcSession) << "reconnect of the main connections failed:" << e.message();
            result = ReconnectOutcome::Failed;
        }
    }
    if (result != ReconnectOutcome::Connected && !ShuttingDown())
        m_dbreconnect->start();
    emit reconnectAttemptFinished(result);
    if (result == ReconnectOutcome::Connected)
        emit dbLinkRestored();
}

void LinkMonitor::offpantimerTimer()
{
    const bool dbLost = vessar::session::state().dbLost();
    const bool serverOffline = vessar::session::state().serverOffline();
    const BannerState next = NextBannerState(m_banner, dbLost, serverOffline);
    if (next == m_banner)
        return;
    m_banner = next;
    emit bannerChanged(m_banner.text, m_banner.visible, m_banner.mainPanelEnabled);
}

void LinkMonitor::wsconnectwdTimer()
{
    if (m_eventConnected && !m_eventConnected() && m_startMonitoring)
        m_startMonitoring();
}

void LinkMonitor::warnpantimerTimer()
{
    const WarningFlags f = ReadWarningFlags();
    PendingLoadBar& bar = PendingLoadBar::instance();
    if (f.pendingUpdates) {
        bar.setBarVisible(true);
        bar.setButtonVisible(f.fullLoadNeeded);
    } else {
        bar.setBarVisible(false);
    }
    if (f.hasWarnings) {
        if (m_warningsLink.isEmpty()) {
            m_warningsLink = QString::fromUtf8(kWarningsLinkText);
            emit warningsLinkChanged(m_warningsLink, 0);
        }
    } else if (!m_warningsLink.isEmpty()) {
        m_warningsLink.clear();
        emit warningsLinkChanged(QString(), -1);
    }
    if (!f.checkRunning && g_warningCheckStarter)
        g_warningCheckStarter();
}

} // namespace vessar::session
