/*
 * Converts the module page's grid rows to records and back, and writes the changed ones to
 * trassir_cams. SaveTrassirRegister chooses one statement per row from its state letter; a row
 * with another state, such as the empty one of a stored camera, is passed over. The module switch
 * and the rows share one transaction, which becomes lasting at the commit after the last row.
 */
#include "video/trassirregister.h"

#include "integration/modulepages.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "session/camerapass.h"
#include "session/dbconnections.h"

namespace vessar::video {

using vessar::db::Params;

TrassirRegisterRow TrassirRegisterRow::fromCells(const QStringList& c)
{
    // QStringList::value gives an empty string past the end, so a short row yields empty fields
    // rather than an out-of-range access.
    TrassirRegisterRow r;
    r.name = c.value(kTcName);
    r.guid = c.value(kTcGuid);
    r.descr = c.value(kTcDescr);
    r.state = c.value(kTcState);
    r.id = c.value(kTcId);
    r.server = c.value(kTcServer);
    r.port = c.value(kTcPort);
    r.login = c.value(kTcLogin);
    r.pass = c.value(kTcPass);
    return r;
}

// The order must stay that of TrassirColumn, because fromCells reads the same positions back.
QStringList TrassirRegisterRow::cells() const { return {name, guid, descr, state, id, server, port, login, pass}; }

int TrassirPortOrDefault(const QString& text)
{
    bool ok = false;
    // Outer spaces are dropped first: " 555 " gives 555, while "" and "80a" fail to parse and give
    // 8080.
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 8080;
}

void SaveTrassirRegister(vessar::db::Session& db, bool moduleOn, const QVector<TrassirRegisterRow>& rows)
{
    using vessar::session::DbExec;
    vessar::db::Transaction tx(db);
    vessar::integration::WriteModuleSwitch(db, QStringLiteral("trassir"), moduleOn, QString());
    for (const TrassirRegisterRow& r : rows) {
        const qint64 id = vessar::text::TextToInt64(r.id);
        if (r.state == QLatin1String("d")) {
            DbExec(db, QStringLiteral("DELETE FROM trassir_cams WHERE id=:id"), Params{{QStringLiteral("id"), id}});
        } else if (r.state == QLatin1String("n")) {
            // The id is the one already in the grid row; columns the page does not edit get fixed
            // starting values.
            DbExec(db,
                   QStringLiteral("INSERT INTO trassir_cams (id,name,guid,descr,idx,rotate,posx,posy,plan_id,flag,imageuri,"
                                  "videouri,dop1,server,port,login,pass) VALUES (:id,:name,:guid,:descr,0,0,0,0,-1,0,'','','',"
                                  ":server,:port,:login,:pass)"),
                   Params{{QStringLiteral("id"), id},
                          {QStringLiteral("name"), r.name},
                          {QStringLiteral("guid"), r.guid},
                          {QStringLiteral("descr"), r.descr},
                          {QStringLiteral("server"), r.server},
                          {QStringLiteral("port"), TrassirPortOrDefault(r.port)},
                          {QStringLiteral("login"), r.login},
                          {QStringLiteral("pass"), vessar::session::EncryptCameraPass(r.pass)}});
        } else if (r.state == QLatin1String("e")) {
            // guid and descr are not in the SET list, so an edited row keeps the stored ones.
            DbExec(db,
                   QStringLiteral("UPDATE trassir_cams SET name=:name,server=:server,port=:port,login=:login,pass=:pass "
                                  "WHERE id=:id"),
                   Params{{QStringLiteral("id"), id},
                          {QStringLiteral("name"), r.name},
                          {QStringLiteral("server"), r.server},
                          {QStringLiteral("port"), TrassirPortOrDefault(r.port)},
                          {QStringLiteral("login"), r.login},
                          {QStringLiteral("pass"), vessar::session::EncryptCameraPass(r.pass)}});
        }
    }
    // An exception from a statement above skips this line, so nothing of the page is kept.
    tx.commit();
}

} // namespace vessar::video
