#pragma once
// A simulator of the installation's server on 127.0.0.1 with a logged-in session, for the tests
// of the command channel and the task runner.
#include "serversim/serversim.h"
#include "shell/clientconfig.h"
#include "shell/convert.h"
#include "shell/gvars.h"
#include "shell/serverlink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

namespace linktest {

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
    if (!sim->start(&error))
        ADD_FAILURE() << "simulator did not start: " << error.toStdString();
    sim->addUser(kLogin, passHash(kPassword));

    gvars::ServerHost = QStringLiteral("127.0.0.1");
    gvars::ServerPort = sim->cmdPort();
    gvars::ClientIdent = clientConfig().clientIdent;
    gvars::OperatorLogin = kLogin;
    gvars::OperatorPassHash = passHash(kPassword);
    gvars::SessionUniqueId = gvars::MakeSessionUniqueId();
    gvars::SetServerOffline(false);

    jsonansw a;
    jsonrequest(gvars::ServerHost, gvars::ServerPort,
                MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("login")},
                                    {QStringLiteral("user"), gvars::OperatorLogin},
                                    {QStringLiteral("password"), gvars::OperatorPassHash},
                                    {QStringLiteral("client"), gvars::ClientIdent},
                                    {QStringLiteral("uniqueid"), gvars::SessionUniqueId}}),
                a);
    EXPECT_EQ(a.error, QString()) << "login to the simulator failed";
    gvars::SetServerAccessKey(a.answer);
    sim->clearRequests();
    return sim;
}

// Puts the channel's settings back after a test.
inline void resetLink()
{
    SetJsonRequestTimeoutMs(5000);
    gvars::SetServerOffline(false);
    gvars::SetServerAccessKey(QString());
}

} // namespace linktest
