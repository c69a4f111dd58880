#pragma once
// A person's access on one day: every controller of the person's schemes for that year, each with
// the allowed intervals of its own scheme's schedule on that day, in ten-minute slots. Nothing is
// written.
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace vessar::access {

inline constexpr int kDaySlots = 144; // ten minutes each
inline constexpr qint64 kAlwaysScheduleId = 8888;

struct DaySlotSpan {
    int begin = 0; // first slot
    int end = 0;   // slot after the last (144 = end of the day)
    QString hint;  // "08:05:00 - 17:55:00"
    bool operator==(const DaySlotSpan&) const = default;
};

struct DayColumn {
    QString controller;
    QVector<DaySlotSpan> spans;
};

// The slots of an interval of minutes (an end of 0 is the end of the day).
DaySlotSpan SlotsOfInterval(int startMinute, int finishMinute);

// The columns for the person on the date, scheme after scheme in the order of the access rows.
// A schedule of "always" fills the day.
QVector<DayColumn> LoadDayAccess(db::Session& session, qint64 personId, const QDate& date);

} // namespace vessar::access
