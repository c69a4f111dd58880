// The monitoring grid and the event reactions: the row, the 100-row cap, autoscroll, the column
// menu, the double-click copy, the holder's photo beside the grid and the hooks of the other
// reactions in their order.
#include "livefixture.h"

#include "monitoring/holderphotoreader.h"
#include "monitoring/ui/monitoringpanel.h"
#include "platform/ui/grid.h"
#include "platform/text/keynumbers.h"
#include "support/dblinkproxy.h"
#include "support/stallmeter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QSplitter>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace vessar::session;
using vessar::text::KeyToWiegandText;
using namespace vessar::monitoring;

namespace {

// Feeds raw event frames into a monitoring panel and checks what comes out: the grid row, the
// selection, the calls to the reaction hooks and the holder's photo. Rows and hooks are finished
// when reciveevent() returns, but photos are read in the background, so a check of the photo has
// to call settle() first. A photo is asked for only while the photo panel is wide enough to be
// shown, which widenPhotoPanel() arranges. Options, hooks and connections are shared by the
// process, and the panel is destroyed before that state is reset.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        livetest::openConnections();
        vessar::session::state().setOperatorType(1);
        panel = std::make_unique<MonitoringPanel>();
        panel->resize(1400, 500);
        panel->show();
        grid = panel->eventGrid;
    }
    void TearDown() override
    {
        panel.reset();
        livetest::resetState();
    }

    void widenPhotoPanel()
    {
        panel->setPhotoPanelWidth(200);
        // The new width reaches the widgets through the event loop; until then the panel may still
        // count as collapsed.
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel->photoPanelShown());
    }

    // The photo reads asked for so far have been answered.
    void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->photoReader->busy(); }, 10000)); }

    std::unique_ptr<MonitoringPanel> panel;
    // Points into the panel and must be set again whenever the panel is replaced.
    vessar::ui::StringGrid* grid = nullptr;
};

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

TEST_F(PanelTest, GridColumnsAndTheRowOfAnEvent)
{
    const QStringList titles{"Время", "Контроллер", "Пользователь", "Событие", "Считыватель", "Табельный №",
                             "Должность", "Подразделение", "Свойство #1", "Свойство #2", "Свойство #3", "Свойство #4",
                             "Баланс", "Адрес рассылки", "Ключ"};
    const int widths[] = {120, 180, 190, 270, 327, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
    ASSERT_EQ(grid->ColCount(), 15);
    // The header is row 0 and counts as a row, so an empty grid has one row and the first event
    // lands in row 1.
    EXPECT_EQ(grid->RowCount(), 1);
    for (int c = 0; c < 15; ++c) {
        EXPECT_EQ(grid->Header(c), titles.at(c));
        // Five columns are shown at first; the ten from the personnel number on start hidden but
        // are filled all the same, as the row check below shows.
        EXPECT_EQ(grid->IsHiddenColumn(c), c >= 5) << c;
        if (c == 0) { // at least wide enough for the whole time
            EXPECT_GE(grid->ColWidths(c), widths[c]);
        } else if (c < 4) { // the last shown column is stretched
            EXPECT_EQ(grid->ColWidths(c), widths[c]) << c;
        }
    }
    // A width of 1 is the collapsed photo panel.
    EXPECT_EQ(panel->photoPanel->width(), 1);
    EXPECT_FALSE(panel->photoPanelShown());
    EXPECT_TRUE(panel->autoscrollButton->isChecked());
    EXPECT_EQ(panel->monitoringButton->toolTip(), QStringLiteral("Запустить мониторинг"));
    EXPECT_EQ(panel->monitoringButton->property("imageIndex").toInt(), 7);

    panel->reciveevent(livetest::frame(livetest::kTurnstileB, 0, 5, livetest::kPhotoKey));
    ASSERT_EQ(grid->RowCount(), 2);
    // Decodes the same qualifier and code as the frame, 00 and 05 at reader 2, to get the expected
    // event and reader texts. The literals after the row check keep this from merely comparing the
    // decoder with itself.
    const DecodedEvent d = DecodeEventText(QStringLiteral("00"), QStringLiteral("05"), 2, QString());
    EXPECT_EQ(grid->RowCells(1),
              (QStringList{"06.05.2024 10:11:12", "Турникет Б", "Фотографов Пётр Ильич", d.text, d.readerText, "T-2000001",
                           "Генеральный директор", "ИТ-отдел", "с1", "с2", "с3", "с4", "12,5", "ул. Ленина, 1", "2000001"}));
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("проход"));
    EXPECT_EQ(grid->Cells(4, 1), QStringLiteral("вход")); // reader 2 is the entry of this controller
}

TEST_F(PanelTest, KeylessEventsAndTheKeyColumnFollowTheOptions)
{
    // A reference to the shared options: a change takes effect with the next event, while rows
    // already in the grid stay as they were.
    auto& s = vessar::session::state().workstation();
    const QString breakIn = livetest::frame(livetest::kMainEntrance, 0, 1, QString());
    panel->reciveevent(breakIn);
    EXPECT_EQ(grid->Cells(2, 1), QString());
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("ВЗЛОМ"));
    EXPECT_EQ(grid->Cells(14, 1), QString());
    s.NullKeyColumn = true;
    panel->reciveevent(breakIn);
    // With the option on, an event without a key shows a zero key in place of the empty user.
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("[ключ=0]"));
    s.WiegandKeyView = true;
    panel->reciveevent(breakIn);
    // The Wiegand view has no text for a missing key, so the brackets stay empty where the plain
    // view shows 0.
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("[ключ=]"));
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey));
    EXPECT_EQ(grid->Cells(14, 4), KeyToWiegandText(livetest::kSokolovKey));
    // The literal fixes the format itself; the line above only shows that the column uses the
    // common conversion.
    EXPECT_EQ(grid->Cells(14, 4), QStringLiteral("015-16961"));
}

TEST_F(PanelTest, GridKeepsTheLast99EventsAndAutoscrollSelectsTheNewest)
{
    // Event number i is stamped i seconds after midnight, so the time column tells which event a
    // row holds: number 100 reads 0:01:40.
    auto feed = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey, i,
                                               QDateTime(QDate(2024, 5, 6), QTime(0, 0)).addSecs(i)));
        QCoreApplication::processEvents(); // the window's turn: painted with the newest row selected
    };
    feed(1, 99);
    // 99 events and the header make 100 rows, the cap. The next event pushes out the one stamped
    // 0:00:01.
    EXPECT_EQ(grid->RowCount(), 100);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("06.05.2024 0:00:01"));
    EXPECT_EQ(grid->Row(), 99);
    feed(100, 100);
    EXPECT_EQ(grid->RowCount(), 100); // the oldest went
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("06.05.2024 0:00:02"));
    EXPECT_EQ(grid->Cells(0, 99), QStringLiteral("06.05.2024 0:01:40"));
    EXPECT_EQ(grid->Row(), 99);

    // Autoscroll off: rows are appended without moving the selection to them.
    panel->autoscrollButton->setChecked(false);
    // Rows 1 to 99 now hold events 2 to 100, so row 10 is event 11.
    grid->SetRow(10);
    const QString selected = grid->Cells(0, 10);
    feed(101, 105);
    EXPECT_EQ(grid->RowCount(), 100);
    // Five more events push five out at the top, and rows 1 to 99 hold events 7 to 105. Event 11
    // has moved up to row 5, and the selection must have moved with it; staying on row 10 would
    // select another event.
    ASSERT_GE(grid->Row(), 1);
    EXPECT_EQ(grid->Cells(0, grid->Row()), selected);
    // Turned on again: the newest row is selected at once.
    panel->autoscrollButton->click();
    EXPECT_TRUE(panel->autoscrollButton->isChecked());
    EXPECT_EQ(grid->Row(), 99);
}

TEST_F(PanelTest, ColumnMenuAndDoubleClickCopy)
{
    QStringList order;
    for (QAction* a : panel->columnMenu->actions())
        order << a->text() + QLatin1Char('=') + QString::number(a->data().toInt()) + (a->isChecked() ? "+" : "-");
    EXPECT_EQ(order, (QStringList{"Время=0+", "Контроллер=1+", "Событие=3+", "Считыватель=4+", "Пользователь=2+",
                                  "Табельный №=5-", "Должность=6-", "Подразделение=7-", "Свойство #1=8-",
                                  "Свойство #2=9-", "Свойство #3=10-", "Свойство #4=11-", "Баланс=12-",
                                  "Адрес рассылки=13-", "Ключ=14-"}));
    // One call turns a column over: the hidden key column appears here and the loop below hides it
    // again with columns 1 to 4.
    panel->onColumnMenuItem(14);
    EXPECT_FALSE(grid->IsHiddenColumn(14));
    for (int c : {1, 2, 3, 4, 14})
        panel->onColumnMenuItem(c);
    EXPECT_EQ(grid->VisibleColumns(), QList<int>{0});
    panel->onColumnMenuItem(0); // the last shown column stays
    EXPECT_EQ(grid->VisibleColumns(), QList<int>{0});
    // The refused click must leave the tick on as well, so that menu and grid still agree.
    EXPECT_TRUE(panel->columnMenu->actions().at(0)->isChecked());
    EXPECT_FALSE(panel->columnMenu->actions().at(1)->isChecked());

    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The row comes first, then the column. The clipboard was given a known text beforehand, so
    // leaving it alone can be told from copying an empty cell.
    panel->onCellDoubleClicked(0, 1); // header row: nothing
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Column 2 was hidden above, yet its cell is the one copied.
    panel->onCellDoubleClicked(1, 2); // hidden columns are copied too
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Соколов Андрей Викторович"));
}

TEST_F(PanelTest, ReactionsAreCalledInTheirOrderWithTheirData)
{
    QStringList trace;
    MonitoringHooks& h = monitoringHooks();
    // The hooks write into one common list, so it records the order of the calls as well as their
    // arguments.
    h.playSound = [&](EventSound s) { trace << "sound " + EventSoundName(s); };
    h.showliniaalarm = [&](const QString& dvs, int reader, int kind) {
        trace << QStringLiteral("camera %1 %2 %3").arg(dvs).arg(reader).arg(kind);
    };
    h.photoMonitor = [&](const PhotoMonitorEvent& e) {
        trace << "photomonitor " + e.dvs + " " + e.card.id + " " + e.qualifier + e.code + (e.refusal ? " refusal " : " ")
                     + e.readerText + " " + e.timeText;
    };
    h.subDeviceIcons = [&](const QString& dvs, const SubIconStates& states) {
        QString s = "icons " + dvs;
        for (const auto& [n, on] : states)
            s += QStringLiteral(" %1%2").arg(n).arg(on ? "+" : "-");
        trace << s;
    };
    h.planHint = [&](const QString& dvs, const QString& text, const QColor& c) {
        trace << "hint " + dvs + " " + text + " " + c.name();
    };

    // A known key with code 03 runs through sound, camera, photo monitor and plan hint, in that
    // order.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kSokolovKey));
    EXPECT_EQ(trace, (QStringList{"sound pass", "camera 00003A1B2C01 1 2",
                                  "photomonitor 00003A1B2C01 1700000000001 0003 вход 06.05.2024 10:11:12",
                                  "hint 00003A1B2C01 Соколов Андрей Викторович #9ef10b"}));
    trace.clear();
    // For an unknown key the card id is empty, which leaves two spaces before 0202. The event is
    // marked as a refusal, and the hint shows the key in place of a name.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 2, 2, livetest::kFreeKey));
    EXPECT_EQ(trace, (QStringList{"sound unknown", "camera 00003A1B2C01 1 8",
                                  "photomonitor 00003A1B2C01  0202 refusal вход 06.05.2024 10:11:12",
                                  "hint 00003A1B2C01 [ключ=1000041] #f7866f"}));
    trace.clear();
    // Without a key the photo monitor is left out, while sound, camera and hint still come.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 1, QString())); // break-in, no key
    EXPECT_EQ(trace, (QStringList{"sound alarm", "camera 00003A1B2C01 0 0", "hint 00003A1B2C01 ВЗЛОМ #fd514d"}));
    trace.clear();
    // E1 carries the states of sub-devices 1 to 8 as bits, lowest first: 0x81 has bits 0 and 7
    // set, so 1 and 8 are on. E3 with 00 switches all sixteen off. Neither event calls sound,
    // camera or photo monitor, so two events leave four entries.
    panel->reciveevent(livetest::frame(livetest::kStore, 0xE1, 0x81, QString()));
    panel->reciveevent(livetest::frame(livetest::kStore, 0xE3, 0x00, QString()));
    ASSERT_EQ(trace.size(), 4);
    EXPECT_EQ(trace.at(0), QStringLiteral("icons 00003C1B2C03 1+ 2- 3- 4- 5- 6- 7- 8+"));
    EXPECT_EQ(trace.at(1).left(22), QStringLiteral("hint 00003C1B2C03 ПК#1"));
    EXPECT_TRUE(trace.at(1).endsWith(QStringLiteral("#cdd6d1")));
    EXPECT_EQ(trace.at(2), QStringLiteral("icons 00003C1B2C03 1- 2- 3- 4- 5- 6- 7- 8- 9- 10- 11- 12- 13- 14- 15- 16-"));

    // A dropped event leaves no trace at all.
    trace.clear();
    const int rows = grid->RowCount();
    panel->reciveevent(livetest::frame(livetest::kUnknownController, 0, 3, livetest::kSokolovKey));
    EXPECT_TRUE(trace.isEmpty());
    EXPECT_EQ(grid->RowCount(), rows);

    // E2 covers sub-devices 9 to 16: 03 sets the two lowest bits, which are 9 and 10.
    EXPECT_EQ(SubDeviceIconStates(QStringLiteral("E2"), QStringLiteral("03")),
              (SubIconStates{{9, true}, {10, true}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}, {16, false}}));
    // E1 with no bit set and E3 with a code other than 00 yield no icon states.
    EXPECT_TRUE(SubDeviceIconStates(QStringLiteral("E1"), QStringLiteral("00")).isEmpty());
    EXPECT_TRUE(SubDeviceIconStates(QStringLiteral("E3"), QStringLiteral("01")).isEmpty());
    (void)rgb;
}

TEST_F(PanelTest, HolderPhotoIsReadWhenThePersonChangesAndFallsBackToTheDefaultPicture)
{
    // Counts finished reads, which tells a photo that was not read from one read again with the
    // same result.
    QSignalSpy read(panel->photoReader, &HolderPhotoReader::photoRead);
    // Collapsed panel: no photo asked for.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kPhotoKey));
    settle();
    EXPECT_EQ(read.count(), 0);
    EXPECT_TRUE(panel->photoView->picture().isNull());

    // Widening comes after the first event; the next event with the same key must now fetch the
    // photo that was not asked for while the panel was collapsed.
    widenPhotoPanel();
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kPhotoKey));
    settle();
    EXPECT_EQ(panel->photoView->shownId(), livetest::kPhotoPerson);
    // The stored photo is a plain blue picture. JPEG does not keep colours exactly, so a threshold
    // is tested and not an equal value.
    EXPECT_EQ(panel->photoView->picture().pixelColor(5, 5).blue() > 150, true);

    // The same person again: the photo is not read again (a changed photo is not seen).
    vessar::db::Session g;
    // A session of its own changes the stored photo behind the panel's back; blue on the screen
    // then means the picture shown before, red a fresh read.
    g.open(livetest::liveDatabases().imageParams());
    g.exec(QStringLiteral("UPDATE uph SET photo=:p WHERE userid=1800000000001"), {{"p", livetest::jpeg(Qt::red)}});
    read.clear();
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 5, livetest::kPhotoKey));
    settle();
    EXPECT_EQ(read.count(), 0);
    EXPECT_GT(panel->photoView->picture().pixelColor(5, 5).blue(), 150);

    // A holder without a photo, a key without a holder: the default picture.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kNoPhotoKey));
    settle();
    // The id 0 marks the default picture and differs from the empty id of a cleared view.
    EXPECT_EQ(panel->photoView->shownId(), QStringLiteral("0"));
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 2, 2, livetest::kFreeKey));
    settle();
    EXPECT_EQ(panel->photoView->shownId(), QStringLiteral("0"));
    // The person again after another: read again, now the changed photo.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kPhotoKey));
    settle();
    EXPECT_EQ(panel->photoView->shownId(), livetest::kPhotoPerson);
    EXPECT_GT(panel->photoView->picture().pixelColor(5, 5).red(), 150);
    // Puts the blue photo back, since the database is shared with the tests that look for blue.
    g.exec(QStringLiteral("UPDATE uph SET photo=:p WHERE userid=1800000000001"), {{"p", livetest::jpeg(QColor(30, 90, 200))}});

    // An event without a key empties the view, and a photo read meanwhile is not shown after it.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kNoPhotoKey));
    // Sent without settle() in between, so the previous holder's read may still be under way when
    // the view is emptied. An answer arriving late must not fill it again.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 8, QString()));
    settle();
    EXPECT_TRUE(panel->photoView->picture().isNull());
    EXPECT_TRUE(panel->photoView->shownId().isEmpty());
}

TEST_F(PanelTest, PhotoFailuresNeverCostTheEventItsOtherReactions)
{
    widenPhotoPanel();
    QStringList trace;
    // Replaces two of the hooks to show that neither depends on the photo being readable.
    monitoringHooks().photoMonitor = [&](const PhotoMonitorEvent& e) { trace << "photomonitor " + e.card.lname; };
    monitoringHooks().planHint = [&](const QString&, const QString& text, const QColor&) { trace << "hint " + text; };

    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kPhotoKey));
    settle();
    // A real photo has to be on view first; otherwise the default picture below would not prove
    // that the previous person was removed.
    ASSERT_EQ(panel->photoView->shownId(), livetest::kPhotoPerson);
    trace.clear();

    // A stored photo that is not a picture: the default picture instead of the previous person.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kBrokenPhotoKey));
    settle();
    EXPECT_EQ(panel->photoView->shownId(), QStringLiteral("0"));
    // Both reactions carry the new holder although the stored photo could not be shown.
    EXPECT_EQ(trace, (QStringList{"photomonitor Битофотов", "hint Битофотов Пётр Ильич"}));
    EXPECT_EQ(grid->Cells(2, grid->RowCount() - 1), QStringLiteral("Битофотов Пётр Ильич"));
}

// With the image database silent, an event's row and reactions come at once and its photo once
// the database answers: timers and further events go on meanwhile, and the photo shown is the
// one of the last event.
TEST_F(PanelTest, ASilentImageDatabaseHoldsOnlyThePhoto)
{
    testsupport::DbLinkProxy proxy;
    // The panel's photo reader connects through the relay; the window's and the event side's own
    // connections do not.
    OpenMainConnections(proxy.through(livetest::liveDatabases().mainParams()),
                        proxy.through(livetest::liveDatabases().imageParams()));
    // The fixture's first panel is destroyed by this assignment, so the grid pointer is stale
    // until it is set again below.
    panel = std::make_unique<MonitoringPanel>();
    panel->resize(1400, 500);
    panel->show();
    grid = panel->eventGrid;
    widenPhotoPanel();
    // One complete read makes the reader open its connection through the relay now, before the
    // direct connections return.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kNoPhotoKey));
    settle();
    ASSERT_EQ(panel->photoView->shownId(), QStringLiteral("0"));
    // The shared connections are closed and opened again directly. From here the relay can hold up
    // only what the panel's reader asks for.
    CloseEventsDB();
    CloseEventsGDB();
    livetest::openConnections();
    QStringList trace;
    monitoringHooks().planHint = [&](const QString&, const QString& text, const QColor&) { trace << text; };

    proxy.holdFor(1500);
    const int rows = grid->RowCount();
    testsupport::StallMeter meter;
    meter.start();
    // The row must be there as soon as the call returns, while the photo read is still waiting on
    // the relay.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kPhotoKey));
    EXPECT_EQ(grid->RowCount(), rows + 1);
    EXPECT_TRUE(panel->photoReader->busy());
    // 300 ms is well inside the 1500 ms hold. The wait runs the event loop, so the meter's ticks
    // show that timers went on although the read had no answer.
    QTest::qWait(300);
    EXPECT_TRUE(panel->photoReader->busy()); // still held
    EXPECT_GT(meter.ticks(), 0);
    // Two more events arrive during the hold. The last one is the photo holder again, so the
    // broken photo asked for in between must not be what stays on view.
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kBrokenPhotoKey));
    panel->reciveevent(livetest::frame(livetest::kMainEntrance, 0, 3, livetest::kPhotoKey));
    EXPECT_EQ(grid->RowCount(), rows + 3);
    EXPECT_EQ(trace, (QStringList{"Фотографов Пётр Ильич", "Битофотов Пётр Ильич", "Фотографов Пётр Ильич"}));
    meter.stop();
    // The measured times are printed for information; the test sets no limit on them.
    std::printf("live monitoring, three events with the image database silent for 1.5 s: %s\n", qPrintable(meter.line()));
    settle();
    EXPECT_EQ(panel->photoView->shownId(), livetest::kPhotoPerson);
    EXPECT_GT(panel->photoView->picture().pixelColor(5, 5).blue(), 150);
    // The relay and the trace list are locals of this test, and the panel would outlive them until
    // TearDown(), so it is destroyed here first.
    panel.reset();
}
