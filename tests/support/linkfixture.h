/*
 * Starts a simulator, points the process-wide session state at it and logs in with a real login
 * command over the channel under test. The answer becomes the session's access key, which
 * completes the login. The caller owns the returned simulator and must keep it alive while the
 * session talks to it; resetLink then clears what a test may have changed.
 */
#pragma once
// A simulator of the installation's server on 127.0.0.1 with a logged-in session, for the tests
// of the command channel and the task runner.
#include "serversim/serversim.h"
#include "session/clientconfig.h"
#include "platform/crypto/digests.h"
#include "session/sessionstate.h"
#include "session/servercommands.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

using vessar::crypto::Md5DigestToHex;
using vessar::crypto::Md5OfText;

namespace linktest {

using namespace vessar::session;

// startLoggedIn gives this account both to the simulator and to the session, so the two sides
// agree.
inline const QString kLogin = QStringLiteral("Oper");
inline const QString kPassword = QStringLiteral("secret");

inline QString passHash(const QString& password) { return Md5DigestToHex(Md5OfText(password)); }

// Starts a simulator (serving `dbLocation` when given), points the session at it and logs in.
inline std::unique_ptr<serversim::ServerSim> startLoggedIn(const QString& dbLocation = {},
                                                           const QString& dbPassword = {})
{
    serversim::Options o;
    o.dbLocation = dbLocation;
    o.dbPassword = dbPassword;
    auto sim = std::make_unique<serversim::ServerSim>(o);
    QString error;
    // Failures here and at the login are recorded without leaving the function, so a returned
    // simulator does not prove that the login succeeded.
    if (!sim->start(&error))
        ADD_FAILURE() << "simulator did not start: " << error.toStdString();
    // The user must exist before the login request below is sent.
    sim->addUser(kLogin, passHash(kPassword));

    vessar::session::state().setServerHost(QStringLiteral("127.0.0.1"));
    vessar::session::state().setServerPort(sim->cmdPort());
    vessar::session::state().setClientIdent(clientConfig().clientIdent);
    vessar::session::state().setOperatorLogin(kLogin);
    vessar::session::state().setOperatorPassHash(passHash(kPassword));
    vessar::session::state().setSessionUniqueId(vessar::session::MakeSessionUniqueId());
    vessar::session::state().setServerOffline(false);

    jsonansw a;
    jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(),
                MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                                    {QStringLiteral("user"), vessar::session::state().operatorLogin()},
                                    {QStringLiteral("password"), vessar::session::state().operatorPassHash()},
                                    {QStringLiteral("client"), vessar::session::state().clientIdent()},
                                    {QStringLiteral("uniqueid"), vessar::session::state().sessionUniqueId()}}),
                a);
    EXPECT_EQ(a.error, QString()) << "login to the simulator failed";
    vessar::session::state().setServerAccessKey(a.answer);
    // Forgets the login itself, so a test finds only its own requests recorded.
    sim->clearRequests();
    return sim;
}

// Puts the channel's settings back after a test.
inline void resetLink()
{
    // Host, port and operator stay as they were; the next startLoggedIn overwrites them.
    SetJsonRequestTimeoutMs(5000);
    vessar::session::state().setServerOffline(false);
    vessar::session::state().setServerAccessKey(QString());
}

} // namespace linktest
