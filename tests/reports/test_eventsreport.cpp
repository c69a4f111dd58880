// The events report: its event table, the week's rows, the layout's thinning of passes, the PDF's
// text, and the CSV file byte by byte.
#include "listreporttools.h"

#include "platform/report/reportengine.h"
#include "platform/text/cp1251.h"
#include "reports/eventscsv.h"
#include "reports/eventslayout.h"
#include "reports/eventsreport.h"
#include "reports/ui/reportrun.h"
#include "platform/dialogs/messages.h"

#include <QFile>

using namespace listreports;

// Every pair of the table with a normal controller (vor 1), and the directions of the other vor.
TEST(EventsTable, EveryPairAndItsDirection)
{
    struct Case { int evnh, evn, vor; const char* event; const char* direction; };
    const Case cases[] = {
        {0, 2, 1, "доступ разрешен", "вход"}, {0, 3, 1, "проход", "вход"}, {0, 4, 1, "доступ разрешен", "выход"},
        {0, 5, 1, "проход", "выход"}, {1, 2, 1, "отказ в доступе (ключ)", "вход"},
        {1, 4, 1, "отказ в доступе (ключ)", "выход"}, {2, 2, 1, "неизвестный ключ", "вход"},
        {2, 4, 1, "неизвестный ключ", "выход"}, {3, 8, 1, "подтвержден программно", "вход"},
        {3, 9, 1, "не подтвержден программно", "вход"}, {4, 0, 1, "доступ окончен", ""}, {4, 1, 1, "доступ одобрен", ""},
        {5, 2, 1, "отказ в доступе (график)", "вход"}, {5, 4, 1, "отказ в доступе (график)", "выход"},
        {6, 2, 1, "отказ в доступе (режим)", "вход"}, {6, 4, 1, "отказ в доступе (режим)", "выход"},
        {7, 2, 1, "отказ в доступе (повторный проход)", "вход"}, {7, 4, 1, "отказ в доступе (повторный проход)", "выход"},
        {8, 2, 1, "отказ в доступе (лимит проходов)", "вход"}, {8, 4, 1, "отказ в доступе (лимит проходов)", "выход"},
        {47, 2, 1, "подтвержден аппаратно", "вход"}, {47, 4, 1, "подтвержден аппаратно", "выход"},
        {79, 2, 1, "не подтвержден аппаратно", "вход"}, {79, 4, 1, "не подтвержден аппаратно", "выход"},
        {102, 12, 1, "осталось проходов: 12", "выход"}, {111, 2, 1, "подтвержден по таймауту", "вход"},
        {111, 4, 1, "подтвержден по таймауту", "выход"}, {111, 111, 1, "отказ в доступе (лимит мест)", ""},
        {119, 7, 1, "осталось проходов: 7", "вход"}, {131, 8, 1, "подтвержден программно", "выход"},
        {131, 9, 1, "не подтвержден программно", "выход"}, {143, 2, 1, "не подтвержден по таймауту", "вход"},
        {143, 4, 1, "не подтвержден по таймауту", "выход"}, {159, 116, 1, "подтвержден T=36,6 °C", "вход"},
        {175, 0, 1, "подтвержден T=25,0 °C", "выход"}, {191, 120, 1, "не подтвержден T=37,0 °C", "вход"},
        {207, 2, 1, "ожидание подтверждения доступа", "вход"}, {207, 4, 1, "ожидание подтверждения доступа", "выход"},
        {209, 2, 1, "ожидание контрольного ключа", "вход"}, {209, 4, 1, "ожидание контрольного ключа", "выход"},
        {223, 95, 1, "не подтвержден T=34,5 °C", "выход"},
        // The direction by the controller's vor.
        {0, 3, 2, "проход", "выход"}, {0, 5, 2, "проход", "вход"}, {0, 3, 0, "проход", "счит. 1"},
        {0, 5, 0, "проход", "счит. 2"}, {0, 3, 7, "проход", "счит. 1"}, {102, 1, 0, "осталось проходов: 1", "счит. 2"},
        // Pairs outside the table: no event, no direction.
        {0, 7, 1, "", ""}, {3, 2, 1, "", ""}, {4, 3, 1, "", ""}, {12, 2, 1, "", ""},
    };
    for (const Case& c : cases) {
        const EventWords w = ReportEventWords(c.evnh, c.evn, c.vor);
        EXPECT_EQ(w.event, QString::fromUtf8(c.event)) << c.evnh << "/" << c.evn;
        EXPECT_EQ(w.direction, QString::fromUtf8(c.direction)) << c.evnh << "/" << c.evn << " vor " << c.vor;
    }
    EXPECT_EQ(ReportDateTimeText(QDateTime(kMonday, QTime(8, 7, 15))), "04.03.2024 8:07:15");
    EXPECT_EQ(ReportDateTimeText(QDateTime(kMonday, QTime(0, 0))), "04.03.2024");
    // The text written by hand is the one of the format: two-digit hours, a second after midnight,
    // an early year, and no time at all.
    EXPECT_EQ(ReportDateTimeText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), "31.12.2024 23:59:59");
    EXPECT_EQ(ReportDateTimeText(QDateTime(kMonday, QTime(0, 0, 1))), "04.03.2024 0:00:01");
    EXPECT_EQ(ReportDateTimeText(QDateTime(QDate(1999, 1, 9), QTime(10, 5))), "09.01.1999 10:05:00");
    EXPECT_EQ(ReportDateTimeText(QDateTime()), QDateTime().toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));
}

namespace {

using Rows = QList<QStringList>;
const QString kA = QStringLiteral("Главный вход");

class EventsWeek : public WeekSuite {};

QStringList ev(const char* t, const char* e, const char* d, const QString& c)
{
    return {QString::fromUtf8(t), QString::fromUtf8(e), QString::fromUtf8(d), c};
}

QStringList head(const char* tab, const char* name)
{
    return {QString::fromLatin1(tab), QString::fromUtf8(name), "title", ""};
}

} // namespace

// Tuesday 5 March, every controller: by person id, then time. Дневной's evn 7 is no pair of the
// table; Обратный passes at B (vor 2), so evn 5 is "вход"; Безграфиков has nothing that day.
TEST_F(EventsWeek, TuesdayByPersonAndTime)
{
    const ReportSelection s = WeekSelection(kMonday.addDays(1), kMonday.addDays(1));
    const Rows rows = GridRows(RunBuilder([](ReportWork& w) { return BuildEvents(w, false); }, s).list);
    const QString B = QStringLiteral("Турникет обратный");
    const Rows expected = {
        head("001", "Дневной Иван Иванович"),
        ev("05.03.2024 9:00:00", "проход", "вход", kA), ev("05.03.2024 12:00:00", "", "", kA),
        ev("05.03.2024 18:00:00", "проход", "выход", kA),
        head("002", "Ночной Пётр Петрович"),
        ev("05.03.2024 6:00:00", "проход", "выход", kA), ev("05.03.2024 22:00:00", "проход", "вход", kA),
        head("003", "Обратный Олег Олегович"),
        ev("05.03.2024 8:30:00", "проход", "вход", B), ev("05.03.2024 17:30:00", "проход", "выход", B),
        head("004", "Двойнов Дмитрий Дмитриевич"),
        ev("05.03.2024 9:00:00", "проход", "вход", kA), ev("05.03.2024 9:00:40", "проход", "вход", kA),
        ev("05.03.2024 18:00:00", "проход", "выход", kA), ev("05.03.2024 18:00:20", "проход", "выход", kA),
        head("006", "Гостев Григорий Григорьевич"),
        ev("05.03.2024 10:00:00", "проход", "вход", kA), ev("05.03.2024 12:30:00", "проход", "выход", kA),
    };
    EXPECT_EQ(rows, expected);
}

// Безграфиков Wednesday and Thursday: the exit at D (no fb_dvs row: its id, "счит. 2") is in the
// report but not in the CSV's rows; unticked people never appear; the archive's Monday rows come
// once and Гостев's lost visit is read.
TEST_F(EventsWeek, MissingControllerUntickedPeopleAndArchive)
{
    const ReportSelection s = Only(WeekSelection(kMonday.addDays(2), kMonday.addDays(3)), {"005"});
    const Rows expected = {
        head("005", "Безграфиков Борис Борисович"),
        ev("06.03.2024 10:00:00", "проход", "вход", kA), ev("06.03.2024 12:00:00", "проход", "счит. 2", kCtrlGone),
        ev("07.03.2024 13:00:00", "проход", "вход", kA), ev("07.03.2024 13:00:00", "проход", "выход", kA),
    };
    EXPECT_EQ(GridRows(RunBuilder([](ReportWork& w) { return BuildEvents(w, false); }, s).list), expected);
    Rows strict = expected;
    strict.removeAt(2);
    EXPECT_EQ(GridRows(RunBuilder([](ReportWork& w) { return BuildEvents(w, true); }, s).list), strict);

    ReportSelection monday = Only(WeekSelection(kMonday, kMonday), {"006"});
    monday.options.useArchive = true;
    EXPECT_EQ(GridRows(RunBuilder([](ReportWork& w) { return BuildEvents(w, false); }, monday).list),
              Rows({head("006", "Гостев Григорий Григорьевич"), ev("04.03.2024 14:00:00", "проход", "вход", kA),
                    ev("04.03.2024 15:00:00", "проход", "выход", kA)}));
    monday = Only(WeekSelection(kMonday, kMonday), {"001"});
    monday.options.useArchive = true;
    EXPECT_EQ(RunBuilder([](ReportWork& w) { return BuildEvents(w, false); }, monday).list.rowCount(), 3);
}

TEST_F(EventsWeek, TheLayoutAsThePdfShowsIt)
{
    const ReportSelection s = Only(WeekSelection(kMonday.addDays(1), kMonday.addDays(1)), {"001", "003"});
    const ResultGrid g = RunBuilder([](ReportWork& w) { return BuildEvents(w, false); }, s).list;
    vessar::report::Report layout = EventsLayout::make(g, s, false);
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_TRUE(text.contains("Отчет \"события\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("период c 05.03.2024 00:00 по 05.03.2024 23:59"));
    EXPECT_EQ(LinesWith(text, "Событие"), QStringList({"Дата Время Событие Считыватель Контроллер"}));
    EXPECT_EQ(LinesWith(text, "таб.№"), QStringList({"Дневной Иван Иванович (таб.№001)", "Обратный Олег Олегович (таб.№003)"}));
    EXPECT_EQ(LinesWith(text, "05.03.2024 8:30:00"), QStringList({"05.03.2024 8:30:00 проход вход Турникет обратный"}));
    EXPECT_EQ(LinesWith(text, "12:00:00"), QStringList({"05.03.2024 12:00:00 Главный вход"}));
    EXPECT_TRUE(text.contains("Страница 1 из 1"));
}

namespace {

QStringList printedTimes(const ResultGrid& g, bool skipEmpty, bool passesOnly)
{
    ReportSelection s = WeekSelection();
    s.options.skipEmpty = skipEmpty;
    vessar::report::Report layout = EventsLayout::make(g, s, passesOnly);
    const QStringList texts = vessar::report::PrepareReport(layout).pageTexts(0);
    QStringList out;
    for (const QString& t : texts)
        if (t.startsWith("04.03.2024") || t.contains("таб.№"))
            out << t;
    return out;
}

} // namespace

// The thinning of passes and the empty-people option, on hand-made rows.
TEST(EventsLayoutRows, PassesOnlyAndEmptyPeople)
{
    ResultGrid g;
    g.addRow({"001", "Первый", "title", ""});
    for (const char* t : {"8:00:00", "8:00:20", "8:00:40", "8:05:00"})
        g.addRow({QStringLiteral("04.03.2024 ") + t, "проход", "вход", "A"});
    g.addRow({"04.03.2024 8:05:30", "проход", "выход", "A"}); // 30 s later, the person's last row
    g.addRow({"002", "Второй", "title", ""});
    g.addRow({"04.03.2024 9:00:00", "доступ разрешен", "вход", "A"});
    g.addRow({"003", "Третий", "title", ""});

    EXPECT_EQ(printedTimes(g, false, true),
              QStringList({"Первый (таб.№001)", "04.03.2024 8:00:00", "04.03.2024 8:00:40", "04.03.2024 8:05:00",
                           "04.03.2024 8:05:30", "Второй (таб.№002)", "Третий (таб.№003)"}));
    // With the option Третий has no row after him; Второй keeps his band (an event follows).
    EXPECT_EQ(printedTimes(g, true, true),
              QStringList({"Первый (таб.№001)", "04.03.2024 8:00:00", "04.03.2024 8:00:40", "04.03.2024 8:05:00",
                           "04.03.2024 8:05:30", "Второй (таб.№002)"}));
    EXPECT_EQ(printedTimes(g, false, false).size(), 9);
}

// The file as another program reads it: cp1251, CR LF, each field ended by "|", a "|" or a line
// break inside a field written as a blank.
TEST(EventsCsv, TheFileByteByByte)
{
    ResultGrid g;
    g.addRow({"001", "Иванов|Иван", "title", ""});
    g.addRow({"04.03.2024 9:00:00", "проход", "вход", "Вход\r\nглавный"});
    g.addRow({"04.03.2024 18:00:00", "", "", "0000000000D4"});
    g.addRow({"002", "Пустой", "title", ""});
    g.addRow({"003", "Петров", "title", ""});
    g.addRow({"05.03.2024", "проход", "выход", "B"});
    const QByteArray expected = vessar::text::toCp1251(QStringLiteral(
        "001|Иванов Иван|04.03.2024 9:00:00|проход|вход|Вход  главный|\r\n"
        "001|Иванов Иван|04.03.2024 18:00:00|||0000000000D4|\r\n"
        "003|Петров|05.03.2024|проход|выход|B|\r\n"));
    const QByteArray bytes = EventsCsvBytes(g);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.left(4), QByteArray("001|"));
    EXPECT_EQ(quint8(bytes.at(4)), 0xC8); // "И" in cp1251, no byte-order signature before
    EXPECT_TRUE(EventsCsvBytes(ResultGrid()).isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath("events.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents that are longer than nothing at all\n");
    }
    ASSERT_TRUE(WriteEventsCsv(path, bytes));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    // A folder that is not there: no file, false.
    EXPECT_FALSE(WriteEventsCsv(dir.filePath("missing/events.txt"), bytes));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/events.txt")));
}

namespace {

int savedRecords(const vessar::ui::MessageScript& script)
{
    int n = 0;
    for (const auto& r : script.records())
        n += r.kind == QLatin1String("save");
    return n;
}

} // namespace

// The CSV run as the page starts it: no event gives its message and no dialog; a cancelled dialog
// writes nothing; a read that fails shows the error and neither asks for a file nor writes one.
TEST_F(EventsWeek, TheCsvRunSavesOnlyWhatWasRead)
{
    RegisterEventsCsvReport();
    const ReportBuilder* csv = ReportBuilderAt(5);
    ASSERT_TRUE(csv && csv->finish && !csv->layout);
    QTemporaryDir dir;
    const QString path = dir.filePath("events.txt");

    vessar::ui::MessageScript script;
    RunReport(*csv, Only(WeekSelection(kSunday, kSunday), {"001"}), nullptr);
    EXPECT_EQ(script.lastText(), QString::fromUtf8(kNoEventsText));
    EXPECT_EQ(savedRecords(script), 0);
    EXPECT_FALSE(QFile::exists(path));

    script.clear();
    const ReportSelection thursday = Only(WeekSelection(kMonday.addDays(3), kMonday.addDays(3)), {"005"});
    RunReport(*csv, thursday, nullptr); // the dialog cancelled: no file queued
    EXPECT_EQ(savedRecords(script), 1);
    EXPECT_FALSE(QFile::exists(path));

    script.clear();
    script.file(path);
    RunReport(*csv, thursday, nullptr);
    EXPECT_EQ(script.lastText(), QString::fromUtf8(kFileSavedText));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), vessar::text::toCp1251(QStringLiteral(
                               "005|Безграфиков Борис Борисович|07.03.2024 13:00:00|проход|вход|Главный вход|\r\n"
                               "005|Безграфиков Борис Борисович|07.03.2024 13:00:00|проход|выход|Главный вход|\r\n")));
    f.close();
    QFile::remove(path);

    ReportBuilder failing = *csv;
    failing.build = [](ReportWork& w) -> ReportResult {
        BuildEvents(w, true);
        throw std::runtime_error("lost connection");
    };
    script.clear();
    script.file(path);
    RunReport(failing, thursday, nullptr);
    EXPECT_TRUE(script.lastText().startsWith(QString::fromUtf8(kReportFailedText)));
    EXPECT_EQ(savedRecords(script), 0);
    EXPECT_FALSE(QFile::exists(path));
}
