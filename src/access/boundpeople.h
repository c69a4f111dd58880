#pragma once
// The people bound to an access scheme, a yearly schedule or a report schedule, and the
// replacement of a schedule in every access row (or report row) that names it. A yearly schedule
// replacement reaches the controllers through the keys of every person whose rows it rewrote,
// queued in the same transaction as the rewrite, so a failure leaves the old rows and queues nothing.
#include "platform/db/db.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>

namespace vessar::access {

enum class BoundMode { Scheme = 0, Schedule = 1, ReportSchedule = 2 };

struct BoundPerson {
    qint64 id = 0;
    QString tabnum;
    QString lastName;
    QString firstName;
    QString middleName;
    QString position;
    qint64 positionId = 0;
    QString department;
    qint64 departmentId = 0;
    std::array<QString, 4> properties;
    bool guest = false;
};

// Each person once, by personnel number.
QVector<BoundPerson> LoadBoundPeople(db::Session& session, BoundMode mode, qint64 subjectId);
// The window's caption for the mode.
QString BoundPeopleCaption(BoundMode mode);

struct ScheduleChoice {
    qint64 id = 0;
    QString caption;
};
inline constexpr qint64 kKeepSchedule = 0;   // "оставить без изменений"
inline constexpr qint64 kAlwaysSchedule = 1; // "[****] всегда" (written as 8888)

// "оставить без изменений", "[****] всегда", then "[year] name" of the other schedules of `year`.
QVector<ScheduleChoice> CurrentYearChoices(db::Session& session, qint64 subjectId, int year);
// "оставить без изменений", then the other schedules of `year`.
QVector<ScheduleChoice> NextYearChoices(db::Session& session, qint64 subjectId, int year);
// "оставить без изменений", then the other report schedules by year (latest first) and name.
QVector<ScheduleChoice> ReportScheduleChoices(db::Session& session, qint64 subjectId);

// Rewrites every access row naming `subjectId` in either slot: `current` for `currentYear` and
// `next` for the year after (kKeepSchedule leaves a slot, kAlwaysSchedule writes "always" and no
// next-year schedule), and queues every non-guest key of `people` (flag 2 for a blocked key), in
// their order, then those of the people whose rows it rewrote beyond them (given the schedule
// after the list was read), all in one transaction. `keepAlive` runs after every 100 queued keys (the window paints there).
// False when there is nothing to do.
bool ReplaceSchedule(db::Session& session, qint64 subjectId, qint64 current, qint64 next, const QVector<qint64>& people,
                     int currentYear, const std::function<void()>& keepAlive = {});
// The year in square brackets at the start of a choice caption; `fallback` when there is none.
int YearOfChoice(const QString& caption, int fallback);
// Rewrites the report rows naming `subjectId`; false when `chosen` is kKeepSchedule.
bool ReplaceReportSchedule(db::Session& session, qint64 subjectId, const ScheduleChoice& chosen, int currentYear);

} // namespace vessar::access
