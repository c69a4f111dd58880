/*
 * Builds the test data as one SQL script and gives the tests of a suite a pair of databases
 * holding it. WeekSql() writes the reference rows first, then the journal through PassWriter, then
 * an archive copied from that journal, and last the schedules and documents; Fork() and
 * YearDayCodes() compute the coded strings of the schedules. SetUpTestSuite() loads the script
 * once, SetUp() points the process-wide session at the databases before each test, and
 * TearDownTestSuite() closes the connections before deleting them. Nothing reloads the rows
 * between tests, so a change made by one test stays for the rest of the suite.
 */
#include "weekfixture.h"

#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/shellfixture.h"

#include <QDateTime>

namespace weekfixture {

namespace {

QString id(qint64 v) { return QString::number(v); }

// One journal row; ids of the rows run from 1810000010001 up.
struct PassWriter {
    QString sql;
    // Rises by one with each add(), so a row inserted in the middle of the script shifts the ids
    // of the rows written after it. The 39 journal rows end at 1810000010039, well below
    // 1810000019001, where the lost archive rows start.
    qint64 next = 1810000010001;
    QString table = QStringLiteral("FB_EVN");
    void add(const QDate& d, const char* time, const QString& dvs, int evn, qint64 usr)
    {
        // The five strings go into %1 to %5 in a single pass; each later arg() then fills the
        // lowest marker still left, evn into %6 and usr into %7. Swapping those two calls would
        // swap the values without an error.
        sql += QStringLiteral("INSERT INTO %1 (ID, DT, DVS, EVN, EVNH, UID, IDH, USR, EKEY, EKEYH) VALUES "
                              "(%2, '%3 %4', '%5', %6, 0, '000000000001', 0, %7, 1, '');\n")
                   .arg(table, id(next++), d.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(time), dvs)
                   .arg(evn)
                   .arg(usr);
    }
};

bool holiday(const QDate& d) { return d.month() == 3 && d.day() == 8; }

} // namespace

// Gives 24 times 16 = 96 digits. The earliest minute of a group of four is the highest bit: the
// interval {540, 542} sets 09:00 and 09:01, so the first digit of hour 9 is 8 + 4 = C. For {540,
// 1080} hours 9 to 17 each read fifteen F and a closing 0.
QString Fork(const QList<std::pair<int, int>>& intervals)
{
    QString out;
    for (int h = 0; h < 24; ++h) {
        for (int q = 0; q < 16; ++q) {
            int nibble = 0;
            for (int b = 0; b < 4; ++b) {
                const int minute = h * 60 + q * 4 + b;
                // The sixteenth digit of an hour covers minutes 60 to 63, which do not exist.
                // Without the inHour test they would count as the next hour: h = 8, q = 15, b = 0
                // gives minute 540, so a day starting at 09:00 would also mark the end of hour 8.
                const int inHour = q * 4 + b;
                bool set = false;
                for (const auto& [from, to] : intervals)
                    set = set || (inHour < 60 && minute >= from && minute < to);
                if (set)
                    nibble |= 8 >> b;
            }
            out += QString::number(nibble, 16).toUpper();
        }
    }
    return out;
}

// Gives 372 codes, that of a date standing at index (m - 1) * 31 + (d - 1): 8 March has index 69
// and so takes characters 138 and 139. `code` must be two characters long, or the positions after
// it move.
QString YearDayCodes(int year, const QString& code)
{
    QString out;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            const QDate date(year, m, d);
            // The isValid() test is needed because dayOfWeek() of a date that does not exist is 0,
            // which passes the <= 5 test: 30 February would otherwise get `code`.
            out += date.isValid() && date.dayOfWeek() <= 5 && !holiday(date) ? code : QStringLiteral("00");
        }
    return out;
}

QString WeekSql()
{
    QString s;
    s += QStringLiteral("INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (%1, 1001, 'Цех', 'Ц', '');\n").arg(id(kDepartment));
    s += QStringLiteral("INSERT INTO FB_DOL (ID, NAME) VALUES (%1, 'Слесарь');\n").arg(id(kPosition));
    const struct { qint64 id; const char* tab; const char* l; const char* f; const char* p; int guest; } people[] = {
        {kDay, "001", "Дневной", "Иван", "Иванович", 0},
        {kNight, "002", "Ночной", "Пётр", "Петрович", 0},
        {kReverse, "003", "Обратный", "Олег", "Олегович", 0},
        {kDouble, "004", "Двойнов", "Дмитрий", "Дмитриевич", 0},
        {kNoSchedule, "005", "Безграфиков", "Борис", "Борисович", 0},
        {kGuest, "006", "Гостев", "Григорий", "Григорьевич", 1},
    };
    // The names are UTF-8 bytes behind const char*, hence fromUtf8(). Seven strings fill %1 to %7
    // at once and the guest flag takes the remaining %8.
    for (const auto& p : people)
        s += QStringLiteral("INSERT INTO FB_USR (ID, TABNUM, LNAME, FNAME, SNAME, DOLZ, PODR, GUEST) VALUES "
                            "(%1, '%2', '%3', '%4', '%5', %6, %7, %8);\n")
                 .arg(id(p.id), QString::fromUtf8(p.tab), QString::fromUtf8(p.l), QString::fromUtf8(p.f),
                      QString::fromUtf8(p.p), id(kPosition), id(kDepartment))
                 .arg(p.guest);
    s += QStringLiteral("INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('%1', 'Главный вход', 1);\n").arg(kCtrlA);
    s += QStringLiteral("INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('%1', 'Турникет обратный', 2);\n").arg(kCtrlB);
    s += QStringLiteral("INSERT INTO FB_DVS (ID, NAME, VOR) VALUES ('%1', 'Калитка', 0);\n").arg(kCtrlC);
    s += QStringLiteral("INSERT INTO FB_ODO (ID, NAME) VALUES (%1, 'Офис');\n").arg(id(kScheme));
    s += QStringLiteral("INSERT INTO FB_ODO (ID, NAME) VALUES (%1, 'Пустая');\n").arg(id(kEmptyScheme));
    for (const QString& c : {kCtrlA, kCtrlB, kCtrlC})
        s += QStringLiteral("INSERT INTO FB_ODO2 (OB, KONT) VALUES (%1, '%2');\n").arg(id(kScheme), c);
    for (const auto& p : people)
        s += QStringLiteral("INSERT INTO FB_TDG (USERID, TD, GYEAR1, GRAPH1, GYEAR2, GRAPH2, FLAG1) VALUES "
                            "(%1, %2, 2024, 8888, 2025, 8888, 1);\n").arg(id(p.id), id(kScheme));

    // The journal.
    PassWriter w;
    // Rows are written person by person, not by time: 29 February gets id 1810000010009 after 7
    // March has got 1810000010008. Time order therefore has to come from DT, not from ID.
    for (QDate d = kMonday; d <= kMonday.addDays(3); d = d.addDays(1)) {
        w.add(d, "09:00:00", kCtrlA, 3, kDay);
        w.add(d, "18:00:00", kCtrlA, 5, kDay);
    }
    w.add(kLeapDay, "09:00:00", kCtrlA, 3, kDay);
    w.add(kLeapDay, "18:00:00", kCtrlA, 5, kDay);
    w.add(kMonday.addDays(1), "12:00:00", kCtrlA, 7, kDay);
    w.add(kMonday, "06:00:00", kCtrlA, 5, kNight);
    w.add(kMonday, "22:00:00", kCtrlA, 3, kNight);
    w.add(kMonday.addDays(1), "06:00:00", kCtrlA, 5, kNight);
    w.add(kMonday.addDays(1), "22:00:00", kCtrlA, 3, kNight);
    w.add(kMonday.addDays(2), "06:00:00", kCtrlA, 5, kNight);
    w.add(kSunday, "22:00:00", kCtrlA, 3, kNight);
    for (QDate d = kMonday; d <= kMonday.addDays(2); d = d.addDays(1)) {
        w.add(d, "08:30:00", kCtrlB, 5, kReverse);
        w.add(d, "17:30:00", kCtrlB, 3, kReverse);
    }
    w.add(kMonday.addDays(3), "08:30:00", kCtrlC, 3, kReverse);
    w.add(kMonday.addDays(3), "17:00:00", kCtrlC, 5, kReverse);
    for (QDate d = kMonday; d <= kMonday.addDays(1); d = d.addDays(1)) {
        w.add(d, "09:00:00", kCtrlA, 3, kDouble);
        w.add(d, "09:00:40", kCtrlA, 3, kDouble);
        w.add(d, "18:00:00", kCtrlA, 5, kDouble);
        w.add(d, "18:00:20", kCtrlA, 5, kDouble);
    }
    w.add(kMonday.addDays(2), "10:00:00", kCtrlA, 3, kNoSchedule);
    w.add(kMonday.addDays(2), "12:00:00", kCtrlGone, 5, kNoSchedule);
    // Both rows carry the same timestamp, so only the ids, ending in 36 and 37, keep the entry
    // before the exit. These two calls must stay in this order.
    w.add(kMonday.addDays(3), "13:00:00", kCtrlA, 3, kNoSchedule);
    w.add(kMonday.addDays(3), "13:00:00", kCtrlA, 5, kNoSchedule);
    w.add(kMonday.addDays(1), "10:00:00", kCtrlA, 3, kGuest);
    w.add(kMonday.addDays(1), "12:30:00", kCtrlA, 5, kGuest);
    s += w.sql;

    // The archive: Monday again (the same ids and values), and Гостев's lost visit.
    s += QStringLiteral("CREATE TABLE %1 (ID BIGINT, DT TIMESTAMP, DVS VARCHAR(12), EVN SMALLINT, EVNH SMALLINT, "
                        "UID VARCHAR(16), IDH BIGINT, USR BIGINT, EKEY BIGINT, EKEYH VARCHAR(64));\nCOMMIT;\n")
             .arg(kArchive);
    // Copies the ten journal rows of 4 March; the end of the range is exclusive. The journal has
    // to be in the script before this point, and the new table committed, as Firebird lets a table
    // be used only once its creation is committed. SELECT * matches by position, so the CREATE
    // TABLE above must keep the column order of FB_EVN.
    s += QStringLiteral("INSERT INTO %1 SELECT * FROM FB_EVN WHERE DT>='2024-03-04 00:00:00' AND DT<'2024-03-05 00:00:00';\n")
             .arg(kArchive);
    PassWriter a;
    a.table = kArchive;
    // A range of its own keeps the two lost rows from sharing an id with a journal row, which
    // would make them look like repeats.
    a.next = 1810000019001;
    a.add(kMonday, "14:00:00", kCtrlA, 3, kGuest);
    a.add(kMonday, "15:00:00", kCtrlA, 5, kGuest);
    s += a.sql;
    s += QStringLiteral("INSERT INTO FB_EVN_ARCH (TABLENAME, EVNCOUNT, COMPLEATE) VALUES ('%1', 0, 1);\n").arg(kArchive);

    // Report time modes and schedules.
    s += QStringLiteral("INSERT INTO FB_TRG_R (ID, ID2, NAME, COLOR, FORK) VALUES (%1, 1, '09:00-18:00', 'clSkyBlue', '%2');\n")
             .arg(id(kModeDay), Fork({{9 * 60, 18 * 60}}));
    // FB_TIN_R repeats the intervals passed to Fork() for the same mode. Change both together, or
    // the two forms of one mode disagree.
    s += QStringLiteral("INSERT INTO FB_TIN_R (ID, PARENT, START1, FINISH) VALUES (1810000000451, %1, '09:00:00', '18:00:00');\n")
             .arg(id(kModeDay));
    s += QStringLiteral("INSERT INTO FB_TRG_R (ID, ID2, NAME, COLOR, FORK) VALUES (%1, 2, 'С перерывом', 'clMoneyGreen', '%2');\n")
             .arg(id(kModeBreak), Fork({{9 * 60, 13 * 60}, {14 * 60, 18 * 60}}));
    s += QStringLiteral("INSERT INTO FB_TIN_R (ID, PARENT, START1, FINISH) VALUES (1810000000452, %1, '09:00:00', '13:00:00');\n")
             .arg(id(kModeBreak));
    s += QStringLiteral("INSERT INTO FB_TIN_R (ID, PARENT, START1, FINISH) VALUES (1810000000453, %1, '14:00:00', '18:00:00');\n")
             .arg(id(kModeBreak));
    // `code` is the mode's ID2 in two digits: kModeDay has ID2 1 and "01", kModeBreak has 2 and
    // "02". The yearly string refers to a mode by this code, the rows per day by its id.
    const struct { qint64 schedule; qint64 mode; const char* code; const char* name; } schedules[] = {
        {kScheduleDay, kModeDay, "01", "Пятидневка 2024"},
        {kScheduleBreak, kModeBreak, "02", "С перерывом 2024"},
    };
    for (const auto& g : schedules) {
        s += QStringLiteral("INSERT INTO FB_GRA_R (ID, NAME, VYEAR, PROST, FLAG1) VALUES (%1, '%2', 2024, '%3', 1);\n")
                 .arg(id(g.schedule), QString::fromUtf8(g.name), YearDayCodes(2024, QString::fromLatin1(g.code)));
        // The same weekday and holiday test as in YearDayCodes() makes both forms of a schedule
        // name the same days. 2024 has 262 days from Monday to Friday, so without 8 March each
        // schedule gets 261 rows. The loop ends when addDays() reaches 1 January 2025.
        for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1))
            if (d.dayOfWeek() <= 5 && !holiday(d))
                s += QStringLiteral("INSERT INTO FB_GRA2_R (GRAF, DAT, TR) VALUES (%1, '%2', %3);\n")
                         .arg(id(g.schedule), d.toString(QStringLiteral("yyyy-MM-dd")), id(g.mode));
    }
    const std::pair<qint64, qint64> reportSchedules[] = {
        {kDay, kScheduleDay}, {kNight, kScheduleDay}, {kDouble, kScheduleDay}, {kReverse, kScheduleBreak}};
    for (const auto& [user, graph] : reportSchedules)
        s += QStringLiteral("INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (%1, 2024, %2);\n").arg(id(user), id(graph));

    // Deviation documents.
    s += QStringLiteral("INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (%1, 'Командировка', 'К', 1);\n").arg(id(kTripType));
    s += QStringLiteral("INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (%1, 'Больничный', 'Б', -1);\n").arg(id(kSickType));
    s += QStringLiteral("INSERT INTO FB_DOT (ID, NAME, ST, FLAG1) VALUES (%1, 'Отгул', 'ОТ', 0);\n").arg(id(kLeaveType));
    // `days` counts both ends, so 5 to 6 March is 2; it is typed by hand and must follow d1 and
    // d2. `minutes` ends up in FLAG1 of the document, which is not the FLAG1 of its type.
    const struct { qint64 doc; qint64 type; qint64 user; const char* d1; const char* d2; int days; int active; int minutes; } docs[] = {
        {1810000000701, kTripType, kDay, "2024-03-07", "2024-03-07", 1, 1, 0},
        {1810000000702, kSickType, kReverse, "2024-03-05", "2024-03-06", 2, 1, 120},
        {1810000000703, kLeaveType, kDouble, "2024-03-06", "2024-03-06", 1, 1, 0},
        {1810000000704, kSickType, kDay, "2024-03-04", "2024-03-04", 1, 0, 0},
    };
    // %1 stands twice in the text and both places take the document id, so document 1810000000701
    // gets the number N1810000000701.
    for (const auto& d : docs)
        s += QStringLiteral("INSERT INTO FB_DO (ID, DNUM, DCDATE, DAUTHOR, DTYPE, DUSR, DUSRS, DCOM, DDOP, DD1, DD2, DDAYS, DACT, FLAG1) "
                            "VALUES (%1, 'N%1', '2024-03-01 10:00:00', 'admin', %2, %3, '', '', '', '%4', '%5', %6, %7, %8);\n")
                 .arg(id(d.doc), id(d.type), id(d.user), QLatin1String(d.d1), QLatin1String(d.d2))
                 .arg(d.days)
                 .arg(d.active)
                 .arg(d.minutes);
    s += QStringLiteral("COMMIT;\n");
    return s;
}

// One set of pointers serves every suite derived from this class. That works because suites run
// one after another and each teardown sets them back to null.
testsupport::TestDatabases* WeekSuite::s_dbs = nullptr;
QTemporaryDir* WeekSuite::s_settings = nullptr;

void WeekSuite::SetUpTestSuite()
{
    s_dbs = new testsupport::TestDatabases(false, WeekSql());
    s_settings = new QTemporaryDir;
}

void WeekSuite::TearDownTestSuite()
{
    vessar::session::CloseMainConnections();
    delete s_settings;
    delete s_dbs;
    s_settings = nullptr;
    s_dbs = nullptr;
}

void WeekSuite::SetUp()
{
    testsupport::UseTestSession(*s_dbs, s_settings->path());
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    // The workstation state belongs to the process and outlives a test, so lists left by an
    // earlier test would otherwise carry over into this one.
    auto& w = vessar::session::state().workstation();
    w.DepartmentFilter.clear();
    w.AllowedDevices.clear();
    w.ObserverDeviceLists.clear();
    w.RestrictedSchemes.clear();
}

} // namespace weekfixture
