#pragma once
// People a bulk write is about to write for, checked inside its own transaction: another
// workstation may have deleted some of them since they were picked. A bulk write writes only for
// the people that still stand and names the others to the operator.
#include "platform/db/db.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::people {

// The people among `ids` whose rows still stand, locked until the session's open transaction
// ends: a deletion on another workstation waits for it (and is then refused as a conflict), and a
// person it deleted before is not among them. With `withAccessRows`, the same read also gives
// those of them who hold access rows (`fb_tdg`). Throws DbError.
QSet<qint64> LockStandingPeople(vessar::db::Session& db, const QVector<qint64>& ids, QSet<qint64>* withAccessRows = nullptr);

// What a bulk write over people has done so far, filled batch by batch: a caller that catches the
// error which stopped the write still knows what stands.
struct PeopleWritten {
    int written = 0;        // people written in committed batches
    QVector<qint64> gone;   // people passed over in committed batches: deleted on another workstation
    int planned = 0;        // the people it set out to write, where only the write knows them
};

// The lines that name the people passed over: "Пользователи удалены на другом рабочем месте
// (пропущены):" and one name a line; empty for none.
QString PassedOverText(const QStringList& names);
// `text` and, after an empty line, those lines (only them when `text` is empty).
QString WithPassedOver(const QString& text, const QStringList& names);

// The sentence of a bulk write stopped part way, before its cause: `what` ("Схемы доступа
// скопированы не всем пользователям") and the counts, " (скопировано: 20 из 25, не скопировано: 5)".
// People passed over are in neither count: they are named by PassedOverText.
QString PartlyDoneText(const QString& what, const QString& doneLabel, int done, int total, const QString& notDoneLabel,
                       int notDone);

} // namespace vessar::people
