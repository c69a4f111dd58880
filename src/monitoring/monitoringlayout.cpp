#include "monitoring/monitoringlayout.h"

#include "platform/db/db.h"

namespace vessar::monitoring {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Reduces the value modulo 16 to the power of width, so a field cannot outgrow its place: 70000 is
// 11170 in hexadecimal and becomes "1170" at width 4.
QString hex(qint64 value, int width)
{
    const qint64 mod = qint64(1) << (4 * width);
    qint64 v = value % mod;
    // The remainder of a negative number is negative in C++; adding the modulus turns -8 into
    // 65528, written "FFF8".
    if (v < 0)
        v += mod;
    return QString::number(v, 16).toUpper().rightJustified(width, u'0');
}

QString flag2(bool on) { return on ? QStringLiteral("01") : QStringLiteral("00"); }

// from1 counts characters from 1, while mid() counts from 0. A field cut short by the end of the
// line gives 0, not a number made from the digits that are left.
int hexField(const QString& line, int from1, int width)
{
    const QString part = line.mid(from1 - 1, width);
    if (part.size() != width)
        return 0;
    bool ok = false;
    const int v = part.toInt(&ok, 16);
    return ok ? v : 0;
}

} // namespace

QString EncodeMonitoringLayout(const MonitoringLayout& l)
{
    QString line1;
    // These fields take 2+4+4+2+2+4+4 = 22 characters, so the photo monitor's part starts at index
    // 22.
    line1 += hex(l.planPage, 2) + hex(l.pagerHeight, 4) + hex(l.photoPanelWidth, 4) + flag2(l.monitoringRunning)
        + flag2(l.photoMonitorShown) + hex(l.screenWidth, 4) + hex(l.screenHeight, 4);
    if (l.photoMonitorShown) {
        const PhotoMonitorLayout& p = l.photoMonitor;
        line1 += hex(p.width, 4) + hex(p.height, 4) + hex(p.top, 4) + hex(p.left, 4) + hex(p.cellChoice, 2)
            + hex(p.extraLine, 2) + flag2(p.keepProportions);
        // A binding that is not exactly 12 characters long is written as zeros, which the decoder
        // reads as unbound.
        for (const QString& cell : p.cells)
            line1 += cell.size() == 12 ? cell.toUpper() : QStringLiteral("000000000000");
    } else {
        // The same length as the four sizes, two options and one flag above (4*4 + 3*2), so the
        // cells still start at index 44 and the filter switch still falls at index 236.
        line1 += QString(22, u'0');
        for (int i = 0; i < kPhotoMonitorCells; ++i)
            line1 += QStringLiteral("000000000000");
    }
    line1 += l.filterOn ? u'1' : u'0';

    QStringList lines{line1};
    // An unset list still gets its (empty) line, because the decoder finds the following lines by
    // number.
    lines << (l.excludedControllers ? l.excludedControllers->join(QString()) : QString());
    lines << QString(QChar(l.entryTicked.value_or(true) ? u'1' : u'0')) + QChar(l.exitTicked.value_or(true) ? u'1' : u'0');
    // The leading digit keeps a ticked text of "0" apart from an unticked condition: the first is
    // "10", the second "0". The text of an unticked condition is not saved.
    for (const auto& c : l.conditions)
        lines << ((c && c->ticked) ? QStringLiteral("1") + c->text : QStringLiteral("0"));
    lines << l.gridColumns.value_or(QString());
    lines << (l.menuPinned.value_or(true) ? QStringLiteral("1") : QStringLiteral("0"));
    return lines.join(kCrLf);
}

MonitoringLayout DecodeMonitoringLayout(const QString& text)
{
    MonitoringLayout l;
    const QStringList lines = text.split(kCrLf);
    const QString line1 = lines.value(0);
    l.planPage = hexField(line1, 1, 2);
    l.pagerHeight = hexField(line1, 3, 4);
    l.photoPanelWidth = hexField(line1, 7, 4);
    // Here the position counts from 0: index 10 is the 11th character, just behind the field read
    // from 7 to 10.
    l.monitoringRunning = line1.mid(10, 2) == QLatin1String("01");
    l.photoMonitorShown = line1.mid(12, 2) == QLatin1String("01");
    l.screenWidth = hexField(line1, 15, 4);
    l.screenHeight = hexField(line1, 19, 4);
    PhotoMonitorLayout& p = l.photoMonitor;
    p.width = hexField(line1, 23, 4);
    p.height = hexField(line1, 27, 4);
    p.top = hexField(line1, 31, 4);
    p.left = hexField(line1, 35, 4);
    p.cellChoice = hexField(line1, 39, 2);
    p.extraLine = hexField(line1, 41, 2);
    p.keepProportions = line1.mid(42, 2) == QLatin1String("01");
    for (int i = 0; i < kPhotoMonitorCells; ++i) {
        // Index 44 is 22 characters of general fields plus 22 of photo monitor fields; cell 1
        // starts at 56.
        const QString cell = line1.mid(44 + i * 12, 12);
        p.cells[i] = (cell.size() == 12 && cell != QLatin1String("000000000000")) ? cell.toUpper() : QString();
    }
    // 236 is 44 + 16 * 12. A line that ends earlier gives an empty text here, so the filter reads
    // as off.
    l.filterOn = line1.mid(236, 1) == QLatin1String("1");

    if (lines.size() > 1) {
        QStringList parts;
        const QString& line2 = lines.at(1);
        // A rest shorter than six characters is dropped. An empty line gives a set but empty list,
        // unlike a missing line, which leaves the list unset.
        for (qsizetype i = 0; i + 6 <= line2.size(); i += 6)
            parts << line2.mid(i, 6).toUpper();
        l.excludedControllers = parts;
    }
    if (lines.size() > 2) {
        // Only "0" clears a tick, so an empty line reads as both directions ticked.
        l.entryTicked = lines.at(2).mid(0, 1) != QLatin1String("0");
        l.exitTicked = lines.at(2).mid(1, 1) != QLatin1String("0");
    }
    for (int i = 0; i < 8; ++i) {
        // Conditions 0 to 7 sit at indices 3 to 10, which is why the columns follow at 11 and the
        // menu pin at 12.
        if (lines.size() > 3 + i) {
            const QString& s = lines.at(3 + i);
            l.conditions[i] = s == QLatin1String("0") ? FilterConditionLayout{} : FilterConditionLayout{true, s.mid(1)};
        }
    }
    if (lines.size() > 11)
        l.gridColumns = lines.at(11);
    if (lines.size() > 12)
        l.menuPinned = lines.at(12) != QLatin1String("0");
    return l;
}

double LayoutScale(int current, int stored)
{
    // Also prevents a division by zero, since a missing size field decodes as 0. Otherwise a
    // current 1920 against a stored 1280 gives 1.5.
    if (stored <= 0 || current == stored)
        return 1.0;
    return double(current) / double(stored);
}

QString EncodeGridColumns(const GridColumnLayout& columns)
{
    const qsizetype n = columns.widths.size();
    QStringList widths, order, flags;
    for (qsizetype c = 0; c < n; ++c) {
        widths << QString::number(columns.widths.at(c));
        // The widths decide the column count; a missing order entry falls back to the column's own
        // index and a missing flag to shown. Widths 80 and 120 alone give "2#80,120#0,1#1,1".
        order << QString::number(columns.order.value(c, int(c)));
        flags << (columns.shown.value(c, true) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return QString::number(n) + u'#' + widths.join(u',') + u'#' + order.join(u',') + u'#' + flags.join(u',');
}

std::optional<GridColumnLayout> DecodeGridColumns(const QString& text, int columnCount)
{
    const QStringList parts = text.split(u'#');
    const int n = columnCount;
    // A text saved for another number of columns is refused whole, not applied in part.
    if (parts.size() != 4 || parts.at(0).toInt() != n)
        return std::nullopt;
    const QStringList widths = parts.at(1).split(u',');
    const QStringList order = parts.at(2).split(u',');
    const QStringList flags = parts.at(3).split(u',');
    if (widths.size() != n || order.size() != n || flags.size() != n)
        return std::nullopt;
    GridColumnLayout out;
    QList<bool> seen(n, false);
    for (int c = 0; c < n; ++c) {
        bool ok1 = false, ok2 = false;
        const int w = widths.at(c).toInt(&ok1);
        const int o = order.at(c).toInt(&ok2);
        // n places, each within 0 to n-1 and none repeated, make the order a full permutation: for
        // three columns "0,2,2" fails at the second 2. The range tests must come before seen[o],
        // which they keep within the list.
        if (!ok1 || !ok2 || w < 0 || o < 0 || o >= n || seen[o])
            return std::nullopt;
        seen[o] = true;
        if (flags.at(c) != QLatin1String("0") && flags.at(c) != QLatin1String("1"))
            return std::nullopt;
        out.widths << w;
        out.order << o;
        out.shown << (flags.at(c) == QLatin1String("1"));
    }
    if (!out.shown.contains(true))
        return std::nullopt; // at least one column stays shown
    return out;
}

QString LoadLayoutText(vessar::db::Session& db, const QString& login)
{
    const vessar::db::Result r = db.query(QString::fromLatin1(kLayoutReadSql), {{"v1", login.toUpper()}});
    // An unknown login and an account without a saved layout look the same to the caller; the row
    // count from StoreLayoutText does tell an unknown login.
    if (r.isEmpty() || r.value(0, 0).isNull())
        return {};
    return r.value(0, 0).toString();
}

long long StoreLayoutText(vessar::db::Session& db, const QString& login, const QString& text)
{
    return db.exec(QString::fromLatin1(kLayoutWriteSql), {{"v1", text}, {"v2", login}});
}

} // namespace vessar::monitoring
