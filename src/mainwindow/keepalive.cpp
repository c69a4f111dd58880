/*
 * Makes keep-alives through a replaceable factory held in one static function object; the default
 * one wraps a KeepAliveThread in three closures.
 */
#include "mainwindow/keepalive.h"

#include "session/keepalivethread.h"
#include "session/sessionstate.h"

#include <memory>

using namespace vessar::session;

namespace vessar::mainwindow {

namespace {

// The session's keep-alive thread with the server of the session state.
KeepAlive onlineThreadKeepAlive()
{
    // The closures share ownership, so the thread object lives until the last copy of them is
    // gone. Host and port are read now, so the session state must hold them already.
    auto t = std::make_shared<KeepAliveThread>(vessar::session::state().serverHost(), vessar::session::state().serverPort());
    return {[t] { t->start(); }, [t] { t->terminate(); t->wait(); }, [t] { return t->isRunning(); }};
}

std::function<KeepAlive()>& keepAliveFactory()
{
    static std::function<KeepAlive()> f = onlineThreadKeepAlive;
    return f;
}

} // namespace

void SetKeepAliveFactory(std::function<KeepAlive()> factory)
{
    // An empty function counts as nullptr and restores the default.
    keepAliveFactory() = factory ? std::move(factory) : std::function<KeepAlive()>(onlineThreadKeepAlive);
}

KeepAlive MakeKeepAlive()
{
    return keepAliveFactory()();
}

} // namespace vessar::mainwindow
