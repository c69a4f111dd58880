#include "platform/text/timeidsource.h"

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
    const qint64 raw = TimeIdValueAt(now);
    qint64 prev = last_.load();
    qint64 id;
    do {
        id = raw > prev ? raw : prev + 1;
    } while (!last_.compare_exchange_weak(prev, id));
    return id;
}

QString MakeTimeId()
{
    static TimeIdSource source;
    return QString::number(source.next(QDateTime::currentDateTime()));
}

} // namespace vessar::text
