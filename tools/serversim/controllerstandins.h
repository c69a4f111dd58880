#pragma once
// Controllers that are not yet part of the installation, behind the simulated server: network
// controllers that really listen on the loopback (a TCP port the server reaches them on, and a
// UDP port that answers the server's broadcast), and GSM and CAN controllers that only the server
// knows. The server side answers what the add page asks: search_ip (a task that connects to the
// typed address and, when a controller answers there, clears it and makes its fb_dvs row),
// searchabort, beep_ip, broadcastfind, broadcastchange, getgprs, getcan, addgprs (the one command
// on a plain JSON line), addcan, setmode, filldevice, deldvs, setsecureon, setsecureoff,
// getcomanswer and setgsmparam. Any of them can be made to refuse.
//
// The wire between the server and a network controller is the simulator's own: text lines on the
// TCP port ("ID?" -> "ID <id>", "RESET" -> "OK", "BEEP" -> "OK") and datagrams on the UDP port
// ("FIND" and "SET <46 characters>", each answered by the controller's 52-character line).
#include "serversim/simtypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace serversim {

class ControllerStandIns {
public:
    enum class Kind { Network, Gsm, Can };
    struct StandIn {
        QString id;                        // 12 hexadecimal digits
        Kind kind = Kind::Network;
        QString ip = QStringLiteral("127.0.0.1");
        QString mask = QStringLiteral("255.0.0.0");
        QString gateway = QStringLiteral("127.0.0.1");
        quint16 tcpPort = 0;               // 0: any free port
        QString listField2{};              // GSM: "GPRS IP"; CAN: "Порт"
        QString listField3{};              // GSM: "Время подключения"; CAN: "Шина"
        bool twoPoints = true;             // takes the two-point mode (setmode)
        bool addedNever = false;           // GSM: answers "ok" and never "added"
    };

    // Registers its commands with the server (a ServerSim) it is given.
    explicit ControllerStandIns(BehaviourHost& server);
    ~ControllerStandIns();
    ControllerStandIns(const ControllerStandIns&) = delete;
    ControllerStandIns& operator=(const ControllerStandIns&) = delete;

    // Adds a controller; a network one starts listening. Returns false when its ports cannot be taken.
    bool add(const StandIn& standIn);
    // The TCP port a network controller listens on, and where it answers now.
    quint16 tcpPort(const QString& id) const;
    quint16 udpPort(const QString& id) const;
    QString address(const QString& id) const;
    // The wire lines and datagrams a controller received, in order.
    QStringList received(const QString& id) const;

    // The command (or "*") is refused: an error reply, or for waited commands no confirmation.
    void refuse(const QString& command);
    void clearRefusals();
    // Delay of "added" after "ok" (addgprs), and the gettask polls a search stays "clearing".
    void setAddedDelayMs(int ms);
    void setClearingPolls(int polls);

    // The controllers of the demo that wait to be added: two network controllers on 127.0.0.1
    // (TCP ports 7801 and 7802, the second a single-point model), a GSM and a CAN controller.
    void addDemoStandIns();

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace serversim
