#pragma once
// The time modes in fb_trg and their intervals in fb_tin: the list, the editor's intervals, adding,
// saving and deleting a mode. Every write runs in one transaction with its change-queue entry and
// its journal row, so a failure leaves the old rows and queues nothing. Database errors
// (vessar::db::DbError) and refusals (AccessRefusal) reach the caller.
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
QVector<TimeModeRow> LoadTimeModes(db::Session& session);
// The mode's intervals by start; an end stored as 00:00 comes as 1440.
QVector<StoredInterval> LoadIntervals(db::Session& session, qint64 modeId);
// The mode's stored colour text (empty when the mode is gone).
QString LoadModeColor(db::Session& session, qint64 modeId);
// Names of the yearly schedules with a day of this mode.
QStringList SchedulesUsingMode(db::Session& session, qint64 modeId);

// The question before saving a mode that schedules use, and the refusal to delete one.
QString ModeInUseQuestion(const QStringList& schedules);
QString ModeInUseRefusal(const QStringList& schedules);

// "Добавить": a new mode named as typed, colour "clSkyBlue", no intervals, the smallest free id2.
// Refuses a name of spaces and the 201st mode. Nothing is queued or journalled. Returns the id.
qint64 AddTimeMode(db::Session& session, const QString& name);

// "Изменить режим": name, colour, the intervals (rewritten), their bitmap, the queue entry
// (1, id2, 1, replace) and the journal row, all in one transaction. Refuses a name of spaces.
void SaveTimeMode(db::Session& session, qint64 modeId, const QString& name, const QString& colorText,
                  const QVector<StoredInterval>& intervals, const QString& oldName);

// "Удалить режим": refuses a mode that a schedule uses (the refusal names them); else the
// intervals, the queue entry (1, id2, 2, replace), the mode row and the journal row in one
// transaction.
void DeleteTimeMode(db::Session& session, qint64 modeId, const QString& name);

} // namespace vessar::access
