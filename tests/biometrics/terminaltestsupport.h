#pragma once
// The simulator with its terminal side, a logged-in session and fast task timing, for the
// terminal tests of this folder.
#include "support/linkfixture.h"
#include "serversim/terminal_behaviour.h"
#include "session/taskrunner.h"

#include <memory>

namespace terminaltest {

// Turns of 2 ms, gettask every other turn, a second of the time limits lasting 200 ms (a limit
// of 10000 ms runs out after 2 s: room for the exchanges of a loaded machine).
inline vessar::session::TaskTiming fastTiming()
{
    vessar::session::TaskTiming t;
    t.startDelayMs = 0;
    t.tickMs = 2;
    t.pollEveryTicks = 2;
    t.msPerSecond = 200;
    return t;
}

// The operations ("param1") of a family's commands that reached the simulator, in order.
inline QStringList SentOperations(const serversim::ServerSim& sim, const QString& familyCommand)
{
    QStringList out;
    for (const QJsonObject& o : sim.requestsOf(familyCommand))
        out << o.value(QStringLiteral("param1")).toString();
    return out;
}

inline const QString kIp1 = QStringLiteral("10.0.0.21");
inline const QString kIp2 = QStringLiteral("10.0.0.22");

struct SimWithTerminals {
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::TerminalBehaviour> terminals;

    explicit SimWithTerminals(const std::optional<vessar::db::ConnectionParams>& mainDb = std::nullopt,
                              const std::optional<vessar::db::ConnectionParams>& imageDb = std::nullopt)
    {
        sim = linktest::startLoggedIn();
        terminals = std::make_unique<serversim::TerminalBehaviour>(*sim, mainDb, imageDb);
        serversim::SimTerminal a;
        a.ip = kIp1;
        a.port = 80;
        a.serial = QStringLiteral("SN-0001");
        terminals->addTerminal(a);
        serversim::SimTerminal b;
        b.ip = kIp2;
        b.port = 8000;
        b.kind = 2;
        b.serial = QStringLiteral("SN-0002");
        b.model = QStringLiteral("FT-340");
        terminals->addTerminal(b);
        vessar::session::SetTaskTiming(fastTiming());
    }
    ~SimWithTerminals()
    {
        terminals.reset();
        sim->stop();
        vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
        linktest::resetLink();
    }
};

} // namespace terminaltest
