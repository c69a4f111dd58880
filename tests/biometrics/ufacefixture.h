#pragma once
// Uface terminals on the synchronisation databases of terminalfixture.h: the family's tables as
// the page save makes them, terminal rows, and faces in UFACE_FACES.
#include "terminalfixture.h"
#include "serversim/serversim.h"
#include "serversim/uface_behaviour.h"

namespace ufacetest {

using namespace terminaltest;

inline const QString kUfaceIp1 = QStringLiteral("10.0.0.31");
inline const QString kUfaceIp2 = QStringLiteral("10.0.0.32");
inline const QString kUfaceIp3 = QStringLiteral("10.0.0.33");
inline const QString kUfacePassword = QStringLiteral("uf-secret");

inline void CreateUfaceTables(vessar::db::Session& main, vessar::db::Session& image)
{
    main.exec(QStringLiteral("CREATE TABLE UFACE_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, "
                             "LOGIN VARCHAR(64), PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), "
                             "HW VARCHAR(64), DVS VARCHAR(12), DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, "
                             "FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))"));
    image.exec(QStringLiteral("CREATE TABLE UFACE_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT)"));
    image.exec(QStringLiteral("CREATE TABLE UFACE_FINGERS (USERID BIGINT, FINGER BLOB SUB_TYPE 0 SEGMENT SIZE 80, "
                              "FINGERNUM SMALLINT, ACT SMALLINT)"));
}

inline void AddUfaceTerminalRow(vessar::db::Session& main, const QString& ip, const QString& name, const QString& ctrl,
                                int flag1 = 7)
{
    main.exec(QStringLiteral("INSERT INTO UFACE_BIO_DVS (IP, NAME, PORT, LOGIN, PASS, MODEL, SN, FW, HW, DVS, DIR, "
                             "ADDDATE, EDITDATE, FLAG1, FLAG2, INFO) VALUES (:ip, :n, 8090, '', :pw, 'UF', 'S', "
                             "'F', 'H', :d, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, :k, 0, '')"),
              {{"ip", ip}, {"n", name}, {"pw", kUfacePassword}, {"d", ctrl}, {"k", flag1}});
}

// The access fixture with three Uface terminals: the first controller's, the second controller's
// and one bound to a controller that no longer exists. Person 1 reaches both controllers,
// person 2 only the first; person 1's face is marked for access, person 2's is not.
struct UfaceFixture : AccessFixture {
    UfaceFixture()
    {
        CreateUfaceTables(main, image);
        AddUfaceTerminalRow(main, kUfaceIp1, QStringLiteral("Uface вход"), kCtrl1);
        AddUfaceTerminalRow(main, kUfaceIp2, QStringLiteral("Uface склад"), kCtrl2);
        AddUfaceTerminalRow(main, kUfaceIp3, QStringLiteral("Uface без контроллера"), QStringLiteral("0011AABBCC09"));
        const QByteArray face = serversim::TerminalBehaviour::DemoJpeg(120, 160);
        image.exec(QStringLiteral("INSERT INTO UFACE_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                   {{"u", kPerson1.toLongLong()}, {"f", face}});
        image.exec(QStringLiteral("INSERT INTO UFACE_FACES (USERID, FACE, ACT) VALUES (:u, :f, 0)"),
                   {{"u", kPerson2.toLongLong()}, {"f", face}});
    }
};

// The simulator with the two Uface terminals of the fixture (the third's controller is gone) and
// fast task timing; sent() lists the operations that reached the Uface side.
struct SimWithUface {
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::UfaceBehaviour> uface;

    SimWithUface(const vessar::db::ConnectionParams& mainDb, const vessar::db::ConnectionParams& imageDb)
    {
        sim = linktest::startLoggedIn();
        uface = std::make_unique<serversim::UfaceBehaviour>(*sim, mainDb, imageDb);
        for (const QString& ip : {kUfaceIp1, kUfaceIp2}) {
            serversim::SimTerminal t;
            t.ip = ip;
            t.port = 8090;
            t.password = kUfacePassword;
            t.kind = 7;
            t.serial = QStringLiteral("UF-") + ip.section(QLatin1Char('.'), 3);
            uface->addTerminal(t);
        }
        vessar::session::SetTaskTiming(fastTiming());
    }
    ~SimWithUface()
    {
        uface.reset();
        sim->stop();
        vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
        linktest::resetLink();
    }
    QStringList sent() const { return SentOperations(*sim, serversim::UfaceBehaviour::familyCommand()); }
    QList<QJsonObject> requests() const { return sim->requestsOf(serversim::UfaceBehaviour::familyCommand()); }
};

// One fixture per suite, a fresh simulator per test.
class UfaceSimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fx = new UfaceFixture; }
    static void TearDownTestSuite()
    {
        delete s_fx;
        s_fx = nullptr;
    }
    void SetUp() override { s = std::make_unique<SimWithUface>(s_fx->dbs->mainParams(), s_fx->dbs->imageParams()); }
    void TearDown() override { s.reset(); }
    static inline UfaceFixture* s_fx = nullptr;
    std::unique_ptr<SimWithUface> s;
};

} // namespace ufacetest
