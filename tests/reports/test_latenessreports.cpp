// The lateness reports on the week: by days on each basis, the brief's counters, the edition's
// cells by department, the rows of a person's year only, the layouts' PDF text, and TForm22.
#include "listreporttools.h"

#include "platform/report/reportengine.h"
#include "reports/daycrosstablayouts.h"
#include "reports/latenessreports.h"
#include "reports/ui/latenessoptionsdialog.h"
#include "platform/ui/rangeslider.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace listreports;

namespace {

using Rows = QList<QStringList>;

class LatenessWeek : public WeekSuite {};

const QString N = QStringLiteral("\r\n");

ReportResult byDays(int basis, const ReportSelection& s, int left = 108, int right = 216)
{
    return RunBuilder([&](ReportWork& w) { return BuildLatenessByDays(w, {basis, left, right}); }, s);
}

ReportResult brief(int basis, const ReportSelection& s)
{
    return RunBuilder([&](ReportWork& w) { return BuildLatenessBrief(w, {basis, 108, 216}); }, s);
}


} // namespace

// Report schedules: Дневной, Ночной and Двойнов 09:00-18:00 on weekdays, Обратный 09:00-13:00 and
// 14:00-18:00 (only the first and last minute count), Безграфиков and Гостев none ("(?)"); the
// weekend and 8 March are "00" ("(?3)"). Обратный's passes at B (vor 2) are read reversed.
TEST_F(LatenessWeek, ByDaysOnReportSchedules)
{
    const ReportResult r = byDays(3, WeekSelection());
    const QString X = QStringLiteral("X");
    const Rows expected = {
        {"", "04.03.2024", "05.03.2024", "06.03.2024", "07.03.2024", "08.03.2024", "09.03.2024", "10.03.2024"},
        {"001|Дневной Иван Иванович", "", "", "", "", X, X, X},
        {"002|Ночной Пётр Петрович", "22:00:00 (13:00)" + N + "6:00:00 (12:00)", "22:00:00 (13:00)" + N + "6:00:00 (12:00)",
         "-" + N + "6:00:00 (12:00)", X, X, X, "22:00:00 (?3)" + N + "-"},
        {"003|Обратный Олег Олегович", "8:30:00 " + N + "17:30:00 (00:30)", "8:30:00 " + N + "17:30:00 (00:30)",
         "8:30:00 " + N + "17:30:00 (00:30)", "8:30:00 " + N + "17:00:00 (01:00)", X, X, X},
        {"004|Двойнов Дмитрий Дмитриевич", "", "", X, X, X, X, X},
        {"005|Безграфиков Борис Борисович", X, X, "10:00:00 (?)" + N + "12:00:00 (?)",
         "13:00:00 (?)" + N + "13:00:00 (?)", X, X, X},
        {"006|Гостев Григорий Григорьевич", X, "10:00:00 (?)" + N + "12:30:00 (?)", X, X, X, X, X},
    };
    EXPECT_EQ(GridRows(r.matrix), expected);
    EXPECT_EQ(r.people.size(), 6);
}

// The range 09:00-18:00 for everybody.
TEST_F(LatenessWeek, ByDaysOnTheRange)
{
    const ReportResult r = byDays(2, WeekSelection());
    EXPECT_EQ(r.matrix.cell(7, 2), "22:00:00 (13:00)" + N + "-");
    EXPECT_EQ(r.matrix.cell(3, 5), "10:00:00 (01:00)" + N + "12:00:00 (06:00)");
    EXPECT_EQ(r.matrix.cell(4, 5), "13:00:00 (04:00)" + N + "13:00:00 (05:00)");
    EXPECT_EQ(r.matrix.cell(2, 6), "10:00:00 (01:00)" + N + "12:30:00 (05:30)");
    EXPECT_EQ(r.matrix.cell(1, 1), "");
    EXPECT_EQ(r.matrix.cell(1, 3), "8:30:00 " + N + "17:30:00 (00:30)");
    // An exit at 18:05 is no early leave, an entry at 08:55 no lateness: only the other side shows.
    const ReportResult narrow = byDays(2, Only(WeekSelection(), {"001"}), 107, 217);
    EXPECT_EQ(narrow.matrix.cell(1, 1), "9:00:00 (00:05)" + N + "18:00:00 (00:05)");
}

// Access schedules: the row of the day's year counts (graph2 of 2024 here, while graph1 of 2023
// says "8888"); Безграфиков's exit at D, which no scheme holds, has no access row: "(?)".
TEST_F(LatenessWeek, ByDaysOnAccessSchedulesTakesTheYearsRow)
{
    ExecMain(QStringLiteral("INSERT INTO FB_TRG (ID, ID2, NAME, COLOR, FORK) VALUES (1810000000901, 7, '08-17', '', '%1')")
             .arg(Fork({{8 * 60, 17 * 60}})));
    ExecMain(QStringLiteral("INSERT INTO FB_GRA (ID, ID2, NAME, VYEAR, PROST, FLAG1, FLAG2) VALUES (1810000000902, 1, 'A', 2024, '%1', 0, 0)")
             .arg(YearDayCodes(2024, "07")));
    ExecMain(QStringLiteral("UPDATE FB_TDG SET GYEAR1=2023, GRAPH1=8888, GYEAR2=2024, GRAPH2=1810000000902 WHERE USERID=%1").arg(kDay));
    const ReportResult r = byDays(1, WeekSelection());
    const ReportResult b = brief(1, WeekSelection());
    ExecMain(QStringLiteral("UPDATE FB_TDG SET GYEAR1=2024, GRAPH1=8888, GYEAR2=2025, GRAPH2=8888 WHERE USERID=%1").arg(kDay));
    ExecMain("DELETE FROM FB_GRA WHERE ID=1810000000902");
    ExecMain("DELETE FROM FB_TRG WHERE ID=1810000000901");

    EXPECT_EQ(r.matrix.cell(1, 1), "9:00:00 (01:00)" + N + "18:00:00 ");
    EXPECT_EQ(r.matrix.cell(5, 1), "X");
    EXPECT_EQ(r.matrix.cell(1, 2), ""); // "8888": never measured
    EXPECT_EQ(r.matrix.cell(3, 5), "10:00:00 " + N + "12:00:00 (?)");
    EXPECT_EQ(r.matrix.cell(4, 5), "");
    EXPECT_EQ(b.matrix.row(1), QStringList({"001", "Дневной Иван Иванович", "4", "4", "0", "240", "0"}));
    // The brief looks at the scheme of the day's last controller (D on Wednesday): no row, no measure.
    EXPECT_EQ(b.matrix.row(5), QStringList({"005", "Безграфиков Борис Борисович", "2", "0", "0", "0", "0"}));
}

// A report schedule of another year is not the day's: Безграфиков's 2023 row leaves 2024 unmeasured.
TEST_F(LatenessWeek, AReportScheduleOfAnotherYearIsNotUsed)
{
    ExecMain(QStringLiteral("INSERT INTO FB_TDG_R (USERID, GYEAR1, GRAPH1) VALUES (%1, 2023, %2)").arg(kNoSchedule).arg(kScheduleDay));
    const ReportResult r = byDays(3, Only(WeekSelection(), {"005"}));
    const ReportResult b = brief(3, Only(WeekSelection(), {"005"}));
    ExecMain(QStringLiteral("DELETE FROM FB_TDG_R WHERE USERID=%1").arg(kNoSchedule));
    EXPECT_EQ(r.matrix.cell(3, 1), "10:00:00 (?)" + N + "12:00:00 (?)");
    EXPECT_EQ(b.matrix.row(1), QStringList({"005", "Безграфиков Борис Борисович", "2", "0", "0", "0", "0"}));
}

// The brief: days with a pass, and only seven-character texts count ("(?3)" of Sunday does not).
TEST_F(LatenessWeek, BriefCounters)
{
    const Rows range = {
        {"", "", "", "", "", "", ""},
        {"001", "Дневной Иван Иванович", "4", "0", "0", "0", "0"},
        {"002", "Ночной Пётр Петрович", "4", "3", "3", "2340", "2160"},
        {"003", "Обратный Олег Олегович", "4", "0", "4", "0", "150"},
        {"004", "Двойнов Дмитрий Дмитриевич", "2", "0", "0", "0", "0"},
        {"005", "Безграфиков Борис Борисович", "2", "2", "2", "300", "660"},
        {"006", "Гостев Григорий Григорьевич", "1", "1", "1", "60", "330"},
    };
    EXPECT_EQ(GridRows(brief(2, WeekSelection()).matrix), range);
    const ResultGrid schedules = brief(3, WeekSelection()).matrix;
    EXPECT_EQ(schedules.row(2), QStringList({"002", "Ночной Пётр Петрович", "4", "2", "3", "1560", "2160"}));
    EXPECT_EQ(schedules.row(3), QStringList({"003", "Обратный Олег Олегович", "4", "0", "4", "0", "150"}));
    EXPECT_EQ(schedules.row(5), QStringList({"005", "Безграфиков Борис Борисович", "2", "0", "0", "0", "0"}));
    // A person without a pass in the period: counters empty, printed as 0 days.
    const ReportSelection friday = WeekSelection(kMonday.addDays(4), kMonday.addDays(4));
    const ResultGrid none = brief(2, friday).matrix;
    EXPECT_EQ(none.row(1), QStringList({"001", "Дневной Иван Иванович", "", "", "", "", ""}));

    vessar::report::Report layout =
        LatenessBriefLayout(brief(2, WeekSelection()).matrix, WeekSelection(), LatenessBasisLine(2, 108, 216));
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"опоздания, ранние уходы (краткий)\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 04.03.2024 по 10.03.2024"));
    EXPECT_TRUE(text.contains("используется диапазон времени с 09:00 по 18:00."));
    EXPECT_EQ(LinesWith(text, "Ночной"), QStringList({"002 Ночной Пётр Петрович 4 3 2340 3 2160"}));
    EXPECT_FALSE(LinesWith(text, "Опозданий").isEmpty());
    EXPECT_FALSE(LinesWith(text, "Ранних уходов").isEmpty());
    ReportSelection skip = friday;
    skip.options.skipEmpty = true;
    vessar::report::Report empty = LatenessBriefLayout(none, friday, QString());
    EXPECT_EQ(LinesWith(PdfText(vessar::report::PrepareReport(empty)), "Дневной"), QStringList({"001 Дневной Иван Иванович 0"}));
    vessar::report::Report skipped = LatenessBriefLayout(none, skip, QString());
    EXPECT_TRUE(LinesWith(PdfText(vessar::report::PrepareReport(skipped)), "Дневной").isEmpty());
}

// The edition's report: employees by department name (Двойнов moved to "Алмазный", which sorts
// first), the guest left out, entry lateness against the report schedules only.
TEST_F(LatenessWeek, EditionCellsByDepartment)
{
    ExecMain("INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (1810000000102, 1001, 'Алмазный', 'А', '')");
    ExecMain(QStringLiteral("UPDATE FB_USR SET PODR=1810000000102 WHERE ID=%1").arg(kDouble));
    const ReportResult r = RunBuilder(BuildEditionLateness, WeekSelection());
    ExecMain(QStringLiteral("UPDATE FB_USR SET PODR=%1 WHERE ID=%2").arg(kDepartment).arg(kDouble));
    ExecMain("DELETE FROM FB_POD WHERE ID=1810000000102");

    QStringList listOrder;
    for (int i = 0; i < r.list.rowCount(); ++i)
        if (r.list.cell(2, i).startsWith("00"))
            listOrder << r.list.cell(0, i) + r.list.cell(2, i) + "/" + r.list.cell(7, i);
    EXPECT_EQ(listOrder, QStringList({"+004/Алмазный", "+001/Цех", "+002/Цех", "+003/Цех", "+005/Цех"}));
    const QString X = QStringLiteral("X");
    const QString dept = QString::number(kDepartment);
    const Rows expected = {
        {"", "04.03.2024", "05.03.2024", "06.03.2024", "07.03.2024", "08.03.2024", "09.03.2024", "10.03.2024"},
        {"004|Двойнов Дмитрий Дмитриевич|1810000000102|", "", "", X, X, X, X, X},
        {"001|Дневной Иван Иванович|" + dept + "|", "", "", "", "", X, X, X},
        {"002|Ночной Пётр Петрович|" + dept + "|", "22:00:00 (13:00)" + N, "22:00:00 (13:00)" + N, "", X, X, X,
         "22:00:00 (?3)" + N},
        {"003|Обратный Олег Олегович|" + dept + "|", "", "", "", "", X, X, X},
        {"005|Безграфиков Борис Борисович|" + dept + "|", X, X, "10:00:00 (?)" + N, "13:00:00 (?)" + N, X, X, X},
    };
    EXPECT_EQ(GridRows(r.matrix), expected);
}

// The edition's report goes by department in the Russian order: Latin first, then case-blind
// with Ё as Е, not the server's binary order (Ё and ё ahead of Е, capitals ahead of small letters).
TEST_F(LatenessWeek, EditionDepartmentsInTheRussianOrder)
{
    const QStringList departments = {"ель", "Елка", "ёлочный", "Zeta", "Ёж"};
    for (int i = 0; i < departments.size(); ++i) {
        ExecMain(QStringLiteral("INSERT INTO FB_POD (ID, PARENT, NAME, SNAME, COLOR) VALUES (%1, 1001, '%2', 'x', '')")
                     .arg(1810000000110 + i)
                     .arg(departments[i]));
        ExecMain(QStringLiteral("UPDATE FB_USR SET PODR=%1 WHERE TABNUM='00%2'").arg(1810000000110 + i).arg(i + 1));
    }
    const ReportResult r = RunBuilder(BuildEditionLateness, WeekSelection());
    ExecMain(QStringLiteral("UPDATE FB_USR SET PODR=%1 WHERE PODR>=1810000000110").arg(kDepartment));
    ExecMain("DELETE FROM FB_POD WHERE ID>=1810000000110 AND ID<1810000000120");
    QStringList order;
    for (int i = 0; i < r.list.rowCount(); ++i)
        if (r.list.cell(2, i).startsWith("00"))
            order << r.list.cell(7, i);
    EXPECT_EQ(order, QStringList({"Zeta", "Ёж", "Елка", "ёлочный", "ель"}));
}

// TForm22: one window, the range only for "Указанный диапазон", the labels follow the thumbs, the
// choice in the order RadioButton1, RadioButton3, RadioButton2; its button closes it.
TEST(LatenessOptions, DialogBehaviour)
{
    LatenessOptionsDialog* d = LatenessOptionsDialog::instance();
    ASSERT_EQ(d, LatenessOptionsDialog::instance());
    EXPECT_EQ(d->objectName(), "TForm22");
    EXPECT_EQ(d->windowTitle(), "Дополнительные параметры");
    EXPECT_EQ(d->TargetReport, 5);
    EXPECT_TRUE(d->accessSchedules->isChecked());
    EXPECT_FALSE(d->range->isEnabled());
    EXPECT_FALSE(d->rangeStart->isEnabled());
    EXPECT_EQ(d->rangeStart->text(), "c 09:00");
    EXPECT_EQ(d->rangeEnd->text(), "по 18:00");
    EXPECT_EQ(d->range->lower(), 108);
    EXPECT_EQ(d->range->upper(), 216);
    EXPECT_EQ(d->chosen().basis, 1);
    d->givenRange->setChecked(true);
    EXPECT_TRUE(d->range->isEnabled());
    EXPECT_TRUE(d->rangeEnd->isEnabled());
    d->range->setValues(105, 217);
    EXPECT_EQ(d->rangeStart->text(), "с 08:45"); // the Cyrillic letter once moved
    EXPECT_EQ(d->rangeEnd->text(), "по 18:05");
    const LatenessOptions o = d->chosen();
    EXPECT_EQ(o.basis, 2);
    EXPECT_EQ(o.left, 105);
    EXPECT_EQ(o.right, 217);
    d->reportSchedules->setChecked(true);
    EXPECT_FALSE(d->range->isEnabled());
    EXPECT_EQ(d->chosen().basis, 3);
    EXPECT_EQ(d->range->lower(), 105); // the positions stay

    QTimer::singleShot(0, d, [d] { d->buildButton->click(); });
    const std::optional<LatenessOptions> built = d->ask(13);
    EXPECT_EQ(d->TargetReport, 13);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->basis, 3);
    EXPECT_FALSE(d->isVisible());
    QTimer::singleShot(0, d, [d] { d->reject(); }); // the window's close button
    EXPECT_FALSE(d->ask(5));
    d->accessSchedules->setChecked(true);
    d->range->setValues(108, 216);
}

// The by-days layout and the edition's layout over the builders' grids, read back from the PDF.
TEST_F(LatenessWeek, ByDaysAndEditionPdfText)
{
    const ReportSelection s = WeekSelection();
    const ReportResult days = byDays(3, s);
    vessar::report::Report l = DayCrossTabLayouts::lateness({days.matrix, LatenessPeriodLine(s), false, false},
                                                            LatenessBasisLine(3, 0, 0));
    const QString text = PdfText(vessar::report::PrepareReport(l));
    EXPECT_TRUE(text.contains("Отчет \"опоздания, ранние уходы (с разбивкой на дни)\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 04.03.2024 по 10.03.2024"));
    EXPECT_TRUE(text.contains("используются графики для отчетов."));
    EXPECT_TRUE(text.contains("X - присутствие не зафиксировано"));
    EXPECT_TRUE(text.contains("(13:00)"));
    EXPECT_TRUE(text.contains("(?3)"));

    const ReportResult edition = RunBuilder(BuildEditionLateness, s);
    vessar::report::Report e = DayCrossTabLayouts::latenessByDepartment({edition.matrix, LatenessPeriodLine(s), false, false},
                                                                        edition.list);
    const QString t = PdfText(vessar::report::PrepareReport(e));
    EXPECT_TRUE(t.contains("Отчет \"опоздания (с разбивкой на дни)\"")) << t.toStdString();
    EXPECT_TRUE(t.contains("Цех"));
    EXPECT_TRUE(t.contains("22:00:00 (13:00)"));
    EXPECT_TRUE(t.contains("10:00:00 (?)"));
    EXPECT_FALSE(t.contains("Гостев"));
}

// Only ticked employees are in the edition's report: a ticked guest has no row, an unticked
// employee none either.
TEST_F(LatenessWeek, EditionTakesTickedEmployeesOnly)
{
    const ReportResult guest = RunBuilder(BuildEditionLateness, Only(WeekSelection(), {"006"}));
    EXPECT_EQ(guest.matrix.rowCount(), 1);
    const ReportResult one = RunBuilder(BuildEditionLateness, Only(WeekSelection(), {"003"}));
    ASSERT_EQ(one.matrix.rowCount(), 2);
    EXPECT_TRUE(one.matrix.cell(0, 1).startsWith("003|"));
    int ticked = 0;
    for (int i = 0; i < one.list.rowCount(); ++i)
        ticked += one.list.cell(0, i) == "+";
    EXPECT_EQ(ticked, 1);
}

// A database error ends a build with the error (the run then shows it and no report).
TEST_F(LatenessWeek, AnErrorEndsTheBuild)
{
    vessar::db::Session closed;
    const ReportSelection s = WeekSelection();
    ReportWork w{closed, s, {}, QDateTime::currentDateTime(), {}};
    EXPECT_THROW(BuildLatenessByDays(w, {3, 0, 0}), vessar::db::DbError);
    EXPECT_THROW(BuildLatenessBrief(w, {2, 108, 216}), vessar::db::DbError);
    EXPECT_THROW(BuildEditionLateness(w), vessar::db::DbError);
}
