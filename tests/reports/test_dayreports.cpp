// Presence by days (the report, its text and XML files) and arrival and departure by days on the
// week: the day pairing with its midnight splits, the number texts, the empty people, the files
// byte by byte, the runs that write nothing, and the day cells of the first entry and last exit.
#include "listreporttools.h"

#include "platform/dialogs/messages.h"
#include "platform/report/reportengine.h"
#include "platform/text/cp1251.h"
#include "reports/arrivaldeparture.h"
#include "reports/daycrosstablayouts.h"
#include "reports/eventscsv.h"
#include "reports/presencebydays.h"
#include "reports/reportoptions.h"
#include "reports/ui/dayreportsregister.h"
#include "reports/ui/reportrun.h"

#include <QDir>
#include <QFile>

using namespace listreports;

namespace {

using Rows = QList<QStringList>;

class DayReportsWeek : public WeekSuite {};

const QStringList kWeekDays{{},           "04.03.2024", "05.03.2024", "06.03.2024", "07.03.2024",
                            "08.03.2024", "09.03.2024", "10.03.2024"};

QString key(const char* tab, const char* name)
{
    const QStringList parts = QString::fromUtf8(name).split(QLatin1Char(' '));
    return QString::fromLatin1(tab) + "|" + parts.join("|") + "|||||||";
}

QStringList row(const QString& k, const QStringList& days) { return QStringList{k} + days; }

PassRow pass(const char* when, bool entry)
{
    PassRow p;
    p.dt = QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    p.evn = entry ? 3 : 5;
    p.vor = 1;
    return p;
}

} // namespace

// The pairing on hand-made passes over 5..8 March: a stay over two midnights, one broken off by
// another entry, the period opening with an exit, an entry left open, repeated passes.
TEST(PresenceDays, ThePairingAndItsMidnights)
{
    const QDate first(2024, 3, 5), last(2024, 3, 8);
    const struct Case {
        const char* what;
        QVector<PassRow> passes;
        bool openPeriods;
        QStringList cells;
    } cases[] = {
        {"over two midnights, to midnight not to 23:59:59",
         {pass("05.03.2024 22:00:00", true), pass("07.03.2024 06:00:00", false)}, true, {"2", "24", "6", "0"}},
        {"an entry after an open one drops the night",
         {pass("05.03.2024 22:00:00", true), pass("07.03.2024 08:00:00", true), pass("07.03.2024 10:00:00", false)},
         true, {"0", "0", "2", "0"}},
        {"the period opens with an exit, counted from midnight",
         {pass("05.03.2024 07:00:00", false), pass("05.03.2024 08:00:00", true), pass("05.03.2024 08:30:00", false)},
         true, {"7,5", "0", "0", "0"}},
        {"the period opens with an exit, not counted",
         {pass("05.03.2024 07:00:00", false), pass("05.03.2024 08:00:00", true), pass("05.03.2024 08:30:00", false)},
         false, {"0,5", "0", "0", "0"}},
        {"an entry left open fills its day and the later ones",
         {pass("06.03.2024 08:00:00", true), pass("06.03.2024 09:00:00", false), pass("06.03.2024 18:00:00", true)},
         true, {"0", "7", "24", "24"}},
        {"an entry left open counts nothing without the option",
         {pass("06.03.2024 08:00:00", true), pass("06.03.2024 09:00:00", false), pass("06.03.2024 18:00:00", true)},
         false, {"0", "1", "0", "0"}},
        {"two entries: the later starts; two exits: the second adds nothing",
         {pass("08.03.2024 08:00:00", true), pass("08.03.2024 09:00:00", true), pass("08.03.2024 10:00:00", false),
          pass("08.03.2024 11:00:00", false)},
         true, {"0", "0", "0", "1"}},
        {"an exit first on a later day without an open entry counts nothing",
         {pass("06.03.2024 07:00:00", false), pass("06.03.2024 07:00:20", true), pass("06.03.2024 07:00:40", false)},
         true, {"0", "0,00555555555555556", "0", "0"}},
        {"no pass", {}, true, {"0", "0", "0", "0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresenceDayCells(c.passes, first, last, c.openPeriods), c.cells) << c.what;
    EXPECT_EQ(PresenceHoursText(0), QStringLiteral("0"));
    EXPECT_EQ(PresenceHoursText(86400), QStringLiteral("24"));
    EXPECT_EQ(PresenceHoursText(3660), QStringLiteral("1,01666666666667"));
    EXPECT_EQ(PresenceHoursText(1), QStringLiteral("0,000277777777777778"));
}

// The week, every person, every controller: Ночной's night shifts split at midnight (8 hours on
// Monday: 6 before his exit plus 2 after 22:00; Sunday 2 hours to midnight), Двойнов's later
// entry 09:00:40, Безграфиков's exit at the controller fb_dvs lost and his 0-second stay.
TEST_F(DayReportsWeek, PresenceCellsOfTheWeek)
{
    ReportSelection s = WeekSelection();
    Rows expected = {
        kWeekDays,
        row(key("001", "Дневной Иван Иванович"), {"9", "9", "9", "9", "0", "0", "0"}),
        row(key("002", "Ночной Пётр Петрович"), {"8", "8", "6", "0", "0", "0", "2"}),
        row(key("003", "Обратный Олег Олегович"), {"9", "9", "9", "8,5", "0", "0", "0"}),
        row(key("004", "Двойнов Дмитрий Дмитриевич"),
            {"8,98888888888889", "8,98888888888889", "0", "0", "0", "0", "0"}),
        row(key("005", "Безграфиков Борис Борисович"), {"0", "0", "2", "0", "0", "0", "0"}),
        row(key("006", "Гостев Григорий Григорьевич"), {"0", "2,5", "0", "0", "0", "0", "0"}),
    };
    EXPECT_EQ(GridRows(RunBuilder(BuildPresenceByDays, s).matrix), expected);

    // Without open periods Ночной's Monday loses the hours before 06:00 and Sunday its night.
    s.options.openPeriods = false;
    expected[2] = row(key("002", "Ночной Пётр Петрович"), {"2", "8", "6", "0", "0", "0", "0"});
    EXPECT_EQ(GridRows(RunBuilder(BuildPresenceByDays, s).matrix), expected);

    // The archive adds Гостев's Monday hour; the Monday rows it repeats count once. Empty people
    // go: with Friday to Sunday alone only Ночной is left.
    s.options.openPeriods = true;
    s.options.useArchive = true;
    const ResultGrid archived = RunBuilder(BuildPresenceByDays, s).matrix;
    EXPECT_EQ(archived.row(6), row(key("006", "Гостев Григорий Григорьевич"), {"1", "2,5", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(archived.row(2), (expected[2].mid(0, 1) + QStringList{"8", "8", "6", "0", "0", "0", "2"}));
    ReportSelection weekend = WeekSelection(kMonday.addDays(4), kSunday);
    weekend.options.skipEmpty = true;
    EXPECT_EQ(GridRows(RunBuilder(BuildPresenceByDays, weekend).matrix),
              (Rows{{{}, "08.03.2024", "09.03.2024", "10.03.2024"},
                    row(key("002", "Ночной Пётр Петрович"), {"0", "0", "2"})}));
    // A pass at the very start of the period is outside it: Дневной's 09:00 entry is not read,
    // so his 18:00 exit opens the period (counted from midnight with open periods).
    ReportSelection nine = Only(WeekSelection(kMonday, kMonday), {"001"});
    nine.start = QDateTime(kMonday, QTime(9, 0));
    EXPECT_EQ(RunBuilder(BuildPresenceByDays, nine).matrix.row(1).mid(1), QStringList{"18"});
    nine.options.openPeriods = false;
    EXPECT_EQ(RunBuilder(BuildPresenceByDays, nine).matrix.row(1).mid(1), QStringList{"0"});
}

// The text file and the XML of Monday and Tuesday for Ночной (a "|" and a line break in his
// name) and Двойнов, byte by byte.
TEST_F(DayReportsWeek, TheTextFileAndTheXmlByteByByte)
{
    ReportSelection s = Only(WeekSelection(kMonday, kMonday.addDays(1)), {"002", "004"});
    s.people[0].cells[PeoplePatronymic] = QStringLiteral("Петро|вич\r\n");
    s.people[0].cells[PeoplePosition] = QStringLiteral("Сторож");
    s.people[0].cells[PeopleDepartment] = QStringLiteral("Охрана & <двор>");
    s.people[0].cells[PeopleProperty1 + 3] = QStringLiteral("св4");
    const ResultGrid m = RunBuilder(BuildPresenceByDays, s).matrix;
    EXPECT_EQ(m.cell(0, 1), QStringLiteral("002|Ночной|Пётр|Петро вич  |Сторож|Охрана & <двор>||||св4|"));
    EXPECT_EQ(PresenceByDaysText(m), vessar::text::toCp1251(QStringLiteral(
                                         "tabnum|name|04.03.2024|05.03.2024|\r\n"
                                         "002|Ночной Пётр Петро вич  |8,00|8,00|\r\n"
                                         "004|Двойнов Дмитрий Дмитриевич|8,99|8,99|\r\n")));
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ВыгрузкаДанных>\r\n");
    for (const char* day : {"2024-03-04", "2024-03-05"}) {
        xml += QStringLiteral("  <ДанныеСотрудников ДатаФормирования=\"%1\">\r\n").arg(QLatin1String(day));
        xml += QStringLiteral("    <Сотрудник Нпп=\"1\">\r\n"
                              "      <Фамилия>Ночной</Фамилия>\r\n"
                              "      <Имя>Пётр</Имя>\r\n"
                              "      <Отчество>Петро вич  </Отчество>\r\n"
                              "      <ТабельныйНомер>002</ТабельныйНомер>\r\n"
                              "      <Должность>Сторож</Должность>\r\n"
                              "      <Подразделение>Охрана &amp; &lt;двор&gt;</Подразделение>\r\n"
                              "      <Свойство1></Свойство1>\r\n"
                              "      <Свойство2></Свойство2>\r\n"
                              "      <Свойство3></Свойство3>\r\n"
                              "      <Свойство4>св4</Свойство4>\r\n"
                              "      <ВремяПрисутствия>8,00</ВремяПрисутствия>\r\n"
                              "    </Сотрудник>\r\n"
                              "    <Сотрудник Нпп=\"2\">\r\n"
                              "      <Фамилия>Двойнов</Фамилия>\r\n"
                              "      <Имя>Дмитрий</Имя>\r\n"
                              "      <Отчество>Дмитриевич</Отчество>\r\n"
                              "      <ТабельныйНомер>004</ТабельныйНомер>\r\n"
                              "      <Должность></Должность>\r\n"
                              "      <Подразделение></Подразделение>\r\n"
                              "      <Свойство1></Свойство1>\r\n"
                              "      <Свойство2></Свойство2>\r\n"
                              "      <Свойство3></Свойство3>\r\n"
                              "      <Свойство4></Свойство4>\r\n"
                              "      <ВремяПрисутствия>8,99</ВремяПрисутствия>\r\n"
                              "    </Сотрудник>\r\n"
                              "  </ДанныеСотрудников>\r\n");
    }
    xml += QStringLiteral("</ВыгрузкаДанных>\r\n");
    const QByteArray bytes = PresenceByDaysXml(m);
    EXPECT_EQ(bytes, vessar::text::toCp1251(xml));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<\xC2")); // "В" in cp1251

    // A day of zeros in the text file stays "0", in the XML it reads 0,00.
    const ResultGrid sunday = RunBuilder(BuildPresenceByDays, Only(WeekSelection(kSunday, kSunday), {"001"})).matrix;
    EXPECT_TRUE(PresenceByDaysText(sunday).endsWith("|0|\r\n"));
    EXPECT_TRUE(PresenceByDaysXml(sunday).contains(">0,00<"));
}

namespace {

int saveDialogs(const vessar::ui::MessageScript& script)
{
    int n = 0;
    for (const auto& r : script.records())
        n += r.kind == QLatin1String("save");
    return n;
}

} // namespace

// The file runs as the page starts them: a cancelled dialog writes nothing, a chosen name without
// an extension gets the kind's, a failure while the people are read shows the error and neither
// asks for a file nor writes one (not even the people read before it).
TEST_F(DayReportsWeek, TheFileRunsWriteWholeFilesOrNothing)
{
    RegisterDayReports();
    const ReportSelection s = Only(WeekSelection(kMonday, kMonday.addDays(1)), {"002", "004"});
    QTemporaryDir dir;
    for (int position : {2, 3}) {
        SCOPED_TRACE(position);
        const ReportBuilder* b = ReportBuilderAt(position);
        ASSERT_TRUE(b && b->finish && !b->layout);
        const QString ext = position == 2 ? ".txt" : ".xml";
        vessar::ui::MessageScript script;
        RunReport(*b, s, nullptr); // cancelled
        EXPECT_EQ(saveDialogs(script), 1);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());

        script.clear();
        script.file(dir.filePath("days"));
        RunReport(*b, s, nullptr);
        EXPECT_EQ(script.lastText(), QString::fromUtf8(kFileSavedText));
        QFile f(dir.filePath("days" + ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const ResultGrid m = RunBuilder(BuildPresenceByDays, s).matrix;
        EXPECT_EQ(f.readAll(), position == 2 ? PresenceByDaysText(m) : PresenceByDaysXml(m));
        f.close();

        script.clear();
        script.file(dir.filePath("missing/days" + ext));
        RunReport(*b, s, nullptr);
        EXPECT_EQ(script.lastText(), QString::fromUtf8(kFileSaveFailedText));

        ReportBuilder failing = *b;
        int people = 0;
        failing.build = [&people](ReportWork& w) {
            ReportWork counted = w;
            counted.progress = [&people](int) {
                if (++people == 2)
                    throw std::runtime_error("lost connection");
            };
            return BuildPresenceByDays(counted);
        };
        script.clear();
        script.file(dir.filePath("failed" + ext));
        RunReport(failing, s, nullptr);
        EXPECT_TRUE(script.lastText().startsWith(QString::fromUtf8(kReportFailedText)));
        EXPECT_EQ(saveDialogs(script), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath("failed" + ext)));
        QFile::remove(dir.filePath("days" + ext));
    }
}

// The report of position 1 takes the number format the options dialog chose, and shows nothing
// after a failure; position 6 asks its question first, and No ends the run.
TEST_F(DayReportsWeek, TheReportRunsAndTheirSteps)
{
    RegisterDayReports();
    const ReportBuilder* presence = ReportBuilderAt(1);
    ASSERT_TRUE(presence && presence->askOptions && presence->layout);
    ReportSelection s = Only(WeekSelection(kMonday, kMonday.addDays(1)), {"004"});
    s.builderOptions = PresenceByDaysOptions{kClockHours};
    ReportResult r = RunBuilder(presence->build, s);
    vessar::report::Report layout = presence->layout(r, s);
    EXPECT_EQ(layout.findAs<vessar::report::Memo>("Memo5")->text, QStringLiteral("2"));
    EXPECT_EQ(layout.findAs<vessar::report::Memo>("Memo2")->text,
              QStringLiteral("период c 04.03.2024 00:00 по 05.03.2024 23:59"));
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_EQ(LinesWith(text, "Двойнов").value(0), QStringLiteral("1 004 Двойнов Дмитрий Дмитриевич 8:59 8:59 17:58 17:58"));

    ReportBuilder failing = *presence;
    failing.build = [](ReportWork&) -> ReportResult { throw std::runtime_error("lost connection"); };
    {
        vessar::ui::MessageScript script;
        EXPECT_EQ(RunReport(failing, s, nullptr), nullptr);
        EXPECT_TRUE(script.lastText().startsWith(QString::fromUtf8(kReportFailedText)));
    }

    const ReportBuilder* arrival = ReportBuilderAt(6);
    ASSERT_TRUE(arrival && arrival->askOptions && arrival->layout);
    vessar::ui::MessageScript script;
    script.answer(vessar::ui::Button::No);
    EXPECT_FALSE(arrival->askOptions(nullptr).has_value());
    script.answer(vessar::ui::Button::Yes);
    EXPECT_TRUE(arrival->askOptions(nullptr).has_value());
    EXPECT_EQ(script.lastText(), QString::fromUtf8(kLongReportQuestion));
}

// First entry over last exit per day, no pairing across midnight: Ночной's Monday shows his
// 22:00 entry over his 06:00 exit, Wednesday only the exit and Sunday only the entry;
// Безграфиков's Thursday entry and exit in one second leave the day empty.
TEST_F(DayReportsWeek, ArrivalAndDepartureCells)
{
    ReportSelection s = WeekSelection();
    auto cell = [](const char* in, const char* out) {
        return QString::fromLatin1(in) + "\r\n" + QString::fromUtf8(out);
    };
    const QString day = cell("9:00:00", "18:00:00");
    const QString night = cell("22:00:00", "6:00:00");
    const Rows expected = {
        kWeekDays,
        {"001|Дневной Иван Иванович", day, day, day, day, "", "", ""},
        {"002|Ночной Пётр Петрович", night, night, QStringLiteral("нет\r\n6:00:00"), "", "", "",
         QStringLiteral("22:00:00\r\nнет")},
        {"003|Обратный Олег Олегович", cell("8:30:00", "17:30:00"), cell("8:30:00", "17:30:00"),
         cell("8:30:00", "17:30:00"), cell("8:30:00", "17:00:00"), "", "", ""},
        {"004|Двойнов Дмитрий Дмитриевич", cell("9:00:00", "18:00:20"), cell("9:00:00", "18:00:20"), "", "", "", "", ""},
        {"005|Безграфиков Борис Борисович", "", "", cell("10:00:00", "12:00:00"), "", "", "", ""},
        {"006|Гостев Григорий Григорьевич", "", cell("10:00:00", "12:30:00"), "", "", "", "", ""},
    };
    const ReportResult r = RunBuilder(BuildArrivalDeparture, s);
    EXPECT_EQ(GridRows(r.matrix), expected);

    // The layout drops the people without a pass with the option on; the period line has no times.
    s.options.skipEmpty = true;
    ReportSelection weekend = WeekSelection(kMonday.addDays(4), kSunday);
    weekend.options.skipEmpty = true;
    vessar::report::Report layout = ArrivalDepartureReport().layout(RunBuilder(BuildArrivalDeparture, weekend), weekend);
    EXPECT_EQ(layout.findAs<vessar::report::Memo>("Memo2")->text, QStringLiteral("период c 08.03.2024 по 10.03.2024"));
    const QString text = PdfText(vessar::report::PrepareReport(layout));
    EXPECT_FALSE(text.contains("Дневной"));
    EXPECT_EQ(LinesWith(text, "Ночной").size(), 1);
    EXPECT_TRUE(text.contains("22:00:00"));
    EXPECT_TRUE(text.contains("приход-уход (с разбивкой по дням)"));
}
