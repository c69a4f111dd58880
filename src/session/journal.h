#pragma once
// The operator journal fb_SYL: one row per change an operator makes and per login. The time of a
// row is the database server's clock ('now' in the statement), never the client's.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>

namespace vessar::session {

// One journal row with OperatorLogin on the main connection: "INSERT INTO fb_SYL
// (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,:v3)". The statement commits on its own. A database
// error, a lost link included, reaches the caller (after the lost-link hook): a row that was not
// written is never reported as written.
void LogOperatorAction(const QString& text, int sync);
// The same on a given connection (outside a transaction it commits on its own).
void LogOperatorActionOn(vessar::db::Session& session, const QString& text, int sync);

// Writers that journal inside their own transaction use the statement with the flag fixed in the
// SQL, binding v1 (text) and v2 (login).
inline constexpr char kJournalInsertSync0[] = "INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,0)";
inline constexpr char kJournalInsertSync1[] = "INSERT INTO fb_SYL (evnt,ev_t,usr,sync) VALUES (:v1,'now',:v2,1)";
// Runs the fixed-flag statement (sync 0 or 1, anything else counts as 1) on the session, in
// whatever transaction it has open.
void WriteJournalRow(vessar::db::Session& session, const QString& text, int sync);
// The rows of many texts in their order, as WriteJournalRow writes each, by one statement per
// hundred or so.
void WriteJournalRows(vessar::db::Session& session, const QStringList& texts, int sync);

// "Вход в систему", journalled with sync 1 at the end of the main window's creation.
inline constexpr char kJournalLoginText[] = "Вход в систему";

} // namespace vessar::session
