#include "people/persondelete.h"
#include "platform/db/idlist.h"
#include "platform/db/operatorerror.h"

#include "devices/changequeue.h"
#include "people/dahuaautosync.h"
#include "people/log.h"
#include "people/standingpeople.h"
#include "session/dbconnections.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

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

// The archive rows of the people listed in `order` (a table of their ids in C1 and their places
// in N), written in that order.
QString archiveSelect(const QVector<int>& dopNumbers, const QString& order)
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
    return QStringLiteral("INSERT INTO fb_usr_del SELECT %1 FROM (%2) o JOIN fb_usr a ON (a.id=o.C1) LEFT JOIN fb_dol b ON "
                          "(b.id=a.dolz) LEFT JOIN fb_pod c ON (c.id=a.podr) ORDER BY o.N")
        .arg(cols.join(QLatin1Char(',')), order);
}

const char* const kFaceTables[] = {"HIKVISION_FACES", "HIKVISION_FINGERS", "DAHUA_FACES", "DAHUA_FINGERS", "UFACE_FACES", "UFACE_FINGERS"};

// One person of a batch: the request, its id as a number, what happened.
struct Deletion {
    const DeleteRequest* request = nullptr;
    qint64 id = 0;
    QVector<TerminalAddress> terminals;
    DeleteOutcome out;
};

// The ids of the deletions as a table of numbers in their order (C1), for statements of
// at most kMaxNumberRows of them.
template <typename Each>
void inIdTables(const QVector<Deletion*>& people, Each&& each)
{
    for (qsizetype from = 0; from < people.size(); from += vessar::db::kMaxNumberRows) {
        QVector<QVector<qint64>> rows;
        for (qsizetype i = from; i < std::min<qsizetype>(people.size(), from + vessar::db::kMaxNumberRows); ++i)
            rows.append(QVector<qint64>{people[i]->id});
        each(vessar::db::NumberRowsTable(rows));
    }
}

QVector<qint64> idsOf(const QVector<Deletion*>& people)
{
    QVector<qint64> ids;
    ids.reserve(people.size());
    for (const Deletion* d : people)
        ids << d->id;
    return ids;
}

// The main database's part of a batch, in one transaction: the people another workstation
// deleted meanwhile are marked gone, the others deleted. Throws DbError (the transaction rolled
// back).
void deleteInMain(Session& main, QVector<Deletion>& batch, const DeleteEnvironment& env)
{
    vessar::db::Transaction tx(main);
    QVector<qint64> all;
    for (const Deletion& d : batch)
        all << d.id;
    // The people's rows first: locked from here on; a person another workstation deleted is said
    // to be gone, with nothing journalled, queued or sent to the terminals.
    const QSet<qint64> present = LockStandingPeople(main, all);
    QVector<Deletion*> people;
    for (Deletion& d : batch) {
        if (!present.contains(d.id)) {
            d.out.gone = true;
            d.out.error = QStringLiteral("Пользователь \"%1\" уже удален на другом рабочем месте.").arg(d.request->name);
            continue;
        }
        people << &d;
    }
    if (people.isEmpty())
        return;
    const QVector<qint64> ids = idsOf(people);
    // The ids formatted into each statement's text, each looked up in its index: faster than bound
    // values, and than the ranges of IdListCondition even for people next to each other.
    const auto where = [&ids](const char* column) { return vessar::db::PlainIdCondition(QString::fromLatin1(column), ids); };
    if (TableExists(main, QStringLiteral("SMILART_USRS")))
        main.exec(QStringLiteral("UPDATE smilart_usrs SET status=3 WHERE ") + where("uid"));
    // Each person's controllers (room owners) and keys, in the order one person at a time reads them.
    QHash<qint64, QStringList> owners;
    main.queryEach(QStringLiteral("SELECT usr,dvs FROM fb_hst WHERE ") + where("usr") + QStringLiteral(" GROUP BY usr,dvs"), {},
                   [&](const vessar::db::Row& r) {
                       owners[r.value(0).toLongLong()] << r.value(1).toString();
                       return true;
                   });
    QHash<qint64, QVector<std::pair<qint64, bool>>> keys; // key, guest key
    main.queryEach(QStringLiteral("SELECT guid,id,flag3 FROM fb_key WHERE ") + where("guid"), {}, [&](const vessar::db::Row& r) {
        keys[r.value(0).toLongLong()].append({r.value(1).toLongLong(), r.value(2).toInt() == 1});
        return true;
    });
    QVector<vessar::devices::upd> queued;
    QVector<QVector<qint64>> history;
    for (const Deletion* d : people) {
        for (const QString& dvs : owners.value(d->id))
            queued.append({quint8(vessar::devices::UpdRoomOwners), dvs, quint8(vessar::devices::UpdAddedOrChanged)});
        for (const auto& [key, guest] : keys.value(d->id)) {
            history.append(QVector<qint64>{key});
            if (!guest)
                queued.append({quint8(vessar::devices::UpdKey), QString::number(key), quint8(vessar::devices::UpdDeleted)});
        }
    }
    for (qsizetype from = 0; from < history.size(); from += vessar::db::kMaxNumberRows)
        main.exec(QStringLiteral("INSERT INTO fb_key_h (id,att,usr,usr_fn) SELECT C1,'now',0,'' FROM (")
                  + vessar::db::NumberRowsTable(history.mid(from, vessar::db::kMaxNumberRows)) + QStringLiteral(") ORDER BY N"));
    vessar::devices::QueueServerChangesOn(main, queued);
    main.exec(QStringLiteral("UPDATE fb_key SET guid=0,gdate=:v2,cid=:v4 WHERE ") + where("guid"),
              Params{{QStringLiteral("v2"), QDate(1900, 1, 1)}, {QStringLiteral("v4"), 0}});
    main.exec(QStringLiteral("DELETE FROM fb_tdg WHERE ") + where("userid"));
    main.exec(QStringLiteral("DELETE FROM fb_tdg_r WHERE ") + where("userid"));
    main.exec(QStringLiteral("DELETE FROM fb_do WHERE ") + where("dusr"));
    main.exec(QStringLiteral("DELETE FROM fb_cars_usr WHERE ") + where("usr"));
    QVector<Deletion*> archived;
    for (Deletion* d : people)
        if (d->request->archive)
            archived << d;
    inIdTables(archived, [&](const QString& order) {
        main.exec(archiveSelect(env.dopNumbers, order), Params{{QStringLiteral("login"), env.operatorLogin}});
    });
    main.exec(QStringLiteral("DELETE FROM fb_usr WHERE ") + where("id"));
    main.exec(QStringLiteral("DELETE FROM fb_hst WHERE ") + where("usr"));
    QStringList journal;
    for (const Deletion* d : people)
        journal << QStringLiteral("Удален пользователь \"%1\"").arg(d->request->name);
    vessar::session::WriteJournalRows(main, journal, 1);
    tx.commit();
    for (Deletion* d : people)
        d->out.deleted = true;
}

// The image database's part for the deleted people of a batch, in one transaction. Throws DbError.
void deleteInImage(Session& image, const QVector<Deletion*>& people)
{
    vessar::db::Transaction tx(image);
    QVector<qint64> archived;
    for (const Deletion* d : people)
        if (d->request->archive)
            archived << d->id;
    if (!archived.isEmpty()) {
        const QString where = vessar::db::PlainIdCondition(QStringLiteral("userid"), archived);
        image.exec(QStringLiteral("INSERT INTO UDC_DEL SELECT * FROM UDC WHERE ") + where);
        image.exec(QStringLiteral("INSERT INTO UPH_DEL SELECT * FROM UPH WHERE ") + where);
    }
    const QString where = vessar::db::PlainIdCondition(QStringLiteral("userid"), idsOf(people));
    image.exec(QStringLiteral("DELETE FROM uph WHERE ") + where);
    image.exec(QStringLiteral("DELETE FROM udc WHERE ") + where);
    for (const char* table : kFaceTables) {
        const QString name = QString::fromLatin1(table);
        if (TableExists(image, name))
            image.exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(name) + where);
    }
    tx.commit();
}

// A deleted person's outcome gathers every part that could not be removed: one failure does not
// hide another.
void addError(DeleteOutcome& out, const QString& error)
{
    out.error = out.error.isEmpty() ? error : out.error + QStringLiteral("\n\n") + error;
}

// One batch, its people with ids read as numbers and none twice. Gives false when the main
// database refused it (nothing of it written).
bool deleteBatch(Session& main, Session& image, QVector<Deletion>& batch, const DeleteEnvironment& env)
{
    try {
        // Read before the accesses go: they name the terminals.
        if (env.hikvisionModule)
            for (Deletion& d : batch)
                d.terminals = PersonHikvisionTerminals(main, d.request->personId);
        deleteInMain(main, batch, env);
    } catch (const vessar::db::DbError& e) {
        if (batch.size() > 1)
            return false;
        qCWarning(lcPeople) << "person not deleted:" << e.message();
        batch[0].out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не удален"));
        return true;
    }
    QVector<Deletion*> deleted;
    for (Deletion& d : batch)
        if (d.out.deleted)
            deleted << &d;
    if (deleted.isEmpty())
        return true;
    try {
        deleteInImage(image, deleted);
    } catch (const vessar::db::DbError& e) {
        if (deleted.size() > 1) {
            // Person by person, so each one's pictures stand or fall alone.
            for (Deletion* d : deleted)
                try {
                    deleteInImage(image, {d});
                } catch (const vessar::db::DbError& one) {
                    qCWarning(lcPeople) << "pictures of a deleted person not removed:" << one.message();
                    d->out.error = vessar::db::OperatorDbErrorText(
                        one, QStringLiteral("Пользователь удален, но его фотография, документ или данные терминалов не удалены"));
                }
        } else {
            qCWarning(lcPeople) << "pictures of a deleted person not removed:" << e.message();
            deleted[0]->out.error = vessar::db::OperatorDbErrorText(
                e, QStringLiteral("Пользователь удален, но его фотография, документ или данные терминалов не удалены"));
        }
    }
    for (Deletion* d : deleted) {
        const QString& id = d->request->personId;
        try {
            QueueDahuaAutosync(main, env.dahuaAutosyncExists, DahuaPersonDeleted, 0, id.toLongLong());
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcPeople) << "Dahua sync entry of a deleted person not written:" << e.message();
            addError(d->out, vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь удален, но терминалы Dahua о нем не извещены")));
        }
        // Sent once the deletion stands, so no terminal forgets a person who is still stored.
        if (env.clearOnTerminal)
            for (const TerminalAddress& t : d->terminals)
                if (!env.clearOnTerminal(t, id))
                    d->out.unconfirmed.push_back(t);
        if (env.faceTerminals) {
            const FaceTerminalsForget forget = env.faceTerminals(main, image, id);
            d->out.unconfirmed += forget.unconfirmed;
            if (!forget.error.isEmpty())
                addError(d->out, forget.error);
        }
    }
    return true;
}

// A person whose id the program cannot read as a number: the main database reads it as the
// single deletion's statements would (its error, or nobody, or the stored id).
std::optional<qint64> storedId(Session& main, const QString& personId, DeleteOutcome& out, const QString& name)
{
    try {
        const QVariant id = main.scalar(QStringLiteral("SELECT id FROM fb_usr WHERE id=:id"), Params{{QStringLiteral("id"), personId}});
        if (!id.isNull())
            return id.toLongLong();
        out.gone = true;
        out.error = QStringLiteral("Пользователь \"%1\" уже удален на другом рабочем месте.").arg(name);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcPeople) << "person not deleted:" << e.message();
        out.error = vessar::db::OperatorDbErrorText(e, QStringLiteral("Пользователь не удален"));
    }
    return std::nullopt;
}

} // namespace

void DeletePeople(Session& main, Session& image, const QVector<DeleteRequest>& requests, const DeleteEnvironment& env,
                  const std::function<bool(int, const DeleteOutcome&)>& outcome, int batch)
{
    const qsizetype step = std::max(batch, 1);
    qsizetype next = 0;
    while (next < requests.size()) {
        // A batch ends before a person listed twice (the second time they are gone).
        QVector<Deletion> people;
        QSet<qint64> ids;
        qsizetype end = next;
        bool resolvedAlone = false;
        while (end < requests.size() && people.size() < step) {
            Deletion d;
            d.request = &requests[end];
            bool number = false;
            d.id = d.request->personId.toLongLong(&number);
            if (!number) {
                if (!people.isEmpty())
                    break;
                const std::optional<qint64> stored = storedId(main, d.request->personId, d.out, d.request->name);
                ++end;
                if (!stored) {
                    resolvedAlone = true;
                    people.append(d);
                    break;
                }
                d.id = *stored;
                people.append(d);
                break;
            }
            if (ids.contains(d.id))
                break;
            ids.insert(d.id);
            people.append(d);
            ++end;
        }
        if (!resolvedAlone && !deleteBatch(main, image, people, env)) {
            // Refused as a whole: the same people one at a time, so those before the refused one
            // stay deleted and its outcome says why.
            for (qsizetype i = next; i < end; ++i) {
                QVector<Deletion> one{people[i - next]};
                one[0].out = {};
                one[0].terminals.clear();
                deleteBatch(main, image, one, env);
                if (!outcome(int(i), one[0].out))
                    return;
            }
            next = end;
            continue;
        }
        for (qsizetype i = next; i < end; ++i)
            if (!outcome(int(i), people[i - next].out))
                return;
        next = end;
    }
}

DeleteOutcome DeletePerson(Session& main, Session& image, const DeleteRequest& request, const DeleteEnvironment& env)
{
    DeleteOutcome out;
    DeletePeople(main, image, {request}, env, [&out](int, const DeleteOutcome& o) {
        out = o;
        return true;
    });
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
