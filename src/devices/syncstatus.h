#pragma once
// The synchronisation status of the controllers as the server reports it (syncrostat): which
// controllers still have events to give or data to take, a pending full load, the last error.
#include "platform/db/db.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace vessar::devices {

// The controllers the operator may see, for the names of the status rows (id -> name; ids with
// "FC" at characters 5-6 left out). Throws DbError.
QHash<QString, QString> SyncStatusControllers(vessar::db::Session& session);

struct SyncStatusRow {
    QString mac;        // display id
    QString name;       // empty for a controller the operator may not see
    QString events;     // waiting to be read out
    QString changes;    // waiting to be loaded
    QString fullLoad;   // "да" / "нет"
    QString error;      // "[code]text", empty without an error text
};

// The rows of a syncrostat answer other than "ok": records split at ";", fields at ","; only
// records of exactly six fields count. Controllers the visibility rule hides from the operator are
// left out; an id the database does not know keeps an empty name.
QVector<SyncStatusRow> ParseSyncroStat(const QString& answer, const QHash<QString, QString>& visible);

} // namespace vessar::devices
