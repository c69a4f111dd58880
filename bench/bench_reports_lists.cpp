// The list reports against the raw SQL of the same statements, on a month of 2 000 people at 50
// controllers (reportsgenerator.h): each builder's work plus its layout prepared (or its file
// written), beside its statements fetched to the end, in four turns with the side that goes first
// alternating, medians reported:
//   - "События" and "События CSV" (its file beside the raw side's lines written by a plain
//     write, the file's bytes checked equal to those lines);
//   - "Кто пришел", "Кто не пришел" (one statement of everybody's entries) and "Кто внутри" (one
//     statement of everybody's latest pass);
//   - "Статистика проходов" (the chart);
//   - "Первый приход-последний уход" and "Приход, уход, время присутствия (с разбивкой на дни)"
//     with its cross-tab laid out (2 000 rows x 31 days x 3 cells);
//   - "Количество проходов (с разбивкой на дни)".
// Before each case is timed, what our builder makes is checked against the same thing worked out
// in plain code from the raw statement's rows (events per person; the people and times of the
// presence lists; passes per controller and hour; working days and pass counts per person): the
// bench fails when they differ. `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "platform/text/cp1251.h"
#include "reports/eventscsv.h"
#include "reports/eventslayout.h"
#include "reports/eventsreport.h"
#include "reports/passchart.h"
#include "reports/passquery.h"
#include "reports/passcountlayouts.h"
#include "reports/passcounts.h"
#include "reports/presencelistlayouts.h"
#include "reports/presencelists.h"
#include "reports/wholedaypasses.h"
#include "reports/workingdaylayouts.h"
#include "reports/workingdays.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <array>

#include <cstdio>

using namespace vessar::reports;

namespace {

// Turns of each case: ours and the raw statement alternate which goes first, medians reported.
const int kTurns = bench::sized(4, 2);

// The statement fetched to the end; its row count into `rows` when given.
void fetchAll(vessar::db::Session& db, const PassStatement& st, long* rows = nullptr)
{
    long n = 0;
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row&) { return ++n, true; });
    if (rows)
        *rows = n;
}

void report(const char* what, double ours, double raw, const QString& detail)
{
    std::printf("%s: %s, %.0f ms, raw SQL %.0f ms\n", what, qPrintable(detail), ours, raw);
    std::printf("%-36s / raw SQL: %.2fx\n", what, ours / raw);
    bench::figure(what, ours, raw, 1.5);
}

// Our work (returning what it made, for the line) in turns with the raw statement.
void measureWork(const char* what, const std::function<QString()>& ours, const std::function<void()>& raw)
{
    QString detail;
    const bench::Pair m = bench::medianInTurns(kTurns, [&] { detail = ours(); }, raw);
    report(what, m.ours, m.raw, detail);
}

// The page count of the report prepared last by measure.
int lastPages = 0;

// The builder and its layout, prepared, in turns with the raw statement.
void measure(const char* what, const ReportSelection& s, const std::function<void()>& raw,
             const std::function<ReportResult(ReportWork&)>& build,
             const std::function<vessar::report::Report(const ReportResult&)>& layout)
{
    measureWork(
        what,
        [&] {
            ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
            const ReportResult result = build(work);
            vessar::report::Report r = layout(result);
            const vessar::report::PreparedReport prepared = vessar::report::PrepareReport(r);
            lastPages = prepared.pageCount();
            return QStringLiteral("%1 pages").arg(prepared.pageCount());
        },
        raw);
}

// The statement's rows, kept (for the checks, untimed).
QVector<vessar::db::Row> rowsOf(vessar::db::Session& db, const PassStatement& st)
{
    QVector<vessar::db::Row> out;
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row& r) { return out << r, true; });
    return out;
}

// Our builder's result, once, untimed.
ReportResult built(const ReportSelection& s, const std::function<ReportResult(ReportWork&)>& build)
{
    ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
    return build(work);
}

// The rows of a result grid from `from` on, their cells joined.
QStringList gridRows(const ResultGrid& g, int from = 0, int columns = -1)
{
    QStringList out;
    for (int r = from; r < g.rowCount(); ++r)
        out << (columns < 0 ? g.row(r) : g.row(r).mid(0, columns)).join(QLatin1Char('|'));
    return out;
}

// The events of a list as "tab number: count" per person, in the list's order.
QStringList eventsPerPerson(const ResultGrid& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.cell(2, r) == QLatin1String(kPersonRowMark))
            out << list.cell(0, r) + QStringLiteral(": 0");
        else if (!out.isEmpty())
            out.last() = out.last().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                + QString::number(out.last().section(QLatin1Char(' '), 1).toInt() + 1);
    }
    return out;
}

// The same from the events statement's rows (person, time order): the ticked people's rows.
QStringList eventsPerPerson(const ReportSelection& s, const QVector<vessar::db::Row>& rows)
{
    QHash<qint64, const ReportPerson*> ticked;
    for (const ReportPerson& p : s.people)
        ticked.insert(p.id(), &p);
    QStringList out;
    qint64 current = -1;
    int count = 0;
    const ReportPerson* person = nullptr;
    const auto close = [&] {
        if (person)
            out << person->tabNumber() + QStringLiteral(": ") + QString::number(count);
    };
    for (const vessar::db::Row& r : rows) {
        const qint64 usr = r.value(3).toLongLong();
        if (usr != current) {
            close();
            current = usr;
            person = ticked.value(usr);
            count = 0;
        }
        ++count;
    }
    close();
    return out;
}

// Each ticked person's passes of the whole-day statement (person, time order), in the people's
// order: for the working days and the pass counts.
QVector<QVector<std::pair<QDateTime, bool>>> passesOfPeople(const ReportSelection& s, const QVector<vessar::db::Row>& rows)
{
    QHash<qint64, int> chosen;
    for (int i = 0; i < s.people.size(); ++i)
        if (!chosen.contains(s.people[i].id()))
            chosen.insert(s.people[i].id(), i);
    QVector<QVector<std::pair<QDateTime, bool>>> out(s.people.size());
    for (const vessar::db::Row& r : rows) {
        const int person = chosen.value(r.value(0).toLongLong(), -1);
        if (person >= 0)
            out[person].push_back({r.value(1).toDateTime(), PassIsEntry(r.value(2).toInt(), r.value(7).isNull() ? 0 : r.value(7).toInt())});
    }
    return out;
}

// The raw side of "События CSV": the strict events statement's rows of the ticked people turned
// into the file's lines (tab number|full name|time|event|direction|controller|, a "|", CR or LF in
// a field made a blank, CR LF, code page 1251) in a plain loop, and written by one plain write.
QByteArray rawEventsCsv(vessar::db::Session& db, const ReportSelection& s, const QString& path)
{
    const auto field = [](QString text) {
        text.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text + QLatin1Char('|');
    };
    QHash<qint64, QString> people;
    for (const ReportPerson& p : s.people)
        people.insert(p.id(), field(p.tabNumber()) + field(p.fullName()));
    QString text;
    const PassStatement st = EventsStatement(s, {}, true);
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row& r) {
        const auto person = people.constFind(r.value(3).toLongLong());
        if (person == people.constEnd())
            return true;
        const EventWords w = ReportEventWords(r.value(2).toInt(), r.value(1).toInt(), r.value(6).isNull() ? 0 : r.value(6).toInt());
        const QString name = r.value(5).toString();
        text += *person + field(ReportDateTimeText(r.value(0).toDateTime())) + field(w.event) + field(w.direction)
            + field(name.isEmpty() ? r.value(4).toString().trimmed() : name) + QStringLiteral("\r\n");
        return true;
    });
    const QByteArray bytes = vessar::text::toCp1251(text);
    if (!reportsbench::RawWrite(path, bytes))
        std::fprintf(stderr, "raw events file not written\n");
    return bytes;
}

// The lines of a file's bytes (each ended by CR LF).
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> out = bytes.split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportsbench::ReportDataSpec spec;
    if (bench::small()) {
        spec.people = 20;
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
    }
    std::printf("preparing %d people over %lld days ...\n", spec.people,
                static_cast<long long>(spec.first.daysTo(spec.last) + 1));
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    // The journal is written without waiting for the disk at each page (both sides only read it).
    testsupport::runGfix({QStringLiteral("-write"), QStringLiteral("async")}, dbs.mainParams());
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld\n", static_cast<long long>(data.events));
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    const ReportSelection s = reportsbench::SelectionOf(
        data,
        {{PeopleSurname, QStringLiteral("Сменов")},
         {PeopleFirstName, QStringLiteral("Семён")},
         {PeoplePosition, QStringLiteral("Оператор")},
         {PeopleDepartment, QStringLiteral("Цех")}},
        true);

    // Events and their file.
    {
        const QVector<vessar::db::Row> all = rowsOf(db, EventsStatement(s, {}, false));
        std::printf("events: %lld rows\n", static_cast<long long>(all.size()));
        bench::requireSame("events report: events per person", eventsPerPerson(built(s, [](ReportWork& w) { return BuildEvents(w, false); }).list),
                           eventsPerPerson(s, all));
        bench::requireSame("events CSV: events per person", eventsPerPerson(built(s, [](ReportWork& w) { return BuildEvents(w, true); }).list),
                           eventsPerPerson(s, rowsOf(db, EventsStatement(s, {}, true))));
        // With the memory it takes: its peak over the turns per laid-out page.
        bench::resetPeakMemory();
        const double before = bench::memoryMb("VmRSS");
        measure("events report", s, [&] { fetchAll(db, EventsStatement(s, {}, false)); },
                [](ReportWork& w) { return BuildEvents(w, false); },
                [&](const ReportResult& r) { return EventsLayout::make(r.list, s, false); });
        bench::memoryLine("events report", lastPages, before, bench::memoryMb("VmHWM"));
        // The file as the program writes it, and the raw side's lines written by a plain write:
        // the file's bytes and the raw side's lines compared (each line and its order) first.
        QTemporaryDir dir;
        const QString oursFile = dir.filePath(QStringLiteral("events.txt")), rawFile = dir.filePath(QStringLiteral("raw.txt"));
        const auto oursCsv = [&] {
            ReportWork work{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
            const QByteArray bytes = EventsCsvBytes(BuildEvents(work, true).list);
            if (!WriteEventsCsv(oursFile, bytes))
                std::fprintf(stderr, "our events file not written\n");
            return QStringLiteral("%1 bytes").arg(bytes.size());
        };
        oursCsv();
        QFile file(oursFile);
        const QByteArray fileBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QByteArray rawBytes = rawEventsCsv(db, s, rawFile);
        bench::requireSame("events CSV: the file's lines and the raw side's", linesOf(fileBytes), linesOf(rawBytes));
        if (fileBytes != rawBytes || fileBytes.isEmpty()) {
            std::fprintf(stderr, "events CSV: the file's bytes differ from the raw side's lines\n");
            return 1;
        }
        measureWork("events CSV", oursCsv, [&] { rawEventsCsv(db, s, rawFile); });
    }

    // The presence lists.
    {
        // Each person's first entry, from the statement's rows (person, time order).
        QList<qint64> came;
        QHash<qint64, QDateTime> firstEntry;
        for (const vessar::db::Row& r : rowsOf(db, EntriesStatement(s, {}))) {
            const qint64 usr = r.value(0).toLongLong();
            if (!firstEntry.contains(usr)) {
                firstEntry.insert(usr, r.value(1).toDateTime());
                came << usr;
            }
        }
        std::sort(came.begin(), came.end());
        const QHash<QString, const ReportPerson*> firstRows = s.firstRows();
        QStringList cameRows, absentRows;
        for (qint64 id : came)
            if (const ReportPerson* p = firstRows.value(QString::number(id)))
                cameRows << p->tabNumber() + QLatin1Char('|') + ReportDateTimeText(firstEntry.value(id));
        for (const ReportPerson& p : s.people)
            if (!firstEntry.contains(p.id()))
                absentRows << p.tabNumber();
        const auto personAndTime = [](const ResultGrid& list) {
            QStringList out;
            for (int r = 0; r < list.rowCount(); ++r)
                out << list.cell(0, r) + QLatin1Char('|') + list.cell(2, r);
            return out;
        };
        bench::requireSame("who came: people and first entries", personAndTime(built(s, BuildWhoCame).list), cameRows);
        bench::requireSame("who did not come: people", gridRows(built(s, BuildWhoDidNotCome).list, 0, 1), absentRows);
        // Each person's latest pass as the statement gives it; inside when it was an entry.
        const PassStatement latestSt = LatestPassStatement(s);
        QHash<qint64, vessar::db::Row> latest;
        for (const vessar::db::Row& r : rowsOf(db, latestSt)) {
            const qint64 usr = r.value(6).toLongLong();
            if (latestSt.people.contains(usr) && !latest.contains(usr))
                latest.insert(usr, r);
        }
        QStringList insideRows;
        for (const ReportPerson& p : s.people) {
            const auto it = latest.constFind(p.id());
            if (it == latest.constEnd())
                continue;
            const int vor = it->value(5).isNull() ? 0 : it->value(5).toInt(), evn = it->value(1).toInt();
            if ((vor != 2 && evn == 3) || (vor == 2 && evn == 5))
                insideRows << p.tabNumber() + QLatin1Char('|') + ReportDateTimeText(it->value(0).toDateTime());
        }
        bench::requireSame("who is inside: people and latest entries", personAndTime(built(s, BuildWhoIsInside).list), insideRows);

        const auto raw = [&] { fetchAll(db, EntriesStatement(s, {})); };
        measure("who came", s, raw, BuildWhoCame, [&](const ReportResult& r) { return PresenceListLayouts::whoCame(r.list, s); });
        measure("who did not come", s, raw, BuildWhoDidNotCome,
                [&](const ReportResult& r) { return PresenceListLayouts::whoDidNotCome(r.list, s); });
        // Each person's latest pass, numbered on the server: one statement for everybody.
        measure("who is inside", s, [&] { fetchAll(db, LatestPassStatement(s)); }, BuildWhoIsInside,
                [&](const ReportResult& r) { return PresenceListLayouts::whoIsInside(r.list, s); });
    }

    // The chart: the ticked people's passes counted per controller (in the order first met) and hour.
    {
        QSet<qint64> ticked;
        for (const ReportPerson& p : s.people)
            ticked.insert(p.id());
        QStringList order;
        QHash<QString, std::array<int, 24>> counts;
        for (const vessar::db::Row& r : rowsOf(db, PassStatisticsStatement(s, {}))) {
            if (!ticked.contains(r.value(0).toLongLong()))
                continue;
            const QString dvs = r.value(3).toString();
            if (!counts.contains(dvs)) {
                order << dvs;
                counts.insert(dvs, {});
            }
            ++counts[dvs][r.value(1).toDateTime().time().hour()];
        }
        QStringList plain;
        for (const QString& dvs : order) {
            QStringList cells{dvs};
            for (int n : counts.value(dvs))
                cells << (n ? QString::number(n) : QString());
            plain << cells.join(QLatin1Char('|'));
        }
        if (order.isEmpty())
            plain << QStringList(25, QString()).join(QLatin1Char('|'));
        bench::requireSame("pass statistics chart: passes per controller and hour", gridRows(built(s, BuildPassStatistics).matrix), plain);
    }
    measure("pass statistics chart", s, [&] { fetchAll(db, PassStatisticsStatement(s, {})); }, BuildPassStatistics,
            [&](const ReportResult& r) { return PassChartLayout::make(r.matrix, s); });

    // Working days and pass counts: one statement of everybody's passes.
    {
        const QVector<vessar::db::Row> all = rowsOf(db, WholeDayPassStatement(s, {}));
        std::printf("passes over whole days: %lld rows\n", static_cast<long long>(all.size()));
        // Each person's working days (first entry, latest exit, minutes) and pass counts, walked
        // from the statement's rows.
        const auto passes = passesOfPeople(s, all);
        QStringList days, counted;
        for (int i = 0; i < s.people.size(); ++i) {
            WorkingDayWalk walk;
            int entries = 0, exits = 0;
            for (const auto& [t, entry] : passes[i]) {
                walk.pass(t, entry);
                ++(entry ? entries : exits);
            }
            walk.finish();
            QString firsts, exitTexts, minutes;
            for (const WorkingDay& d : walk.days()) {
                firsts += WorkingDayTimeText(d.first) + QStringLiteral("\r\n");
                exitTexts += (d.exit.isValid() ? WorkingDayTimeText(d.exit) : QStringLiteral("0")) + QStringLiteral("\r\n");
                minutes += QString::number(d.exit.isValid() ? d.minutes : 0) + QStringLiteral("\r\n");
            }
            days << QStringList{firsts, exitTexts, minutes}.join(QLatin1Char('|'));
            counted << (passes[i].isEmpty() ? QStringLiteral("|") : QStringLiteral("%1|%2").arg(entries).arg(exits));
        }
        const auto cellsOf = [](const ResultGrid& m, int from, int count) {
            QStringList out;
            for (int r = 1; r < m.rowCount(); ++r)
                out << m.row(r).mid(from, count).join(QLatin1Char('|'));
            return out;
        };
        bench::requireSame("first entry-last exit: working days", cellsOf(built(s, BuildFirstEntryLastExit).matrix, 2, 3), days);
        bench::requireSame("presence by days: working days", cellsOf(built(s, BuildWorkingDaysByDays).matrix, 2, 3), days);
        bench::requireSame("pass counts: entries and exits", cellsOf(built(s, BuildPassCounts).matrix, 8, 2), counted);
        const auto raw = [&] { fetchAll(db, WholeDayPassStatement(s, {})); };
        measure("first entry-last exit", s, raw, BuildFirstEntryLastExit,
                [&](const ReportResult& r) { return WorkingDayLayouts::firstEntryLastExit(r.matrix, s); });
        measure("presence by days (cross-tab)", s, raw, BuildWorkingDaysByDays,
                [&](const ReportResult& r) { return WorkingDayLayouts::presenceByDays(r.matrix, s); });
        measure("pass counts by days", s, raw, BuildPassCounts, [&](const ReportResult& r) {
            return PassCountLayouts::make(r.matrix, s, true, {"1", "2", "3", "4"});
        });
    }
    vessar::session::CloseMainConnections();
    return 0;
}
