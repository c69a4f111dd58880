/*
 * Sends one command line over a new TCP connection and gathers the reply, driven by socket signals
 * and a single timer. The steps go from connecting to waiting for "ok" to reading, and each step
 * restarts the timer with its own limit. Success, a refusal, a socket error and a timeout all end
 * in finish(), which drops the socket and emits the outcome.
 */
#include "integration/unitronikclient.h"

#include "integration/log.h"

#include <QTcpSocket>
#include <QTimer>

namespace vessar::integration {

namespace {

// Shared by all clients; a change takes effect the next time a step starts its timer, not for a
// wait already under way.
UnitronikClient::Timing g_timing;

QString socketErrorText(const QTcpSocket& s)
{
    switch (s.error()) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("сервер отказал в соединении");
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("сервер закрыл соединение");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("сервер не найден");
    case QAbstractSocket::NetworkError: return QStringLiteral("сеть недоступна");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("сервер не отвечает");
    default: return s.errorString();
    }
}

} // namespace

UnitronikClient::Timing UnitronikClient::timing() { return g_timing; }
void UnitronikClient::setTiming(const Timing& t) { g_timing = t; }

UnitronikClient::UnitronikClient(QObject* parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    // Single shot, because it is the deadline of the current step; starting it again replaces the
    // previous deadline.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &UnitronikClient::onStepTimeout);
}

UnitronikClient::~UnitronikClient()
{
    if (m_socket)
        m_socket->abort();
}

void UnitronikClient::run(const QString& host, quint16 port, const QString& line, Kind kind)
{
    // A call made during a running command is ignored: its line is not queued and it gets no
    // finished() of its own.
    if (m_running)
        return;
    m_running = true;
    m_line = line;
    m_kind = kind;
    m_listOpen = false;
    m_text.clear();
    m_step = Step::Connecting;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &UnitronikClient::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &UnitronikClient::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &UnitronikClient::onSocketError);
    m_timer->start(g_timing.lineMs);
    qCDebug(lcIntegration) << "fire panel command" << line << "to" << host << port;
    m_socket->connectToHost(host, port);
}

void UnitronikClient::onConnected()
{
    m_step = Step::WaitingOk;
    m_timer->start(g_timing.lineMs);
    m_socket->write(m_line.toUtf8() + "\r\n");
}

void UnitronikClient::onReadyRead()
{
    // onLine() may finish the command and clear m_socket, so both are checked again before each
    // line. An incomplete line stays in the socket's buffer until its line break arrives.
    while (m_running && m_socket && m_socket->canReadLine()) {
        QString line = QString::fromUtf8(m_socket->readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        onLine(line);
    }
}

void UnitronikClient::onLine(const QString& line)
{
    if (m_step == Step::WaitingOk) {
        // The match is exact, so any other first line, even an empty one, ends the command as an
        // error that quotes it.
        if (line != QLatin1String("ok")) {
            finish(QStringLiteral("ОШИБКА: ") + line);
            return;
        }
        m_step = Step::Reading;
        // Started once for the whole reading step; arriving list lines do not extend it.
        m_timer->start(m_kind == Kind::List ? g_timing.listMs : g_timing.answerMs);
        return;
    }
    if (m_step != Step::Reading || line.isEmpty())
        return;
    if (m_kind == Kind::Answer) {
        m_text = line;
        finish({});
        return;
    }
    // The lines "*", "a", "b", "*" open the list, collect "ab", close it and finish. Two "*" with
    // nothing between leave the text empty, so reading goes on until the timeout.
    if (line == QLatin1String("*")) {
        m_listOpen = !m_listOpen;
    } else {
        m_text += line; // the list's lines join without a separator
    }
    // Done once text was collected and the list is closed again (or never opened).
    if (!m_text.isEmpty() && !m_listOpen)
        finish({});
}

void UnitronikClient::onSocketError()
{
    if (!m_running)
        return;
    // Lines the server wrote before it closed still count.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        onReadyRead();
    if (!m_running)
        return;
    finish(QStringLiteral("ОШИБКА: ") + socketErrorText(*m_socket));
}

void UnitronikClient::onStepTimeout()
{
    switch (m_step) {
    case Step::Connecting: finish(QStringLiteral("ОШИБКА: сервер не отвечает")); return;
    case Step::WaitingOk: finish(QStringLiteral("ОШИБКА: сервер не подтвердил команду")); return;
    case Step::Reading:
        // The time is up: what came so far is the result (an empty one is reported by the caller).
        finish({});
        return;
    case Step::Idle: return;
    }
}

void UnitronikClient::finish(const QString& error)
{
    if (!m_running)
        return;
    m_running = false;
    m_step = Step::Idle;
    m_timer->stop();
    if (m_socket) {
        // Disconnected first so that abort() cannot call back into this object. deleteLater() is
        // needed because finish() can run inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (!error.isEmpty())
        qCWarning(lcIntegration) << "fire panel command" << m_line << "failed:" << error;
    Outcome out;
    out.error = error;
    // A failure drops text collected so far; a reading timeout passes no error and therefore keeps
    // it.
    out.text = error.isEmpty() ? m_text : QString();
    emit finished(out);
}

} // namespace vessar::integration
