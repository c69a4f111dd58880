/*
 * Computes how late an entry or how early an exit is, in whole minutes, and writes it as "(HH:MM)"
 * text. A schedule id leads to a year string, the date picks a two-character code from it, the
 * code names a time mode, and the mode's hex digits hold one bit per scheduled minute. The first
 * and last set bits bound the working day. PersonSchedules supplies the schedule id for a person
 * and year, and the tables have to be loaded before schedulelateness is called.
 */
#include "reports/latenessrules.h"

#include "access/schedulerules.h"
#include "access/scheduletables.h"
#include "platform/text/numbers.h"

#include <QHash>
#include <QMutex>

namespace vessar::reports {

namespace {

QString lruTwo(int v)
{
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

// Seconds are dropped, so 8:00:59 counts as 8:00 and is not late for a start at 8:00.
int lruPassMinute(const QDateTime& t)
{
    return t.time().hour() * 60 + t.time().minute();
}

bool lruIsHexPair(const QString& pair)
{
    for (QChar c : pair)
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
    return pair.size() == 2;
}

// The binary text of pair i (1-based) of a fork; empty for a pair that is "00", missing or no
// hexadecimal.
QString lruPairBits(const QString& fork, int i)
{
    const QString pair = fork.mid(2 * i - 2, 2);
    if (pair == QLatin1String("00") || !lruIsHexPair(pair))
        return {};
    const QString bits = vessar::text::HexToBinText(pair);
    return bits.contains(QLatin1Char('1')) ? bits : QString();
}

// Eight pairs make an hour and each pair covers eight minutes; both arguments count from 1. Pair
// 66, bit 3 gives (65 / 8) * 60 + 8 * 1 + 2 = 490, which is 8:10.
int lruMinuteOfPair(int i, int bitPosition)
{
    return ((i - 1) / 8) * 60 + 8 * ((i - 1) % 8) + (bitPosition - 1);
}

// Guards s_shared, which is read and replaced only through the two functions below that take this
// lock.
QMutex s_sharedLock;
LatenessTables s_shared;

} // namespace

// 75 minutes gives "(01:15)". LatenessMinutes depends on this seven-character form, so the two
// must change together.
QString LatenessText(int minutes)
{
    return QStringLiteral("(") + lruTwo(minutes / 60) + QLatin1Char(':') + lruTwo(minutes % 60) + QLatin1Char(')');
}

std::optional<int> LatenessMinutes(const QString& text)
{
    // The length alone separates a time from the four-character "(?1)" to "(?5)" marks and from an
    // empty text.
    if (text.size() != 7)
        return std::nullopt;
    bool okH = false, okM = false;
    const int h = text.mid(1, 2).toInt(&okH);
    const int m = text.mid(4, 2).toInt(&okM);
    return (okH ? h : 0) * 60 + (okM ? m : 0);
}

// A position is a step of five minutes from midnight: 108 is 540, or 9:00. An entry at 9:07 gives
// "(00:07)", an entry at 9:00 sharp gives nothing, and an unknown kind gives nothing.
QString rangelateness(int position, const QString& kind, const QDateTime& passTime)
{
    const int b = position * 5;
    const int m = lruPassMinute(passTime);
    if (kind == QLatin1String("min"))
        return b < m ? LatenessText(m - b) : QString();
    if (kind == QLatin1String("max"))
        return m < b ? LatenessText(b - m) : QString();
    return {};
}

// Counts from 1 and returns 0 when nothing is found, the form lruMinuteOfPair expects for its bit
// position.
int LastPos(const QString& needle, const QString& haystack)
{
    if (needle.isEmpty())
        return 0;
    return int(haystack.lastIndexOf(needle)) + 1;
}

namespace {

struct lruScheduledSpan {
    std::optional<int> first, last;
};

// Searches from the front for the first set bit and from the back for the last. Both ends are
// found or neither is, so a caller that has checked one may use the other.
lruScheduledSpan lruFindSpan(const QString& fork)
{
    lruScheduledSpan out;
    for (int i = 1; i <= 192 && !out.first; ++i) {
        const QString bits = lruPairBits(fork, i);
        if (!bits.isEmpty())
            out.first = lruMinuteOfPair(i, int(bits.indexOf(QLatin1Char('1'))) + 1);
    }
    for (int i = 192; i >= 1 && !out.last; --i) {
        const QString bits = lruPairBits(fork, i);
        if (!bits.isEmpty())
            out.last = lruMinuteOfPair(i, LastPos(QStringLiteral("1"), bits));
    }
    return out;
}

// The reports ask for the same few time modes for every person and day: each mode's span is read
// from its digits once.
const lruScheduledSpan& lruSpanOf(const QString& fork)
{
    // One cache per thread, so no lock is needed. A later call may clear or grow it, so the
    // returned reference must be used at once, as both callers do.
    thread_local QHash<QString, lruScheduledSpan> known;
    const auto it = known.constFind(fork);
    if (it != known.constEnd())
        return *it;
    if (known.size() >= 256)
        known.clear();
    return *known.insert(fork, lruFindSpan(fork));
}

} // namespace

std::optional<int> FirstScheduledMinute(const QString& fork)
{
    return lruSpanOf(fork).first;
}

std::optional<int> LastScheduledMinute(const QString& fork)
{
    return lruSpanOf(fork).last;
}

QString DayCodeOf(const LatenessTables& tables, const QString& scheduleId, const QDate& day)
{
    const QString prost = tables.schedules.value(scheduleId);
    if (prost.isEmpty())
        return {};
    // ProstPosition counts from 1 and mid from 0, hence the minus one.
    return prost.mid(vessar::access::ProstPosition(day.month(), day.day()) - 1, 2);
}

QString DayForkOf(const LatenessTables& tables, const QString& code)
{
    // The code is hexadecimal while modes are keyed by decimal text: "0A" looks up "10". A code of
    // zero means the day has no mode.
    const qint64 id2 = vessar::text::HexToInt64(code);
    return id2 == 0 ? QString() : tables.modes.value(QString::number(id2));
}

// The marks tell how far the lookup got: "(?1)" no schedules at all, "(?2)" this schedule missing
// or empty, "(?3)" no mode for the date, "(?4)" or "(?5)" a mode without any scheduled minute, for
// entry or exit.
QString schedulelateness(const LatenessTables& tables, const QString& scheduleId, const QString& kind,
                         const QDateTime& passTime)
{
    if (tables.schedules.isEmpty())
        return QStringLiteral("(?1)");
    if (tables.schedules.value(scheduleId).isEmpty())
        return QStringLiteral("(?2)");
    const QString fork = DayForkOf(tables, DayCodeOf(tables, scheduleId, passTime.date()));
    if (fork.isEmpty())
        return QStringLiteral("(?3)");
    const std::optional<int> first = FirstScheduledMinute(fork);
    if (!first)
        return kind == QLatin1String("min") ? QStringLiteral("(?4)") : QStringLiteral("(?5)");
    const int m = lruPassMinute(passTime);
    if (kind == QLatin1String("min")) {
        const int late = m - *first;
        return late > 0 ? LatenessText(late) : QString();
    }
    if (kind == QLatin1String("max")) {
        // The last scheduled minute is itself working time, so the day ends one minute later. With
        // a last minute of 17:59 the end is 1080; leaving at 17:45 (1065) gives "(00:15)" and
        // leaving at 18:00 gives nothing.
        const int early = (*LastScheduledMinute(fork) + 1) - m;
        return early > 0 ? LatenessText(early) : QString();
    }
    return {};
}

QString PositionTime(int position)
{
    // Twelve positions make an hour: 109 gives 9 and 1 * 5, "09:05".
    return lruTwo(position / 12) + QLatin1Char(':') + lruTwo((position % 12) * 5);
}

QString LatenessBasisLine(int basis, int left, int right)
{
    switch (basis) {
    case BasisAccessSchedules:
        return QStringLiteral("Для расчета времени опоздания/раннего ухода используются графики доступа.");
    case BasisReportSchedules:
        return QStringLiteral("Для расчета времени опоздания/раннего ухода используются графики для отчетов.");
    case BasisRange:
        return QStringLiteral("Для расчета времени опоздания/раннего ухода используется диапазон времени с ") + PositionTime(left)
            + QStringLiteral(" по ") + PositionTime(right) + QLatin1Char('.');
    default:
        return {};
    }
}

LatenessTables LoadLatenessTables(vessar::db::Session& db, int basis)
{
    // Any basis other than the access one reads the report tables.
    const vessar::access::ScheduleTables& t = basis == BasisAccessSchedules ? vessar::access::AccessScheduleTables()
                                                                           : vessar::access::ReportScheduleTables();
    LatenessTables out;
    db.queryEach(t.sql("SELECT id,prost FROM {schedules} ORDER by id"), {}, [&](const vessar::db::Row& r) {
        out.schedules.insert(r.value(0).toString(), r.value(1).toString());
        return true;
    });
    db.queryEach(t.sql("SELECT id2,fork FROM {modes} ORDER by id2"), {}, [&](const vessar::db::Row& r) {
        // The id goes through a number so that the key has the same plain decimal form DayForkOf
        // builds.
        out.modes.insert(QString::number(r.value(0).toLongLong()), r.value(1).toString());
        return true;
    });
    return out;
}

LatenessTables SharedLatenessTables()
{
    // A copy is returned, so the caller can read it after the lock is released.
    QMutexLocker lock(&s_sharedLock);
    return s_shared;
}

void StoreSharedLatenessTables(const LatenessTables& tables)
{
    QMutexLocker lock(&s_sharedLock);
    s_shared = tables;
}

PersonSchedules PersonSchedules::load(vessar::db::Session& db, int basis)
{
    PersonSchedules out;
    out.m_basis = basis;
    if (basis == BasisAccessSchedules) {
        // The access rows (two years each) and, apart, which schemes hold which controller.
        db.queryEach(QStringLiteral("SELECT userid,td,gyear1,graph1,gyear2,graph2 FROM fb_tdg"), {}, [&](const vessar::db::Row& r) {
            QVector<Entry>& e = out.m_rows[r.value(0).toLongLong()];
            const qint64 scheme = r.value(1).toLongLong();
            e.push_back({r.value(2).toInt(), r.value(3).toString(), scheme});
            e.push_back({r.value(4).toInt(), r.value(5).toString(), scheme});
            return true;
        });
        db.queryEach(QStringLiteral("SELECT ob,kont FROM fb_odo2"), {}, [&](const vessar::db::Row& r) {
            // Trimmed because ReadLatenessDays trims the controller of a pass too; the lookup
            // compares the two texts exactly.
            out.m_schemesOf[r.value(1).toString().trimmed()].push_back(r.value(0).toLongLong());
            return true;
        });
    } else {
        out.m_reportRows = ReportScheduleRows::load(db);
    }
    return out;
}

const QVector<PersonSchedules::Entry>* PersonSchedules::rowsOf(qint64 person) const
{
    const auto it = m_rows.constFind(person);
    return it == m_rows.constEnd() ? nullptr : &*it;
}

// For access rows the first entry in reading order wins that lies on a scheme holding the
// controller, has the year and names a schedule. An empty graph does not end the search, so a
// later row may still supply one.
std::optional<QString> PersonSchedules::scheduleFor(qint64 person, int year, const QString& controller) const
{
    if (m_basis != BasisAccessSchedules)
        return m_reportRows.graphOf(person, year);
    const QVector<Entry>* rows = rowsOf(person);
    if (!rows)
        return std::nullopt;
    const auto schemes = m_schemesOf.constFind(controller);
    if (schemes == m_schemesOf.constEnd())
        return std::nullopt; // no scheme holds the controller
    for (const Entry& e : *rows) {
        if (!schemes->contains(e.scheme))
            continue;
        if (e.year == year && !e.graph.isEmpty())
            return e.graph;
    }
    return std::nullopt;
}

} // namespace vessar::reports
