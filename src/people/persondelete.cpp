#include "people/persondelete.h"
#include "platform/db/operatorerror.h"

#include "devices/changequeue.h"
#include "people/dahuaautosync.h"
#include "people/log.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

#include <QDate>

namespace vessar::people {

using vessar::db::Params;
using vessar::db::Session;

bool ArchiveChoice(int deleteArchiveMode, bool ticked)
{
    return deleteArchiveMode == 1 ? true : deleteArchiveMode == 2 ? false : ticked;
}

QString DeleteQuestion(const QString& surname, const QString& firstName)
{
    QString name = surname + QLatin1Char(' ') + firstName;
    while (name.contains(QLatin1String("  ")))
        name.replace(QLatin1String("  "), QLatin1String(" "));
    return QStringLiteral("Вы действительно хотите удалить пользователя \"%1\"?").arg(name.trimmed());
}

QVector<TerminalAddress> PersonHikvisionTerminals(Session& main, const QString& personId)
{
    const auto r = main.query(QStringLiteral("SELECT a.ip,a.port FROM hikvision_bio_dvs a LEFT JOIN fb_odo2 b ON (b.kont=a.dvs) "
                                             "LEFT JOIN fb_tdg c ON (c.td=b.ob) WHERE c.userid=:user GROUP BY a.ip,a.port"),
                              Params{{QStringLiteral("user"), personId}});
    QVector<TerminalAddress> out;
    for (const auto& row : r.rows) {
        const QString ip = row.value(0).toString().trimmed();
        if (!ip.isEmpty())
            out.push_back({ip, row.value(1).toString().trimmed()});
    }
    return out;
}

bool TableExists(Session& db, const QString& upperCaseName)
{
    return db.scalar(QStringLiteral("select 1 from RDB$RELATIONS r WHERE r.RDB$RELATION_NAME=:name"),
                     Params{{QStringLiteral("name"), upperCaseName}})
               .toInt()
           == 1;
}

QString ClearUserRequestText(const TerminalAddress& terminal, const QString& personId, const QString& accessKey)
{
    return vessar::session::MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("hikvision")},
                                                {QStringLiteral("param1"), QStringLiteral("clearuser")},
                                                {QStringLiteral("param2"), personId},
                                                {QStringLiteral("ip"), terminal.ip},
                                                {QStringLiteral("port"), terminal.port},
                                                {QStringLiteral("accesskey"), accessKey}});
}

namespace {

QString archiveSelect(const QVector<int>& dopNumbers)
{
    QStringList cols{QStringLiteral("a.ID"), QStringLiteral("a.TABNUM"), QStringLiteral("a.FNAME"), QStringLiteral("a.LNAME"),
                     QStringLiteral("a.SNAME"), QStringLiteral("a.DOLZ"), QStringLiteral("a.PODR"), QStringLiteral("a.DOP1"),
                     QStringLiteral("a.DOP2"), QStringLiteral("a.DOP3"), QStringLiteral("a.DOP4")};
    // Only numbers read from the table's own column list reach the statement.
    for (int n : dopNumbers)
        cols << QStringLiteral("a.DOP%1").arg(n);
    for (const char* c : {"DIS", "FL", "GUEST", "FLAG1", "FLAG2", "WEB_LOGIN", "WEB_PASS", "PHT", "DIST_ACT", "DIST_DES", "DIST_DAT",
                          "BALANCE", "PHONE", "EMAIL"})
        cols << QStringLiteral("a.") + QString::fromLatin1(c);
    cols << QStringLiteral("COALESCE(b.name,'')") << QStringLiteral("COALESCE(c.name,'')") << QStringLiteral("CURRENT_TIMESTAMP")
         << QStringLiteral("CAST(:login AS VARCHAR(100))") << QStringLiteral("a.CREATE_DATE");
    return QStringLiteral("INSERT INTO fb_usr_del SELECT %1 FROM fb_usr a LEFT JOIN fb_dol b ON (b.id=a.dolz) LEFT JOIN fb_pod c ON "
                          "(c.id=a.podr) WHERE a.id=:id")
        .arg(cols.join(QLatin1Char(',')));
}

} // namespace

DeleteOutcome DeletePerson(Session& main, Session& image, const DeleteRequest& request, const DeleteEnvironment& env)
{
    DeleteOutcome out;
    const QString& id = request.personId;
    const Params user{{QStringLiteral("user"), id}};
    QVector<TerminalAddress> terminals;
    try {
        // Read before the accesses go: they name the terminals.
        if (env.hikvisionModule)
            terminals = PersonHikvisionTerminals(main, id);
        vessar::db::Transaction tx(main);
        // The person's row first: locked from here on; a person another workstation deleted is
        // said to be gone, with nothing journalled, queued or sent to the terminals.
        if (main.exec(QStringLiteral("UPDATE fb_usr SET id=id WHERE id=:id"), Params{{QStringLiteral("id"), id}}) == 0) {
            out.gone = true;
            out.error = QStringLiteral("Пользователь \"%1\" уже удален на другом рабочем месте.").arg(request.name);
            return out;
        }
        if (TableExists(main, QStringLiteral("SMILART_USRS")))
            main.exec(QStringLiteral("UPDATE smilart_usrs SET status=3 WHERE uid=:uid"), Params{{QStringLiteral("uid"), id}});
        const auto owners = main.query(QStringLiteral("SELECT DISTINCT dvs FROM fb_hst WHERE usr=:v1"), Params{{QStringLiteral("v1"), id}});
        for (const auto& row : owners.rows)
            vessar::devices::QueueServerChangeOn(main, vessar::devices::UpdRoomOwners, row.value(0).toString(),
                                                 vessar::devices::UpdAddedOrChanged, true);
        const auto keys = main.query(QStringLiteral("SELECT id,flag3 FROM fb_key WHERE guid=:v1"), Params{{QStringLiteral("v1"), id}});
        for (const auto& row : keys.rows) {
            main.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) VALUES (:v1,'now',0,:v2)"),
                      Params{{QStringLiteral("v1"), row.value(0)}, {QStringLiteral("v2"), QString()}});
            if (row.value(1).toInt() != 1)
                vessar::devices::QueueServerChangeOn(main, vessar::devices::UpdKey, row.value(0).toString(),
                                                     vessar::devices::UpdDeleted, true);
        }
        main.exec(QStringLiteral("UPDATE fb_key SET guid=0,gdate=:v2,cid=:v4 WHERE guid=:v3"),
                  Params{{QStringLiteral("v2"), QDate(1900, 1, 1)}, {QStringLiteral("v4"), 0}, {QStringLiteral("v3"), id}});
        main.exec(QStringLiteral("DELETE FROM fb_tdg WHERE userid=:user"), user);
        main.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE userid=:user"), user);
        main.exec(QStringLiteral("DELETE FROM fb_do WHERE dusr=:user"), user);
        main.exec(QStringLiteral("DELETE FROM fb_cars_usr WHERE usr=:id"), Params{{QStringLiteral("id"), id}});
        if (request.archive)
            main.exec(archiveSelect(env.dopNumbers), Params{{QStringLiteral("id"), id}, {QStringLiteral("login"), env.operatorLogin}});
        main.exec(QStringLiteral("DELETE FROM fb_usr WHERE id=:id"), Params{{QStringLiteral("id"), id}});
        main.exec(QStringLiteral("DELETE FROM fb_hst WHERE usr=:id"), Params{{QStringLiteral("id"), id}});
        vessar::session::WriteJournalRow(main, QStringLiteral("Удален пользователь \"%1\"").arg(request.name), 1);
        tx.commit();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "person not deleted:" << e.message();
        out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не удален"));
        return out;
    }
    out.deleted = true;

    try {
        vessar::db::Transaction tx(image);
        if (request.archive) {
            image.exec(QStringLiteral("INSERT INTO UDC_DEL SELECT * FROM UDC WHERE userid=:user"), user);
            image.exec(QStringLiteral("INSERT INTO UPH_DEL SELECT * FROM UPH WHERE userid=:user"), user);
        }
        image.exec(QStringLiteral("DELETE FROM uph WHERE userid=:user"), user);
        image.exec(QStringLiteral("DELETE FROM udc WHERE userid=:user"), user);
        for (const char* table : {"HIKVISION_FACES", "HIKVISION_FINGERS", "DAHUA_FACES", "DAHUA_FINGERS", "UFACE_FACES", "UFACE_FINGERS"}) {
            const QString name = QString::fromLatin1(table);
            if (TableExists(image, name))
                image.exec(QStringLiteral("DELETE FROM %1 WHERE userid=:user").arg(name), user);
        }
        tx.commit();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "pictures of a deleted person not removed:" << e.message();
        out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь удален, но его фотография, документ или данные терминалов не удалены"));
    }

    try {
        QueueDahuaAutosync(main, env.dahuaAutosyncExists, DahuaPersonDeleted, 0, id.toLongLong());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "Dahua sync entry of a deleted person not written:" << e.message();
        out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь удален, но терминалы Dahua о нем не извещены"));
    }
    // Sent once the deletion stands, so no terminal forgets a person who is still stored.
    if (env.clearOnTerminal)
        for (const TerminalAddress& t : terminals)
            if (!env.clearOnTerminal(t, id))
                out.unconfirmed.push_back(t);
    if (env.faceTerminals) {
        const FaceTerminalsForget forget = env.faceTerminals(main, image, id);
        out.unconfirmed += forget.unconfirmed;
        if (!forget.error.isEmpty())
            out.error = forget.error;
    }
    return out;
}

namespace {
FaceTerminalsService& faceTerminalsService()
{
    static FaceTerminalsService service;
    return service;
}
} // namespace

void SetDeletedPersonFaceTerminals(FaceTerminalsService service) { faceTerminalsService() = std::move(service); }

DeleteEnvironment CurrentDeleteEnvironment()
{
    const auto& st = vessar::session::state();
    const auto& ws = st.workstation();
    DeleteEnvironment env;
    env.hikvisionModule = ws.ModuleHikvision;
    env.dahuaAutosyncExists = ws.DahuaAutoSyncExists;
    env.dopNumbers = ws.UserDopNumbers;
    env.operatorLogin = st.operatorLogin();
    env.faceTerminals = faceTerminalsService();
    const QString host = st.serverHost();
    const quint16 port = st.serverPort();
    const QString key = st.serverAccessKey();
    env.clearOnTerminal = [host, port, key](const TerminalAddress& t, const QString& personId) {
        vessar::session::jsonansw answ;
        vessar::session::jsonrequestWaiting(host, port, ClearUserRequestText(t, personId, key), answ);
        if (!answ.error.isEmpty())
            qCWarning(lcPeople) << "terminal did not clear the person:" << t.ip << t.port << answ.error;
        return answ.error.isEmpty();
    };
    return env;
}

} // namespace vessar::people
