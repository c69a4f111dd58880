#pragma once
// The register of Trassir cameras as the module page edits it: one grid row per camera with its
// state ("" stored, "n" new, "e" edited, "d" to delete), and the save of the page in one
// transaction.
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::db { class Session; }

namespace vessar::video {

// Columns of the page's grid AdvStringGrid21.
enum TrassirColumn { kTcName = 0, kTcGuid, kTcDescr, kTcState, kTcId, kTcServer, kTcPort, kTcLogin, kTcPass, kTcCount };

struct TrassirRegisterRow {
    QString name, guid, descr, state, id, server, port, login, pass;
    static TrassirRegisterRow fromCells(const QStringList& cells);
    QStringList cells() const;
};

// The switch row 'trassir' of fb_min and every changed row (deletes, inserts, updates from top to
// bottom), all in one transaction: a failure leaves the tables as they were. Passwords are stored
// encrypted. Throws DbError.
void SaveTrassirRegister(vessar::db::Session& db, bool moduleOn, const QVector<TrassirRegisterRow>& rows);

// The port field of the edit window: the stored text as a number, 8080 when it is none.
int TrassirPortOrDefault(const QString& text);

} // namespace vessar::video
