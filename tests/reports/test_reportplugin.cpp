// Report plug-ins: the items of the report list, the eleven arguments a plug-in gets, refused
// files, and a loaded plug-in kept resident.
#include "weekfixture.h"

#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "reports/reportplugin.h"
#include "reports/ui/reportpagepanel.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace vessar::reports;
using namespace weekfixture;

namespace {

// Written by the handler below, which Qt accepts only as a plain function pointer, so its state
// has to live outside the function. Nothing empties the list; a second test that captured messages
// would have to clear it first.
QStringList captured;
QtMessageHandler previousHandler = nullptr;
void capture(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    captured << msg;
    // Passes the message on, so output still appears while it is being recorded. The pointer is
    // null until the assignment from qInstallMessageHandler completes, and a message arriving in
    // that gap is recorded but not forwarded.
    if (previousHandler)
        previousHandler(type, ctx, msg);
}

class ReportPlugins : public WeekSuite {
protected:
    void SetUp() override
    {
        WeekSuite::SetUp();
        folder = ReportPluginFolder();
        // The tests count list entries exactly, so a leftover .rep file would change their
        // results. TearDown removes the whole folder for the same reason.
        ASSERT_FALSE(QDir(folder).exists()) << "left from another run: " << folder.toStdString();
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(REPORT_SAMPLE_PLUGIN), folder + "/sample.rep");
        QFile::copy(QStringLiteral(REPORT_NOGETFORM_PLUGIN), folder + "/nogetform.rep");
        QFile text(folder + "/text.rep");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
        text.close();
        // A file with another extension and, below, a directory named like a plug-in: neither may
        // reach the report list, which is expected to hold three plug-in items.
        QFile notes(folder + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.close();
        QDir().mkpath(folder + "/folder.rep");
        out = dir.filePath("args.txt");
        // Names the file in which the sample plug-in leaves its arguments. It must be set before a
        // plug-in runs; the tests then take the file's existence as proof that the sample's
        // getform was called.
        qputenv("VESSAR_SAMPLE_PLUGIN_OUT", QFile::encodeName(out));
        // The script exists before the page so that messages from the page find it in place, and
        // TearDown drops the two in reverse order. OpenSection comes last because it reads the
        // folder filled above.
        script = std::make_unique<vessar::ui::MessageScript>();
        page = std::make_unique<ReportPagePanel>();
        page->OpenSection();
    }
    void TearDown() override
    {
        page.reset();
        script.reset();
        QDir(folder).removeRecursively();
    }
    void choose(const QString& item)
    {
        const int i = page->reportList->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        page->reportList->setCurrentIndex(i);
        // Called by hand because setCurrentIndex does not emit activated, and does not emit
        // currentIndexChanged if the item was already current. A failed assertion above leaves
        // only this helper; the calling test goes on.
        page->onReportChosen(i);
    }
    QStringList pluginItems() const
    {
        // Hides the fixture member of the same name, which is the path of the arguments file. The
        // result is sorted so that the comparisons don't depend on the order in which the folder
        // is listed.
        QStringList out;
        for (int i = 0; i < page->reportList->count(); ++i)
            if (page->reportList->itemText(i).startsWith("[*]"))
                out << page->reportList->itemText(i);
        out.sort();
        return out;
    }
    QString folder;
    QTemporaryDir dir;
    QString out;
    std::unique_ptr<vessar::ui::MessageScript> script;
    std::unique_ptr<ReportPagePanel> page;
};

} // namespace

TEST_F(ReportPlugins, TheItemsFollowTheFolder)
{
    // Twenty entries that don't come from the folder, plus nogetform, sample and text. Files are
    // listed by name alone: text.rep is no library and still gets its item, to be refused only
    // when it is run.
    EXPECT_EQ(page->reportList->count(), 20 + 3);
    EXPECT_EQ(pluginItems(), QStringList({"[*] nogetform.rep", "[*] sample.rep", "[*] text.rep"}));
    QFile::remove(folder + "/text.rep");
    page->OpenSection();
    EXPECT_EQ(pluginItems(), QStringList({"[*] nogetform.rep", "[*] sample.rep"}));
    EXPECT_EQ(page->reportList->count(), 22);
}

TEST_F(ReportPlugins, ThePluginGetsTheElevenArguments)
{
    page->startDate->setDate(QDate(2024, 3, 1));
    page->startHour->setText("8");
    page->startMinute->setText("5");
    page->endDate->setDate(QDate(2024, 3, 31));
    page->endHour->setText("17");
    page->endMinute->setText("30");
    page->openPeriods->setChecked(true);
    page->noPageBreaks->setChecked(false);
    for (int row : {2, 1}) {
        page->peopleGrid->SetCheckBoxState(0, row, true);
        // The signal is emitted after the state is set, so a slot that reads the grid already
        // finds the new tick.
        emit page->peopleGrid->checkBoxToggled(0, row, true);
    }
    page->controllerGrid->SetCheckBoxState(0, 1, true);
    emit page->controllerGrid->checkBoxToggled(0, 1, true);
    choose("[*] sample.rep");
    EXPECT_TRUE(page->skipEmpty->isEnabled());
    EXPECT_FALSE(page->openPeriods->isEnabled());
    // The handler covers only the build click and is put back before the checks, so the list holds
    // just what was logged while the plug-in was prepared and called.
    previousHandler = qInstallMessageHandler(capture);
    page->buildButton->click();
    qInstallMessageHandler(previousHandler);
    EXPECT_TRUE(script->records().empty()) << script->lastText().toStdString();

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromLatin1(f.readAll()).split('\n');
    // At least eleven rather than exactly eleven, since a final newline would add an empty element
    // to the split. Being fatal, the check also protects the indexing below.
    ASSERT_GE(args.size(), 11);
    const vessar::db::ConnectionParams p = vessar::session::pFIBDatabase1().params();
    EXPECT_EQ(args[0], p.databasePath());
    EXPECT_TRUE(args[1].contains("libfbclient")) << args[1].toStdString();
    EXPECT_EQ(args[2], p.user);
    EXPECT_EQ(args[3], p.password);
    // 1 March 2024 is day 45352 after 30.12.1899; 08:05 is 485/1440 of a day.
    EXPECT_NEAR(args[4].toDouble(), 45352 + 485.0 / 1440, 1e-8);
    // 31 March is 30 days after 1 March, hence 45382. The end runs to the last millisecond of its
    // minute: 17:30:59.999 is 63059.999 seconds. The tolerance of 1e-8 day is about 0.86 ms, just
    // fine enough to tell 59.999 from a full minute.
    EXPECT_NEAR(args[5].toDouble(), 45382 + (17 * 3600 + 30 * 60 + 59.999) / 86400, 1e-8);
    // Each id is followed by a comma, the last one included, so a single controller also arrives
    // with a trailing comma.
    EXPECT_EQ(args[6], QString::number(kDay) + "," + QString::number(kNight) + ",");
    EXPECT_EQ(args[7], page->controllerGrid->Cells(ControllerId, 1) + ",");
    EXPECT_EQ(args.mid(8, 3), QStringList({"1", "0", "0"}));
    // Never logged.
    for (const QString& line : captured)
        EXPECT_FALSE(line.contains(p.password) && !p.password.isEmpty()) << line.toStdString();
    // Kept resident after the call, and the same library serves the next run of the same file.
    const GetFormFunction getform = LoadReportPlugin(folder + "/sample.rep");
    ASSERT_NE(getform, nullptr);
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(getform), &info), 0);
    EXPECT_EQ(LoadReportPlugin(folder + "/sample.rep"), getform);
}

// A getform that ends with a C++ exception: "Не удалось загрузить отчет." and the program goes
// on. A file replaced on disk is what the next run uses, whichever was loaded before.
TEST_F(ReportPlugins, AnExceptionIsReportedAndAReplacedFileIsUsed)
{
    page->startDate->setDate(QDate(2024, 3, 1));
    page->endDate->setDate(QDate(2024, 3, 2));
    page->tickAllPeople->click();
    page->onTickAllControllers();
    const auto replace = [&](const char* with) {
        // QFile::copy refuses to overwrite, so the old file has to go first.
        QFile::remove(folder + "/sample.rep");
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(with), folder + "/sample.rep"));
    };
    const auto run = [&] {
        // Both traces of the previous run are wiped, so a message or an arguments file seen
        // afterwards belongs to this run.
        script->clear();
        QFile::remove(out);
        choose("[*] sample.rep");
        page->buildButton->click();
    };
    run();
    EXPECT_TRUE(script->records().empty());
    EXPECT_TRUE(QFile::exists(out));

    replace(REPORT_THROWING_PLUGIN);
    run();
    ASSERT_EQ(script->records().size(), 1u);
    EXPECT_EQ(script->lastText(), "Не удалось загрузить отчет.");
    EXPECT_EQ(script->records().back().caption, "Ошибка");
    // With no arguments file, the sample loaded in the first run cannot have been called in place
    // of the file now on disk.
    EXPECT_FALSE(QFile::exists(out));

    // Back to the first plug-in: it runs again, and the page still works.
    replace(REPORT_SAMPLE_PLUGIN);
    run();
    EXPECT_TRUE(script->records().empty()) << script->lastText().toStdString();
    EXPECT_TRUE(QFile::exists(out));

    // Replaced by a file without getform: refused, and none of its code ran.
    replace(REPORT_NOGETFORM_PLUGIN);
    run();
    EXPECT_EQ(script->lastText(), "Не удалось загрузить отчет.");
    EXPECT_FALSE(QFile::exists(out));
}

// The dynamic symbol table decides, before anything is loaded: getform defined and exported.
TEST(ReportPluginFiles, OnlyADefinedGetformPasses)
{
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(ExportsGetform(bytes(QStringLiteral(REPORT_SAMPLE_PLUGIN))));
    EXPECT_TRUE(ExportsGetform(bytes(QStringLiteral(REPORT_THROWING_PLUGIN))));
    const QByteArray without = bytes(QStringLiteral(REPORT_NOGETFORM_PLUGIN));
    // An unreadable file gives an empty array, which ExportsGetform also rejects; without this
    // check the refusal below could pass for the wrong reason.
    ASSERT_FALSE(without.isEmpty());
    EXPECT_TRUE(without.contains("getform")) << "named, but only as a symbol it calls";
    EXPECT_FALSE(ExportsGetform(without));
    const QByteArray sample = bytes(QStringLiteral(REPORT_SAMPLE_PLUGIN));
    // The two cut copies start like a real library but lack the rest of it, so offsets read from
    // their header can point past the data and must be checked against its size.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not a library\n"), sample.left(64), sample.left(4096)})
        EXPECT_FALSE(ExportsGetform(bad)) << bad.size();
}

TEST_F(ReportPlugins, EmptyEditsPassZero)
{
    page->startDate->setDate(QDate(2024, 3, 1));
    page->endDate->setDate(QDate(2024, 3, 2));
    page->startHour->clear();
    page->startMinute->clear();
    page->tickAllPeople->click();
    page->onTickAllControllers();
    choose("[*] sample.rep");
    page->buildButton->click();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromLatin1(f.readAll()).split('\n');
    // Hour and minute left empty count as 00:00, so the start is the bare day number. value(4)
    // gives an empty string if the line is absent, which fails the comparison instead of indexing
    // out of range.
    EXPECT_NEAR(args.value(4).toDouble(), 45352, 1e-9);
}

TEST_F(ReportPlugins, RefusedFilesAndTheChecksFirst)
{
    // Each step cures only the fault just reported, which brings out the next message: dates, then
    // people, then controllers. The chosen plug-in is a working one, so the missing arguments file
    // at the end shows that these checks come before the call.
    page->startDate->setDate(QDate(2024, 3, 2));
    page->endDate->setDate(QDate(2024, 3, 1));
    choose("[*] sample.rep");
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Дата начала периода не должна быть больше даты окончания периода.");
    page->endDate->setDate(QDate(2024, 3, 3));
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны пользователи.");
    page->tickAllPeople->click();
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не выбраны контроллеры.");
    page->onTickAllControllers();
    for (const char* file : {"[*] nogetform.rep", "[*] text.rep"}) {
        script->clear();
        choose(QString::fromLatin1(file));
        page->buildButton->click();
        ASSERT_EQ(script->records().size(), 1u) << file;
        EXPECT_EQ(script->lastText(), "Не удалось загрузить отчет.");
        EXPECT_EQ(script->records().back().caption, "Ошибка");
    }
    EXPECT_FALSE(QFile::exists(out));
    // The file without getform was let go again.
    EXPECT_EQ(dlopen(QFile::encodeName(folder + "/nogetform.rep").constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(LoadReportPlugin(folder + "/missing.rep"), nullptr);
}

namespace {
// The plug-in copies this process holds: open descriptors, and mapped libraries.
std::pair<int, int> pluginCopies()
{
    int descriptors = 0;
    // QDir::System keeps links whose target is not an existing file, which a plain listing would
    // drop. The descriptor used for the listing is closed by the time the loop runs, so its
    // readlink fails and it is not counted.
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[256] = {};
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        // readlink adds no terminator. Reading one byte less than the zeroed buffer holds leaves a
        // final NUL for strstr.
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 && std::strstr(target, "vessar-report-plugin"))
            ++descriptors;
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Counts lines of the map, not libraries: one library usually takes several lines, so callers
    // can test for equal or more, but not for a fixed step.
    int mapped = 0;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray& line : maps.readAll().split('\n'))
            if (line.contains("vessar-report-plugin"))
                ++mapped;
    return {descriptors, mapped};
}
} // namespace

// A library whose getform passes the file check but yields no address once loaded: refused, and
// both the library and its copy are let go (no descriptor, no mapping left); the next plug-in,
// whose copy may get the same name, loads and runs.
TEST_F(ReportPlugins, ALibraryWithoutAnAddressForGetformIsLetGo)
{
    QFile::copy(QStringLiteral(REPORT_UNRESOLVED_PLUGIN), folder + "/unresolved.rep");
    {
        QFile f(QStringLiteral(REPORT_UNRESOLVED_PLUGIN));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(ExportsGetform(f.readAll())) << "the file check passes";
    }
    // Plug-ins kept resident by earlier tests in the same process may already be counted, so the
    // checks compare with this starting point and not with zero.
    const auto before = pluginCopies();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LoadReportPlugin(folder + "/unresolved.rep"), nullptr);
    EXPECT_EQ(pluginCopies(), before);

    // unresolved.rep was added after SetUp had filled the list, so the page must read the folder
    // again before the item can be chosen.
    page->OpenSection();
    page->startDate->setDate(QDate(2024, 3, 1));
    page->endDate->setDate(QDate(2024, 3, 2));
    page->tickAllPeople->click();
    page->onTickAllControllers();
    choose("[*] unresolved.rep");
    page->buildButton->click();
    EXPECT_EQ(script->lastText(), "Не удалось загрузить отчет.");
    EXPECT_EQ(pluginCopies(), before);
    // A new copy of the sample (its bytes changed, so not the library loaded before) loads.
    QFile sample(folder + "/sample.rep");
    ASSERT_TRUE(sample.open(QIODevice::Append));
    // The length is given because the text starts with a NUL, at which the overload without a
    // length would stop. Bytes after the end of the library change the file's content but not what
    // the loader maps.
    sample.write("\0tail", 5);
    sample.close();
    ASSERT_NE(LoadReportPlugin(folder + "/sample.rep"), nullptr);
    EXPECT_EQ(pluginCopies().first, before.first + 1) << "a plug-in taken keeps its copy";
    EXPECT_GT(pluginCopies().second, before.second) << "and stays mapped";
}
