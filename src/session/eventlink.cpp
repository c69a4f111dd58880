/*
 * Runs two WebSocket clients to the server's event port, one for live events and one for key
 * capture. Their signals do no work themselves: each becomes a notice carrying its client's number
 * in one shared queue, which a pass posted to the event loop empties in time slices. The open,
 * read and close handlers called from there keep the connected flags, copy them to the session
 * state and call the owner's hooks. A timer started once the event link has opened brings it back
 * after a loss; the capture link has no such timer.
 */
#include "session/eventlink.h"

#include "platform/db/operatorerror.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/framemembers.h"
#include "session/linkmonitor.h"
#include "session/log.h"
#include "session/sessionstate.h"
#include "session/servercommands.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QJsonDocument>
#include <tuple>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

using vessar::text::ConversionError;
using vessar::text::TextToUid;
namespace vessar::session {

namespace {

// The link made last. The constructor saves the one before it in m_previous, and the destructor
// puts that one back.
EventLink* g_current = nullptr;

const char kStartMonitoringHint[] = "Запустить мониторинг";
const char kStopMonitoringHint[] = "Остановить мониторинг";
const char kStartCaptureHint[] = "Начать захват ключей";
const char kStopCaptureHint[] = "Остановить захват ключей";

// Built anew for each open, so a changed host or port in the session state counts from the next
// attempt.
QUrl linkUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(vessar::session::state().serverHost());
    url.setPort(vessar::session::state().eventPort());
    url.setPath(QStringLiteral("/"));
    return url;
}

} // namespace

// ---- Frames ---------------------------------------------------------------------------------

QString EventLinkLoginFrame(const QString& login, const QString& passHash)
{
    return MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                               {QStringLiteral("user"), login},
                               {QStringLiteral("password"), passHash}});
}

// The second character of the set decides for operator type 3: "10" gives true, "11" gives false,
// and "1" is too short and gives false.
bool TakesConfirmations(quint16 operatorType, const QString& operatorSet)
{
    return operatorType == 3 && operatorSet.size() >= 2 && operatorSet.at(1) != QLatin1Char('1');
}

// ---- The key-capture feed -------------------------------------------------------------------

QString CapturedKeyOfFrame(const QString& frameText, vessar::db::Session& mainDb)
{
    const QString text = frameText.trimmed();
    // A plain text search, which spares the JSON parse for frames of other kinds.
    if (!text.contains(QLatin1String(kEventFrameMarker)))
        return {};
    const std::optional<FrameMembers> members = FrameMembers::parse(text);
    if (!members)
        return {};
    const QJsonValue v = members->value("key");
    QString key;
    qint64 uid = 0;
    try {
        // A key sent as a bare JSON number is taken by its digits: a double would round it.
        key = v.isString() ? v.toString() : v.isDouble() ? members->numberText("key") : QStringLiteral("0");
        // A missing key, or one that is neither text nor number, was turned into "0" above and
        // counts as no key.
        if (key == QLatin1String("0"))
            return {};
        uid = TextToUid(key);
    } catch (const ConversionError& e) {
        qCWarning(lcSession) << "captured key unreadable, the frame adds nothing:" << e.what();
        return {}; // not a key number: nothing to capture
    }
    if (uid == 0)
        return {};
    // A DbError from this query is not caught here; the caller has to handle it.
    const vessar::db::Result r = DbQuery(mainDb, QStringLiteral("SELECT id FROM fb_key WHERE id=:id"), {{"id", uid}});
    // A key that already has a row in fb_key is not reported. A new one is returned as the frame
    // wrote it, not as the converted number.
    return r.isEmpty() ? key : QString();
}

// ---- EventLink ------------------------------------------------------------------------------

EventLink::EventLink(QObject* parent) : QObject(parent)
{
    // Used only while no monitor is attached; wsconnectwd() chooses between this timer and the
    // monitor's.
    m_ownWatchdog = new QTimer(this);
    m_ownWatchdog->setObjectName(QStringLiteral("wsconnectwd"));
    m_ownWatchdog->setInterval(5000);
    // The timer also runs while the link is up; such a tick does nothing.
    connect(m_ownWatchdog, &QTimer::timeout, this, [this] {
        if (!m_eventConnected)
            reopenEventLink();
    });
    // The static timer starts at the first call and is shared by all links, so arrival times and
    // ages count from the same origin.
    m_clock = [] {
        static QElapsedTimer monotonic = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return monotonic.elapsed();
    };
    m_previous = g_current;
    g_current = this;
    emit CurrentEventLink::notifier().changed(this);
}

EventLink::~EventLink()
{
    // The callbacks set in attachWatchdog hold this object's pointer and must not be called once
    // it is gone.
    if (m_monitor)
        m_monitor->setEventLink({}, {});
    for (QWebSocket* c : {m_eventClient.data(), m_captureClient.data()}) {
        if (c) {
            // Disconnected before the abort, so that the socket's closing queues no notice on an
            // object being destroyed. The sockets are children of this object and are freed with
            // it.
            c->disconnect(this);
            c->abort();
        }
    }
    // The close handlers will not run any more, so the session state is put right here.
    if (m_eventConnected)
        vessar::session::state().setEventClientConnected(false);
    if (m_captureConnected)
        vessar::session::state().setCaptureKeyClientConnected(false);
    if (g_current == this) {
        g_current = m_previous;
        emit CurrentEventLink::notifier().changed(g_current);
    }
}

EventLink* EventLink::current() { return g_current; }

// One object that outlives the single links: a listener connects to it once and is told whenever
// the current link changes.
CurrentEventLink& CurrentEventLink::notifier()
{
    static CurrentEventLink n;
    return n;
}

// ---- the reopen timer ----

void EventLink::attachWatchdog(LinkMonitor* monitor)
{
    // Changing m_monitor changes the timer that wsconnectwd() returns. The old one must therefore
    // be stopped before the assignment and the new one started after it, or the old timer would go
    // on ticking.
    const bool running = wsconnectwd()->isActive();
    stopWatchdog();
    m_monitor = monitor;
    if (monitor)
        monitor->setEventLink([this] { return m_eventConnected; }, [this] { reopenEventLink(); });
    if (running)
        startWatchdog();
}

QTimer* EventLink::wsconnectwd() const { return m_monitor ? m_monitor->wsconnectwd() : m_ownWatchdog; }

// Sets the timer in use at the moment; attachWatchdog carries over whether the timer runs, but not
// its interval.
void EventLink::setWatchdogInterval(int ms) { wsconnectwd()->setInterval(ms); }

void EventLink::stopWatchdog() { wsconnectwd()->stop(); }
void EventLink::startWatchdog() { wsconnectwd()->start(); }

// ---- the event link ----

QString EventLink::monitoringHint() const
{
    // Image 8 is set when the link opens and 7 when it closes, so the hint names what the next
    // press does.
    return QString::fromUtf8(m_monitoringImage == 8 ? kStopMonitoringHint : kStartMonitoringHint);
}

void EventLink::setMonitoringButton(int image)
{
    m_monitoringImage = image;
    emit monitoringButtonChanged(image, monitoringHint());
}

QWebSocket* EventLink::newClient(Kind open, Kind text, Kind close, quint64* number)
{
    // Both links draw from one counter, so no number belongs to an event client and a capture
    // client at once.
    const quint64 no = ++m_clientCount;
    *number = no;
    auto* c = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    // A message above the limit makes the socket close the link with CloseCodeTooMuchData, which
    // the disconnected handler below logs.
    c->setMaxAllowedIncomingMessageSize(kMaxLinkFrameBytes);
    c->setMaxAllowedIncomingFrameSize(kMaxLinkFrameBytes);
    // The signals only queue. The handlers run later from drain(), so a frame that arrives while a
    // handler waits in a nested event loop does not interrupt it.
    connect(c, &QWebSocket::connected, this, [this, no, open] { enqueue({open, {}, no}); });
    connect(c, &QWebSocket::textMessageReceived, this, [this, no, text](const QString& t) { enqueue({text, t, no}); });
    connect(c, &QWebSocket::disconnected, this, [this, no, close, c] {
        if (c->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            qCWarning(lcSession) << "link closed: a message exceeded" << kMaxLinkFrameBytes << "bytes";
        enqueue({close, {}, no});
    });
    return c;
}

void EventLink::toggleMonitoring()
{
    // With image 7 and no link, a press either gives up a reopening under way or starts a new
    // attempt. In the other cases it ends the link.
    if (m_monitoringImage == 7 && !m_eventConnected) {
        if (wsconnectwd()->isActive()) {
            // The link was lost and the reopen timer is bringing it back: the operator stops
            // monitoring, so the reopening ends and an attempt under way is dropped. The next
            // press opens a new link.
            dropEventClient();
            stopWatchdog();
            return;
        }
        // The reopen timer is not started here but in OnEventClientOpen, so the press itself makes
        // a single attempt.
        reopenEventLink();
        return;
    }
    if (m_eventConnected && m_eventClient)
        m_eventClient->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("bye"));
    // Without this the timer would bring back the link the operator has just closed. The flag and
    // the button change later, when the close notice is handled.
    stopWatchdog();
}

// Shared by the button, the own timer and the monitor. It returns before the link is up; success
// arrives as an EventOpen notice.
void EventLink::reopenEventLink()
{
    if (m_eventConnected)
        return;
    // A client still trying to connect is replaced by the new one.
    dropEventClient();
    // Also overwrites m_eventClientNo, which makes open and close notices of the former client
    // stale.
    m_eventClient = newClient(Kind::EventOpen, Kind::EventText, Kind::EventClose, &m_eventClientNo);
    m_eventClient->open(linkUrl());
}

// Both callers come here only while m_eventConnected is false, so there is no connected state to
// undo.
void EventLink::dropEventClient()
{
    if (QWebSocket* old = m_eventClient) {
        // First of the three, so that the abort's disconnected signal is not queued as a close.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_eventClient = nullptr;
}

// True means that the frame was handed to the socket, not that the server has received it.
bool EventLink::sendEventFrame(const QString& text)
{
    if (!m_eventConnected || !m_eventClient)
        return false;
    m_eventClient->sendTextMessage(text);
    return true;
}

void EventLink::OnEventClientOpen()
{
    // 1. The event-side connections.
    CreateEventsDB();
    // An unset hook counts as a hidden panel, and the image connection is then not opened.
    if (m_hooks.photoPanelShown && m_hooks.photoPanelShown())
        CreateEventsGDB();
    // 2.
    m_eventConnected = true;
    // Reached even if the event database could not be opened: the link counts as up, and
    // EventDatabase() may be null while events come in.
    vessar::session::state().setEventClientConnected(true);
    // 3.
    if (m_hooks.monitoringTimer)
        m_hooks.monitoringTimer(true);
    // 4.
    startWatchdog();
    setMonitoringButton(8);
    // 5.
    if (m_eventClient)
        m_eventClient->sendTextMessage(std::apply(EventLinkLoginFrame, vessar::session::state().operatorCredentials()));
}

void EventLink::OnEventClientRead(const QString& frame)
{
    // The markers are tried in a fixed order and the first one found decides; a frame with none of
    // them is ignored.
    const QString text = frame.trimmed();
    if (text.contains(QLatin1String(kEventFrameMarker))) {
        // Counted whether or not a reciveevent hook is set.
        ++m_handledEvents;
        if (m_hooks.reciveevent)
            m_hooks.reciveevent(text);
    } else if (text.contains(QLatin1String(kWelcomeFrameMarker))) {
        // Confirmation frames are asked for only after the server's welcome, and only for an
        // operator who takes them.
        if (TakesConfirmations(vessar::session::state().operatorType(), vessar::session::state().operatorSet()) && m_eventClient)
            m_eventClient->sendTextMessage(QString::fromLatin1(kWaitConfirmFrame));
        if (m_hooks.welcomed)
            m_hooks.welcomed();
    } else if (text.contains(QLatin1String(kConfirmFrameMarker))) {
        if (m_hooks.reciveconfirm)
            m_hooks.reciveconfirm(text);
    }
}

void EventLink::OnEventClientClose()
{
    if (EventDatabase())
        CloseEventsDB();
    if (EventImageDatabase())
        CloseEventsGDB();
    m_eventConnected = false;
    vessar::session::state().setEventClientConnected(false);
    if (m_hooks.monitoringTimer)
        m_hooks.monitoringTimer(false);
    // After a deliberate stop toggleMonitoring has already stopped the timer, so the link stays
    // closed.
    setMonitoringButton(7);
    // The reopen timer keeps running: a link lost after it was open is opened again.
}

// ---- the key-capture link ----

QString EventLink::captureHint() const
{
    return QString::fromUtf8(m_captureImage == 65 ? kStopCaptureHint : kStartCaptureHint);
}

void EventLink::setCaptureButton(int image, bool down)
{
    m_captureImage = image;
    m_captureDown = down;
    emit captureButtonChanged(image, down, captureHint());
}

// The argument is the button's state after the press: down starts a new capture client, up closes
// the present one.
void EventLink::toggleKeyCapture(bool downAfterPress)
{
    if (downAfterPress) {
        emit captureStarted();
        setCaptureButton(m_captureImage, false); // the open notification puts it down
        // A former client is cut off without a close notice, so its end cannot release the button
        // while the new one connects.
        if (QWebSocket* old = m_captureClient) {
            old->disconnect(this);
            old->abort();
            old->deleteLater();
        }
        m_captureClient = newClient(Kind::CaptureOpen, Kind::CaptureText, Kind::CaptureClose, &m_captureClientNo);
        m_captureClient->open(linkUrl());
        return;
    }
    // captureStopped goes out at once, whereas the button image and m_captureConnected wait for
    // the close notice.
    closeCaptureLink();
    emit captureStopped();
}

void EventLink::closeCaptureLink()
{
    if (m_captureConnected && m_captureClient)
        m_captureClient->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("bye"));
}

void EventLink::OnCaptureKeyClientOpen()
{
    setCaptureButton(65, true);
    if (m_hooks.captureTimer)
        m_hooks.captureTimer(true);
    m_captureConnected = true;
    vessar::session::state().setCaptureKeyClientConnected(true);
    // operatorCredentials gives login and password hash as one tuple, which std::apply spreads
    // over the two parameters of the frame function.
    if (m_captureClient)
        m_captureClient->sendTextMessage(std::apply(EventLinkLoginFrame, vessar::session::state().operatorCredentials()));
}

// Nothing reopens this link; capture goes on only after another press.
void EventLink::OnCaptureKeyClientClose()
{
    setCaptureButton(64, false);
    if (m_hooks.captureTimer)
        m_hooks.captureTimer(false);
    m_captureConnected = false;
    vessar::session::state().setCaptureKeyClientConnected(false);
}

void EventLink::OnCaptureKeyClientRead(const QString& text)
{
    QString key;
    try {
        // pFIBDatabase1 belongs to the user-interface thread, so this object has to live there.
        // The DbError is caught here because handle() would only log it.
        key = CapturedKeyOfFrame(text, pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        // The frame is lost; the operator sees the database's error.
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Считанный ключ не принят, ничего не изменено")),
                            QStringLiteral("Ошибка"), vessar::ui::Icon::Critical);
        return;
    }
    // An empty key covers frames of other kinds, unreadable or zero keys and keys already in
    // fb_key.
    if (!key.isEmpty())
        emit keyCaptured(key);
}

// ---- shut-down ----

void EventLink::closeAll()
{
    // Stopped before the links are closed, so that no tick opens the event link again.
    stopWatchdog();
    if (m_eventConnected && m_eventClient)
        m_eventClient->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("bye"));
    closeCaptureLink();
    // The program may end before the event loop runs again: the close frames go out now.
    for (QWebSocket* c : {m_eventClient.data(), m_captureClient.data()})
        if (c)
            c->flush();
}

// ---- the queue ----

void EventLink::enqueue(Notice n)
{
    // Only text frames can be refused; a lost open or close would leave the flags and buttons
    // wrong.
    const bool textFrame = n.kind == Kind::EventText || n.kind == Kind::CaptureText;
    if (textFrame && int(m_queue.size()) >= kMaxQueuedNotifications) {
        // A handler has been waiting long (a box nobody answers): the queue must not grow
        // without end. Open and close notifications are still taken, so the links' state holds.
        ++m_droppedFrames;
        if (!m_overflowing)
            qCWarning(lcSession) << "link queue full at" << kMaxQueuedNotifications << "notifications: frames are dropped";
        m_overflowing = true;
        return;
    }
    // The all-clear waits until the queue is under half full, so a queue hovering at the limit
    // does not log each time it crosses it. With a limit of 1000, frames are taken again from 999
    // down, but this line is logged only at 499 or fewer.
    if (m_overflowing && int(m_queue.size()) < kMaxQueuedNotifications / 2) {
        qCWarning(lcSession) << "link queue has room again;" << m_droppedFrames << "frames dropped so far";
        m_overflowing = false;
    }
    // Stamped on arrival, so the age includes the time spent in the queue.
    n.arrivedMs = m_clock();
    m_queue.push_back(std::move(n));
    scheduleDrain();
}

qint64 EventLink::handledNoticeAgeMs() const
{
    // A negative time means that no notice is being handled, which gives 0. A notice that arrived
    // at 2000 and is asked about at 2350 is 350 ms old.
    return m_handlingArrivedMs < 0 ? 0 : std::max<qint64>(0, m_clock() - m_handlingArrivedMs);
}

void EventLink::scheduleDrain()
{
    // One posted pass is enough, as it works through the whole queue.
    if (m_drainPosted)
        return;
    m_drainPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so that notices arriving during it, or a slice that runs
            // out, can post the next one.
            m_drainPosted = false;
            drain();
        },
        Qt::QueuedConnection);
}

void EventLink::drain()
{
    // A second pass inside a waiting handler would handle later frames before the earlier one is
    // finished.
    if (m_draining)
        return; // a handler waits in a nested loop; the pass that runs it goes on afterwards
    m_draining = true;
    QElapsedTimer slice;
    slice.start();
    while (!m_queue.empty()) {
        // Tested before a notice is taken, so the rest stays queued in order. A single slow
        // handler can still run past the slice.
        if (slice.elapsed() >= m_sliceMs) {
            scheduleDrain(); // let the window paint and take input first
            break;
        }
        const Notice n = std::move(m_queue.front());
        m_queue.pop_front();
        m_handlingArrivedMs = n.arrivedMs;
        // No exception leaves handle(), so the age mark and m_draining are reset after a failed
        // handler too; a flag left set would stop the queue for good.
        handle(n);
        m_handlingArrivedMs = -1;
    }
    m_draining = false;
}

void EventLink::handle(const Notice& n)
{
    // Open and close notifications of a client that was replaced meanwhile are stale.
    const bool fromEvent = n.client == m_eventClientNo;
    // Each link compares with its own latest number, which newClient stored when the client was
    // made.
    const bool fromCapture = n.client == m_captureClientNo;
    try {
        switch (n.kind) {
        case Kind::EventOpen:
            if (fromEvent)
                OnEventClientOpen();
            break;
        // Text is handled whichever client sent it, so frames queued before a client was replaced
        // are not lost.
        case Kind::EventText:
            OnEventClientRead(n.text);
            break;
        case Kind::EventClose:
            // A client that never opened has nothing to close.
            if (fromEvent && m_eventConnected)
                OnEventClientClose();
            break;
        case Kind::CaptureOpen:
            if (fromCapture)
                OnCaptureKeyClientOpen();
            break;
        case Kind::CaptureText:
            OnCaptureKeyClientRead(n.text);
            break;
        // As with the event link, a capture client that never opened changes nothing by closing.
        case Kind::CaptureClose:
            if (fromCapture && m_captureConnected)
                OnCaptureKeyClientClose();
            break;
        }
    } catch (const std::exception& e) {
        // An error while a frame is handled ends that frame only; the next one is handled as usual.
        qCWarning(lcSession) << "link notification dropped:" << e.what();
    } catch (...) {
        // Same; this runs from the event loop, where an escaping exception would end the program.
        qCWarning(lcSession) << "link notification dropped after an unknown exception";
    }
}

} // namespace vessar::session
