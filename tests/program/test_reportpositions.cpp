// Every position of the report page built in the assembled program as the operator builds it: the
// period, every person and every controller ticked, the position chosen in ComboBox9, "Построить
// отчет" (AdvGlowButton60), the options windows and questions it brings answered, then its preview
// (ReportPreviewWindow) or its file, and one thing only the demo month's passes can show.
#include "programfixture.h"

#include "platform/db/db.h"
#include "platform/report/preparedreport.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "platform/ui/rangeslider.h"
#include "reports/ui/latenessoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>


namespace wholeprogram {
namespace {

const QString kName = QStringLiteral("Соколов Андрей Викторович");

// What the demo month's passes give for Соколов (holder of the first demo key) and the installation,
// read from the journal the way an operator would count them by hand.
struct Figures {
    int entries = 0, exits = 0;  // his passes in and out over the period
    int days = 0;                // days he came
    QDateTime firstIn, firstDayLastOut; // his first entry and the last exit of that day
    qint64 presenceSeconds = 0;  // every exit minus every entry: his time inside
    qint64 firstDayPresenceSeconds = 0;
    QDateTime earliestEntry;     // the first entry of anyone in the period
    int passesAtEight = 0;       // passes of everyone between 08:00 and 08:59
    QString absentSurname;       // a person without a pass in the period
    QString absentRow;           // the first employee of them by tab number: "tab number full name"
    int absent = 0;              // how many people (guests too) did not come in
    // The month of the period's start (the monthly reports): his first entry and his days, those
    // of the 1st to the 15th among them.
    QDateTime monthFirstIn;
    int monthDays = 0;
    int monthFirstHalfDays = 0;
    // His time inside on each day of the period whose passes pair up (every entry left again).
    QMap<QDate, qint64> presenceByDay;
    QSet<QDate> passDays;        // the days he passed at all
    // His events of the period at a registered controller, and the controller of his first entry.
    int events = 0;
    QString firstInController;
    // Someone whose latest pass ever was an entry, and when.
    QString insideSurname;
    QDateTime insideSince;
    QString insideRow;           // "tab number full name controller time" of the first by tab number
    // Кузнецова's first day of the period as the lateness by days shows it: her first entry, how
    // late it was by the start of that day's time mode in her access schedule, her last exit.
    QString latenessCell;
    // The same day measured against the fixed range kRangeFrom..kRangeTo instead: her first entry
    // with its lateness, her last exit with its early leave.
    QString rangeLatenessCell;
    // His days of the period measured against that range (the brief report's row): days with a late
    // first entry, their minutes, days with an early last exit, their minutes.
    QString rangeBriefRow;
    int inside = 0;              // how many people are inside
};

// The fixed range the lateness reports are built over once: 08:00 to 17:00 (slider positions of five
// minutes each).
constexpr int kRangeFrom = 96;
constexpr int kRangeTo = 204;

// A lateness of `minutes` as the reports write it, "(01:05)"; nothing when there is none.
QString latenessText(int minutes)
{
    return minutes > 0 ? QStringLiteral("(%1:%2)").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'))
                       : QString();
}

int minuteOfDay(const QDateTime& t) { return t.time().hour() * 60 + t.time().minute(); }

Figures readFigures(const vessar::db::ConnectionParams& params, const QDateTime& from, const QDateTime& to)
{
    vessar::db::Session db;
    db.open(params);
    Figures f;
    const vessar::db::Params inPeriod{{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}, {QStringLiteral("a"), from},
                                      {QStringLiteral("b"), to}};
    auto count = [&](const char* where) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND ") + QString::fromUtf8(where),
                         inPeriod).toInt();
    };
    f.entries = count("EVN=3");
    f.exits = count("EVN=5");
    f.days = db.scalar(QStringLiteral("SELECT count(DISTINCT CAST(DT AS DATE)) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN IN (3,5)"),
                       inPeriod).toInt();
    f.firstIn = db.scalar(QStringLiteral("SELECT min(DT) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN=3"), inPeriod).toDateTime();
    const vessar::db::Params firstDay{{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()},
                                      {QStringLiteral("a"), QDateTime(f.firstIn.date(), QTime(0, 0))},
                                      {QStringLiteral("b"), QDateTime(f.firstIn.date(), QTime(23, 59, 59))}};
    f.firstDayLastOut = db.scalar(QStringLiteral("SELECT max(DT) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN=5"), firstDay).toDateTime();
    const QString presence = QStringLiteral(
        "SELECT sum(CASE WHEN EVN=5 THEN 1 ELSE -1 END * DATEDIFF(SECOND FROM TIMESTAMP '2000-01-01 00:00:00' TO DT)) "
        "FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN IN (3,5)");
    f.presenceSeconds = db.scalar(presence, inPeriod).toLongLong();
    f.firstDayPresenceSeconds = db.scalar(presence, firstDay).toLongLong();
    const vessar::db::Params all{{QStringLiteral("a"), from}, {QStringLiteral("b"), to}};
    f.earliestEntry = db.scalar(QStringLiteral("SELECT min(DT) FROM FB_EVN WHERE DT BETWEEN :a AND :b AND EVN=3 AND USR>0"), all).toDateTime();
    f.passesAtEight = db.scalar(QStringLiteral("SELECT count(*) FROM FB_EVN WHERE DT BETWEEN :a AND :b AND EVN IN (3,5) "
                                               "AND EXTRACT(HOUR FROM DT)=8"),
                                all).toInt();
    f.absentSurname = db.scalar(QStringLiteral("SELECT FIRST 1 u.LNAME FROM FB_USR u WHERE COALESCE(u.GUEST,0)=0 AND NOT EXISTS "
                                               "(SELECT 1 FROM FB_EVN e WHERE e.USR=u.ID AND e.DT BETWEEN :a AND :b) ORDER BY u.TABNUM"),
                                all).toString();
    // Everybody is ticked, guests too: whoever did not come in during the period.
    const QString noEntry = QStringLiteral("FROM FB_USR u WHERE NOT EXISTS "
                                           "(SELECT 1 FROM FB_EVN e WHERE e.USR=u.ID AND e.EVN=3 AND e.DT BETWEEN :a AND :b)");
    f.absent = db.scalar(QStringLiteral("SELECT count(*) ") + noEntry, all).toInt();
    f.absentRow = db.scalar(QStringLiteral("SELECT FIRST 1 u.TABNUM || ' ' || u.FIO ") + noEntry
                                + QStringLiteral(" AND COALESCE(u.GUEST,0)=0 ORDER BY u.TABNUM"), all).toString();
    const QDate monthEnd = qMin(QDate(from.date().year(), from.date().month(), 1).addMonths(1).addDays(-1), to.date());
    const vessar::db::Params inMonth{{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}, {QStringLiteral("a"), from},
                                     {QStringLiteral("b"), QDateTime(monthEnd, QTime(23, 59, 59))}};
    f.monthFirstIn = db.scalar(QStringLiteral("SELECT min(DT) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN=3"), inMonth).toDateTime();
    f.monthDays = db.scalar(QStringLiteral("SELECT count(DISTINCT CAST(DT AS DATE)) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN IN (3,5)"),
                            inMonth).toInt();
    f.monthFirstHalfDays = db.scalar(QStringLiteral("SELECT count(DISTINCT CAST(DT AS DATE)) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b "
                                                    "AND EVN IN (3,5) AND EXTRACT(DAY FROM DT)<=15"),
                                     inMonth).toInt();
    const vessar::db::Result byDay = db.query(QStringLiteral(
        "SELECT CAST(DT AS DATE), sum(CASE WHEN EVN=5 THEN 1 ELSE -1 END * DATEDIFF(SECOND FROM TIMESTAMP '2000-01-01 00:00:00' TO DT)), "
        "sum(CASE WHEN EVN=5 THEN 1 ELSE -1 END) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN IN (3,5) GROUP BY 1"), inPeriod);
    for (int i = 0; i < byDay.size(); ++i) {
        f.passDays.insert(byDay.value(i, 0).toDate());
        if (byDay.value(i, 2).toInt() == 0)
            f.presenceByDay.insert(byDay.value(i, 0).toDate(), byDay.value(i, 1).toLongLong());
    }
    f.events = db.scalar(QStringLiteral("SELECT count(*) FROM FB_EVN e JOIN FB_DVS d ON d.ID=e.DVS WHERE e.USR=:u AND e.DT BETWEEN :a AND :b"),
                         inPeriod).toInt();
    f.firstInController = db.scalar(QStringLiteral("SELECT FIRST 1 d.NAME FROM FB_EVN e JOIN FB_DVS d ON d.ID=e.DVS "
                                                   "WHERE e.USR=:u AND e.DT BETWEEN :a AND :b AND e.EVN=3 ORDER BY e.DT"),
                                    inPeriod).toString();
    const QString insideNow = QStringLiteral("FROM FB_USR u JOIN FB_EVN e ON e.USR=u.ID AND e.EVN=3 AND e.DT="
                                             "(SELECT max(x.DT) FROM FB_EVN x WHERE x.USR=u.ID AND x.EVN IN (3,5)) "
                                             "JOIN FB_DVS d ON d.ID=e.DVS");
    const vessar::db::Result inside = db.query(QStringLiteral("SELECT FIRST 1 u.LNAME, e.DT, u.TABNUM || ' ' || u.FIO || ' ' || d.NAME ")
                                               + insideNow + QStringLiteral(" ORDER BY u.TABNUM"));
    if (inside.size() > 0) {
        f.insideSurname = inside.value(0, 0).toString();
        f.insideSince = inside.value(0, 1).toDateTime();
        f.insideRow = inside.value(0, 2).toString() + QLatin1Char(' ') + f.insideSince.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    f.inside = db.scalar(QStringLiteral("SELECT count(DISTINCT u.ID) ") + insideNow).toInt();
    const vessar::db::Params her{{QStringLiteral("u"), 1700000000003LL}, {QStringLiteral("a"), from}, {QStringLiteral("b"), to}};
    const QDateTime herFirst = db.scalar(QStringLiteral("SELECT min(DT) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN=3"), her).toDateTime();
    if (herFirst.isValid()) {
        const vessar::db::Params herDay{{QStringLiteral("u"), 1700000000003LL}, {QStringLiteral("a"), QDateTime(herFirst.date(), QTime(0, 0))},
                                        {QStringLiteral("b"), QDateTime(herFirst.date(), QTime(23, 59, 59))}};
        const QDateTime herLast = db.scalar(QStringLiteral("SELECT max(DT) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN=5"), herDay).toDateTime();
        const QTime start = db.scalar(QStringLiteral("SELECT FIRST 1 i.START1 FROM FB_TDG t JOIN FB_GRA2 g ON g.GRAF=t.GRAPH1 AND g.DAT=:d "
                                                     "JOIN FB_TIN i ON i.PARENT=g.TR WHERE t.USERID=:u ORDER BY i.START1"),
                                      {{QStringLiteral("u"), 1700000000003LL}, {QStringLiteral("d"), herFirst.date()}}).toTime();
        const int late = start.isValid() ? start.secsTo(herFirst.time()) / 60 : 0;
        f.latenessCell = (herFirst.toString(QStringLiteral("H:mm:ss")) + QLatin1Char(' ') + latenessText(late) + QLatin1Char(' ')
                          + herLast.toString(QStringLiteral("H:mm:ss"))).simplified();
        const QString a = latenessText(minuteOfDay(herFirst) - kRangeFrom * 5);
        const QString b = latenessText(kRangeTo * 5 - minuteOfDay(herLast));
        if (!a.isEmpty() || !b.isEmpty())
            f.rangeLatenessCell = (herFirst.toString(QStringLiteral("H:mm:ss")) + QLatin1Char(' ') + a + QLatin1Char(' ')
                                   + herLast.toString(QStringLiteral("H:mm:ss")) + QLatin1Char(' ') + b).simplified();
    }
    const vessar::db::Result hisDays = db.query(QStringLiteral(
        "SELECT CAST(DT AS DATE), min(CASE WHEN EVN=3 THEN DT END), max(CASE WHEN EVN=5 THEN DT END) FROM FB_EVN "
        "WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN IN (3,5) GROUP BY 1"), inPeriod);
    int lateDays = 0, lateMinutes = 0, earlyDays = 0, earlyMinutes = 0;
    for (int i = 0; i < hisDays.size(); ++i) {
        if (!hisDays.value(i, 1).isNull()) {
            const int late = minuteOfDay(hisDays.value(i, 1).toDateTime()) - kRangeFrom * 5;
            lateDays += late > 0;
            lateMinutes += std::max(late, 0);
        }
        if (!hisDays.value(i, 2).isNull()) {
            const int early = kRangeTo * 5 - minuteOfDay(hisDays.value(i, 2).toDateTime());
            earlyDays += early > 0;
            earlyMinutes += std::max(early, 0);
        }
    }
    f.rangeBriefRow = QStringLiteral("%1 %2 %3 %4 %5 %6").arg(kName).arg(hisDays.size()).arg(lateDays).arg(lateMinutes).arg(earlyDays).arg(earlyMinutes);
    return f;
}

// Hours and minutes, to the nearest minute.
QString hoursMinutes(qint64 seconds)
{
    const qint64 minutes = (seconds + 30) / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

constexpr const char* kLong = "Построение данного отчет может занять большое количество времени";
constexpr const char* kSaved = "Файл успешно сохранен";
// The period: the forty days before the demo's day, which hold the demo's passes and none that a
// case put in (those lie on the demo's day or later, whatever day it is now).
QDate kFrom() { return g_program->demoDay.addDays(-40); }
QDate kTo() { return g_program->demoDay.addDays(-1); }

// Hours with two decimals and a decimal comma, as the presence files write them ("0" for none).
QString twoDecimals(qint64 seconds)
{
    return seconds < 1 ? QStringLiteral("0") : QString::asprintf("%.2f", double(seconds) / 3600.0).replace(QLatin1Char('.'), QLatin1Char(','));
}

struct Position {
    int index;
    const char* what;            // the report, for the failure message
    const char* file = nullptr;  // a report that writes a file: its name
    std::vector<const char*> messages {}; // the message boxes it brings, in their order
    // What it must show (in its pages or its file) on the demo month.
    std::function<QStringList(const Figures&)> shows {};
    // Further checks of its file (as text) or of its pages.
    std::function<void(const QString& file, const Figures&)> checkFile {};
    std::function<void(const vessar::report::PreparedReport&, const Figures&)> checkPages {};
    // What the operator does in its options window before "Построить отчет" (the window as it comes
    // is checked there too); none: the window is taken as it comes.
    std::function<void(QWidget* options)> choose {};
};

// The basis line of the lateness reports built over the fixed range.
const QString kRangeBasis = QStringLiteral("Для расчета времени опоздания/раннего ухода используется диапазон времени с 08:00 по 17:00.");

// The rows of a list report: its memo `memo` filled on every page.
int listRows(const vessar::report::PreparedReport& report, const char* memo)
{
    int rows = 0;
    for (int page = 0; page < report.pageCount(); ++page)
        for (const auto* o : report.objectsNamed(page, QString::fromLatin1(memo)))
            rows += !o->text().trimmed().isEmpty();
    return rows;
}

// Соколов's line of the presence file: a cell per day of the period, each his time inside.
void expectPresenceLine(const QString& text, const Figures& f, const QDate& from, const QDate& to)
{
    const QString head = QStringLiteral("0001|") + kName + QLatin1Char('|');
    QString line;
    for (const QString& l : text.split(QStringLiteral("\r\n")))
        if (l.startsWith(head))
            line = l;
    ASSERT_FALSE(line.isEmpty()) << "no line of Соколов";
    const QStringList cells = line.mid(head.size()).split(QLatin1Char('|'));
    ASSERT_EQ(cells.size(), from.daysTo(to) + 2) << line.toStdString(); // each cell ends with "|"
    ASSERT_FALSE(f.presenceByDay.isEmpty());
    for (auto it = f.presenceByDay.begin(); it != f.presenceByDay.end(); ++it)
        EXPECT_EQ(cells.value(from.daysTo(it.key())), twoDecimals(it.value())) << it.key().toString(Qt::ISODate).toStdString();
    // The days he did not come.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (!f.passDays.contains(d)) {
            EXPECT_EQ(cells.value(from.daysTo(d)), QStringLiteral("0")) << d.toString(Qt::ISODate).toStdString();
        }
    }
}

// The same in the XML file: the day of his first entry holds him with that day's time inside.
void expectPresenceXml(const QString& text, const Figures& f)
{
    const QDate day = f.firstIn.date();
    const qsizetype at = text.indexOf(QStringLiteral("ДатаФормирования=\"") + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('"'));
    ASSERT_GE(at, 0) << "no day " << day.toString(Qt::ISODate).toStdString();
    const QString block = text.mid(at, text.indexOf(QStringLiteral("</ДанныеСотрудников>"), at) - at);
    const qsizetype him = block.indexOf(QStringLiteral("<ТабельныйНомер>0001</ТабельныйНомер>"));
    ASSERT_GE(him, 0) << "Соколов is not in the day";
    const qsizetype person = block.lastIndexOf(QStringLiteral("<Сотрудник "), him);
    const QString entry = block.mid(person, block.indexOf(QStringLiteral("</Сотрудник>"), him) - person);
    EXPECT_TRUE(entry.contains(QStringLiteral("<Фамилия>Соколов</Фамилия>"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("<ВремяПрисутствия>") + twoDecimals(f.presenceByDay.value(day, -1)) + QStringLiteral("</ВремяПрисутствия>")))
        << entry.toStdString();
}

// The events file: a line per event of his at a registered controller; his first entry with its
// date, time and controller.
void expectEventsCsv(const QString& text, const Figures& f)
{
    const QString head = QStringLiteral("0001|") + kName + QLatin1Char('|');
    int lines = 0;
    QString first;
    const QString when = f.firstIn.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    for (const QString& l : text.split(QStringLiteral("\r\n")))
        if (l.startsWith(head)) {
            ++lines;
            if (l.mid(head.size()).startsWith(when))
                first = l;
        }
    EXPECT_EQ(lines, f.events);
    ASSERT_FALSE(first.isEmpty()) << "no line at " << when.toStdString();
    EXPECT_TRUE(first.endsWith(QLatin1Char('|') + f.firstInController + QLatin1Char('|'))) << first.toStdString();
}

// Т-13: Соколов's row counts his days of the month by halves and in all, and marks each day he
// came ("Я", or "РВ" on a day off); the heads print 1..31 whatever the data, so only his row counts.
void expectTimesheetRow(const vessar::report::PreparedReport& report, const Figures& f)
{
    for (int page = 0; page < report.pageCount(); ++page) {
        const auto names = report.objectsNamed(page, QStringLiteral("Memo16"));
        for (size_t i = 0; i < names.size(); ++i) {
            if (!names[i]->text().startsWith(QStringLiteral("Соколов")))
                continue;
            auto at = [&](const QString& memo) {
                const auto objects = report.objectsNamed(page, memo);
                return i < objects.size() ? objects[i]->text() : QStringLiteral("<none>");
            };
            EXPECT_EQ(at(QStringLiteral("Memo197")), QString::number(f.monthFirstHalfDays));
            EXPECT_EQ(at(QStringLiteral("Memo199")), QString::number(f.monthDays - f.monthFirstHalfDays));
            EXPECT_EQ(at(QStringLiteral("Memo201")), QString::number(f.monthDays));
            int marked = 0;
            QStringList codes;
            for (int k = 1; k <= 31; ++k) {
                const QString code = at(QStringLiteral("Memo%1").arg(600 + k));
                codes << code;
                marked += code == QStringLiteral("Я") || code == QStringLiteral("РВ");
            }
            EXPECT_EQ(marked, f.monthDays) << codes.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(at(QStringLiteral("Memo%1").arg(600 + f.monthFirstIn.date().day())), QStringLiteral("Я"));
            return;
        }
    }
    ADD_FAILURE() << "Соколов has no row";
}


const Position kPositions[] = {
    {0, "Время присутствия", nullptr, {}, [](const Figures& f) { return QStringList{kName + QLatin1Char(' ') + hoursMinutes(f.presenceSeconds)}; }},
    {1, "Приход, уход, время присутствия (с разбивкой на дни)", nullptr, {},
     [](const Figures& f) { return QStringList{QString::number(f.firstDayPresenceSeconds / 3600.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))}; }},
    {2, "Время присутствия (с разбивкой на дни) в текстовый файл", "presence.txt", {kSaved},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.firstIn.date().toString(QStringLiteral("dd.MM.yyyy"))}; },
     [](const QString& text, const Figures& f) { expectPresenceLine(text, f, kFrom(), kTo()); }},
    {3, "Время присутствия (с разбивкой на дни) в XML", "presence.xml", {kSaved},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.firstIn.date().toString(QStringLiteral("yyyy-MM-dd"))}; },
     expectPresenceXml},
    {4, "События", nullptr, {}, [](const Figures& f) { return QStringList{f.firstIn.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))}; }},
    {5, "События CSV", "events.csv", {kSaved},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.firstIn.toString(QStringLiteral("h:mm:ss"))}; }, expectEventsCsv},
    {6, "Приход-уход (с разбивкой на дни)", nullptr, {kLong},
     [](const Figures& f) {
         return QStringList{f.firstIn.toString(QStringLiteral("h:mm:ss")) + QLatin1Char(' ') + f.firstDayLastOut.toString(QStringLiteral("h:mm:ss"))};
     }},
    {7, "Опоздания, ранние уходы (с разбивкой на дни)", nullptr, {kLong},
     [](const Figures& f) { return QStringList{QStringLiteral("0003 Кузнецова Анна Павловна"), f.latenessCell}; }},
    {8, "Опоздания, ранние уходы (краткий)", nullptr, {kLong}, [](const Figures& f) { return QStringList{kName + QLatin1Char(' ') + QString::number(f.days)}; }},
    // Both again over a range chosen in TForm22: the first time the window comes as it was left
    // (access schedules, report 5); the second time, for report 13, it still holds the range.
    {7, "Опоздания, ранние уходы (с разбивкой на дни) over a given range", nullptr, {kLong},
     [](const Figures& f) { return QStringList{kRangeBasis, QStringLiteral("0003 Кузнецова Анна Павловна"), f.rangeLatenessCell}; }, {}, {},
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::reports::LatenessOptionsDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->TargetReport, 5);
         EXPECT_TRUE(d->accessSchedules->isChecked());
         EXPECT_FALSE(d->range->isEnabled());
         d->givenRange->click();
         EXPECT_TRUE(d->range->isEnabled());
         d->range->setValues(kRangeFrom, kRangeTo);
         EXPECT_EQ(d->rangeStart->text(), QStringLiteral("с 08:00"));
         EXPECT_EQ(d->rangeEnd->text(), QStringLiteral("по 17:00"));
     }},
    {8, "Опоздания, ранние уходы (краткий) over the range kept", nullptr, {kLong},
     [](const Figures& f) { return QStringList{kRangeBasis, f.rangeBriefRow}; }, {}, {},
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::reports::LatenessOptionsDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->TargetReport, 13);
         EXPECT_TRUE(d->givenRange->isChecked());
         EXPECT_TRUE(d->range->isEnabled());
         EXPECT_EQ(d->range->lower(), kRangeFrom);
         EXPECT_EQ(d->range->upper(), kRangeTo);
         EXPECT_EQ(d->rangeStart->text(), QStringLiteral("с 08:00"));
     }},
    {9, "Кто не пришел", nullptr, {}, [](const Figures& f) { return QStringList{f.absentSurname, f.absentRow}; }, {},
     [](const vessar::report::PreparedReport& report, const Figures& f) { EXPECT_EQ(listRows(report, "Memo4"), f.absent); }},
    {10, "Кто пришел", nullptr, {}, [](const Figures& f) { return QStringList{f.earliestEntry.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))}; }},
    {11, "Табель Т-13", nullptr, {}, [](const Figures&) { return QStringList{QStringLiteral("Соколов")}; }, {}, expectTimesheetRow},
    {12, "Детализированный", nullptr, {},
     [](const Figures& f) { return QStringList{kName + QLatin1Char(' ') + f.firstIn.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))}; }},
    {13, "Кто внутри", nullptr, {},
     // Whoever the journal has inside now (the case lets one more in; other cases pass today too):
     // a row each, the first by tab number with the controller and the time of his entry.
     [](const Figures& f) { return QStringList{QStringLiteral("Отчет \"кто внутри\""), f.insideRow}; }, {},
     [](const vessar::report::PreparedReport& report, const Figures& f) { EXPECT_EQ(listRows(report, "Memo6"), f.inside); }},
    {14, "Статистика проходов", nullptr, {}, [](const Figures& f) { return QStringList{QStringLiteral("%1 08:00-08:59").arg(f.passesAtEight)}; }},
    {15, "Первый приход-последний уход", nullptr, {},
     [](const Figures& f) {
         return QStringList{f.firstIn.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char(' ')
                            + f.firstDayLastOut.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))};
     }},
    {16, "Табель трудовой дисциплины", nullptr, {kLong},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.monthFirstIn.toString(QStringLiteral("h:mm"))}; }},
    {17, "Приход-уход, время присутствия (с разбивкой на дни)", nullptr, {},
     [](const Figures& f) {
         return QStringList{kName, f.firstIn.toString(QStringLiteral("hh:mm")), f.firstDayLastOut.toString(QStringLiteral("hh:mm"))};
     }},
    {18, "Количество проходов", nullptr, {},
     [](const Figures& f) { return QStringList{QStringLiteral("%1 %2 %3 %4").arg(kName).arg(f.entries).arg(f.exits).arg(f.entries + f.exits)}; }},
    {19, "Количество проходов (с разбивкой на дни)", nullptr, {},
     [](const Figures& f) { return QStringList{QStringLiteral("%1 %2 %3 %4").arg(kName).arg(f.entries).arg(f.exits).arg(f.entries + f.exits)}; }},
};

// The preview window opened last, if any.
vessar::report::PreviewWindow* openPreview()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("ReportPreviewWindow") && top->isVisible())
            return qobject_cast<vessar::report::PreviewWindow*>(top);
    return nullptr;
}

QString previewText(vessar::report::PreviewWindow* w)
{
    QStringList all;
    auto report = w->preview()->report();
    if (!report)
        return {};
    for (int i = 0; i < report->pageCount(); ++i)
        all += report->pageTexts(i);
    return all.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(WholeProgram, EveryPositionOfTheReportPageIsBuilt)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Reports));
    auto* page = p().panel<vessar::reports::ReportPagePanel>(Section::Reports);
    ASSERT_NE(page, nullptr);
    QTemporaryDir out;
    // The options windows of a report are answered with their "Построить отчет".
    QTimer options;
    options.setInterval(20);
    QStringList optionWindows;
    std::function<void(QWidget*)> choose;
    QObject::connect(&options, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || (m->objectName() != QLatin1String("TForm26") && m->objectName() != QLatin1String("TForm22")))
            return;
        for (QPushButton* b : m->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == QStringLiteral("Построить отчет")) {
                optionWindows << m->objectName();
                expectWholeTexts(m);
                if (choose) {
                    options.stop(); // what the operator does takes its time
                    choose(m);
                    options.start();
                }
                b->click();
                return;
            }
    });
    options.start();
    const QDate from = kFrom();
    const QDate to = kTo();
    // Someone inside: the employee last by tab number came in a minute ago at the main entrance
    // (by the test's clock, to the second as the journal keeps it).
    QDateTime cameIn = QDateTime::currentDateTime().addSecs(-60);
    cameIn.setTime(QTime(cameIn.time().hour(), cameIn.time().minute(), cameIn.time().second()));
    vessar::db::Session journal;
    journal.open(p().dbs.mainParams());
    const qint64 lastEmployee = journal.scalar(QStringLiteral("SELECT FIRST 1 ID FROM FB_USR WHERE COALESCE(GUEST,0)=0 ORDER BY TABNUM DESC")).toLongLong();
    journal.exec(QStringLiteral("INSERT INTO FB_EVN (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH) VALUES (990000000081, :t, "
                                "'00003A1B2C01', 3, 0, '000000000000', 0, :u, 0, '0000000000000000')"),
                 {{QStringLiteral("t"), cameIn}, {QStringLiteral("u"), lastEmployee}});
    struct LeaveAgain {
        vessar::db::Session& db;
        ~LeaveAgain() { db.exec(QStringLiteral("DELETE FROM FB_EVN WHERE ID=990000000081")); }
    } leaveAgain{journal};
    const Figures figures = readFigures(p().dbs.mainParams(), QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59)));
    ASSERT_GT(figures.inside, 0);
    ASSERT_GT(figures.entries, 0) << "the demo month has no passes of " << kSokolov;
    for (const Position& pos : kPositions) {
        SCOPED_TRACE(pos.what);
        page->startDate->setDate(from);
        page->endDate->setDate(to);
        press(page->tickAllPeople);
        press(page->tickAllControllers);
        page->reportList->setCurrentIndex(pos.index);
        emit page->reportList->activated(pos.index);
        p().script.clear();
        optionWindows.clear();
        choose = pos.choose;
        for (int i = 0; i < 3; ++i)
            p().script.answer(Button::Yes);
        const QString file = pos.file ? out.filePath(QString::fromLatin1(pos.file)) : QString();
        if (pos.file)
            p().script.file(file);
        ASSERT_EQ(openPreview(), nullptr);
        page->buildButton->click();
        if (pos.file) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(file); }, 20000));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // The files are written in the operator's code page (windows-1251), or in UTF-8.
            QStringDecoder utf8(QStringDecoder::Utf8);
            QString text = utf8.decode(bytes);
            if (utf8.hasError())
                text = QStringDecoder("windows-1251").decode(bytes);
            for (const QString& shown : pos.shows(figures))
                EXPECT_TRUE(text.contains(shown)) << pos.file << " lacks \"" << shown.toStdString() << "\"";
            if (pos.checkFile)
                pos.checkFile(text, figures);
        } else {
            vessar::report::PreviewWindow* preview = nullptr;
            ASSERT_TRUE(testsupport::waitUntil([&] { return (preview = openPreview()) != nullptr; }, 20000))
                << "no preview; messages: " << p().script.texts().join(QStringLiteral(" | ")).toStdString();
            const QString text = previewText(preview).simplified();
            EXPECT_FALSE(preview->windowTitle().isEmpty());
            for (const QString& shown : pos.shows(figures))
                EXPECT_TRUE(!shown.isEmpty() && text.contains(shown))
                    << "the preview lacks \"" << shown.toStdString() << "\"; it shows: " << text.left(1500).toStdString();
            if (pos.checkPages && preview->preview()->report())
                pos.checkPages(*preview->preview()->report(), figures);
            if (pos.choose) {
                EXPECT_EQ(optionWindows, QStringList{QStringLiteral("TForm22")});
            }
            expectWholeTexts(preview);
            preview->close();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(messagesWere(pos.messages));
    }
    p().logout();
}

} // namespace wholeprogram

namespace wholeprogram {

// The Tarvelprom edition's "Построить спецотчет" (AdvGlowButton153) shows the lateness by
// department in the modal preview.
TEST_F(WholeProgram, TheEditionsSpecialReportOpensTheModalPreview)
{
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("tarvelprom"), QStringLiteral("1"));
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Reports));
    auto* page = p().panel<vessar::reports::ReportPagePanel>(Section::Reports);
    ASSERT_NE(page, nullptr);
    const QDate today = QDate::currentDate();
    page->startDate->setDate(today.addDays(-40));
    page->endDate->setDate(today);
    press(page->tickAllPeople);
    press(page->tickAllControllers);
    p().script.clear();
    EXPECT_TRUE(expectWindow([] { clickButton(QStringLiteral("AdvGlowButton153")); }, QStringLiteral("ReportPreviewDialog"),
                             [](QWidget* preview) {
                                 EXPECT_EQ(preview->windowTitle(), QStringLiteral("Отчет \"опоздания (с разбивкой на дни)\""));
                                 // Кузнецова comes late on the demo month (the report page's brief report counts it).
                                 auto* view = preview->findChild<vessar::report::ReportPreview*>();
                                 ASSERT_NE(view, nullptr);
                                 ASSERT_NE(view->report(), nullptr);
                                 QStringList texts;
                                 for (int i = 0; i < view->report()->pageCount(); ++i)
                                     texts += view->report()->pageTexts(i);
                                 EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Кузнецова")));
                             }));
    EXPECT_TRUE(messagesWere({}));
    p().logout();
}

} // namespace wholeprogram

namespace wholeprogram {

// A plug-in of the reports folder beside the program is offered in ComboBox9 as "[*] <file>" and
// run by "Построить отчет" with the period, the ticked people and controllers, and the database.
TEST_F(WholeProgram, AReportPluginOfTheReportsFolderRunsFromTheReportPage)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
    QDir().mkpath(folder);
    const QString plugin = folder + QStringLiteral("/sample.rep");
    QFile::remove(plugin);
    ASSERT_TRUE(QFile::copy(QStringLiteral(REPORT_SAMPLE_PLUGIN), plugin));
    QTemporaryDir out;
    const QString written = out.filePath(QStringLiteral("getform.txt"));
    qputenv("VESSAR_SAMPLE_PLUGIN_OUT", written.toLocal8Bit());
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Reports));
    auto* page = p().panel<vessar::reports::ReportPagePanel>(Section::Reports);
    ASSERT_NE(page, nullptr);
    const int item = page->reportList->findText(QStringLiteral("[*] sample.rep"));
    ASSERT_GE(item, 0) << "the plug-in is not offered";
    const QDate today = QDate::currentDate();
    page->startDate->setDate(today.addDays(-3));
    page->endDate->setDate(today);
    press(page->tickAllPeople);
    press(page->tickAllControllers);
    page->reportList->setCurrentIndex(item);
    emit page->reportList->activated(item);
    p().script.clear();
    page->buildButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(written); }, 10000)) << "the plug-in was not run";
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(args.size(), 11);
    EXPECT_TRUE(args[0].endsWith(p().dbs.mainParams().databasePath().section(QLatin1Char('/'), -1))) << args[0].toStdString();
    EXPECT_TRUE(args[6].contains(QString::fromUtf8(kSokolov))) << "the ticked people: " << args[6].toStdString();
    EXPECT_FALSE(args[7].isEmpty()) << "no controller handed over";
    EXPECT_TRUE(messagesWere({}));
    p().logout();
    qunsetenv("VESSAR_SAMPLE_PLUGIN_OUT");
    QFile::remove(plugin);
    QDir().rmdir(folder);
}

} // namespace wholeprogram
