#pragma once
// Databases and state for the live-monitoring tests: the demo databases plus a few rows of our
// own (a controller with reader 2 as the entry, one without a name, people with a photo, with a
// photo that cannot be decoded and without a photo, the default picture), the event-side
// connections opened on them, and the process state put back after each test.
#include "monitoring/eventreception.h"
#include "monitoring/monitoringfilter.h"
#include "monitoring/monitoringhooks.h"
#include "platform/db/db.h"
#include "serversim/eventlink.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace livetest {

using namespace vessar::session;

// Demo rows used by the tests.
inline const QString kMainEntrance = QStringLiteral("00003A1B2C01"); // "Главный вход", vor 1
inline const QString kStore = QStringLiteral("00003C1B2C03");        // "Склад", vor 1
inline const QString kTurnstileB = QStringLiteral("AABBCCDDEE02");   // "Турникет Б", vor 2
inline const QString kNameless = QStringLiteral("AABBCCDDEE00");     // no name, vor 0
inline const QString kUnknownController = QStringLiteral("FFFFFFFFFF99");
inline const QString kSokolovKey = QStringLiteral("1000001");        // Соколов Андрей Викторович
inline const QString kFreeKey = QStringLiteral("1000041");           // in fb_key, not issued
inline const QString kPhotoKey = QStringLiteral("2000001");          // person with a photo
inline const QString kBrokenPhotoKey = QStringLiteral("2000002");    // photo that cannot be decoded
inline const QString kNoPhotoKey = QStringLiteral("2000003");        // person without a photo
inline const QString kPhotoPerson = QStringLiteral("1800000000001");

inline QByteArray jpeg(const QColor& colour, const QSize& size = QSize(60, 80))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

inline testsupport::TestDatabases& liveDatabases()
{
    // Made on first use; its folder goes with it when the program ends.
    static const std::unique_ptr<testsupport::TestDatabases> dbs = [] {
        auto d = std::make_unique<testsupport::TestDatabases>(true);
        vessar::db::Session m;
        m.open(d->mainParams());
        m.exec(QStringLiteral("INSERT INTO fb_dvs (id, name, vor) VALUES (:id, :n, 2)"),
               {{"id", kTurnstileB}, {"n", QStringLiteral("Турникет Б")}});
        m.exec(QStringLiteral("INSERT INTO fb_dvs (id, name, vor) VALUES (:id, NULL, 0)"), {{"id", kNameless}});
        const char* sql =
            "INSERT INTO fb_usr (id, tabnum, fname, lname, sname, dolz, podr, dop1, dop2, dop3, dop4, pht, "
            "dist_des, balance) VALUES (:id, :t, :f, :l, :s, 1690000000101, 1690000000004, :d1, :d2, :d3, :d4, "
            ":pht, :addr, :bal)";
        const struct {
            const char* id;
            const char* key;
            const char* lname;
            int pht;
        } people[] = {{"1800000000001", "2000001", "Фотографов", 1},
                      {"1800000000002", "2000002", "Битофотов", 1},
                      {"1800000000003", "2000003", "Безфотов", 0}};
        for (const auto& p : people) {
            m.exec(QString::fromLatin1(sql),
                   {{"id", QString::fromLatin1(p.id).toLongLong()}, {"t", QStringLiteral("T-") + QLatin1String(p.key)},
                    {"f", QStringLiteral("Пётр")}, {"l", QString::fromUtf8(p.lname)}, {"s", QStringLiteral("Ильич")},
                    {"d1", QStringLiteral("с1")}, {"d2", QStringLiteral("с2")}, {"d3", QStringLiteral("с3")},
                    {"d4", QStringLiteral("с4")}, {"pht", p.pht}, {"addr", QStringLiteral("ул. Ленина, 1")},
                    {"bal", 12.5}});
            m.exec(QStringLiteral("INSERT INTO fb_key (id, guid, gdate) VALUES (:k, :g, CURRENT_DATE)"),
                   {{"k", QString::fromLatin1(p.key).toLongLong()}, {"g", QString::fromLatin1(p.id).toLongLong()}});
        }
        vessar::db::Session g;
        g.open(d->imageParams());
        g.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (0, :p)"), {{"p", jpeg(QColor(200, 200, 200))}});
        g.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (1800000000001, :p)"),
               {{"p", jpeg(QColor(30, 90, 200))}});
        g.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (1800000000002, :p)"),
               {{"p", QByteArray("this is not a picture")}});
        return d;
    }();
    return *dbs;
}

// The main connections on the live databases (the event-side pair clones them).
inline void openConnections()
{
    auto& dbs = liveDatabases();
    OpenMainConnections(dbs.mainParams(), dbs.imageParams());
}

inline void resetState()
{
    CloseEventsDB();
    CloseEventsGDB();
    CloseMainConnections();
    vessar::session::state().workstation() = {};
    vessar::monitoring::ResetMonitoringFilter();
    vessar::monitoring::monitoringHooks() = vessar::monitoring::MonitoringHooks{};
    vessar::session::state().reset();
}

inline QString frame(const QString& dvs, int ev1, int ev2, const QString& key, qint64 id = 1,
                     const QDateTime& time = QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)))
{
    serversim::EventFrameFields e;
    e.time = time;
    e.dvs = dvs;
    e.ev1 = ev1;
    e.ev2 = ev2;
    e.key = key;
    e.id = id;
    return serversim::EventLinkServer::eventFrame(e);
}

} // namespace livetest
