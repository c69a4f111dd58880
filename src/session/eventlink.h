#pragma once
// The event link and the key-capture link: the two WebSocket clients of the main window (host
// ServerHost, port EventPort, resource "/"). The event link carries the live events and the
// passage confirmation requests to the monitoring code; the key-capture link feeds the key
// numbers of unknown keys into the key batch list while the operator captures keys.
//
// Both clients live on the user-interface thread. Every notification of either link (opened, a
// text frame, closed) goes into one queue and is handled there one at a time, in arrival order,
// each completely before the next, whenever the event loop runs: also while a message box, a wait
// window or a task window is open, so the grid keeps filling and confirmation requests are
// answered in their time. The one rule: a handler is never entered inside another handler. A
// handler that opens a box or waits is not re-entered; what arrives meanwhile waits in the queue
// until it returns. Long bursts are handled in slices so the window keeps painting and taking
// input. A frame larger than kMaxLinkFrameBytes closes the link (it is reopened as after any
// loss); beyond kMaxQueuedNotifications waiting notifications further text frames are dropped.
//
// The monitoring code sets the handlers of the event frames (reciveevent, reciveconfirm) and the
// other reactions through EventLink::Hooks; the monitoring panel mirrors the button states from
// the signals. The main window's link monitor (linkrecovery.h) drives the reopen timer
// wsconnectwd once attachWatchdog() has been called; without it the link runs its own timer.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <deque>
#include <functional>

class QTimer;

namespace vessar::db { class Session; }

namespace vessar::session {

class LinkMonitor;

// ---- Frames ---------------------------------------------------------------------------------

// The largest message either link accepts; the server's frames are a few hundred bytes.
inline constexpr quint64 kMaxLinkFrameBytes = 1024 * 1024;
// The most notifications that wait in the queue while a handler waits; text frames beyond it are
// dropped (with a log line), open and close notifications are always kept.
inline constexpr int kMaxQueuedNotifications = 20000;

// The markers that tell the received frames apart (substrings of the trimmed frame text).
inline constexpr char kEventFrameMarker[] = "\"type\":\"event\"";
inline constexpr char kWelcomeFrameMarker[] = "\"answer\":\"welcome\"";
inline constexpr char kConfirmFrameMarker[] = "\"type\":\"confirm\"";

// {"command":"login","user":<OperatorLogin>,"password":<OperatorPassHash>}, members in that order.
QString EventLinkLoginFrame(const QString& login, const QString& passHash);
inline constexpr char kWaitConfirmFrame[] = "{\"command\":\"waitconfirm\"}";

// An operator of type 3 whose u_set has at least two characters and a second character other than
// "1" takes passage confirmation requests (waitconfirm is sent after every welcome).
bool TakesConfirmations(quint16 operatorType, const QString& operatorSet);

// ---- The key-capture feed -------------------------------------------------------------------
// The batch grid and its count label are filled on the window side (session/ui/capturedkeysfeed.h)
// from the link's signals.

// The key number of an event frame of the key-capture link that is not yet in the key directory,
// or an empty text when the frame adds nothing: it holds no "type":"event", is not a JSON object,
// its "key" is neither a JSON string of a decimal key number nor a whole JSON number (taken by
// its exact digits), or is 0, or the key is found by
// SELECT id FROM fb_key WHERE id=:id. Throws DbError when the look-up fails.
QString CapturedKeyOfFrame(const QString& frameText, vessar::db::Session& mainDb);

// ---- The links ------------------------------------------------------------------------------

class EventLink;

// Announces the link that becomes the main window's (EventLink::current()): a link made, or the
// current one ended and an earlier one current again (nullptr when none is left). Windows made
// before the link exists (the key batch page) follow it from here.
class CurrentEventLink : public QObject {
    Q_OBJECT
public:
    static CurrentEventLink& notifier();
signals:
    void changed(vessar::session::EventLink* link);
};

class EventLink : public QObject {
    Q_OBJECT
public:
    explicit EventLink(QObject* parent = nullptr);
    ~EventLink() override;

    // The link of the main window (the last one created that still exists), or nullptr.
    static EventLink* current();

    // What the other subsystems do on the link's behalf. Each may be left empty.
    struct Hooks {
        // A frame holding "type":"event" (MainWindow.reciveevent).
        std::function<void(const QString& frame)> reciveevent;
        // A frame holding "type":"confirm" (MainWindow.reciveconfirm).
        std::function<void(const QString& frame)> reciveconfirm;
        // After every welcome (and the waitconfirm): the photo monitor opens when its button's
        // tag is 1.
        std::function<void()> welcomed;
        // Whether the monitoring photo panel Panel55 is wider than 20 pixels (the event image
        // database is opened with the link only then).
        std::function<bool()> photoPanelShown;
        // The fire-panel poll timer unitronikmonTimer: started when the link opens, stopped when
        // it closes.
        std::function<void(bool run)> monitoringTimer;
        // The key batch timer packetkeyscapture: started when the key-capture link opens,
        // stopped when it closes.
        std::function<void(bool run)> captureTimer;
    };
    Hooks& hooks() { return m_hooks; }

    // ---- the reopen timer
    // Hands the reopen timer to the main window's link monitor (its wsconnectwd runs
    // reopenEventLink every watchdogMs while the link is not open).
    void attachWatchdog(LinkMonitor* monitor);
    // The timer in use: the monitor's, or the link's own (5000 ms unless set).
    QTimer* wsconnectwd() const;
    void setWatchdogInterval(int ms);

    // ---- the event link and the monitoring button AdvToolBarButton5
    // The operator's press. Start (image 7, not connected, nothing being reopened: a new client
    // is started) or stop (close with 1000 "bye" when connected; a lost link that the reopen
    // timer is bringing back is given up; the reopen timer stops in every case).
    void toggleMonitoring();
    // The reopen timer's call while the link is not open: a new client replaces any attempt
    // still under way.
    void reopenEventLink();
    bool EventClientConnected() const { return m_eventConnected; }
    int monitoringImage() const { return m_monitoringImage; } // 7 stopped, 8 running
    QString monitoringHint() const;
    QWebSocket* EventClient() const { return m_eventClient; }
    // Sends a text frame on the event link (the confirmation answers); false when it is not open.
    bool sendEventFrame(const QString& text);

    // The notifications, as the queue hands them over (public for tests).
    void OnEventClientOpen();
    void OnEventClientRead(const QString& text);
    void OnEventClientClose();

    // ---- the key-capture link and its button AdvToolBarButton64
    // downAfterPress: the button's down state after the operator's press.
    void toggleKeyCapture(bool downAfterPress);
    bool CaptureKeyClientConnected() const { return m_captureConnected; }
    int captureImage() const { return m_captureImage; } // 64 off, 65 on
    bool captureDown() const { return m_captureDown; }
    QString captureHint() const;
    QWebSocket* CaptureKeyClient() const { return m_captureClient; }
    // Closes the key-capture link with 1000 "bye" (the batch timer, when the page is left).
    void closeCaptureLink();

    void OnCaptureKeyClientOpen();
    void OnCaptureKeyClientRead(const QString& text);
    void OnCaptureKeyClientClose();

    // ---- shut-down: both links closed with 1000 "bye", the reopen timer stopped
    void closeAll();

    // ---- the queue
    int pendingNotifications() const { return int(m_queue.size()); }
    // Event frames handed to reciveevent so far.
    qint64 handledEventFrames() const { return m_handledEvents; }
    // The longest time one pass of the queue runs before the window gets its turn (ms).
    void setQueueSlice(int ms) { m_sliceMs = ms; }
    // Text frames dropped because the queue was full.
    qint64 droppedFrames() const { return m_droppedFrames; }
    // How long ago (ms) the notification being handled arrived; 0 outside a handler. A handler
    // that counts a wait from the frame's arrival (the confirmation window) subtracts it.
    qint64 handledNoticeAgeMs() const;
    // The monotonic clock the arrival times are read from (ms); tests put in their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void monitoringButtonChanged(int image, const QString& hint);
    void captureButtonChanged(int image, bool down, const QString& hint);
    // The operator started a capture: the batch list starts empty.
    void captureStarted();
    // The operator stopped the capture: the batch list keeps its rows and is redrawn.
    void captureStopped();
    // A key of the key-capture link that is not in the key directory.
    void keyCaptured(const QString& key);

private:
    enum class Kind { EventOpen, EventText, EventClose, CaptureOpen, CaptureText, CaptureClose };
    struct Notice {
        Kind kind;
        QString text;
        quint64 client; // the number of the client that sent it
        qint64 arrivedMs = 0;
    };

    QWebSocket* newClient(Kind open, Kind text, Kind close, quint64* number);
    void enqueue(Notice n);
    void scheduleDrain();
    void drain();
    void handle(const Notice& n);
    void setMonitoringButton(int image);
    void setCaptureButton(int image, bool down);
    void dropEventClient();
    void stopWatchdog();
    void startWatchdog();

    Hooks m_hooks;
    QPointer<QWebSocket> m_eventClient;
    QPointer<QWebSocket> m_captureClient;
    quint64 m_clientCount = 0;
    quint64 m_eventClientNo = 0;
    quint64 m_captureClientNo = 0;
    bool m_eventConnected = false;
    bool m_captureConnected = false;
    int m_monitoringImage = 7;
    int m_captureImage = 64;
    bool m_captureDown = false;

    QTimer* m_ownWatchdog;
    QPointer<LinkMonitor> m_monitor;

    std::deque<Notice> m_queue;
    bool m_draining = false;
    bool m_drainPosted = false;
    int m_sliceMs = 40;
    qint64 m_handledEvents = 0;
    qint64 m_droppedFrames = 0;
    bool m_overflowing = false;
    std::function<qint64()> m_clock;
    qint64 m_handlingArrivedMs = -1;
    QPointer<EventLink> m_previous;
};

} // namespace vessar::session
