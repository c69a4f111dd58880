// The presence time report: the pairing rule, the time texts, the week's table as cells and as the
// PDF's text, and the layout's options.
#include "listreporttools.h"
#include "weekfixture.h"

#include "platform/report/reportengine.h"
#include "platform/report/reportexport.h"
#include "platform/text/timetext.h"
#include "reports/presencetimelayout.h"
#include "reports/presencetimereport.h"
#include "session/archivetables.h"
#include "session/dbconnections.h"

#include <gtest/gtest.h>

using namespace vessar::reports;
using namespace weekfixture;

namespace {

PassRow pass(const char* time, int evn, int vor = 1)
{
    PassRow p;
    p.dt = QDateTime::fromString(QString::fromLatin1(time), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    p.evn = evn;
    p.vor = vor;
    return p;
}

const QDateTime kStart(QDate(2024, 3, 4), QTime(0, 0, 0));
const QDateTime kEnd(QDate(2024, 3, 4), QTime(23, 59, 59));
const QDateTime kLater(QDate(2030, 1, 1), QTime(0, 0));

} // namespace

TEST(PresencePairing, CasesOfTheRule)
{
    struct Case {
        const char* what;
        QVector<PassRow> passes;
        bool open;
        QDateTime now;
        qint64 seconds;
    };
    const Case cases[] = {
        {"entry 09:00, exit 18:00", {pass("2024-03-04 09:00:00", 3), pass("2024-03-04 18:00:00", 5)}, true, kLater, 9 * 3600},
        {"the later of two entries counts: 10:00 to 18:00",
         {pass("2024-03-04 09:00:00", 3), pass("2024-03-04 10:00:00", 3), pass("2024-03-04 18:00:00", 5)}, true, kLater, 8 * 3600},
        {"the second of two exits adds nothing",
         {pass("2024-03-04 09:00:00", 3), pass("2024-03-04 12:00:00", 5), pass("2024-03-04 13:00:00", 5)}, true, kLater, 3 * 3600},
        {"first pass an exit at 08:00: inside since the period start", {pass("2024-03-04 08:00:00", 5)}, true, kLater, 8 * 3600},
        {"the same without open periods", {pass("2024-03-04 08:00:00", 5)}, false, kLater, 0},
        {"last pass an entry at 17:00, period end past: to 23:59:59", {pass("2024-03-04 17:00:00", 3)}, true, kLater,
         6 * 3600 + 59 * 60 + 59},
        {"last pass an entry, period end still to come: to now", {pass("2024-03-04 17:00:00", 3)}, true,
         QDateTime(QDate(2024, 3, 4), QTime(17, 30)), 1800},
        {"the same without open periods", {pass("2024-03-04 17:00:00", 3)}, false, kLater, 0},
        {"night shift across midnight", {pass("2024-03-04 22:00:00", 3), pass("2024-03-05 06:00:00", 5)}, true, kLater, 8 * 3600},
        {"entry and exit in the same second at a normal controller: 0",
         {pass("2024-03-04 12:00:00", 3), pass("2024-03-04 12:00:00", 5)}, true, kLater, 0},
        // vor 2, after a stay 08:00-09:00 (+1:00): at 12:00 evn 3 (first in the query) is the exit
        // and adds nothing; the entry (evn 5) stays open to the period end: +11:59:59.
        {"the same second at a reversed controller: the entry stays open",
         {pass("2024-03-04 08:00:00", 5, 2), pass("2024-03-04 09:00:00", 3, 2), pass("2024-03-04 12:00:00", 3, 2),
          pass("2024-03-04 12:00:00", 5, 2)},
         true, kLater, 3600 + 11 * 3600 + 59 * 60 + 59},
        {"no passes", {}, true, kLater, 0},
        {"a controller without its row (vor 0) is normal", {pass("2024-03-04 09:00:00", 3, 0), pass("2024-03-04 10:00:00", 5, 0)},
         true, kLater, 3600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresenceSeconds(c.passes, kStart, kEnd, c.open, c.now), c.seconds) << c.what;
}

TEST(PresenceTimeTexts, HoursAndMinutes)
{
    using namespace vessar::text;
    const std::pair<qint64, const char*> hm[] = {{0, "0:00"},    {30, "0:00"},   {31, "0:01"},    {3570, "0:59"},
                                                 {3590, "1:00"}, {3571, "1:00"}, {5430, "1:30"},  {5431, "1:31"},
                                                 {90000, "25:00"}, {451800, "125:30"}, {-5, "0:00"}};
    for (const auto& [s, text] : hm)
        EXPECT_EQ(secondstohm(s), QString::fromLatin1(text)) << s;
    EXPECT_EQ(minutestohm(65), "1:05");
    EXPECT_EQ(minutestohm(600), "10:00");
    EXPECT_EQ(minutestohm(0), "0:00");
    EXPECT_EQ(hmtominutes("8:30"), 510);
    EXPECT_EQ(hmtominutes("8:xx"), 480);
    EXPECT_EQ(hmtominutes("830"), 0);
    EXPECT_EQ(hmtominutes("x:15"), 15);
}

namespace {

ReportSelection weekSelection(bool open, bool archive)
{
    ReportSelection s;
    s.period = {kMonday, "00", "00", kSunday, "23", "59"};
    s.start = QDateTime(kMonday, QTime(0, 0));
    s.end = QDateTime(kSunday, QTime(23, 59, 59));
    const struct { qint64 id; const char* tab; const char* name; } people[] = {
        {kDay, "001", "Дневной Иван Иванович"},        {kNight, "002", "Ночной Пётр Петрович"},
        {kReverse, "003", "Обратный Олег Олегович"},    {kDouble, "004", "Двойнов Дмитрий Дмитриевич"},
        {kNoSchedule, "005", "Безграфиков Борис Борисович"}, {kGuest, "006", "Гостев Григорий Григорьевич"},
    };
    for (const auto& p : people) {
        QStringList cells(PeopleColumnCount);
        cells[PeopleId] = QString::number(p.id);
        cells[PeopleTabNumber] = QString::fromLatin1(p.tab);
        const QStringList parts = QString::fromUtf8(p.name).split(QLatin1Char(' '));
        cells[PeopleSurname] = parts[0];
        cells[PeopleFirstName] = parts[1];
        cells[PeoplePatronymic] = parts[2];
        cells[PeopleTick] = QStringLiteral("+");
        s.people << ReportPerson{cells};
    }
    s.peopleRows = int(s.people.size());
    s.controllerIds = {kCtrlA, kCtrlB, kCtrlC, kCtrlGone};
    s.options.openPeriods = open;
    s.options.useArchive = archive;
    return s;
}

QStringList column(const ResultGrid& g, int col)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cell(col, r);
    return out;
}

class PresenceWeek : public WeekSuite {
protected:
    ResultGrid run(const ReportSelection& s)
    {
        vessar::db::Session& db = vessar::session::pFIBDatabase1();
        ReportWork work{db, s, s.options.useArchive ? vessar::session::ReadArchiveTables(db) : QStringList(),
                        QDateTime(QDate(2030, 1, 1), QTime(0, 0)), {}};
        return BuildPresenceTime(work).list;
    }
};

} // namespace

// The week's presence, 4 March 00:00:00 to 10 March 23:59:59, every controller ticked:
//   001 Дневной: Mon..Thu 09:00-18:00, 4 x 9:00                                  = 36:00
//   002 Ночной: first pass an exit at Mon 06:00 (+6:00 from the period start), Mon 22:00 ->
//       Tue 06:00 (+8:00), Tue 22:00 -> Wed 06:00 (+8:00), last pass an entry Sun 22:00
//       (+1:59:59 to the past period end): 86399 s, 59 s round the minute up      = 24:00
//   003 Обратный: at B (vor 2) evn 5 08:30 is the entry, evn 3 17:30 the exit, Mon..Wed
//       3 x 9:00; Thu at C (vor 0) 08:30 -> 17:00 8:30                             = 35:30
//   004 Двойнов: Mon, Tue the later entry 09:00:40 and the first exit 18:00:00:
//       2 x 8:59:20 = 17:58:40, 40 s round up                                      = 17:59
//   005 Безграфиков: Wed 10:00 -> 12:00 (exit at D, without its fb_dvs row, vor 0: evn 5 an
//       exit) 2:00; Thu entry and exit in the same second 0                          = 2:00
//   006 Гостев: Tue 10:00 -> 12:30                                                   = 2:30
TEST_F(PresenceWeek, TheWeeksTable)
{
    const ResultGrid g = run(weekSelection(true, false));
    ASSERT_EQ(g.rowCount(), 6);
    EXPECT_EQ(column(g, 0), QStringList({"001", "002", "003", "004", "005", "006"}));
    EXPECT_EQ(g.cell(1, 1), "Ночной Пётр Петрович");
    EXPECT_EQ(column(g, 2), QStringList({"36:00", "24:00", "35:30", "17:59", "2:00", "2:30"}));
    EXPECT_EQ(column(g, 3), QStringList(6, QString()));
}

// Without open periods Ночной keeps only the two closed nights: 16:00. With the archive the
// Monday rows found twice count once, and Гостев's visit that only the archive holds (Mon 14:00
// -> 15:00) adds 1:00: 3:30.
TEST_F(PresenceWeek, OpenPeriodsOffAndTheArchive)
{
    EXPECT_EQ(column(run(weekSelection(false, false)), 2),
              QStringList({"36:00", "16:00", "35:30", "17:59", "2:00", "2:30"}));
    EXPECT_EQ(column(run(weekSelection(true, true)), 2),
              QStringList({"36:00", "24:00", "35:30", "17:59", "2:00", "3:30"}));
}

// Without D ticked, Безграфиков's Wednesday exit is not read: his 10:00 entry stays open until
// Thursday's 13:00 entry replaces it, and the exit in the same second closes that (0); without
// B, Обратный keeps only Thursday at C.
TEST_F(PresenceWeek, OnlyTheTickedControllers)
{
    ReportSelection s = weekSelection(true, false);
    s.controllerIds = {kCtrlA, kCtrlC};
    EXPECT_EQ(column(run(s), 2), QStringList({"36:00", "24:00", "8:30", "17:59", "0:00", "2:30"}));
}

TEST_F(PresenceWeek, TheLayoutAsThePdfShowsIt)
{
    ReportSelection s = weekSelection(true, false);
    s.options.skipEmpty = true;
    ResultGrid g = run(s);
    g.setCell(2, 4, QStringLiteral("0:00")); // Безграфиков as a person without time
    vessar::report::Report layout = PresenceTimeLayout::make(g, s);
    const vessar::report::PreparedReport prepared = vessar::report::PrepareReport(layout);
    ASSERT_EQ(prepared.pageCount(), 1);
    const QString text = listreports::PdfText(prepared);
    EXPECT_TRUE(text.contains("Отчет \"время присутствия\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 04.03.2024 00:00 по 10.03.2024 23:59"));
    EXPECT_TRUE(text.contains("Табельный №"));
    EXPECT_TRUE(text.contains("Время (ч:мм)"));
    EXPECT_TRUE(text.contains("Страница 1 из 1"));
    const QStringList lines = text.split('\n');
    auto lineOf = [&](const QString& what) {
        for (const QString& l : lines)
            if (l.contains(what))
                return l.simplified();
        return QString();
    };
    EXPECT_EQ(lineOf("Дневной"), "001 Дневной Иван Иванович 36:00");
    EXPECT_EQ(lineOf("Ночной"), "002 Ночной Пётр Петрович 24:00");
    EXPECT_EQ(lineOf("Двойнов"), "004 Двойнов Дмитрий Дмитриевич 17:59");
    EXPECT_FALSE(text.contains("Безграфиков")); // "0:00" left out
    // Without the option he is printed.
    s.options.skipEmpty = false;
    vessar::report::Report all = PresenceTimeLayout::make(g, s);
    EXPECT_TRUE(vessar::report::PrepareReport(all).pageTexts(0).join('\n').contains("Безграфиков"));
}

TEST(PresenceLayout, HeadsRepeatOnEveryPageAndEndlessPage)
{
    ResultGrid g;
    for (int i = 0; i < 120; ++i)
        g.addRow({QString::number(i), QStringLiteral("Человек %1").arg(i), QStringLiteral("1:00"), QString()});
    ReportSelection s;
    s.period = {kMonday, "00", "00", kSunday, "23", "59"};
    vessar::report::Report paged = PresenceTimeLayout::make(g, s);
    const vessar::report::PreparedReport p = vessar::report::PrepareReport(paged);
    ASSERT_GT(p.pageCount(), 1);
    for (int i = 0; i < p.pageCount(); ++i)
        EXPECT_TRUE(p.pageTexts(i).contains("Время (ч:мм)")) << "page " << i;
    EXPECT_EQ(p.pageTexts(1).count("Отчет \"время присутствия\""), 0); // the title once
    s.options.noPageBreaks = true;
    vessar::report::Report endless = PresenceTimeLayout::make(g, s);
    EXPECT_EQ(vessar::report::PrepareReport(endless).pageCount(), 1);
}
