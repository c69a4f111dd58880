/*
 * Writes operator journal rows, taking the login from the session state at the time of the call.
 * The single-row functions differ in the sync flag: LogOperatorActionOn binds the caller's value,
 * while WriteJournalRow picks one of two statements with the flag fixed. WriteJournalRows inserts
 * a list of texts in chunks, one statement per chunk.
 */
#include "session/journal.h"

#include "platform/db/idlist.h"

#include "session/dbconnections.h"
#include "session/sessionstate.h"

namespace vessar::session {

void LogOperatorActionOn(vessar::db::Session& session, const QString& text, int sync)
{
    DbExec(session, QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,:v3)"),
           {{QStringLiteral("v1"), text}, {QStringLiteral("v2"), vessar::session::state().operatorLogin()}, {QStringLiteral("v3"), sync}});
}

void LogOperatorAction(const QString& text, int sync) { LogOperatorActionOn(pFIBDatabase1(), text, sync); }

void WriteJournalRow(vessar::db::Session& session, const QString& text, int sync)
{
    DbExec(session, QString::fromUtf8(sync == 0 ? kJournalInsertSync0 : kJournalInsertSync1),
           {{QStringLiteral("v1"), text}, {QStringLiteral("v2"), vessar::session::state().operatorLogin()}});
}

void WriteJournalRows(vessar::db::Session& session, const QStringList& texts, int sync)
{
    const QString login = vessar::session::state().operatorLogin();
    // Chunks are cut by the length of the texts, and each covers the half-open range from..to,
    // hence the count to - from.
    vessar::db::InTextChunks(0, texts.size(), [&](qsizetype i) { return texts[i].size(); }, [&](qsizetype from, qsizetype to) {
        vessar::db::Params p{{QStringLiteral("login"), login}};
        // The login is one shared parameter for the whole chunk. It stands in a select list, where
        // no column gives it a type, so it is cast to its own length, with 1 as the minimum for an
        // empty login.
        DbExec(session,
               QStringLiteral("INSERT INTO fb_SYL (evnt,ev_t,usr,sync) SELECT T1,'now',CAST(:login AS VARCHAR(%1)),%2 FROM (")
                       .arg(std::max<qsizetype>(1, login.size()))
                       .arg(sync == 0 ? 0 : 1)
                   + vessar::db::RowsTable(QVector<QVector<qint64>>(to - from), {texts.mid(from, to - from)}, p)
                   + QStringLiteral(") ORDER BY N"),
               p);
    });
}

} // namespace vessar::session
