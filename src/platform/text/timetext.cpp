#include "platform/text/timetext.h"

#include "platform/text/conversionerror.h"

namespace vessar::text {

QDateTime ParseServerTime(const QString& text)
{
    auto part = [&text](qsizetype from, qsizetype len, int def) {
        bool ok = false;
        const int v = text.mid(from, len).toInt(&ok, 10);
        return ok ? v : def;
    };
    const QDate date(part(0, 4, 1900), part(5, 2, 1), part(8, 2, 1));
    const QTime time(part(11, 2, 0), part(14, 2, 0), part(17, 2, 0));
    if (!date.isValid() || !time.isValid())
        throw ConversionError(QStringLiteral("«%1» не является допустимой датой и временем").arg(text));
    return QDateTime(date, time);
}

QString secondstohms(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

qint64 MillisSince2000()
{
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    return epoch.msecsTo(QDateTime::currentDateTime());
}

} // namespace vessar::text
