#pragma once
// A TCP relay between the tests and the local Firebird server (127.0.0.1:3050), on a thread of its
// own so that it keeps relaying while the test thread waits inside the client library. It can
// reset every relayed link at once (an RST to both the client and the server side), as a cable
// pulled or a router restarted would; new connections are relayed again afterwards. It can also
// hold every link (the bytes wait in the relay, as with a server that has stopped answering)
// until it is told to let them through again.
#include "platform/db/db.h"

#include <QThread>

#include <memory>

namespace testsupport {

class DbLinkProxy {
public:
    DbLinkProxy();
    ~DbLinkProxy();
    DbLinkProxy(const DbLinkProxy&) = delete;
    DbLinkProxy& operator=(const DbLinkProxy&) = delete;

    quint16 port() const { return m_port; }
    // The parameters with their host ("127.0.0.1:folder") reached through the relay.
    vessar::db::ConnectionParams through(const vessar::db::ConnectionParams& params) const;
    // Resets both sides of every relayed link; returns how many links there were.
    int resetAll();
    // Links relayed right now.
    int links();
    // While held, nothing is relayed either way; on release what waited goes on.
    void setHeld(bool held);
    // Holds every link now and lets it through after `ms` (a timer of the relay's own thread, so
    // the release comes even while the test's thread waits inside the client library).
    void holdFor(int ms);

private:
    class Worker;
    QThread m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace testsupport
