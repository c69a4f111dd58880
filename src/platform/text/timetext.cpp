/*
 * Converts times and durations to and from the texts used by the server and the reports. Parsing
 * reads fixed positions and refuses only impossible dates and times, while the duration functions
 * turn negative input into zero before dividing. Minutes and seconds are written by one two-digit
 * helper, and secondstohm rounds first and then leaves the writing to minutestohm.
 */
#include "platform/text/timetext.h"

#include "platform/text/conversionerror.h"

namespace vessar::text {

QDateTime ParseServerTime(const QString& text)
{
    // Past the end of the text mid() gives nothing and the default is used, so "2024-03" reads as
    // 1 March 2024, 00:00:00. The separators are not checked.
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

QString DayTimeText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QDate d = time.date();
    const QTime t = time.time();
    // The array below has four places for the year; other years take the slower general way.
    if (d.year() < 0 || d.year() > 9999)
        return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    char16_t out[19];
    // Fills the places from the right, so unused ones become zeros: 7 in two places is "07".
    auto put = [&out](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, d.day(), 2);
    out[2] = u'.';
    put(3, d.month(), 2);
    out[5] = u'.';
    put(6, d.year(), 4);
    out[10] = u' ';
    put(11, t.hour(), 2);
    out[13] = u':';
    put(14, t.minute(), 2);
    out[16] = u':';
    put(17, t.second(), 2);
    // The array has no terminating zero, so the length must be given; QString copies the
    // characters.
    return QString(reinterpret_cast<const QChar*>(out), 19);
}

namespace {

// ":" and a number below 100 in two digits.
void appendColonTwoDigits(QString& out, qint64 value)
{
    out += QLatin1Char(':');
    out += QChar(char16_t(u'0' + value / 10));
    out += QChar(char16_t(u'0' + value % 10));
}

} // namespace

// Built by hand rather than by QString::arg: the reports write these for every row and cell.
QString secondstohms(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Hours are not wrapped at 24: 90061 seconds give "25:01:01".
    QString out = QString::number(seconds / 3600);
    out.reserve(out.size() + 6);
    appendColonTwoDigits(out, (seconds / 60) % 60);
    appendColonTwoDigits(out, seconds % 60);
    return out;
}

QString minutestohm(qint64 minutes)
{
    if (minutes < 0)
        minutes = 0;
    QString out = QString::number(minutes / 60);
    out.reserve(out.size() + 3);
    appendColonTwoDigits(out, minutes % 60);
    return out;
}

int hmtominutes(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    bool ok = false;
    int hours = text.left(colon).trimmed().toInt(&ok);
    if (!ok)
        hours = 0;
    int minutes = text.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok)
        minutes = 0;
    // Minutes above 59 are accepted and carried by the sum: "1:75" gives 135.
    return hours * 60 + minutes;
}

QString secondstohm(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    qint64 h = seconds / 3600;
    qint64 m = (seconds - h * 3600) / 60;
    // Exactly 30 left-over seconds do not round up: 5430 gives "1:30".
    if (seconds - h * 3600 - m * 60 > 30)
        ++m;
    if (m == 60) {
        m = 0;
        ++h;
    }
    return minutestohm(h * 60 + m);
}

qint64 MillisSince2000()
{
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    return epoch.msecsTo(QDateTime::currentDateTime());
}

} // namespace vessar::text
