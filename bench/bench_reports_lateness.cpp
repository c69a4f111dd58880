// The lateness reports and the detailed report against the best raw SQL for their reads, for a month
// of 2 000 people at 50 controllers, every person with an access schedule (on a scheme holding
// every controller) and a report schedule:
//   - lateness by days on each basis, the brief, the edition's report: the one pass statement
//     over the period, the schedule tables and the people's schedule rows, computed and laid out,
//     beside the same statements fetched to the end with each person's figures (days with a pass,
//     days and minutes late and early, marked measures) computed from them in plain loops; both
//     sides' figures per person are checked equal before the ratio;
//   - the detailed report in both modes, beside its tables and one statement reading every
//     ticked person's passes with a loop pairing each day's entries and exits into each person's
//     time inside; both sides' times inside per person are checked equal before the ratio;
//   - the detailed report of the same people over the whole year of the journal: built, laid
//     out, its preview's first and last page painted and the whole exported to PDF, with its
//     page count and the peak resident memory (the memory each laid-out page costs); then exported
//     as a spreadsheet (more rows than a sheet holds: they go on in further sheets), with its
//     rows, sheets and peak memory, the file read back to check that every further sheet opens
//     with the first one's title and column headings, that the rows go on without a gap and that
//     every person's total stands in its row once and in order (none lost or repeated across the
//     sheets); and the events report of the days from March on that hold half a million events,
//     with its memory.
// Each of the first in four turns, the first side alternating, medians reported; each line gives
// the page count and the peak resident memory of the case.
// Data from reportsgenerator.h: a year of the journal, the month cases reading March.
// `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows over a week; `--no-year` (or
// VESSAR_BENCH_NO_YEAR=1) leaves out the case of the whole year.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/text/timetext.h"
#include "platform/report/ui/reportpreview.h"
#include "reports/daycrosstablayouts.h"
#include "reports/detailedlayout.h"
#include "reports/detailedreport.h"
#include "reports/eventslayout.h"
#include "reports/eventsreport.h"
#include "reports/latenessreports.h"
#include "reports/passquery.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vessar::reports;

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The time inside in seconds of each person with at least one interval, in the people's order (their
// ids): the sum of each day's intervals from an entry to the next exit of the same day, as the
// detailed report pairs them (an entry followed by another entry, or left open at the day's end,
// counts nothing).
using TimeInside = std::vector<qint64>;

// What the detailed report printed as each person's total (its "u_sum" rows).
TimeInside timeInsideOf(const ResultGrid& g)
{
    TimeInside out;
    for (int row = 0; row < g.rowCount(); ++row)
        if (g.cell(0, row) == QLatin1String("u_sum"))
            out.push_back(g.cell(1, row).toLongLong());
    return out;
}

// A weekday mode 09:00-18:00 with a break 13:00-14:00, in both schedule sets; every person holds
// both, the access row on a scheme of every controller.
void fillSchedules(vessar::db::Session& db, const reportsbench::ReportData& d)
{
    QString fork;
    for (int h = 0; h < 24; ++h)
        fork += (h >= 9 && h < 18 && h != 13) ? QStringLiteral("FFFFFFFFFFFFFFF0") : QStringLiteral("0000000000000000");
    QString prost;
    for (int m = 1; m <= 12; ++m)
        for (int day = 1; day <= 31; ++day) {
            const QDate date(2024, m, day);
            prost += date.isValid() && date.dayOfWeek() <= 5 ? QStringLiteral("01") : QStringLiteral("00");
        }
    db.exec(QStringLiteral("INSERT INTO fb_trg_r (id, id2, name, color, fork) VALUES (1950000000011, 1, 'День', '', :f)"), {{"f", fork}});
    db.exec(QStringLiteral("INSERT INTO fb_gra_r (id, name, vyear, prost, flag1) VALUES (1950000000012, 'Пятидневка', 2024, :p, 0)"),
            {{"p", prost}});
    db.exec(QStringLiteral("INSERT INTO fb_trg (id, id2, name, color, fork) VALUES (1950000000013, 1, 'День', '', :f)"), {{"f", fork}});
    db.exec(QStringLiteral("INSERT INTO fb_gra (id, id2, name, vyear, prost, flag1, flag2) VALUES (1950000000014, 1, 'Пятидневка', 2024, :p, 0, 0)"),
            {{"p", prost}});
    db.exec(QStringLiteral("INSERT INTO fb_odo (id, name) VALUES (1950000000015, 'Все')"));
    for (const QString& c : d.controllerIds)
        db.exec(QStringLiteral("INSERT INTO fb_odo2 (ob, kont) VALUES (1950000000015, :k)"), {{"k", c}});
    const QString people = QStringLiteral(" FROM fb_usr WHERE id BETWEEN %1 AND %2")
                               .arg(d.personIds.first()).arg(d.personIds.last());
    db.exec(QStringLiteral("INSERT INTO fb_tdg_r (userid, gyear1, graph1) SELECT id, 2024, 1950000000012") + people);
    db.exec(QStringLiteral("INSERT INTO fb_tdg (userid, td, gyear1, graph1, gyear2, graph2, flag1) SELECT id, 1950000000015, 2024, "
                           "1950000000014, 2025, 8888, 1") + people);
}

long fetch(vessar::db::Session& db, const QString& sql, const vessar::db::Params& params = {})
{
    long rows = 0;
    db.queryEach(sql, params, [&](const vessar::db::Row&) { return ++rows, true; });
    return rows;
}

// The figures of one person in a lateness report: the days with a pass, the days and minutes of
// lateness and of early leave, and the measures the report marks instead of giving minutes (a day
// the schedule leaves free, a person without a schedule row).
struct PersonFigures {
    int days = 0, lateDays = 0, lateMinutes = 0, earlyDays = 0, earlyMinutes = 0, marked = 0;
    bool operator==(const PersonFigures&) const = default;
};
// By person id.
using Figures = std::map<qint64, PersonFigures>;

enum class LatenessCase { ByDays, Brief, Edition };

// One line of a day cell ("H:mm:ss (HH:MM)", "H:mm:ss (?3)", "H:mm:ss " or "-") added to a
// person's figures.
void countCellLine(const QString& line, int& days, int& minutes, int& marked)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString text = space < 0 ? QString() : line.mid(space + 1);
    if (text.isEmpty())
        return;
    if (const std::optional<int> m = LatenessMinutes(text)) {
        ++days;
        minutes += *m;
    } else {
        ++marked;
    }
}

// What our report shows of each person: the day cells of the reports by days (the edition's
// holds entries only), the columns of the brief.
Figures figuresOf(const ReportResult& r, LatenessCase what)
{
    Figures out;
    for (int row = 1; row < r.matrix.rowCount(); ++row) {
        PersonFigures f;
        if (what == LatenessCase::Brief) {
            f.days = r.matrix.cell(2, row).toInt();
            f.lateDays = r.matrix.cell(3, row).toInt();
            f.earlyDays = r.matrix.cell(4, row).toInt();
            f.lateMinutes = r.matrix.cell(5, row).toInt();
            f.earlyMinutes = r.matrix.cell(6, row).toInt();
        } else {
            for (int c = 1; c < r.matrix.row(0).size(); ++c) {
                const QString cell = r.matrix.cell(c, row);
                if (cell == QLatin1String("X"))
                    continue;
                ++f.days;
                const QStringList lines = cell.split(QStringLiteral("\r\n"));
                countCellLine(lines[0], f.lateDays, f.lateMinutes, f.marked);
                if (what == LatenessCase::ByDays && lines.size() > 1)
                    countCellLine(lines[1], f.earlyDays, f.earlyMinutes, f.marked);
            }
        }
        out[r.people.value(row - 1).toLongLong()] = f;
    }
    return out;
}

// The first and the last minute a time mode's digits set (pairs of hexadecimal digits, eight
// minutes a pair, eight pairs an hour); -1 when none is set.
std::pair<int, int> scheduledSpan(const QString& fork)
{
    int first = -1, last = -1;
    for (int i = 0; i < 192 && 2 * i + 1 < fork.size(); ++i) {
        bool ok = false;
        const int bits = fork.mid(2 * i, 2).toInt(&ok, 16);
        for (int b = 0; ok && b < 8; ++b)
            if (bits & (0x80 >> b)) {
                const int minute = (i / 8) * 60 + 8 * (i % 8) + b;
                if (first < 0)
                    first = minute;
                last = minute;
            }
    }
    return {first, last};
}

// The raw side of one lateness run: the pass statement, the tables and the schedule rows of the
// basis (and for the edition's report the employees) fetched to the end, and each ticked
// person's figures computed from them in plain loops: a day's first entry and last exit, measured
// against the range (basis 2) or the time mode the person's schedule gives the day.
Figures rawLateness(vessar::db::Session& db, const ReportSelection& s, int basis, LatenessCase what)
{
    ReportSelection whole = s;
    whole.end = QDateTime(s.end.date(), QTime(23, 59, 59, 999));
    PassQuery q;
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor");
    q.person = PersonScope::Any;
    const PassStatement st = BuildPassStatement(q, whole, {});
    // person -> day of the period -> (first entry, last exit, their controllers), minutes of the day.
    struct Day {
        int entry = -1, exit = -1;
        QString entryController, exitController;
    };
    QHash<qint64, QHash<int, Day>> days;
    const QDate first = s.start.date();
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row& r) {
        const QDateTime dt = r[1].toDateTime();
        Day& d = days[r[0].toLongLong()][int(first.daysTo(dt.date()))];
        const int minute = dt.time().hour() * 60 + dt.time().minute();
        if (PassIsEntry(r[2].toInt(), r[7].isNull() ? 0 : r[7].toInt())) {
            if (d.entry < 0 || minute < d.entry) {
                d.entry = minute;
                d.entryController = r[5].toString().trimmed();
            }
        } else if (minute >= d.exit) {
            d.exit = minute;
            d.exitController = r[5].toString().trimmed();
        }
        return true;
    });
    // The schedules: id -> prost, mode number -> its first and last minute, and each person's rows
    // (with the scheme for basis 1, whose row counts only on a scheme holding the controller).
    QHash<QString, QString> prosts;
    QHash<int, std::pair<int, int>> spans;
    struct Row {
        QString scheme;
        int year = 0;
        QString graph;
    };
    QHash<qint64, QVector<Row>> rows;
    QSet<QString> schemeControllers;
    if (basis == 1 || basis == 3) {
        const QString suffix = basis == 1 ? QString() : QStringLiteral("_r");
        db.queryEach(QStringLiteral("SELECT id,prost FROM fb_gra%1 ORDER by id").arg(suffix), {}, [&](const vessar::db::Row& r) {
            prosts.insert(r[0].toString(), r[1].toString());
            return true;
        });
        db.queryEach(QStringLiteral("SELECT id2,fork FROM fb_trg%1 ORDER by id2").arg(suffix), {}, [&](const vessar::db::Row& r) {
            spans.insert(r[0].toInt(), scheduledSpan(r[1].toString()));
            return true;
        });
    }
    if (basis == 1) {
        db.queryEach(QStringLiteral("SELECT userid,td,gyear1,graph1,gyear2,graph2 FROM fb_tdg"), {}, [&](const vessar::db::Row& r) {
            QVector<Row>& of = rows[r[0].toLongLong()];
            of.append({r[1].toString(), r[2].toInt(), r[3].toString()});
            of.append({r[1].toString(), r[4].toInt(), r[5].toString()});
            return true;
        });
        db.queryEach(QStringLiteral("SELECT ob,kont FROM fb_odo2"), {}, [&](const vessar::db::Row& r) {
            schemeControllers.insert(r[0].toString() + QLatin1Char('|') + r[1].toString().trimmed());
            return true;
        });
    } else if (basis == 3) {
        db.queryEach(QStringLiteral("SELECT userid,gyear1,graph1 FROM fb_tdg_r"), {}, [&](const vessar::db::Row& r) {
            rows[r[0].toLongLong()].append({QString(), r[1].toInt(), r[2].toString()});
            return true;
        });
    }
    // The people: the ticked ones; for the edition's report the ticked employees.
    QVector<qint64> people;
    if (what == LatenessCase::Edition) {
        QSet<qint64> ticked;
        for (const ReportPerson& p : s.people)
            ticked.insert(p.id());
        db.queryEach(QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id FROM fb_usr a "
                                    "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) "
                                    "WHERE a.guest=0 ORDER BY c.name,a.tabnum,a.lname"),
                     {}, [&](const vessar::db::Row& r) {
                         if (ticked.remove(r[0].toLongLong()))
                             people.append(r[0].toLongLong());
                         return true;
                     });
    } else {
        for (const ReportPerson& p : s.people)
            people.append(p.id());
    }
    // A measure: minutes (late > 0), none (0), or a mark (-1).
    const auto measure = [&](qint64 person, const QDate& day, const QString& controller, int minute, bool entry) {
        if (basis == 2)
            return std::max(0, entry ? minute - 108 * 5 : 216 * 5 - minute);
        std::optional<QString> graph;
        for (const Row& row : rows.value(person))
            if (row.year == day.year() && !row.graph.isEmpty()
                && (basis == 3 || schemeControllers.contains(row.scheme + QLatin1Char('|') + controller))) {
                graph = row.graph;
                break;
            }
        if (!graph)
            return what == LatenessCase::Brief ? 0 : -1; // the brief shows nothing for a person without a row
        if (*graph == QLatin1String("8888"))
            return 0;
        const QString prost = prosts.value(*graph);
        const int at = ((day.month() - 1) * 31 + day.day() - 1) * 2;
        const int mode = prost.mid(at, 2).toInt(nullptr, 16);
        const auto span = spans.constFind(mode);
        if (prost.isEmpty() || mode == 0 || span == spans.constEnd() || span->first < 0)
            return -1;
        return std::max(0, entry ? minute - span->first : span->second + 1 - minute);
    };
    Figures out;
    for (qint64 person : people) {
        PersonFigures f;
        const auto of = days.constFind(person);
        if (of != days.constEnd())
            for (auto d = of->constBegin(); d != of->constEnd(); ++d) {
                ++f.days;
                const QDate day = first.addDays(d.key());
                const Day& x = d.value();
                const auto count = [&](int minute, const QString& controller, bool entry, int& n, int& minutes) {
                    const int m = measure(person, day, controller, minute, entry);
                    if (m > 0) {
                        ++n;
                        minutes += m;
                    } else if (m < 0 && what != LatenessCase::Brief) {
                        ++f.marked;
                    }
                };
                if (x.entry >= 0)
                    count(x.entry, x.entryController, true, f.lateDays, f.lateMinutes);
                if (x.exit >= 0 && what != LatenessCase::Edition)
                    count(x.exit, x.exitController, false, f.earlyDays, f.earlyMinutes);
            }
        out[person] = f;
    }
    return out;
}

// The detailed report's reads: in mode 1 its schedule tables, then one statement of every ticked
// person's passes in person and time order, each day's entries and exits paired in the same loop.
TimeInside rawDetailed(vessar::db::Session& db, const ReportSelection& s, int mode)
{
    if (mode == 1) {
        fetch(db, QStringLiteral("SELECT id,prost FROM fb_gra_r ORDER by id"));
        fetch(db, QStringLiteral("SELECT id2,fork FROM fb_trg_r ORDER by id2"));
        fetch(db, QStringLiteral("SELECT userid,gyear1,graph1 FROM fb_tdg_r"));
    }
    PassQuery q;
    q.columns += QStringLiteral(",a.usr");
    q.person = PersonScope::Listed;
    q.orderBy = QStringLiteral("8, 1, 2");
    const PassStatement st = BuildPassStatement(q, s, {});
    TimeInside out;
    qint64 person = -1, sum = 0;
    QDate day;
    bool open = false, paired = false;
    qint64 entered = 0;
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row& r) {
        const qint64 usr = r[7].toLongLong();
        const QDateTime dt = r[0].toDateTime();
        if (usr != person) {
            if (paired)
                out.push_back(sum);
            person = usr;
            sum = 0;
            open = paired = false;
        }
        if (dt.date() != day) {
            day = dt.date();
            open = false;
        }
        const qint64 second = dt.time().msecsSinceStartOfDay() / 1000;
        if (PassIsEntry(r[1].toInt(), r[6].toInt())) {
            open = true;
            entered = second;
        } else if (open) {
            sum += second - entered;
            open = false;
            paired = true;
        }
        return true;
    });
    if (paired)
        out.push_back(sum);
    return out;
}

// A spreadsheet read back sheet by sheet (each streamed through unzip: a sheet is hundreds of MB):
// the heading rows each further sheet opens with and whether they are the first sheet's, whether
// each sheet's rows are numbered without a gap and every sheet but the last is full, the rows
// after the headings over all sheets, and the texts of the rows holding a person's total.
struct SheetsRead {
    int sheets = 0;
    int headingRows = 0;    // the rows sheet 2 opens with that are sheet 1's first rows
    bool headingsSame = true; // every further sheet opens with the same rows
    bool contiguous = true;
    qint64 rows = 0; // the rows after the headings, over all sheets
    int lastRow = 0; // of the last sheet
    std::vector<QByteArray> totals; // the rows holding a person's total, in order
    QStringList headings;
};

bool unzipMember(const QString& file, const QString& member, const std::function<void(const QByteArray&)>& chunk)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    if (!p.waitForStarted())
        return false;
    for (;;) {
        const bool more = p.waitForReadyRead(-1);
        const QByteArray part = p.readAllStandardOutput();
        if (!part.isEmpty())
            chunk(part);
        if (!more && p.state() == QProcess::NotRunning)
            break;
    }
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

SheetsRead readSheets(const QString& file, int rowsPerSheet, const QByteArray& totalLabel)
{
    SheetsRead out;
    QByteArray workbook;
    if (!unzipMember(file, QStringLiteral("xl/workbook.xml"), [&](const QByteArray& b) { workbook += b; }))
        return {};
    out.sheets = int(workbook.count("<sheet "));
    static const QRegularExpression text(QStringLiteral("<t[^>]*>([^<]*)</t>|<v>([^<]*)</v>"));
    std::vector<QStringList> firstRows(size_t(out.sheets)); // the first rows of each sheet, as texts
    constexpr int kFirst = 12;
    for (int n = 1; n <= out.sheets; ++n) {
        QByteArray rest;
        int expected = 1; // the next row's number
        const bool read = unzipMember(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), [&](const QByteArray& b) {
            rest += b;
            qsizetype at = 0;
            for (;;) {
                const qsizetype start = rest.indexOf("<row r=\"", at);
                const qsizetype end = start < 0 ? -1 : rest.indexOf("</row>", start);
                if (end < 0)
                    break;
                const QByteArray row = rest.mid(start, end - start);
                at = end + 6;
                const int number = row.mid(8, row.indexOf('"', 8) - 8).toInt();
                if (number != expected)
                    out.contiguous = false;
                expected = number + 1;
                if (number <= kFirst) {
                    QStringList texts;
                    for (auto m = text.globalMatch(QString::fromUtf8(row)); m.hasNext();) {
                        const auto t = m.next();
                        texts << (t.captured(1).isEmpty() ? t.captured(2) : t.captured(1));
                    }
                    firstRows[size_t(n - 1)] << texts.join(QLatin1Char('|'));
                }
                if (row.contains(totalLabel))
                    out.totals.push_back(row);
            }
            rest.remove(0, at);
        });
        if (!read)
            return {};
        const int rows = expected - 1;
        if (n < out.sheets && rows != rowsPerSheet)
            out.contiguous = false;
        if (n == out.sheets)
            out.lastRow = rows;
        out.rows += rows;
    }
    if (out.sheets > 1) {
        const QStringList& first = firstRows[0];
        const QStringList& second = firstRows[1];
        while (out.headingRows < std::min(first.size(), second.size()) && first[out.headingRows] == second[out.headingRows])
            ++out.headingRows;
        out.headings = first.mid(0, out.headingRows);
        for (size_t n = 1; n < firstRows.size(); ++n)
            out.headingsSame = out.headingsSame && firstRows[n].mid(0, out.headingRows) == out.headings;
        out.rows -= qint64(out.sheets - 1) * out.headingRows;
    }
    return out;
}

void report(const char* what, double oursMs, double rawMs, int pages)
{
    std::printf("%s: %d pages, %.0f ms, raw SQL %.0f ms\n", what, pages, oursMs, rawMs);
    std::printf("%-32s / raw SQL: %.2fx\n", what, oursMs / rawMs);
    bench::figure(what, oursMs, rawMs, 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportsbench::ReportDataSpec spec;
    spec.archive = false;
    const bool small = reportsbench::SmallRun(argc, argv);
    const std::vector<std::string> arguments = bench::args(argc, argv);
    const bool noYear = std::ranges::find(arguments, std::string("--no-year")) != arguments.end()
        || (!qEnvironmentVariableIsEmpty("VESSAR_BENCH_NO_YEAR") && qgetenv("VESSAR_BENCH_NO_YEAR") != "0");
    if (small) {
        spec.people = 20;
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
    } else {
        spec.first = QDate(2024, 1, 1);
        spec.last = QDate(2024, 12, 31);
    }
    std::printf("preparing %d people over %lld days ...\n", spec.people, static_cast<long long>(spec.first.daysTo(spec.last) + 1));
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    // The journal is written without waiting for the disk at each page (both sides only read it).
    testsupport::runGfix({QStringLiteral("-write"), QStringLiteral("async")}, dbs.mainParams());
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    QElapsedTimer filling;
    filling.start();
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    fillSchedules(db, data);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld, filled in %.0f s\n", static_cast<long long>(data.events), filling.elapsed() / 1000.0);
    std::fflush(stdout);
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
    vessar::db::Session& main = vessar::session::pFIBDatabase1();
    const QList<std::pair<int, QString>> cells{
        {PeopleSurname, QStringLiteral("Сменов")}, {PeopleFirstName, QStringLiteral("Иван")}, {PeoplePatronymic, QStringLiteral("Петрович")}};
    // The month cases read March of the year (the week of the small run as it is).
    reportsbench::ReportData march = data;
    if (!small) {
        march.first = QDate(2024, 3, 1);
        march.last = QDate(2024, 3, 31);
    }
    const ReportSelection s = reportsbench::SelectionOf(march, cells, true);
    auto work = [&](const ReportSelection& sel) { return ReportWork{main, sel, {}, QDateTime::currentDateTime(), {}}; };

    // Ours (returning its page count) and the raw reads in turns; `same` (when given) says whether
    // both sides' results of the last turn agree, checked before the ratio is printed.
    bool failed = false;
    auto measure = [&](const char* what, const std::function<int()>& ours, const std::function<void()>& raw,
                       const std::function<bool()>& same = {}) {
        int pages = 0;
        bench::resetPeakMemory();
        const double before = bench::memoryMb("VmRSS");
        const bench::Pair t = bench::medianInTurns(4, [&] { pages = ours(); }, raw);
        const double peak = bench::memoryMb("VmHWM");
        if (same && !same()) {
            std::printf("%s: our results and the raw side's differ, no ratio\n", what);
            failed = true;
            return;
        }
        report(what, t.ours, t.raw, pages);
        bench::memoryLine(what, pages, before, peak);
    };
    // Lateness by days on each basis, the brief and the edition's report, each person's figures
    // compared with the raw side's.
    const auto lateness = [&](const std::string& what, LatenessCase kind, int basis,
                              const std::function<ReportResult(ReportWork&)>& build,
                              const std::function<vessar::report::Report(const ReportResult&)>& lay) {
        Figures oursFigures, rawFigures;
        measure(
            what.c_str(),
            [&] {
                ReportWork w = work(s);
                const ReportResult r = build(w);
                vessar::report::Report layout = lay(r);
                const int pages = vessar::report::PrepareReport(layout).pageCount();
                oursFigures = figuresOf(r, kind);
                return pages;
            },
            [&] { rawFigures = rawLateness(db, s, basis, kind); },
            [&] {
                const bool any = std::ranges::any_of(oursFigures, [](const auto& f) { return f.second.lateDays > 0; });
                if (!any || oursFigures != rawFigures)
                    return false;
                std::printf("%s: both sides give the same figures of %zu people\n", what.c_str(), oursFigures.size());
                return true;
            });
    };
    for (int basis : {1, 2, 3})
        lateness(
            "lateness by days, basis " + std::to_string(basis), LatenessCase::ByDays, basis,
            [&](ReportWork& w) { return BuildLatenessByDays(w, {basis, 108, 216}); },
            [&](const ReportResult& r) {
                return DayCrossTabLayouts::lateness({r.matrix, LatenessPeriodLine(s), false, false}, LatenessBasisLine(basis, 108, 216));
            });
    lateness(
        "lateness brief", LatenessCase::Brief, 3, [&](ReportWork& w) { return BuildLatenessBrief(w, {3, 108, 216}); },
        [&](const ReportResult& r) { return LatenessBriefLayout(r.matrix, s, LatenessBasisLine(3, 0, 0)); });
    lateness(
        "edition lateness", LatenessCase::Edition, 3, [&](ReportWork& w) { return BuildEditionLateness(w); },
        [&](const ReportResult& r) {
            return DayCrossTabLayouts::latenessByDepartment({r.matrix, LatenessPeriodLine(s), false, false}, r.list);
        });
    // The detailed report in both modes, each person's time inside compared.
    for (int mode : {1, 2}) {
        const DetailedOptions o{mode, 108, 216, false};
        TimeInside oursInside, rawInside;
        measure(
            mode == 1 ? "detailed, schedules and range" : "detailed, range only",
            [&] {
                ReportWork w = work(s);
                const ReportResult r = BuildDetailed(w, o);
                vessar::report::Report layout = DetailedLayout(r.matrix, s, o, SharedLatenessTables().modes, DetailedPeriodLine(s));
                const int pages = vessar::report::PrepareReport(layout).pageCount();
                oursInside = timeInsideOf(r.matrix);
                return pages;
            },
            [&] { rawInside = rawDetailed(db, s, mode); },
            [&] { return !oursInside.empty() && oursInside == rawInside; });
    }

    // The detailed report of the whole year: built, laid out, its preview's first and last page
    // painted, exported to PDF.
    if (!noYear) {
        {
            const ReportSelection year = reportsbench::SelectionOf(data, cells, true);
            const DetailedOptions o{1, 108, 216, false};
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("year.pdf"));
            bench::resetPeakMemory();
            const double before = bench::memoryMb("VmRSS");
            QElapsedTimer t;
            t.start();
            auto prepared = std::make_shared<vessar::report::PreparedReport>();
            TimeInside yearTotals; // each person's time inside over the year, in seconds
            {
                ReportWork w = work(year);
                const ReportResult r = BuildDetailed(w, o);
                vessar::report::Report layout = DetailedLayout(r.matrix, year, o, SharedLatenessTables().modes, DetailedPeriodLine(year));
                *prepared = vessar::report::PrepareReport(layout);
                yearTotals = timeInsideOf(r.matrix);
            }
            const double built = ms(t);
            const int pages = prepared->pageCount();
            vessar::report::ReportPreview preview;
            preview.resize(1000, 800);
            preview.show();
            preview.setReport(prepared);
            QApplication::processEvents();
            preview.goToPage(0);
            const QImage first = preview.grab().toImage();
            preview.goToPage(pages - 1);
            QApplication::processEvents();
            const QImage last = preview.grab().toImage();
            const double shown = ms(t) - built;
            const QString error = vessar::report::ExportPdf(*prepared, pdf, QStringLiteral("Отчет \"детализированный\""));
            const double exported = ms(t) - built - shown;
            const double peak = bench::memoryMb("VmHWM");
            if (!error.isEmpty() || first.isNull() || last.isNull() || preview.paintedPages() < 2) {
                std::printf("detailed, a year: not exported or not shown: %s\n", qPrintable(error));
                failed = true;
            } else {
                std::printf("detailed, a year: %d pages built in %.0f ms, first and last page shown in %.0f ms, PDF of %.0f MB in %.0f ms\n",
                            pages, built, shown, QFileInfo(pdf).size() / 1048576.0, exported);
                bench::memoryLine("detailed, a year", pages, before, peak);
            }
            QFile::remove(pdf);

            // The same report as a spreadsheet, written row by row: its peak beside the PDF's. The
            // small run puts its rows in sheets of 300 so that its read-back crosses sheets too.
            const int rowsPerSheet = small ? 300 : vessar::xlsx::kRowsPerSheet;
            const QString xlsx = dir.filePath(QStringLiteral("year.xlsx"));
            bench::resetPeakMemory();
            const double xlsxBefore = bench::memoryMb("VmRSS");
            QElapsedTimer tx;
            tx.start();
            const QString xlsxError =
                vessar::report::ExportXlsx(*prepared, xlsx, QStringLiteral("Отчет \"детализированный\""), rowsPerSheet);
            const double xlsxMs = ms(tx);
            const double xlsxPeak = bench::memoryMb("VmHWM");
            const double xlsxMb = QFileInfo(xlsx).size() / 1048576.0;
            // Read back: every further sheet opens with the title and the column headings of the
            // first; the rows go on without a gap; every person's total over the year stands in
            // its row once, in order, none lost or repeated across the sheets' boundaries.
            const SheetsRead read = xlsxError.isEmpty()
                ? readSheets(xlsx, rowsPerSheet, QStringLiteral("ИТОГО присутствие по пользователю").toUtf8())
                : SheetsRead{};
            bool totalsSame = read.totals.size() == yearTotals.size();
            for (size_t i = 0; totalsSame && i < yearTotals.size(); ++i)
                totalsSame = read.totals[i].contains("<t>" + vessar::text::secondstohms(yearTotals[i]).toUtf8() + "</t>");
            const bool headed = read.sheets == 1 ||
                (read.headingsSame && read.headingRows >= 2 &&
                 read.headings.join(QLatin1Char('|')).contains(QStringLiteral("Отчет \"детализированный\"")) &&
                 read.headings.join(QLatin1Char('|')).contains(QStringLiteral("Начало интервала")));
            std::printf("detailed, a year, Excel: %lld rows in %d sheets (each further one under %d heading rows), %.0f MB, "
                        "written in %.0f ms\n",
                        static_cast<long long>(read.rows), read.sheets, read.headingRows, xlsxMb, xlsxMs);
            bench::memoryLine("detailed, a year, Excel", pages, xlsxBefore, xlsxPeak);
            if (!xlsxError.isEmpty() || read.sheets == 0 || yearTotals.empty() || !totalsSame || !headed || !read.contiguous) {
                std::printf("detailed, a year, Excel: not exported, or its sheets do not read on: %zu of %zu people's totals "
                            "in order%s%s (%s): %s\n",
                            read.totals.size(), yearTotals.size(), headed ? "" : ", a further sheet without the headings",
                            read.contiguous ? "" : ", rows missing", qPrintable(read.headings.join(QStringLiteral(" / "))),
                            qPrintable(xlsxError));
                failed = true;
            } else {
                std::printf("detailed, a year, Excel: sheets 2 to %d open with the %d heading rows; all %zu people's totals "
                            "in order, the last %s in row %d of %d of sheet %d\n",
                            read.sheets, read.headingRows, yearTotals.size(),
                            qPrintable(vessar::text::secondstohms(yearTotals.back())),
                            read.totals.back().mid(8, read.totals.back().indexOf('"', 8) - 8).toInt(), read.lastRow, read.sheets);
            }
        } // the year's report, its preview and its file are gone before the next case

        // The events report over the days from March on that hold half a million journal rows (the
        // small run's whole week): built and laid out, with its memory per page.
        const qint64 wanted = small ? std::numeric_limits<qint64>::max() : 500000;
        QDate lastDay = QDate(2024, 3, 1);
        qint64 journal = 0;
        db.queryEach(QStringLiteral("SELECT CAST(dt AS DATE), COUNT(*) FROM fb_evn WHERE dt >= '2024-03-01' "
                                    "GROUP BY 1 ORDER BY 1"),
                     {}, [&](const vessar::db::Row& r) {
                         lastDay = r.at(0).toDate();
                         journal += r.at(1).toLongLong();
                         return journal < wanted;
                     });
        reportsbench::ReportData span = data;
        span.first = QDate(2024, 3, 1);
        span.last = lastDay;
        const ReportSelection events = reportsbench::SelectionOf(span, cells, true);
        bench::resetPeakMemory();
        const double eventsBefore = bench::memoryMb("VmRSS");
        QElapsedTimer te;
        te.start();
        int eventRows = 0;
        int eventPages = 0;
        {
            ReportWork w = work(events);
            const ReportResult r = BuildEvents(w, false);
            eventRows = r.list.rowCount();
            vessar::report::Report layout = EventsLayout::make(r.list, events, false);
            eventPages = vessar::report::PrepareReport(layout).pageCount();
        }
        const double eventsMs = ms(te);
        const double eventsPeak = bench::memoryMb("VmHWM");
        std::printf("events report, %s to %s: %d events, %d pages built in %.0f ms\n",
                    qPrintable(span.first.toString(Qt::ISODate)), qPrintable(lastDay.toString(Qt::ISODate)), eventRows,
                    eventPages, eventsMs);
        bench::memoryLine("events report, many days", eventPages, eventsBefore, eventsPeak);
        if ((!small && eventRows < 500000) || eventPages <= 0)
            failed = true;
    }
    vessar::session::CloseMainConnections();
    return failed ? 1 : 0;
}
