#pragma once
// Record ids made from the clock: the raw id of a moment and the source that keeps them growing.
#include <QDateTime>
#include <QString>

#include <atomic>

namespace vessar::text {

// Raw record id of a moment: (year - 1970) * 31536000000 + month * 2678400000 + day * 86400000 +
// hour * 3600000 + minute * 60000 + second * 1000 + millisecond (365-day years, 31-day months).
qint64 TimeIdValueAt(const QDateTime& when);
// The raw id as decimal text (13 digits for present-day dates).
QString MakeTimeIdAt(const QDateTime& when);

// Hands out record ids that always grow: the raw id of the given moment, or the last id + 1 when
// that would not be greater (two calls in one millisecond, the clock going back, or the last
// days of December whose raw ids exceed those of the first days of January). Thread-safe.
class TimeIdSource {
public:
    qint64 next(const QDateTime& now);
    // The same for a raw id already made.
    qint64 nextAfter(qint64 raw);
    qint64 last() const { return last_.load(); }

private:
    std::atomic<qint64> last_{0};
};

// A new record id from the local clock, greater than every id this process handed out before.
QString MakeTimeId();

} // namespace vessar::text
