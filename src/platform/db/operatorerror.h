#pragma once
// The text an operator reads for a database error: a Russian sentence saying what failed and why
// in words an operator knows, then the server's own text for the administrator. Every window that
// shows a database error shows this text, never the bare "connection shutdown" or "Error writing
// data to the connection" of the client library.
#include "platform/db/db.h"

#include <QString>

namespace vessar::db {

// whatFailed: what the operator's action did not do ("Пользователь не сохранен", "Список ключей не
// прочитан"); every caller says it, a read and a change fail differently. A lost link (or a
// connection not open) reads "Связь с базой данных потеряна: " and whatFailed; a conflict with
// another workstation, a duplicate, a text too long or with letters the database cannot store each
// have their sentence after whatFailed; the server's text follows on its own line. An empty
// whatFailed leaves the cause alone and claims nothing about what was or was not done.
QString OperatorDbErrorText(const DbError& error, const QString& whatFailed);

// The same for whatever a window caught: a DbError as above; another error (a refusal, a text
// the database cannot store) its own text, after whatFailed when one is given. A final full stop
// of whatFailed is dropped, the sentence adds its own.
QString OperatorErrorText(const std::exception& error, const QString& whatFailed);

} // namespace vessar::db
