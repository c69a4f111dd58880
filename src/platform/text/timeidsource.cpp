#include "platform/text/timeidsource.h"

#include <limits>

namespace vessar::text {

qint64 TimeIdValueAt(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return qint64(d.year() - 1970) * 31536000000LL + qint64(d.month()) * 2678400000LL
         + qint64(d.day()) * 86400000LL + qint64(t.hour()) * 3600000LL + qint64(t.minute()) * 60000LL
         + qint64(t.second()) * 1000LL + qint64(t.msec());
}

QString MakeTimeIdAt(const QDateTime& when)
{
    return QString::number(TimeIdValueAt(when));
}

qint64 TimeIdSource::next(const QDateTime& now)
{
    return nextAfter(TimeIdValueAt(now));
}

qint64 TimeIdSource::nextAfter(const qint64 raw)
{
    qint64 prev = last_.load();
    qint64 id;
    do {
        id = raw > prev ? raw : prev + 1;
    } while (!last_.compare_exchange_weak(prev, id));
    return id;
}

namespace {

// The raw id of the present moment. The local date and time are worked out once a second (a
// thread's own reading): the local clock's offset only ever changes on a whole second, so within
// one second the raw id grows with the milliseconds alone. Working them out for every id cost
// more than a bulk insert of a row.
qint64 rawIdNow()
{
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local qint64 secondRaw = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 s = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (s != second) {
        secondRaw = TimeIdValueAt(QDateTime::fromMSecsSinceEpoch(s * 1000));
        second = s;
    }
    return secondRaw + (ms - s * 1000);
}

} // namespace

QString MakeTimeId()
{
    static TimeIdSource source;
    return QString::number(source.nextAfter(rawIdNow()));
}

} // namespace vessar::text
