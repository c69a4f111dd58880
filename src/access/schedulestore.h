#pragma once
// The yearly schedules in fb_gra with their assigned days in fb_gra2: the list by year, the
// editor's mode list and days, adding, saving and deleting a schedule, and the minutes per day of
// every mode for the statistics. Every write runs in one transaction with its change-queue entry
// and journal row. Database errors (vessar::db::DbError) and refusals (AccessRefusal) reach the
// caller.
#include "access/schedulerules.h"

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
QVector<ScheduleRow> LoadSchedules(db::Session& session);
// "пустой" (id 0, colour "clNone", code "0"), then by name every mode with passage minutes and
// every mode that a day of some schedule uses (a mode that has lost its intervals keeps its days).
QVector<EditorMode> ScheduleEditorModes(db::Session& session);
QVector<ScheduleDay> LoadScheduleDays(db::Session& session, qint64 scheduleId);
ScheduleFlags LoadScheduleFlags(db::Session& session, qint64 scheduleId);
// fb_trg.id -> minutes per day of its bitmap.
QHash<qint64, int> ModeMinutesPerDay(db::Session& session);

// "Добавить": a schedule of the year with 744 "0" and the smallest free id2 (1 to 200). Refuses a
// name of spaces and the 201st schedule. Nothing is queued or journalled. Returns the id.
qint64 AddSchedule(db::Session& session, const QString& name, int year);

// "Сохранить график": the days rewritten, `prost` from the modes' id2, the default flags (set on
// this schedule, cleared on the others of the year), and the queue entry (2, id2, 1, replace), in
// one transaction. Days whose mode no longer exists are refused as a whole.
void SaveSchedule(db::Session& session, qint64 scheduleId, int year, const QVector<ScheduleDay>& days,
                  const ScheduleFlags& flags);

// Access rows naming the schedule for any year.
int SchedulePeopleCount(db::Session& session, qint64 scheduleId);
// The refusal of a deletion for `count` (> 0) access rows.
QString ScheduleHeldRefusal(int count);
// "Удалить график": a schedule of `currentYear` or later that access rows name is refused (see
// ScheduleHeldRefusal); otherwise the access rows naming it get 0, its days and row go, the
// journal row is written and its id2 is queued as deleted (2, id2, 2, replace), so controllers
// drop its days before a new schedule takes the code. One transaction.
void DeleteSchedule(db::Session& session, qint64 scheduleId, const QString& name, int year, int currentYear);

} // namespace vessar::access
