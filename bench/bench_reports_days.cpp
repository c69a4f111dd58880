// The reports by days against the best raw SQL for their passes, on a month of 2 000 people at
// 50 controllers (reportsgenerator.h): presence by days as the report (the work, the cross-tab
// laid out), as the text file and as the XML (the work and the file's bytes), and arrival and
// departure by days (the work and its cross-tab), each beside one statement reading every ticked
// person's passes, fetched to the end (four turns, the first side alternating, medians). The two
// files are written on both sides: ours as the program writes them, the raw side by a plain loop
// over that one statement's rows that pairs the passes, formats the same bytes and writes them.
// First the text file, the XML and the grid of presence by days from that one statement are
// compared byte for byte with those from one statement per ticked person, and after the runs each
// file of ours with the raw side's: the bench fails if any differ.
// `--small` (or VESSAR_BENCH_SMALL=1) runs a few hundred rows.
#include "bench.h"
#include "reportsgenerator.h"

#include "platform/report/reportengine.h"
#include "reports/arrivaldeparture.h"
#include "reports/daycrosstablayouts.h"
#include "reports/eventscsv.h"
#include "reports/passquery.h"
#include "reports/presencebydays.h"
#include "platform/text/cp1251.h"
#include "session/dbconnections.h"
#include "support/fbfixture.h"
#include "support/shellfixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace vessar::reports;

namespace {

// The raw side of the presence files: the passes of every ticked person by one statement, and per
// person and day the whole seconds inside, paired in one walk of the rows by the report's rules
// (an exit closes the last entry; a stay over midnight counts to midnight and fills the days it
// spans; a first exit of the period counts from its midnight and an entry open at the end fills
// the rest, both only when open periods count).
struct RawDays {
    std::vector<qint64> seconds; // person slot * days + day
    QHash<qint64, int> slot;     // person id -> slot
    int days = 0;
};

RawDays RawPresenceSeconds(vessar::db::Session& db, const ReportSelection& s)
{
    RawDays out;
    const QDate first = s.start.date();
    out.days = int(first.daysTo(s.end.date())) + 1;
    for (const ReportPerson& p : s.people)
        if (!out.slot.contains(p.id()))
            out.slot.insert(p.id(), int(out.slot.size()));
    out.seconds.assign(std::size_t(out.slot.size()) * std::size_t(out.days), 0);
    std::vector<QDateTime> midnight;
    for (int d = 0; d <= out.days; ++d)
        midnight.push_back(QDateTime(first.addDays(d), QTime(0, 0)));
    const bool openPeriods = s.options.openPeriods;

    PassQuery q;
    q.columns += QStringLiteral(",a.usr");
    q.person = PersonScope::Listed;
    q.orderBy = QStringLiteral("8, 1, 2");
    const PassStatement st = BuildPassStatement(q, s, {});
    qint64* cells = nullptr;
    qint64 person = 0, seconds = 0;
    QDateTime entry; // invalid: no entry open
    int day = 0, passesToday = 0;
    bool started = false;
    auto close = [&] {
        if (!cells)
            return;
        const bool open = entry.isValid() && openPeriods;
        if (open)
            seconds += entry.secsTo(midnight[std::size_t(day) + 1]);
        cells[day] = seconds;
        for (int d = day + 1; d < out.days; ++d)
            cells[d] = open ? 86400 : 0;
    };
    db.queryEach(st.sql, st.params, [&](const vessar::db::Row& row) {
        if (!st.keepsRow(row))
            return true;
        const qint64 usr = row.value(7).toLongLong();
        if (!started || usr != person) {
            close();
            started = true;
            person = usr;
            const int at = out.slot.value(usr, -1);
            cells = at < 0 ? nullptr : out.seconds.data() + std::size_t(at) * std::size_t(out.days);
            seconds = 0;
            entry = QDateTime();
            day = 0;
            passesToday = 0;
        }
        if (!cells)
            return true;
        const QDateTime at = row.value(0).toDateTime();
        if (at <= s.start || at >= s.end)
            return true;
        const int passDay = int(first.daysTo(at.date()));
        const int evn = row.value(1).toInt(), vor = row.value(6).isNull() ? 0 : row.value(6).toInt();
        const bool exit = !(vor == 2 ? evn == 5 : evn == 3);
        if (passDay != day) {
            const bool through = entry.isValid() && exit;
            if (through)
                seconds += entry.secsTo(midnight[std::size_t(day) + 1]);
            cells[day] = seconds;
            for (int k = day + 1; k < passDay; ++k)
                cells[k] = through ? 86400 : 0;
            seconds = 0;
            passesToday = 0;
            if (entry.isValid())
                entry = midnight[std::size_t(passDay)];
            day = passDay;
        }
        ++passesToday;
        if (!exit) {
            entry = at;
        } else if (passesToday == 1 && day == 0) {
            if (openPeriods)
                seconds = midnight[0].secsTo(at);
            entry = QDateTime();
        } else if (entry.isValid()) {
            seconds += entry.secsTo(at);
            entry = QDateTime();
        }
        return true;
    });
    close();
    return out;
}

// "h,hh" of the seconds (the text file writes "0" for under a second).
void AppendHours(QByteArray& out, qint64 seconds)
{
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.2f", double(seconds) / 3600.0);
    for (int i = 0; i < n; ++i)
        out += buf[i] == '.' ? ',' : buf[i];
}

// The person's fields in the file's code page, "|", CR and LF as blanks; `xml` with & < > " as entities.
QByteArray RawField(const ReportPerson& p, int column, bool xml)
{
    QString t = p.cells.value(column);
    for (QChar& c : t)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    QByteArray b = vessar::text::toCp1251(t);
    if (!xml)
        return b;
    QByteArray e;
    for (char c : b)
        switch (c) {
        case '&': e += "&amp;"; break;
        case '<': e += "&lt;"; break;
        case '>': e += "&gt;"; break;
        case '"': e += "&quot;"; break;
        default: e += c;
        }
    return e;
}

bool Empty(const RawDays& r, int slot)
{
    for (int d = 0; d < r.days; ++d)
        if (r.seconds[std::size_t(slot) * std::size_t(r.days) + std::size_t(d)] >= 1)
            return false;
    return true;
}

QByteArray RawPresenceText(vessar::db::Session& db, const ReportSelection& s)
{
    const RawDays r = RawPresenceSeconds(db, s);
    QByteArray out = "tabnum|name|";
    for (QDate d = s.start.date(); d <= s.end.date(); d = d.addDays(1))
        out += d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + '|';
    out += "\r\n";
    for (const ReportPerson& p : s.people) {
        const int slot = r.slot.value(p.id());
        if (s.options.skipEmpty && Empty(r, slot))
            continue;
        out += RawField(p, PeopleTabNumber, false) + '|' + RawField(p, PeopleSurname, false) + ' '
            + RawField(p, PeopleFirstName, false) + ' ' + RawField(p, PeoplePatronymic, false) + '|';
        for (int d = 0; d < r.days; ++d) {
            const qint64 sec = r.seconds[std::size_t(slot) * std::size_t(r.days) + std::size_t(d)];
            if (sec < 1)
                out += '0';
            else
                AppendHours(out, sec);
            out += '|';
        }
        out += "\r\n";
    }
    return out;
}

QByteArray RawPresenceXml(vessar::db::Session& db, const ReportSelection& s)
{
    const RawDays r = RawPresenceSeconds(db, s);
    static const char* const tags[] = {"Фамилия", "Имя", "Отчество", "ТабельныйНомер", "Должность", "Подразделение",
                                       "Свойство1", "Свойство2", "Свойство3", "Свойство4"};
    const int columns[] = {PeopleSurname, PeopleFirstName, PeoplePatronymic, PeopleTabNumber, PeoplePosition,
                           PeopleDepartment, PeopleProperty1, PeopleProperty1 + 1, PeopleProperty1 + 2, PeopleProperty1 + 3};
    struct Person {
        int slot;
        QByteArray fields; // the ten lines
    };
    std::vector<Person> people;
    for (const ReportPerson& p : s.people) {
        const int slot = r.slot.value(p.id());
        if (s.options.skipEmpty && Empty(r, slot))
            continue;
        QByteArray f;
        for (int i = 0; i < 10; ++i) {
            const QByteArray tag = vessar::text::toCp1251(QString::fromUtf8(tags[i]));
            f += "      <" + tag + '>' + RawField(p, columns[i], true) + "</" + tag + ">\r\n";
        }
        people.push_back({slot, f});
    }
    const QByteArray open = vessar::text::toCp1251(QStringLiteral("    <Сотрудник Нпп=\""));
    const QByteArray time = vessar::text::toCp1251(QStringLiteral("      <ВремяПрисутствия>"));
    const QByteArray timeEnd = vessar::text::toCp1251(QStringLiteral("</ВремяПрисутствия>\r\n    </Сотрудник>\r\n"));
    QByteArray out = vessar::text::toCp1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ВыгрузкаДанных>\r\n"));
    int d = 0;
    for (QDate day = s.start.date(); day <= s.end.date(); day = day.addDays(1), ++d) {
        out += vessar::text::toCp1251(QStringLiteral("  <ДанныеСотрудников ДатаФормирования=\"")) + day.toString(Qt::ISODate).toLatin1()
            + "\">\r\n";
        for (std::size_t i = 0; i < people.size(); ++i) {
            out += open + QByteArray::number(qulonglong(i + 1)) + "\">\r\n" + people[i].fields + time;
            AppendHours(out, r.seconds[std::size_t(people[i].slot) * std::size_t(r.days) + std::size_t(d)]);
            out += timeEnd;
        }
        out += vessar::text::toCp1251(QStringLiteral("  </ДанныеСотрудников>\r\n"));
    }
    out += vessar::text::toCp1251(QStringLiteral("</ВыгрузкаДанных>\r\n"));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportsbench::ReportDataSpec spec;
    spec.archive = false;
    if (bench::small()) {
        spec.people = 20;
        spec.controllers = 5;
        spec.last = QDate(2024, 3, 7);
    }
    std::printf("preparing %d people over %lld days ...\n", spec.people,
                static_cast<long long>(spec.first.daysTo(spec.last) + 1));
    std::fflush(stdout);
    testsupport::TestDatabases dbs;
    QTemporaryDir settings;
    vessar::db::Session db;
    db.open(dbs.mainParams());
    const reportsbench::ReportData data = reportsbench::FillReportData(db, spec);
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_DT"));
    db.exec(QStringLiteral("SET STATISTICS INDEX FB_EVN_IDX_USR"));
    std::printf("journal rows: %lld\n", static_cast<long long>(data.events));
    testsupport::UseTestSession(dbs, settings.path());
    vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());

    const ReportSelection s = reportsbench::SelectionOf(data, {{PeopleSurname, QStringLiteral("Сменов")}, {PeopleFirstName, QStringLiteral("Иван")}});
    // The raw SQL: the passes of every ticked person by one statement, fetched to the end.
    std::printf("raw SQL: %ld passes\n", reportsbench::FetchPassesOfPeople(db, s));
    const auto raw = [&] { reportsbench::FetchPassesOfPeople(db, s); };

    // The files and the grid of presence by days from the one statement against the reading of one
    // statement per ticked person, byte for byte; the bench fails when they differ.
    {
        PassesByPerson perPerson;
        PassStatement st = BuildPassStatement(PassQuery{}, s, {});
        for (const ReportPerson& person : s.people) {
            st.setPerson(person.id());
            QVector<PassRow> passes = ReadPasses(db, st);
            if (!passes.isEmpty())
                perPerson.insert(person.id(), std::move(passes));
        }
        ReportWork one{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        ReportWork each{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        const ReportResult byOne = BuildPresenceByDays(one), byEach = BuildPresenceByDaysFrom(each, perPerson);
        auto grid = [](const ReportResult& r) {
            QStringList rows;
            for (int i = 0; i < r.matrix.rowCount(); ++i)
                rows << r.matrix.row(i).join(QLatin1Char('\t'));
            return rows.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.people.join(QLatin1Char(','));
        };
        const QByteArray text = PresenceByDaysText(byOne.matrix), xml = PresenceByDaysXml(byOne.matrix);
        const bool sameText = text == PresenceByDaysText(byEach.matrix);
        const bool sameXml = xml == PresenceByDaysXml(byEach.matrix);
        const bool sameGrid = grid(byOne) == grid(byEach);
        std::printf("presence by days from one statement and from one per person: text file %lld bytes %s, XML %lld bytes %s, "
                    "grid of %d rows %s\n",
                    static_cast<long long>(text.size()), sameText ? "the same" : "DIFFERENT", static_cast<long long>(xml.size()),
                    sameXml ? "the same" : "DIFFERENT", byOne.matrix.rowCount(), sameGrid ? "the same" : "DIFFERENT");
        if (!sameText || !sameXml || !sameGrid) {
            std::fprintf(stderr, "presence by days: the one statement gives other files or another grid than one per person\n");
            return 1;
        }
    }

    // Ours writes the files as the program does, the raw side by a plain write; each compared after.
    QTemporaryDir files;
    const QString oursFile = files.filePath(QStringLiteral("ours")), rawFile = files.filePath(QStringLiteral("raw"));
    struct Case {
        const char* name;
        std::function<QString()> run;
        std::function<void()> raw;
        bool file = false;
    };
    auto work = [&](auto build) {
        ReportWork w{vessar::session::pFIBDatabase1(), s, {}, QDateTime::currentDateTime(), {}};
        return build(w);
    };
    auto written = [&](const QByteArray& bytes) {
        if (!WriteEventsCsv(oursFile, bytes))
            std::fprintf(stderr, "our file not written\n");
        return QStringLiteral("%1 bytes").arg(bytes.size());
    };
    auto rawWritten = [&](const QByteArray& bytes) {
        if (!reportsbench::RawWrite(rawFile, bytes))
            std::fprintf(stderr, "raw file not written\n");
    };
    const Case cases[] = {
        {"presence by days, report",
         [&] {
             const ReportResult r = work(BuildPresenceByDays);
             vessar::report::Report layout = DayCrossTabLayouts::presence({r.matrix, s.periodLine()}, kClockHours);
             return QStringLiteral("%1 pages").arg(vessar::report::PrepareReport(layout).pageCount());
         },
         raw},
        {"presence by days, text file", [&] { return written(PresenceByDaysText(work(BuildPresenceByDays).matrix)); },
         [&] { rawWritten(RawPresenceText(db, s)); }, true},
        {"presence by days, XML", [&] { return written(PresenceByDaysXml(work(BuildPresenceByDays).matrix)); },
         [&] { rawWritten(RawPresenceXml(db, s)); }, true},
        {"arrival and departure by days",
         [&] {
             const ReportResult r = work(BuildArrivalDeparture);
             vessar::report::Report layout = DayCrossTabLayouts::arrivalDeparture({r.matrix, ArrivalDeparturePeriodLine(s)});
             return QStringLiteral("%1 pages").arg(vessar::report::PrepareReport(layout).pageCount());
         },
         raw},
    };
    int failed = 0;
    for (const Case& c : cases) {
        QString what;
        const bench::Pair t = bench::medianInTurns(4, [&] { what = c.run(); }, c.raw);
        const char* side = c.file ? "raw SQL and file" : "raw SQL";
        std::printf("%s: %s, %.0f ms, %s %.0f ms\n", c.name, qPrintable(what), t.ours, side, t.raw);
        std::printf("%-32s / raw SQL: %.2fx\n", c.name, t.ours / t.raw);
        bench::figure(c.name, t.ours, t.raw, 1.5);
        if (c.file) {
            QFile a(oursFile), b(rawFile);
            const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
            std::printf("%s: our file and the raw side's %s\n", c.name, same ? "the same" : "DIFFERENT");
            if (!same) {
                std::fprintf(stderr, "%s: our file differs from the raw side's\n", c.name);
                ++failed;
            }
        }
    }
    vessar::session::CloseMainConnections();
    return failed == 0 ? 0 : 1;
}
