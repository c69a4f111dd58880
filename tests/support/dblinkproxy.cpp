/*
 * Relays TCP links through a Worker object that lives on a thread of its own. The public methods
 * hand it their work with RunBlockingOn and wait for the result, so the Worker's members are
 * touched by one thread and carry no lock. Each accepted client is paired with a socket to the
 * database server, and socket signals then move the bytes in both directions through pumpOnce.
 */
#include "support/dblinkproxy.h"

#include "platform/threadhandover.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <stdexcept>

namespace testsupport {

class DbLinkProxy::Worker : public QObject {
public:
    quint16 listen()
    {
        // Made here and not in a constructor: a QObject child must be created in its parent's
        // thread, and the Worker is constructed before it moves. Port 0 lets the system pick a
        // free one.
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        return m_server->serverPort();
    }

    int resetAll()
    {
        // abort() emits disconnected at once, and that handler edits m_pairs and closes the other
        // side in an orderly way. Hence the copy, and the signals cut before either socket is
        // closed. The result counts pairs: three links give 3, though six sockets are reset.
        const auto pairs = m_pairs;
        m_pairs.clear();
        for (const Pair& p : pairs) {
            for (QTcpSocket* s : {p.client.data(), p.server.data()})
                if (s)
                    QObject::disconnect(s, nullptr, this, nullptr);
            hardClose(p.client);
            hardClose(p.server);
        }
        return static_cast<int>(pairs.size());
    }

    int links() const { return static_cast<int>(m_pairs.size()); }

    void setHeld(bool held)
    {
        m_held = held;
        if (held)
            return;
        // Bytes that arrived during the hold already had their readyRead, and no further signal is
        // certain to come for them, so both directions are pumped by hand. m_held must be false by
        // now, or pumpOnce would move nothing.
        for (const Pair& p : std::as_const(m_pairs))
            if (p.client && p.server) {
                pumpOnce(p.client, p.server);
                pumpOnce(p.server, p.client);
            }
    }

    void stop()
    {
        resetAll();
        delete m_server;
        m_server = nullptr;
    }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
    };

    // SO_LINGER with a zero timeout makes the close send an RST instead of an orderly FIN.
    static void hardClose(QTcpSocket* s)
    {
        if (!s)
            return;
        // Read before abort(), which closes the descriptor. A socket that has none yet returns -1
        // and is simply aborted.
        const qintptr fd = s->socketDescriptor();
        if (fd >= 0) {
            linger l{1, 0};
            ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        s->abort();
        s->deleteLater();
    }

    void acceptAll()
    {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied.
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            auto* server = new QTcpSocket(this);
            // The listening server owns its accepted sockets; without the new parent, deleting it
            // would delete them too.
            client->setParent(this);
            m_pairs.push_back({client, server});
            relay(client, server);
            relay(server, client);
            server->connectToHost(QHostAddress::LocalHost, 3050);
        }
    }

    // Bytes read from `from` go to `to`; an end on one side ends the other. Bytes arriving before
    // the server side is connected wait in the client socket's buffer.
    void pumpOnce(QTcpSocket* from, QTcpSocket* to)
    {
        if (!m_held && to->state() == QAbstractSocket::ConnectedState && from->bytesAvailable() > 0)
            to->write(from->readAll());
    }

    // Serves one direction, so acceptAll calls it twice with the sides swapped, before
    // connectToHost, so that the connected signal cannot be missed.
    void relay(QTcpSocket* from, QTcpSocket* to)
    {
        auto pump = [this, from, to] { pumpOnce(from, to); };
        connect(from, &QTcpSocket::readyRead, this, pump);
        connect(to, &QTcpSocket::connected, this, pump);
        connect(from, &QTcpSocket::disconnected, this, [this, from, to] {
            to->disconnectFromHost();
            m_pairs.removeIf([from](const Pair& p) { return p.client == from || p.server == from; });
            from->deleteLater();
        });
    }

    QTcpServer* m_server = nullptr;
    QVector<Pair> m_pairs;
    bool m_held = false;
};

DbLinkProxy::DbLinkProxy()
{
    // Has no parent, since moveToThread refuses an object with one.
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    vessar::platform::MarkThreadEnd(m_thread);
    m_thread.start();
    // Every call into the relay's thread waits on a lock the sanitizer sees (RunBlockingOn).
    vessar::platform::RunBlockingOn(m_worker, [this] { m_port = m_worker->listen(); });
    if (m_port == 0)
        throw std::runtime_error("the database relay cannot listen");
}

DbLinkProxy::~DbLinkProxy()
{
    // The sockets belong to the relay's thread, so they are closed and the Worker deleted there,
    // while its event loop still runs; only then may the thread quit.
    vessar::platform::RunBlockingOn(m_worker, [this] { m_worker->stop(); });
    vessar::platform::RunBlockingOn(m_worker, [this] { delete m_worker; });
    m_thread.quit();
    m_thread.wait();
    vessar::platform::TakeOver(&m_thread); // the sockets the thread deleted on its way out
}

vessar::db::ConnectionParams DbLinkProxy::through(const vessar::db::ConnectionParams& params) const
{
    vessar::db::ConnectionParams p = params;
    const int colon = p.location.indexOf(QLatin1Char(':'));
    if (colon > 0)
        p.location = p.location.left(colon) + QLatin1Char('/') + QString::number(m_port) + p.location.mid(colon);
    return p;
}

int DbLinkProxy::resetAll()
{
    int n = 0;
    vessar::platform::RunBlockingOn(m_worker, [this, &n] { n = m_worker->resetAll(); });
    return n;
}

void DbLinkProxy::setHeld(bool held)
{
    vessar::platform::RunBlockingOn(m_worker, [this, held] { m_worker->setHeld(held); });
}

void DbLinkProxy::holdFor(int ms)
{
    Worker* worker = m_worker;
    vessar::platform::RunBlockingOn(worker, [worker, ms] {
        worker->setHeld(true);
        // With the worker as context, the timer fires in the relay's thread and is dropped if the
        // worker is deleted first.
        QTimer::singleShot(ms, worker, [worker] { worker->setHeld(false); });
    });
}

int DbLinkProxy::links()
{
    int n = 0;
    vessar::platform::RunBlockingOn(m_worker, [this, &n] { n = m_worker->links(); });
    return n;
}

} // namespace testsupport
