// The presence lists: who came, who did not come and who is inside on the week, the archive, the
// layouts' order and numbering, and their PDF text.
#include "listreporttools.h"

#include "platform/report/reportengine.h"
#include "reports/passquery.h"
#include "reports/presencelistlayouts.h"
#include "reports/presencelists.h"

using namespace listreports;

namespace {

using Rows = QList<QStringList>;

class PresenceListsWeek : public WeekSuite {};

QStringList came(const char* tab, const char* name, const char* time)
{
    return {QString::fromLatin1(tab), QString::fromUtf8(name), QString::fromLatin1(time), QString()};
}

} // namespace

// The week, every controller. First entries by the strict test (C is vor 0 and D has no fb_dvs
// row: neither gives entries): Дневной Mon 09:00, Ночной Mon 22:00 (06:00 was an exit),
// Обратный Mon 08:30 at B (evn 5, vor 2), Двойнов Mon 09:00:00 (not 09:00:40), Безграфиков Wed
// 10:00, Гостев Tue 10:00. The builder keeps the order of the people's ids.
TEST_F(PresenceListsWeek, WhoCameInTheWeek)
{
    const ReportSelection s = WeekSelection();
    const Rows expected = {
        came("001", "Дневной Иван Иванович", "04.03.2024 9:00:00"),
        came("002", "Ночной Пётр Петрович", "04.03.2024 22:00:00"),
        came("003", "Обратный Олег Олегович", "04.03.2024 8:30:00"),
        came("004", "Двойнов Дмитрий Дмитриевич", "04.03.2024 9:00:00"),
        came("005", "Безграфиков Борис Борисович", "06.03.2024 10:00:00"),
        came("006", "Гостев Григорий Григорьевич", "05.03.2024 10:00:00"),
    };
    const ResultGrid g = RunBuilder(BuildWhoCame, s).list;
    EXPECT_EQ(GridRows(g), expected);
    EXPECT_TRUE(RunBuilder(BuildWhoDidNotCome, s).list.rowCount() == 0);

    // The printed list by time, equal times (Дневной and Двойнов at 09:00:00) in the grid's order.
    vessar::report::Report layout = PresenceListLayouts::whoCame(g, s);
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"кто пришел\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 04.03.2024 00:00 по 10.03.2024 23:59"));
    EXPECT_EQ(LinesWith(text, "ФИО"), QStringList({"№ п/п Таб. номер ФИО Время прихода"}));
    EXPECT_EQ(LinesWith(text, "Иванович").value(0), "2 001 Дневной Иван Иванович 04.03.2024 9:00:00");
    QStringList order;
    for (const QString& l : text.split('\n'))
        if (l.contains("вич "))
            order << l.simplified().section(' ', 0, 1);
    EXPECT_EQ(order, QStringList({"1 003", "2 001", "3 004", "4 002", "5 006", "6 005"}));
    EXPECT_TRUE(text.contains("Страница 1 из 1"));
}

// Thursday 7 March: Дневной came at 09:00, Безграфиков at 13:00; Обратный's pass at C (vor 0)
// is no entry, the others have no pass. Who did not come keeps the list's order.
TEST_F(PresenceListsWeek, ThursdayWhoCameAndWhoDidNot)
{
    const ReportSelection s = WeekSelection(kMonday.addDays(3), kMonday.addDays(3));
    EXPECT_EQ(GridRows(RunBuilder(BuildWhoCame, s).list),
              Rows({came("001", "Дневной Иван Иванович", "07.03.2024 9:00:00"),
                    came("005", "Безграфиков Борис Борисович", "07.03.2024 13:00:00")}));
    const ResultGrid absent = RunBuilder(BuildWhoDidNotCome, s).list;
    EXPECT_EQ(GridRows(absent), Rows({came("002", "Ночной Пётр Петрович", ""), came("003", "Обратный Олег Олегович", ""),
                                  came("004", "Двойнов Дмитрий Дмитриевич", ""),
                                  came("006", "Гостев Григорий Григорьевич", "")}));
    vessar::report::Report layout = PresenceListLayouts::whoDidNotCome(absent, s);
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"кто не пришел\"")) << text.toStdString();
    EXPECT_EQ(LinesWith(text, "ФИО"), QStringList({"№ п/п Табельный номер ФИО"}));
    EXPECT_EQ(LinesWith(text, "Гостев"), QStringList({"4 006 Гостев Григорий Григорьевич"}));
}

// With the archive switch the statement is a UNION closed by an ORDER BY by position (by column
// names the server refuses it): Monday's rows found twice count once, and Гостев's entry at
// 14:00 that only the archive holds makes him come.
TEST_F(PresenceListsWeek, TheArchiveCounts)
{
    ReportSelection s = WeekSelection(kMonday, kMonday);
    EXPECT_EQ(RunBuilder(BuildWhoDidNotCome, s).list.rowCount(), 2); // Безграфиков, Гостев
    s.options.useArchive = true;
    const Rows cameRows = GridRows(RunBuilder(BuildWhoCame, s).list);
    ASSERT_EQ(cameRows.size(), 5);
    EXPECT_EQ(cameRows.last(), came("006", "Гостев Григорий Григорьевич", "04.03.2024 14:00:00"));
    EXPECT_EQ(GridRows(RunBuilder(BuildWhoDidNotCome, s).list), Rows({came("005", "Безграфиков Борис Борисович", "")}));
}

// A failed read ends the run with the error, not with a short list: the builder throws.
TEST_F(PresenceListsWeek, AFailedReadThrows)
{
    ReportSelection s = WeekSelection(kMonday, kMonday);
    vessar::db::Session& db = vessar::session::pFIBDatabase1();
    ReportWork work{db, s, {QStringLiteral("ARCH_FB_EVN_20991231000000")}, QDateTime::currentDateTime(), {}};
    EXPECT_THROW(BuildWhoCame(work), vessar::db::DbError);
}

// Who is inside: the latest pass ever, whatever the period. Ночной's last pass is Sunday's entry
// at 22:00; every other person's last pass is an exit (Безграфиков's two passes in the same
// second end with the exit).
TEST_F(PresenceListsWeek, WhoIsInside)
{
    ReportSelection s = WeekSelection(QDate(2020, 1, 1), QDate(2020, 1, 1));
    const ResultGrid g = RunBuilder(BuildWhoIsInside, s).list;
    EXPECT_EQ(GridRows(g), Rows({{"002", "Ночной Пётр Петрович", "10.03.2024 22:00:00", "Главный вход"}}));
    // Only B and C ticked: Обратный's last pass there is Thursday's evn 5 at C (vor 0), an exit.
    s.controllerIds = {kCtrlB, kCtrlC};
    EXPECT_EQ(RunBuilder(BuildWhoIsInside, s).list.rowCount(), 0);

    vessar::report::Report layout = PresenceListLayouts::whoIsInside(g, s);
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"кто внутри\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("период"));
    EXPECT_EQ(LinesWith(text, "ФИО"), QStringList({"№ п/п Таб. номер ФИО Контроллер Время прохода"}));
    EXPECT_EQ(LinesWith(text, "Ночной"), QStringList({"1 002 Ночной Пётр Петрович Главный вход 10.03.2024 22:00:00"}));
}

// A grid of one row with an empty name prints no row; the numbering is the printed position.
TEST(PresenceListLayoutRows, EmptyGridAndNumbers)
{
    ReportSelection s = WeekSelection();
    ResultGrid empty;
    empty.addRow({"", "", "", ""});
    vessar::report::Report none = PresenceListLayouts::whoDidNotCome(empty, s);
    const QStringList texts = vessar::report::PrepareReport(none).pageTexts(0);
    EXPECT_FALSE(texts.contains("1 "));
    ResultGrid two;
    two.addRow({"7", "А", "", ""});
    two.addRow({"8", "Б", "", ""});
    vessar::report::Report both = PresenceListLayouts::whoDidNotCome(two, s);
    const QStringList t2 = vessar::report::PrepareReport(both).pageTexts(0);
    EXPECT_TRUE(t2.contains("1 ") && t2.contains("2 ") && t2.contains("8 ") && t2.contains(" Б"));
}

// The first list row holding an id decides: Двойнов also stands unticked above his ticked row and
// is left out; Гостев ticked twice is listed once.
TEST_F(PresenceListsWeek, TheFirstListRowOfAnIdDecides)
{
    const ReportSelection week = WeekSelection();
    ReportPageInput in;
    in.period = week.period;
    QStringList unticked = week.people[3].cells;
    unticked[PeopleTick].clear();
    in.peopleRows << unticked;
    for (const ReportPerson& p : week.people)
        in.peopleRows << p.cells;
    in.peopleRows << week.people[5].cells;
    for (const QString& id : week.controllerIds) {
        QStringList c(ControllerColumnCount);
        c[ControllerId] = id;
        c[ControllerTick] = "+";
        in.controllerRows << c;
    }
    const SelectionCheck check = CheckReportSelection(in);
    ASSERT_TRUE(check.selection);
    QStringList tabs;
    for (const QStringList& row : GridRows(RunBuilder(BuildWhoCame, *check.selection).list))
        tabs << row[0];
    EXPECT_EQ(tabs, QStringList({"001", "002", "003", "005", "006"}));
}
