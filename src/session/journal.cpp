#include "session/journal.h"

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

} // namespace vessar::session
