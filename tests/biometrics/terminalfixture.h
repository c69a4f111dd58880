#pragma once
// Databases for the terminal synchronisations: two controllers, three people (one a guest), their
// keys and access rows, two Hikvision terminals on the first controller (face and fingerprint on
// port 80, face only on port 8000), a face for each of the first two people (only the first
// marked for access) and fingerprints.
#include "support/fbfixture.h"
#include "serversim/terminal_behaviour.h"
#include "terminaltestsupport.h"

#include <gtest/gtest.h>

#include "platform/db/db.h"

#include <memory>

namespace terminaltest {

inline const QString kCtrl1 = QStringLiteral("0011AABBCC01");
inline const QString kCtrl2 = QStringLiteral("0011AABBCC02");
inline const QString kPerson1 = QStringLiteral("1000000000001");
inline const QString kPerson2 = QStringLiteral("1000000000002");
inline const QString kGuest = QStringLiteral("1000000000003");

// The family's tables as the page save makes them.
inline void CreateHikvisionTables(vessar::db::Session& main, vessar::db::Session& image)
{
    main.exec(QStringLiteral("CREATE TABLE HIKVISION_BIO_DVS (IP VARCHAR(15), NAME VARCHAR(255), PORT INTEGER, "
                             "LOGIN VARCHAR(64), PASS VARCHAR(64), MODEL VARCHAR(64), SN VARCHAR(64), FW VARCHAR(64), "
                             "HW VARCHAR(64), DVS VARCHAR(12), DIR SMALLINT, ADDDATE TIMESTAMP, EDITDATE TIMESTAMP, "
                             "FLAG1 SMALLINT, FLAG2 SMALLINT, INFO VARCHAR(255))"));
    image.exec(QStringLiteral("CREATE TABLE HIKVISION_FACES (USERID BIGINT, FACE BLOB SUB_TYPE 0 SEGMENT SIZE 80, ACT SMALLINT)"));
    image.exec(QStringLiteral("CREATE TABLE HIKVISION_FINGERS (USERID BIGINT, FINGER BLOB SUB_TYPE 0 SEGMENT SIZE 80, "
                              "FINGERNUM SMALLINT, ACT SMALLINT)"));
}

inline void AddTerminalRow(vessar::db::Session& main, const QString& ip, int port, const QString& name, const QString& ctrl,
                           int kind, int dir)
{
    main.exec(QStringLiteral("INSERT INTO HIKVISION_BIO_DVS (IP, NAME, PORT, LOGIN, PASS, MODEL, SN, FW, HW, DVS, DIR, "
                             "ADDDATE, EDITDATE, FLAG1, FLAG2, INFO) VALUES (:ip, :n, :p, 'admin', '12345', 'M', 'S', "
                             "'F', 'H', :d, :dir, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, :k, 0, '')"),
              {{"ip", ip}, {"n", name}, {"p", port}, {"d", ctrl}, {"dir", dir}, {"k", kind}});
}

// The two controllers, the three people (named by their id unless names are given), their keys
// (the guest's flagged) and the access rows: schemes 10 and 11 through the first controller, 11
// also through the second; the first person reaches the first controller by both his keys.
inline void AddAccessRows(vessar::db::Session& main, const QStringList& names = {})
{
    for (const auto& [id, name] : {std::pair{kCtrl1, QStringLiteral("Проходная")}, std::pair{kCtrl2, QStringLiteral("Склад")}})
        main.exec(QStringLiteral("INSERT INTO FB_DVS (ID, NAME) VALUES (:i, :n)"), {{"i", id}, {"n", name}});
    const QStringList people{kPerson1, kPerson2, kGuest};
    for (int i = 0; i < people.size(); ++i)
        main.exec(QStringLiteral("INSERT INTO FB_USR (ID, LNAME) VALUES (:i, :n)"),
                  {{"i", people[i].toLongLong()}, {"n", i < names.size() ? names[i] : people[i]}});
    struct Key {
        qint64 id;
        QString holder;
        int dn;
        int guest;
    };
    for (const Key& k : {Key{102, kPerson1, 2, 0}, Key{101, kPerson1, 1, 0}, Key{201, kPerson2, 1, 0}, Key{301, kGuest, 1, 1}})
        main.exec(QStringLiteral("INSERT INTO FB_KEY (ID, GUID, DN, FLAG3) VALUES (:i, :g, :d, :f)"),
                  {{"i", k.id}, {"g", k.holder.toLongLong()}, {"d", k.dn}, {"f", k.guest}});
    struct Access {
        QString person;
        qint64 scheme;
        int number;
    };
    for (const Access& a : {Access{kPerson1, 10, 1}, Access{kPerson1, 11, 2}, Access{kPerson2, 10, 1}, Access{kGuest, 10, 1}})
        main.exec(QStringLiteral("INSERT INTO FB_TDG (USERID, TD, FLAG1) VALUES (:u, :t, :f)"),
                  {{"u", a.person.toLongLong()}, {"t", a.scheme}, {"f", a.number}});
    for (const auto& [scheme, ctrl] : {std::pair{10, kCtrl1}, std::pair{11, kCtrl1}, std::pair{11, kCtrl2}})
        main.exec(QStringLiteral("INSERT INTO FB_ODO2 (OB, KONT) VALUES (:o, :k)"), {{"o", scheme}, {"k", ctrl}});
}

struct AccessFixture {
    std::unique_ptr<testsupport::TestDatabases> dbs;
    vessar::db::Session main;
    vessar::db::Session image;

    AccessFixture()
    {
        dbs = std::make_unique<testsupport::TestDatabases>();
        main.open(dbs->mainParams());
        image.open(dbs->imageParams());
        CreateHikvisionTables(main, image);
        AddAccessRows(main);
        AddTerminalRow(main, QStringLiteral("10.0.0.21"), 80, QStringLiteral("Вход А"), kCtrl1, 0, 0);
        AddTerminalRow(main, QStringLiteral("10.0.0.22"), 8000, QStringLiteral("Выход А"), kCtrl1, 2, 1);
        const QByteArray face = serversim::TerminalBehaviour::DemoJpeg(120, 160);
        image.exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, FACE, ACT) VALUES (:u, :f, 1)"),
                   {{"u", kPerson1.toLongLong()}, {"f", face}});
        image.exec(QStringLiteral("INSERT INTO HIKVISION_FACES (USERID, FACE, ACT) VALUES (:u, :f, 0)"),
                   {{"u", kPerson2.toLongLong()}, {"f", face}});
        for (int finger : {1, 2})
            image.exec(QStringLiteral("INSERT INTO HIKVISION_FINGERS (USERID, FINGER, FINGERNUM, ACT) VALUES (:u, :f, :n, 1)"),
                       {{"u", kPerson1.toLongLong()}, {"f", QByteArray(64, char(finger))}, {"n", finger}});
        image.exec(QStringLiteral("INSERT INTO HIKVISION_FINGERS (USERID, FINGER, FINGERNUM, ACT) VALUES (:u, :f, 1, 1)"),
                   {{"u", kPerson2.toLongLong()}, {"f", QByteArray(64, 'x')}});
    }
};

// A test suite on one fixture (made once) with a fresh simulator per test; sent() lists the
// operations that reached the terminal side, in order.
template <class Tag>
class TerminalSimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_fx = new AccessFixture; }
    static void TearDownTestSuite()
    {
        delete s_fx;
        s_fx = nullptr;
    }
    void SetUp() override { s = std::make_unique<SimWithTerminals>(s_fx->dbs->mainParams(), s_fx->dbs->imageParams()); }
    void TearDown() override { s.reset(); }

    QStringList sent() const { return SentOperations(*s->sim, serversim::TerminalBehaviour::familyCommand()); }

    static inline AccessFixture* s_fx = nullptr;
    std::unique_ptr<SimWithTerminals> s;
};

} // namespace terminaltest
