#pragma once
// The time modes and their intervals (fb_trg and fb_tin, or the report set fb_trg_r and fb_tin_r:
// the last argument of each function names the set, the access set when left out): the list, the
// editor's intervals, adding, saving and deleting a mode. Every write runs in one transaction, for
// the access set with its change-queue entry and its journal row, so a failure leaves the old rows
// and queues nothing. Database errors (vessar::db::DbError) and refusals (AccessRefusal) reach the
// caller.
#include "access/scheduletables.h"
#include "access/timemoderules.h"

#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::access {

struct TimeModeRow {
    qint64 id = 0;
    int id2 = 0;
    QString name;
    QString color;
    QString fork;
    int intervalCount = 0;
};

// An interval of the editor with the id of its fb_tin row (kept when the mode is saved again).
struct StoredInterval {
    qint64 id = 0;
    MinuteInterval span;
};

// Every mode ordered by name, with the number of its intervals.
QVector<TimeModeRow> LoadTimeModes(db::Session& session, const ScheduleTables& tables = AccessScheduleTables());
// The mode's intervals by start; an end stored as 00:00 comes as 1440.
QVector<StoredInterval> LoadIntervals(db::Session& session, qint64 modeId, const ScheduleTables& tables = AccessScheduleTables());
// The mode's stored colour text (empty when the mode is gone).
QString LoadModeColor(db::Session& session, qint64 modeId, const ScheduleTables& tables = AccessScheduleTables());
// Names of the yearly schedules with a day of this mode.
QStringList SchedulesUsingMode(db::Session& session, qint64 modeId, const ScheduleTables& tables = AccessScheduleTables());

// The question before saving a mode that schedules use (the access set adds that passages may
// change), and the refusal to delete one.
QString ModeInUseQuestion(const QStringList& schedules, const ScheduleTables& tables = AccessScheduleTables());
QString ModeInUseRefusal(const QStringList& schedules);

// "Добавить": a new mode named as typed, colour "clSkyBlue", no intervals, the smallest free id2
// (safe against a concurrent add, see InsertWithFreeCode). Refuses a name of spaces and the 201st
// mode. Nothing is queued or journalled. Returns the id.
qint64 AddTimeMode(db::Session& session, const QString& name, const ScheduleTables& tables = AccessScheduleTables());

// "Изменить режим": name, colour, the intervals (rewritten), their bitmap from all of them and,
// for the access set, the queue entry (1, id2, 1, replace) and the journal row, all in one
// transaction. Refuses a name of spaces, and a mode that another workstation deleted meanwhile
// (nothing is written then).
void SaveTimeMode(db::Session& session, qint64 modeId, const QString& name, const QString& colorText,
                  const QVector<StoredInterval>& intervals, const QString& oldName,
                  const ScheduleTables& tables = AccessScheduleTables());

// "Удалить режим": refuses a mode that a schedule uses (the refusal names them); else the
// intervals, the mode row and, for the access set, the queue entry (1, id2, 2, replace) and the
// journal row in one transaction.
void DeleteTimeMode(db::Session& session, qint64 modeId, const QString& name,
                    const ScheduleTables& tables = AccessScheduleTables());

} // namespace vessar::access
