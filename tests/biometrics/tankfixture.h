#pragma once
// The access fixture of terminalfixture.h with the Tank tables and four Tank terminals: two on the
// first controller (10.0.0.31:80, 10.0.0.32:8080), one on the second (10.0.0.33:80) and one on a
// controller that no longer exists (10.0.0.34:80). The first person has keys 101 and 102 reaching
// both controllers; the second person key 201 reaching the first only.
#include "terminalfixture.h"

namespace tanktest {

using terminaltest::kCtrl1;
using terminaltest::kCtrl2;
inline const QString kGoneCtrl = QStringLiteral("0011AABBCC99");
inline const QString kTankIp1 = QStringLiteral("10.0.0.31");
inline const QString kTankIp2 = QStringLiteral("10.0.0.32");
inline const QString kTankIp3 = QStringLiteral("10.0.0.33");
inline const QString kTankIp4 = QStringLiteral("10.0.0.34");

// The Tank tables as the page save makes them.
inline void CreateTankTables(vessar::db::Session& main, vessar::db::Session& image)
{
    main.exec(QStringLiteral("CREATE TABLE TANK_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, "
                             "LOGIN VARCHAR(64), PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), "
                             "HW VARCHAR(64), DVS VARCHAR(12), DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, "
                             "FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))"));
    main.exec(QStringLiteral("CREATE INDEX TANK_BIO_DVS_IDX1 ON TANK_BIO_DVS (IP)"));
    image.exec(QStringLiteral("CREATE TABLE TANK_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT)"));
    image.exec(QStringLiteral("CREATE UNIQUE INDEX TANK_FACES_IDX1 ON TANK_FACES (USERID)"));
}

inline void AddTankRow(vessar::db::Session& main, const QString& ip, int port, const QString& name, const QString& ctrl,
                       const QString& login = QStringLiteral("admin"))
{
    main.exec(QStringLiteral("INSERT INTO TANK_BIO_DVS (IP, NAME, PORT, LOGIN, PASS, MODEL, SN, FW, HW, DVS, DIR, "
                             "ADDDATE, EDITDATE, FLAG1, FLAG2, INFO) VALUES (:ip, :n, :p, :l, '12345', 'TK', 'S', "
                             "'F', 'H', :d, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 2, 0, '')"),
              {{"ip", ip}, {"n", name}, {"p", port}, {"l", login}, {"d", ctrl}});
}

struct TankFixture : terminaltest::AccessFixture {
    TankFixture()
    {
        CreateTankTables(main, image);
        AddTankRow(main, kTankIp1, 80, QStringLiteral("Tank вход"), kCtrl1);
        AddTankRow(main, kTankIp2, 8080, QStringLiteral("Tank выход"), kCtrl1, QString());
        AddTankRow(main, kTankIp3, 80, QStringLiteral("Tank склад"), kCtrl2);
        AddTankRow(main, kTankIp4, 80, QStringLiteral("Tank старый"), kGoneCtrl);
        const QByteArray face = serversim::TerminalBehaviour::DemoJpeg(120, 160);
        image.exec(QStringLiteral("INSERT INTO TANK_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                   {{"u", terminaltest::kPerson1.toLongLong()}, {"f", face}});
        image.exec(QStringLiteral("INSERT INTO TANK_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                   {{"u", terminaltest::kPerson2.toLongLong()}, {"f", face}});
    }
};

} // namespace tanktest
