/*
 * Runs a loopback TCP listener on a thread of its own, plays the server half of an SMTP dialogue
 * and keeps the accepted messages in memory. start() binds the socket and launches the accept
 * loop, which hands one connection at a time to session(); that reads commands line by line and
 * records a message when its DATA ends. A mutex guards the message list and the callback, while
 * the stop flag is atomic and checked between short polls, so that stop() can join the thread
 * before closing the listener. Other threads take copies of the list or sleep on the condition
 * that a new message signals.
 */
#include "serversim/smtpsink.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QWaitCondition>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace serversim {

namespace {

// Replaces one match, then searches again from the start until none is left: =?UTF-8?B?SGk=?=
// becomes Hi. Words in another charset or in the Q form stay as they are.
QString decodeWords(const QString& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = value;
    QRegularExpressionMatch m;
    while ((m = word.match(out)).hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(), QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1())));
    return out;
}

// Takes what stands between the first opening and the last closing angle bracket, or the whole
// trimmed argument when there is no such pair. Empty brackets, the null sender, give an empty
// string.
QString address(const QByteArray& arg)
{
    QByteArray a = arg.trimmed();
    const int lt = a.indexOf('<');
    const int gt = a.lastIndexOf('>');
    if (lt >= 0 && gt > lt)
        a = a.mid(lt + 1, gt - lt - 1);
    return QString::fromUtf8(a.trimmed());
}

} // namespace

QString SinkMail::body() const
{
    const int at = data.indexOf("\r\n\r\n");
    return at < 0 ? QString() : QString::fromUtf8(data.mid(at + 4));
}

QString SinkMail::header(const QString& name) const
{
    const int end = data.indexOf("\r\n\r\n");
    // Without an empty line the whole message counts as header, while body() then returns nothing.
    const QByteArray head = end < 0 ? data : data.left(end);
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && QString::fromLatin1(line.left(colon)).compare(name, Qt::CaseInsensitive) == 0)
            return decodeWords(QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    return {};
}

struct SmtpSink::Impl {
    // Guards mails and onMail, which the serving thread and the callers share; arrived waits on it
    // too.
    mutable QMutex lock;
    mutable QWaitCondition arrived;
    QList<SinkMail> mails;
    std::function<void(const SinkMail&)> onMail;
    int listener = -1;
    quint16 port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;

    void serve()
    {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            // The 100 ms limit bounds how long a stop request goes unnoticed while no client
            // connects.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            session(fd);
            ::close(fd);
        }
    }

    // One line (without CR LF); false when the peer is gone, the sink stops, or 10 s pass idle.
    bool readLine(int fd, QByteArray& buffer, QByteArray& line)
    {
        // Started once per line and not renewed by arriving chunks, so a line has 10 s in all to
        // be completed.
        QDeadlineTimer idle(10000);
        for (;;) {
            // The buffer is searched before the socket is read, because one recv() may bring
            // several lines; the rest stays for the next call.
            const int nl = buffer.indexOf('\n');
            if (nl >= 0) {
                line = buffer.left(nl);
                if (line.endsWith('\r'))
                    line.chop(1);
                buffer.remove(0, nl + 1);
                return true;
            }
            if (stopping || idle.hasExpired())
                return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, n);
        }
    }

    static void send(int fd, const char* text)
    {
        const size_t len = std::strlen(text);
        size_t sent = 0;
        while (sent < len) {
            // send() may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed peer into an error; otherwise SIGPIPE would end the process.
            const ssize_t n = ::send(fd, text + sent, len - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }

    void session(int fd)
    {
        send(fd, "220 serversim ESMTP ready\r\n");
        QByteArray buffer, line;
        SinkMail mail;
        // A flag of its own, since an empty mail.from is a legal sender and can't show whether
        // MAIL was given.
        bool haveFrom = false;
        while (readLine(fd, buffer, line)) {
            const int sp = line.indexOf(' ');
            const QByteArray verb = (sp < 0 ? line : line.left(sp)).toUpper();
            const QByteArray arg = sp < 0 ? QByteArray() : line.mid(sp + 1);
            if (verb == "EHLO") {
                send(fd, "250-serversim\r\n250-8BITMIME\r\n250 SIZE 10485760\r\n");
            } else if (verb == "HELO") {
                send(fd, "250 serversim\r\n");
            } else if (verb == "MAIL" && arg.toUpper().startsWith("FROM:")) {
                mail = SinkMail{};
                // Cutting at the first blank drops parameters such as SIZE=300 that follow the
                // address.
                mail.from = address(arg.mid(5).split(' ').value(0));
                haveFrom = true;
                send(fd, "250 OK\r\n");
            } else if (verb == "RCPT" && arg.toUpper().startsWith("TO:")) {
                if (!haveFrom) {
                    send(fd, "503 MAIL first\r\n");
                    continue;
                }
                mail.to << address(arg.mid(3));
                send(fd, "250 OK\r\n");
            } else if (verb == "DATA") {
                if (!haveFrom || mail.to.isEmpty()) {
                    send(fd, "503 RCPT first\r\n");
                    continue;
                }
                send(fd, "354 End data with <CR><LF>.<CR><LF>\r\n");
                bool ended = false;
                while (readLine(fd, buffer, line)) {
                    if (line == ".") {
                        ended = true;
                        break;
                    }
                    // The client doubles a leading dot, so "..x" is stored as ".x"; the lone dot
                    // that ends the message was tested before.
                    if (line.startsWith('.'))
                        line.remove(0, 1);
                    mail.data += line + "\r\n";
                }
                // A connection lost before the final dot drops the message: it is neither recorded
                // nor reported.
                if (!ended)
                    return;
                std::function<void(const SinkMail&)> notify;
                {
                    QMutexLocker l(&lock);
                    mails << mail;
                    // Copied under the lock but called after its release, so the callback can use
                    // mails() or clear() without deadlocking on the non-recursive mutex.
                    notify = onMail;
                    arrived.wakeAll();
                }
                if (notify)
                    notify(mail);
                haveFrom = false;
                mail = SinkMail{};
                // Sent after the message is stored and the callback has returned, so a client
                // holding this reply can rely on mails() having had it.
                send(fd, "250 OK queued\r\n");
            } else if (verb == "RSET") {
                haveFrom = false;
                mail = SinkMail{};
                send(fd, "250 OK\r\n");
            } else if (verb == "NOOP") {
                send(fd, "250 OK\r\n");
            } else if (verb == "QUIT") {
                send(fd, "221 Bye\r\n");
                return;
            } else {
                send(fd, "502 Command not implemented\r\n");
            }
        }
    }
};

SmtpSink::SmtpSink() : d(std::make_unique<Impl>()) {}

SmtpSink::~SmtpSink() { stop(); }

bool SmtpSink::start(quint16 port, QString* error)
{
    // Ends an earlier run first: assigning to a std::thread that is still joinable would terminate
    // the program. Recorded messages survive the restart.
    stop();
    d->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(d->listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (d->listener < 0 || ::bind(d->listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d->listener, 8) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        if (d->listener >= 0)
            ::close(d->listener);
        d->listener = -1;
        return false;
    }
    // Reads the bound address back, because with port 0 the system picks the number.
    socklen_t len = sizeof a;
    ::getsockname(d->listener, reinterpret_cast<sockaddr*>(&a), &len);
    d->port = ntohs(a.sin_port);
    // Must be cleared before the thread starts, or serve() would leave its loop at once after a
    // restart.
    d->stopping = false;
    d->thread = std::thread([this] { d->serve(); });
    return true;
}

// Joins before closing, so the descriptor isn't closed under the serving thread. A second call
// does nothing. It must not be called from the mail callback, which runs on the very thread being
// joined.
void SmtpSink::stop()
{
    if (d->thread.joinable()) {
        d->stopping = true;
        d->thread.join();
    }
    if (d->listener >= 0)
        ::close(d->listener);
    d->listener = -1;
}

quint16 SmtpSink::port() const { return d->port; }

QList<SinkMail> SmtpSink::mails() const
{
    QMutexLocker l(&d->lock);
    return d->mails;
}

void SmtpSink::clear()
{
    QMutexLocker l(&d->lock);
    d->mails.clear();
}

// Counts the messages held now, including those from before the call, so clear() starts the count
// anew. The loop absorbs wakeups that come before enough messages are there, and a timeout still
// checks the list once more.
bool SmtpSink::waitForMails(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker l(&d->lock);
    while (d->mails.size() < count)
        if (!d->arrived.wait(&d->lock, deadline))
            return d->mails.size() >= count;
    return true;
}

void SmtpSink::setOnMail(std::function<void(const SinkMail&)> onMail)
{
    QMutexLocker l(&d->lock);
    d->onMail = std::move(onMail);
}

} // namespace serversim
