#pragma once
// The yearly schedules with their assigned days (fb_gra and fb_gra2, or the report set fb_gra_r
// and fb_gra2_r: the last argument of each function names the set, the access set when left
// out): the list by year, the editor's mode list and days, adding, saving and deleting a
// schedule, and the minutes per day of every mode for the statistics. Every write runs in one
// transaction, for the access set with its change-queue entry and journal row. Database errors
// (vessar::db::DbError) and refusals (AccessRefusal) reach the caller.
#include "access/schedulerules.h"
#include "access/scheduletables.h"

#include "platform/db/db.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

namespace vessar::access {

struct ScheduleRow {
    qint64 id = 0;
    int id2 = 0;
    QString name;
    int year = 0;
};

// One entry of the editor mode list (entry 0 "пустой" is made by ScheduleEditorModes too).
struct EditorMode {
    QString name;
    qint64 id = 0;
    QString color;
    QString code; // id2 as two hexadecimal digits; "0" for "пустой"
    // False for a mode whose `fork` is all zeros: listed only to keep the days that already use
    // it, never given to another day.
    bool offered = true;
};

// An assigned day: its date and the fb_trg.id of its mode.
struct ScheduleDay {
    QDate date;
    qint64 modeId = 0;
};

struct ScheduleFlags {
    bool newEmployees = false; // flag1
    bool newGuests = false;    // flag2
};

// Every schedule, newest year first, then by name.
QVector<ScheduleRow> LoadSchedules(db::Session& session, const ScheduleTables& tables = AccessScheduleTables());
// "пустой" (id 0, colour "clNone", code "0"), then by name every mode with passage minutes and
// every mode that a day of schedule `scheduleId` uses (a mode that has lost its intervals keeps
// that schedule's days, which a save would otherwise drop).
QVector<EditorMode> ScheduleEditorModes(db::Session& session, qint64 scheduleId,
                                        const ScheduleTables& tables = AccessScheduleTables());
QVector<ScheduleDay> LoadScheduleDays(db::Session& session, qint64 scheduleId, const ScheduleTables& tables = AccessScheduleTables());
ScheduleFlags LoadScheduleFlags(db::Session& session, qint64 scheduleId, const ScheduleTables& tables = AccessScheduleTables());
// mode id -> minutes per day of its bitmap.
QHash<qint64, int> ModeMinutesPerDay(db::Session& session, const ScheduleTables& tables = AccessScheduleTables());

// "Добавить": a schedule of the year with 744 "0"; an access schedule also gets the smallest free
// id2 (1 to 200, safe against a concurrent add) and is refused as the 201st. Refuses a name of
// spaces. Nothing is queued or journalled. Returns the id.
qint64 AddSchedule(db::Session& session, const QString& name, int year, const ScheduleTables& tables = AccessScheduleTables());

// "Сохранить график": the schedule's row first (locking it, so two saves of one schedule never mix
// their days; a schedule deleted meanwhile is refused), then the days rewritten, `prost` from the
// modes' id2 and the default flags, in one transaction. Access set: the flags are set on this
// schedule and cleared on the others of the year, and the queue entry (2, id2, 1, replace) is
// written; report set: flag1 alone, unique over all years, nothing queued. Days whose mode no
// longer exists are refused as a whole.
void SaveSchedule(db::Session& session, qint64 scheduleId, int year, const QVector<ScheduleDay>& days,
                  const ScheduleFlags& flags, const ScheduleTables& tables = AccessScheduleTables());

// Rows naming the schedule for any year (access: graph1 or graph2; report: graph1).
int SchedulePeopleCount(db::Session& session, qint64 scheduleId, const ScheduleTables& tables = AccessScheduleTables());
// The refusal of a deletion for `count` (> 0) access rows.
QString ScheduleHeldRefusal(int count);
// "Удалить график", access set: a schedule of `currentYear` or later that access rows name is
// refused (see ScheduleHeldRefusal); otherwise the access rows naming it get 0, its days and row
// go, the journal row is written and its id2 is queued as deleted (2, id2, 2, replace), so
// controllers drop its days before a new schedule takes the code. Report set: refused whenever a
// report row names it, whatever the year; else its days and row go. One transaction.
void DeleteSchedule(db::Session& session, qint64 scheduleId, const QString& name, int year, int currentYear,
                    const ScheduleTables& tables = AccessScheduleTables());

} // namespace vessar::access
