// Every position of the report page built in the assembled program as the operator builds it: the
// period, every person and every controller ticked, the position chosen in ComboBox9, "Построить
// отчет" (AdvGlowButton60), the options windows and questions it brings answered, then its preview
// (ReportPreviewWindow) or its file, and one thing only the demo month's passes can show.
#include "programfixture.h"

#include "platform/db/db.h"
#include "platform/report/preparedreport.h"
#include "platform/report/ui/previewwindow.h"
#include "platform/report/ui/reportpreview.h"
#include "reports/ui/reportpagepanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>


namespace wholeprogram {
namespace {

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
    // The month of the period's start (the monthly reports): his first entry and his days.
    QDateTime monthFirstIn;
    int monthDays = 0;
    // Someone whose latest pass ever was an entry, and when.
    QString insideSurname;
    QDateTime insideSince;
};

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
    const QDate monthEnd = qMin(QDate(from.date().year(), from.date().month(), 1).addMonths(1).addDays(-1), to.date());
    const vessar::db::Params inMonth{{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}, {QStringLiteral("a"), from},
                                     {QStringLiteral("b"), QDateTime(monthEnd, QTime(23, 59, 59))}};
    f.monthFirstIn = db.scalar(QStringLiteral("SELECT min(DT) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN=3"), inMonth).toDateTime();
    f.monthDays = db.scalar(QStringLiteral("SELECT count(DISTINCT CAST(DT AS DATE)) FROM FB_EVN WHERE USR=:u AND DT BETWEEN :a AND :b AND EVN IN (3,5)"),
                            inMonth).toInt();
    const vessar::db::Result inside = db.query(QStringLiteral(
        "SELECT FIRST 1 u.LNAME, e.DT FROM FB_USR u JOIN FB_EVN e ON e.USR=u.ID AND e.EVN=3 AND e.DT="
        "(SELECT max(x.DT) FROM FB_EVN x WHERE x.USR=u.ID AND x.EVN IN (3,5)) ORDER BY u.TABNUM"));
    if (inside.size() > 0) {
        f.insideSurname = inside.value(0, 0).toString();
        f.insideSince = inside.value(0, 1).toDateTime();
    }
    return f;
}

// Hours and minutes, to the nearest minute.
QString hoursMinutes(qint64 seconds)
{
    const qint64 minutes = (seconds + 30) / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

struct Position {
    int index;
    const char* what;            // the report, for the failure message
    const char* file = nullptr;  // a report that writes a file: its name
    std::vector<const char*> messages {}; // the message boxes it brings, in their order
    // What it must show (in its pages or its file) on the demo month.
    std::function<QStringList(const Figures&)> shows {};
};

constexpr const char* kLong = "Построение данного отчет может занять большое количество времени";
constexpr const char* kSaved = "Файл успешно сохранен";
const QString kName = QStringLiteral("Соколов Андрей Викторович");

const Position kPositions[] = {
    {0, "Время присутствия", nullptr, {}, [](const Figures& f) { return QStringList{kName + QLatin1Char(' ') + hoursMinutes(f.presenceSeconds)}; }},
    {1, "Приход, уход, время присутствия (с разбивкой на дни)", nullptr, {},
     [](const Figures& f) { return QStringList{QString::number(f.firstDayPresenceSeconds / 3600.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))}; }},
    {2, "Время присутствия (с разбивкой на дни) в текстовый файл", "presence.txt", {kSaved},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.firstIn.date().toString(QStringLiteral("dd.MM.yyyy"))}; }},
    {3, "Время присутствия (с разбивкой на дни) в XML", "presence.xml", {kSaved},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.firstIn.date().toString(QStringLiteral("yyyy-MM-dd"))}; }},
    {4, "События", nullptr, {}, [](const Figures& f) { return QStringList{f.firstIn.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))}; }},
    {5, "События CSV", "events.csv", {kSaved},
     [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), f.firstIn.toString(QStringLiteral("h:mm:ss"))}; }},
    {6, "Приход-уход (с разбивкой на дни)", nullptr, {kLong},
     [](const Figures& f) {
         return QStringList{f.firstIn.toString(QStringLiteral("h:mm:ss")) + QLatin1Char(' ') + f.firstDayLastOut.toString(QStringLiteral("h:mm:ss"))};
     }},
    {7, "Опоздания, ранние уходы (с разбивкой на дни)", nullptr, {kLong},
     [](const Figures& f) { return QStringList{QStringLiteral("Кузнецова"), f.firstIn.toString(QStringLiteral("hh:mm"))}; }},
    {8, "Опоздания, ранние уходы (краткий)", nullptr, {kLong}, [](const Figures& f) { return QStringList{kName + QLatin1Char(' ') + QString::number(f.days)}; }},
    {9, "Кто не пришел", nullptr, {}, [](const Figures& f) { return QStringList{f.absentSurname}; }},
    {10, "Кто пришел", nullptr, {}, [](const Figures& f) { return QStringList{f.earliestEntry.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))}; }},
    {11, "Табель Т-13", nullptr, {}, [](const Figures& f) { return QStringList{QStringLiteral("Соколов"), QString::number(f.monthDays)}; }},
    {12, "Детализированный", nullptr, {},
     [](const Figures& f) { return QStringList{kName + QLatin1Char(' ') + f.firstIn.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))}; }},
    {13, "Кто внутри", nullptr, {},
     // Whoever the journal has inside now (other cases pass today too), or nobody.
     [](const Figures& f) {
         if (f.insideSurname.isEmpty())
             return QStringList{QStringLiteral("Отчет \"кто внутри\"")};
         return QStringList{QStringLiteral("Отчет \"кто внутри\""), f.insideSurname, f.insideSince.toString(QStringLiteral("dd.MM.yyyy h:mm:ss"))};
     }},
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
    QObject::connect(&options, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || (m->objectName() != QLatin1String("TForm26") && m->objectName() != QLatin1String("TForm22")))
            return;
        for (QPushButton* b : m->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == QStringLiteral("Построить отчет")) {
                optionWindows << m->objectName();
                expectWholeTexts(m);
                b->click();
                return;
            }
    });
    options.start();
    // The period ends yesterday: today's passes are those other cases may have made.
    const QDate from = QDate::currentDate().addDays(-40);
    const QDate to = QDate::currentDate().addDays(-1);
    const Figures figures = readFigures(p().dbs.mainParams(), QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59)));
    ASSERT_GT(figures.entries, 0) << "the demo month has no passes of " << kSokolov;
    for (const Position& pos : kPositions) {
        SCOPED_TRACE(pos.what);
        page->startDate->setDate(from);
        page->endDate->setDate(to);
        page->onTickAllPeople();
        page->onTickAllControllers();
        page->reportList->setCurrentIndex(pos.index);
        emit page->reportList->activated(pos.index);
        p().script.clear();
        optionWindows.clear();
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
        } else {
            vessar::report::PreviewWindow* preview = nullptr;
            ASSERT_TRUE(testsupport::waitUntil([&] { return (preview = openPreview()) != nullptr; }, 20000))
                << "no preview; messages: " << p().script.texts().join(QStringLiteral(" | ")).toStdString();
            const QString text = previewText(preview).simplified();
            EXPECT_FALSE(preview->windowTitle().isEmpty());
            for (const QString& shown : pos.shows(figures))
                EXPECT_TRUE(!shown.isEmpty() && text.contains(shown))
                    << "the preview lacks \"" << shown.toStdString() << "\"; it shows: " << text.left(1500).toStdString();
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
    page->startDate->setDate(QDate::currentDate().addDays(-40));
    page->endDate->setDate(QDate::currentDate());
    page->onTickAllPeople();
    page->onTickAllControllers();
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
    const QDate from = QDate::currentDate().addDays(-3);
    page->startDate->setDate(from);
    page->endDate->setDate(QDate::currentDate());
    page->onTickAllPeople();
    page->onTickAllControllers();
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
