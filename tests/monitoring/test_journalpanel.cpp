// The event journal panel: the search through the worker thread and the wait panel, the period
// messages and edits, the closing messages, the details of a row, the filter window, the column
// chooser and the hidden time edit.
#include "journalfixture.h"
#include "livefixture.h"

#include "monitoring/holderphotoreader.h"
#include "monitoring/journalrowdecoder.h"
#include "monitoring/ui/journalfilterdialog.h"
#include "monitoring/ui/journalpanel.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/filejob.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "support/childprogram.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vessar::monitoring;
using namespace journaltest;
using vessar::ui::MessageScript;

namespace {

class JournalPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vessar::session::OpenMainConnections(databases().mainParams(), databases().imageParams());
        vessar::session::state().setOperatorCredentials(QStringLiteral("admin"), QString());
        panel = std::make_unique<JournalPanel>();
        panel->resize(1200, 600);
        panel->show();
        panel->startDate->setDate(kDay);
        panel->endDate->setDate(kDay);
    }
    void TearDown() override
    {
        panel.reset();
        vessar::session::CloseMainConnections();
        vessar::session::state().workstation() = {};
    }

    // Runs the search and waits for its end (the worker thread's rows arrive through the loop).
    void search()
    {
        QSignalSpy done(panel.get(), &JournalPanel::searchFinished);
        panel->onShowEvents();
        if (panel->isSearching()) {
            ASSERT_TRUE(done.wait(60000));
        }
    }
    vessar::db::Session& db() { return vessar::session::pFIBDatabase1(); }

    std::unique_ptr<JournalPanel> panel;
    MessageScript script;
};

} // namespace

TEST_F(JournalPanelTest, PeriodMessagesEditsAndTheClosingMessage)
{
    panel->startHour->setText(QStringLiteral("09"));
    panel->endHour->setText(QStringLiteral("08"));
    search();
    EXPECT_EQ(script.lastText(), QStringLiteral("Дата начала периода не должна быть больше даты окончания периода."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(panel->grid->DataRowCount(), 0);

    // 10:05 to 10:05 is one minute; a one-digit hour is written back with its zero.
    script.clear();
    panel->startHour->setText(QStringLiteral("10"));
    panel->startMinute->setText(QStringLiteral("5"));
    panel->endHour->setText(QStringLiteral("10"));
    panel->endMinute->setText(QStringLiteral("05"));
    search();
    EXPECT_EQ(panel->startMinute->text(), QStringLiteral("05"));
    EXPECT_EQ(script.lastText(), QStringLiteral("Найдено 1 событие за выбранный период."));
    EXPECT_EQ(script.records().back().caption, QStringLiteral("Выполнено"));
    ASSERT_EQ(panel->grid->DataRowCount(), 1);
    EXPECT_EQ(panel->grid->Cells(kJcEventId, 1), QStringLiteral("6"));

    script.clear();
    panel->startHour->setText(QStringLiteral("7"));
    panel->startMinute->setText(QStringLiteral("0"));
    panel->endHour->setText(QStringLiteral("23"));
    panel->endMinute->setText(QStringLiteral("59"));
    search();
    EXPECT_EQ(panel->startHour->text(), QStringLiteral("07"));
    EXPECT_EQ(script.lastText(), QStringLiteral("За выбранный период найдено событий: 9"));
    EXPECT_EQ(panel->grid->Row(), 1);
    EXPECT_TRUE(panel->isEnabled());

    // Typing an hour above 23 keeps 23.
    panel->endHour->clear();
    QTest::keyClicks(panel->endHour, QStringLiteral("45"));
    EXPECT_EQ(panel->endHour->text(), QStringLiteral("23"));
}

TEST_F(JournalPanelTest, FilterWindowSetsTheFilterStateAndNarrowsTheSearch)
{
    JournalFilterDialog* dlg = panel->filterDialog();
    EXPECT_EQ(dlg->objectName(), QStringLiteral("Form177"));
    ASSERT_EQ(dlg->controllerList->count(), 2);
    EXPECT_EQ(dlg->eventKindBox->count(), 10);
    dlg->controllerList->item(0)->setCheckState(Qt::Unchecked); // "Вход" (name order)
    dlg->show();
    screenshot(dlg, QStringLiteral("Form177"));
    dlg->hide();
    QTimer::singleShot(0, dlg, &QDialog::accept);
    panel->onFilter();
    EXPECT_TRUE(panel->filterOn());
    search();
    EXPECT_EQ(script.lastText(), QStringLiteral("За выбранный период найдено событий: 2"));

    // Quick search: the first name containing the text is selected; none turns the edit red.
    dlg->quickSearchEdit->setText(QStringLiteral("клад"));
    dlg->onQuickSearchTimer();
    EXPECT_EQ(dlg->controllerList->currentRow(), 1);
    dlg->quickSearchEdit->setText(QStringLiteral("нет такого"));
    dlg->onQuickSearchTimer();
    EXPECT_EQ(dlg->quickSearchEdit->palette().color(QPalette::Base), QColor(0xFF, 0x80, 0x80));

    dlg->onClear();
    QTimer::singleShot(0, dlg, &QDialog::accept);
    panel->onFilter();
    EXPECT_FALSE(panel->filterOn());
    EXPECT_EQ(panel->filterButton->property("imageIndex").toInt(), 9);
}

TEST_F(JournalPanelTest, DetailsColumnsAndThePanelToggle)
{
    search();
    const int row = panel->grid->FindRow(kJcEventId, QStringLiteral("1"));
    ASSERT_GT(row, 0);
    panel->grid->SetRow(row);
    panel->onCellDoubleClicked(kJcTime, row); // time edit off: the panel opens
    EXPECT_EQ(panel->infoPanel->height(), kJournalInfoPanelHeight);
    EXPECT_TRUE(panel->infoButton->isChecked());
    EXPECT_EQ(panel->personLabel->text(), QStringLiteral("Иванов Иван Иванович [ключ: 1000001]"));
    EXPECT_EQ(panel->timeLabel->text(), QStringLiteral("05.03.2024 10:00:00"));
    EXPECT_TRUE(panel->photoArchiveButton->isEnabled());
    screenshot(panel.get(), QStringLiteral("journal"));

    panel->grid->SetRow(panel->grid->FindRow(kJcEventId, QStringLiteral("4")));
    panel->onDetails();
    EXPECT_EQ(panel->personLabel->text(), QStringLiteral("[ключ: 777]"));
    EXPECT_TRUE(panel->photoArchiveButton->isEnabled());
    panel->grid->SetRow(panel->grid->FindRow(kJcEventId, QStringLiteral("7")));
    panel->onDetails();
    EXPECT_FALSE(panel->photoArchiveButton->isEnabled()); // no frame for a lost link

    panel->onCellDoubleClicked(kJcEvent, row);
    EXPECT_EQ(panel->infoPanel->height(), 1);
    EXPECT_FALSE(panel->infoButton->isChecked());

    // The column chooser: "Ключ" hides its column, "Баланс" shows its one.
    auto item = [&](const QString& title) {
        for (QAction* a : panel->columnMenu->actions())
            if (a->text() == title)
                return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_TRUE(item(QStringLiteral("Ключ")));
    item(QStringLiteral("Ключ"))->trigger();
    EXPECT_TRUE(panel->grid->IsHiddenColumn(kJcKey));
    item(QStringLiteral("Баланс"))->trigger();
    EXPECT_FALSE(panel->grid->IsHiddenColumn(kJcBalance));
    EXPECT_TRUE(item(QStringLiteral("Баланс"))->isChecked());
}

TEST_F(JournalPanelTest, TimeEditChangesOneEventByIdAndJournalsOldAndNew)
{
    vessar::session::state().workstation().TimeCheatEnabled = true;
    search();
    // Event 9 is stored with milliseconds the grid does not show.
    const int row = panel->grid->FindRow(kJcEventId, QStringLiteral("9"));
    ASSERT_GT(row, 0);
    script.text(QStringLiteral("05.03.2024 09:30:00"));
    panel->onCellDoubleClicked(kJcTime, row);
    EXPECT_EQ(panel->grid->Cells(kJcTime, row), QStringLiteral("05.03.2024 09:30:00"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dt FROM fb_evn WHERE id=9")).toDateTime(),
              QDateTime(kDay, QTime(9, 30)));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_syl WHERE evnt=:t AND sync=1"),
                          {{"t", QStringLiteral("Timecheat (05.03.2024 09:00:00,Склад,Иванов Иван Иванович,"
                                                "05.03.2024 09:30:00)")}})
                  .toInt(),
              1);

    // Terminal and archive rows are refused before anything is asked, even where fb_evn holds an
    // event of the same id (the terminal's eid 1, and here an fb_evn row 100 at the archive row's
    // time): that event keeps its time and nothing is journalled.
    db().exec(QStringLiteral("INSERT INTO fb_evn (id, dt, dvs, evn, evnh, usr, ekey, ekeyh) "
                             "VALUES (100, '2024-03-05 11:00:00', '00003A000001', 3, 0, 1001, 1000001, '0')"));
    vessar::session::state().workstation().DahuaEventsExists = true;
    panel->ApplyWorkstation();
    panel->terminalItem->setChecked(true);
    panel->archiveItem->setChecked(true);
    search();
    auto rowOf = [&](const QString& id, const QString& source) {
        for (int r = 1; r < panel->grid->RowCount(); ++r)
            if (panel->grid->Cells(kJcEventId, r) == id && panel->grid->Cells(kJcSource, r) == source)
                return r;
        return -1;
    };
    const int journalCount = db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_syl")).toInt();
    const struct {
        const char* id;
        const char* source;
        const char* refusal;
        const char* keeps; // the fb_evn event of that id
    } refused[] = {{"1", "1", "Время событий терминалов не изменяется.", "2024-03-05 10:00:00"},
                   {"100", "2", "Время событий архивных таблиц не изменяется.", "2024-03-05 11:00:00"}};
    for (const auto& c : refused) {
        const int r = rowOf(QString::fromLatin1(c.id), QString::fromLatin1(c.source));
        ASSERT_GT(r, 0) << c.id;
        const QString shown = panel->grid->Cells(kJcTime, r);
        script.clear();
        panel->onCellDoubleClicked(kJcTime, r); // refused before the time is asked for
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.id;
        EXPECT_EQ(panel->grid->Cells(kJcTime, r), shown);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT dt FROM fb_evn WHERE id=:id"), {{"id", QString::fromLatin1(c.id)}}).toDateTime(),
                  QDateTime::fromString(QString::fromLatin1(c.keeps), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    db().exec(QStringLiteral("DELETE FROM fb_evn WHERE id=100"));

    // An event whose time another workstation changed after the search: refused, left as it is.
    db().exec(QStringLiteral("UPDATE fb_evn SET dt='2024-03-05 10:01:30' WHERE id=2"));
    const int second = rowOf(QStringLiteral("2"), QStringLiteral("0"));
    ASSERT_GT(second, 0);
    script.clear();
    script.text(QStringLiteral("05.03.2024 12:00:00"));
    panel->onCellDoubleClicked(kJcTime, second);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Событие не найдено")));
    EXPECT_EQ(panel->grid->Cells(kJcTime, second), QStringLiteral("05.03.2024 10:01:00"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dt FROM fb_evn WHERE id=2")).toDateTime(), QDateTime(kDay, QTime(10, 1, 30)));
    db().exec(QStringLiteral("UPDATE fb_evn SET dt='2024-03-05 10:01:00' WHERE id=2"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM fb_syl")).toInt(), journalCount); // nothing journalled

    // A text that is no time: a message, no change.
    const int first = rowOf(QStringLiteral("1"), QStringLiteral("0"));
    script.text(QStringLiteral("вчера"));
    panel->onCellDoubleClicked(kJcTime, first);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("Неверное значение времени")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dt FROM fb_evn WHERE id=1")).toDateTime(), QDateTime(kDay, QTime(10, 0)));

    // Put back for the other tests.
    db().exec(QStringLiteral("UPDATE fb_evn SET dt='2024-03-05 09:00:00.250' WHERE id=9"));
    db().exec(QStringLiteral("UPDATE fb_evn SET dt='2024-03-05 10:00:00' WHERE id=1"));
    db().exec(QStringLiteral("UPDATE fb_evn SET dt='2024-03-05 10:01:00' WHERE id=2"));
    db().exec(QStringLiteral("DELETE FROM fb_evn WHERE id=100"));
}

TEST_F(JournalPanelTest, ExportOffersXlsxAndAsksBeforeReplacing)
{
    search();
    QTemporaryDir dir;
    const QString name = dir.path() + "/journal";
    // The workbook is written on a worker; the panel waits for its end.
    const auto exported = [&] { return QTest::qWaitFor([&] { return !vessar::ui::FileJob::runningOf(panel.get()); }, 30000); };
    script.file(name);
    panel->onExport();
    ASSERT_TRUE(exported());
    ASSERT_TRUE(QFile::exists(name + ".xlsx"));
    const auto saveRecord = std::find_if(script.records().begin(), script.records().end(),
                                         [](const vessar::ui::MessageRecord& r) { return r.kind == "save"; });
    ASSERT_NE(saveRecord, script.records().end());
    // The rows as the sheet holds them: the workbook's own creation time may differ between two
    // exports, and with it the packed size.
    const auto sheetRows = [&] {
        const testsupport::ChildRun unzip =
            testsupport::RunChild(QStringLiteral("unzip"), {QStringLiteral("-p"), name + ".xlsx", QStringLiteral("xl/worksheets/sheet1.xml")});
        EXPECT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
        return unzip.output;
    };
    const QByteArray rows = sheetRows();
    ASSERT_TRUE(rows.contains("<row"));

    // The file exists: "No" keeps it as it was.
    QFile::resize(name + ".xlsx", 10);
    script.clear();
    script.file(name + ".xlsx");
    script.answer(vessar::ui::Button::No);
    panel->onExport();
    EXPECT_EQ(script.lastText(), QStringLiteral("Файл %1 уже существует\rЗаменить его?").arg(name + ".xlsx"));
    EXPECT_EQ(QFileInfo(name + ".xlsx").size(), 10);
    script.file(name + ".xlsx");
    script.answer(vessar::ui::Button::Yes);
    panel->onExport();
    ASSERT_TRUE(exported());
    EXPECT_EQ(sheetRows(), rows);
}

// The row's photo is read on a thread of its own connection: the person's photo arrives once
// read, a row without a holder shows the default picture, and of rows passed over quickly only
// the last one's photo is shown.
TEST_F(JournalPanelTest, TheRowPhotoIsReadOffTheWindowsThread)
{
    vessar::db::Session& image = vessar::session::pFIBDatabase2();
    image.exec(QStringLiteral("DELETE FROM uph WHERE userid IN (0, 1001)"));
    image.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (1001, :p)"), {{QStringLiteral("p"), livetest::jpeg(Qt::red)}});
    image.exec(QStringLiteral("INSERT INTO uph (userid, photo) VALUES (0, :p)"), {{QStringLiteral("p"), livetest::jpeg(Qt::blue)}});
    search();
    const int holder = panel->grid->FindRow(kJcEventId, QStringLiteral("1"));
    const int unknown = panel->grid->FindRow(kJcEventId, QStringLiteral("4"));
    ASSERT_GT(holder, 0);
    ASSERT_GT(unknown, 0);
    panel->grid->SetRow(holder);
    panel->onCellDoubleClicked(kJcTime, holder); // the details panel opens
    // The pictures are JPEG: red or blue, give or take the compression.
    auto shown = [&](Qt::GlobalColor colour) {
        const QColor c = panel->photoLabel->pixmap().toImage().pixelColor(10, 10);
        return colour == Qt::red ? c.red() > 200 && c.blue() < 60 : c.blue() > 200 && c.red() < 60;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->photoReader->busy(); }, 10000));
    EXPECT_TRUE(shown(Qt::red));

    QSignalSpy read(panel->photoReader, &HolderPhotoReader::photoRead);
    panel->grid->SetRow(holder);
    panel->onDetails();
    panel->grid->SetRow(unknown);
    panel->onDetails();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->photoReader->busy(); }, 10000));
    ASSERT_EQ(read.count(), 1);
    EXPECT_EQ(read.at(0).at(0).toLongLong(), 0);
    EXPECT_TRUE(shown(Qt::blue));
    image.exec(QStringLiteral("DELETE FROM uph WHERE userid IN (0, 1001)"));
}
