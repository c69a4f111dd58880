#pragma once
// Databases for the Dahua tests: with or without the server-made objects (change queue, sync
// logs, LAST_UPD_ID), the people, keys and access rows of the terminal fixture, two Dahua
// terminals on the first controller and a face for each of the first two people (only the first
// marked for access); the simulator with its Dahua side on those databases.
#include "support/fbfixture.h"
#include "support/linkfixture.h"
#include "serversim/dahua_behaviour.h"
#include "serversim/terminal_behaviour.h"
#include "session/taskrunner.h"
#include "terminalfixture.h"
#include "terminaltestsupport.h"

#include "platform/db/db.h"

#include <memory>

namespace dahuatest {

inline const QString kDahuaIp1 = QStringLiteral("10.0.1.31");
inline const QString kDahuaIp2 = QStringLiteral("10.0.1.32");
inline constexpr int kDahuaPort = 37777;

struct DahuaDatabases {
    std::unique_ptr<testsupport::TestDatabases> dbs;
    vessar::db::Session main;
    vessar::db::Session image;
    bool serverObjects = false;

    explicit DahuaDatabases(bool withServerObjects = true) : serverObjects(withServerObjects)
    {
        dbs = std::make_unique<testsupport::TestDatabases>(
            false, withServerObjects ? testsupport::readSchemaFile(QStringLiteral("cbase_optional.sql")) : QString());
        main.open(dbs->mainParams());
        image.open(dbs->imageParams());
        using namespace terminaltest;
        if (!withServerObjects)
            main.exec(QStringLiteral("CREATE TABLE DAHUA_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, "
                                     "LOGIN VARCHAR(64), PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), "
                                     "HW VARCHAR(64), DVS VARCHAR(12), DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, "
                                     "FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))"));
        image.exec(QStringLiteral("CREATE TABLE DAHUA_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT)"));
        AddAccessRows(main, {QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Гость")});
        addTerminalRow(kDahuaIp1, QStringLiteral("Dahua вход"), kCtrl1);
        addTerminalRow(kDahuaIp2, QStringLiteral("Dahua выход"), kCtrl1);
        const QByteArray face = serversim::TerminalBehaviour::DemoJpeg(120, 160);
        image.exec(QStringLiteral("INSERT INTO DAHUA_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                   {{"u", kPerson1.toLongLong()}, {"f", face}});
        image.exec(QStringLiteral("INSERT INTO DAHUA_FACES (USERID, FACE, ACT) VALUES (:u, :f, 0)"),
                   {{"u", kPerson2.toLongLong()}, {"f", face}});
    }

    void addTerminalRow(const QString& ip, const QString& name, const QString& ctrl)
    {
        main.exec(QStringLiteral("INSERT INTO DAHUA_BIO_DVS (IP, NAME, PORT, LOGIN, PASS, MODEL, SN, FW, HW, DVS, DIR, "
                                 "ADDDATE, EDITDATE, FLAG1, FLAG2, INFO) VALUES (:ip, :n, :p, 'admin', '12345', 'M', 'S', "
                                 "'F', 'H', :d, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 2, 0, '')"),
                  {{"ip", ip}, {"n", name}, {"p", kDahuaPort}, {"d", ctrl}});
    }
};

// A logged-in simulator with the Dahua side on the databases and the two terminals (the second
// takes photos of at most maxFaceBytes2 bytes; 0: any).
struct DahuaSim {
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::DahuaBehaviour> dahua;

    explicit DahuaSim(const DahuaDatabases* dbs = nullptr, int maxFaceBytes2 = 0)
    {
        sim = linktest::startLoggedIn();
        if (dbs)
            dahua = std::make_unique<serversim::DahuaBehaviour>(*sim, dbs->dbs->mainParams(), dbs->dbs->imageParams());
        else
            dahua = std::make_unique<serversim::DahuaBehaviour>(*sim);
        for (const auto& [ip, maxFace] : {std::pair{kDahuaIp1, 0}, std::pair{kDahuaIp2, maxFaceBytes2}}) {
            serversim::SimTerminal t;
            t.ip = ip;
            t.port = kDahuaPort;
            t.kind = 2;
            t.serial = QStringLiteral("DH-") + ip.section(QLatin1Char('.'), 3);
            dahua->addTerminal(t, maxFace);
        }
        vessar::session::SetTaskTiming(terminaltest::fastTiming());
    }
    ~DahuaSim()
    {
        dahua.reset();
        sim->stop();
        vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
        linktest::resetLink();
    }
    QStringList sent() const { return terminaltest::SentOperations(*sim, serversim::DahuaBehaviour::familyCommand()); }
};

} // namespace dahuatest
