// The photo monitor: the cell grid per count, binding and freeing cells, the controller menu's
// rules, and what an event does to a cell (photo, timer, bands, "Время внутри"), reached through
// the monitoring hook the module installs.
#include "integration/photomonitor.h"
#include "integration/ui/integrationregister.h"
#include "integration/ui/photocell.h"
#include "integration/ui/photomonitorwindow.h"
#include "mainwindow/mainwindowcreation.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringhooks.h"
#include "platform/dialogs/messages.h"
#include "integrationsuite.h"
#include "monitoring/livefixture.h"
#include "support/dblinkproxy.h"
#include "support/stallmeter.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vessar::integration;
using vessar::monitoring::PhotoMonitorEvent;

namespace {

TEST(PhotoMonitorGrid, CellsPerCount)
{
    const struct {
        int count;
        int cols, rows;
        QRect last;
        QSize area;
    } cases[] = {
        {1, 1, 1, QRect(-1, 0, 200, 267), QSize(200, 267)},
        {2, 2, 1, QRect(200, 0, 200, 267), QSize(401, 267)},
        {4, 4, 1, QRect(602, 0, 200, 267), QSize(803, 267)},
        {8, 4, 2, QRect(602, 268, 200, 267), QSize(803, 534)},
        {15, 5, 3, QRect(803, 535, 200, 267), QSize(1003, 801)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellGridFor(c.count).cols, c.cols) << c.count;
        EXPECT_EQ(CellGridFor(c.count).rows, c.rows) << c.count;
        EXPECT_EQ(CellRect(c.count - 1, c.count), c.last) << c.count;
        EXPECT_EQ(CellAreaSize(c.count), c.area) << c.count;
    }
    EXPECT_EQ(PhotoMonitorSeconds(QStringLiteral("45")), 45);
    EXPECT_EQ(PhotoMonitorSeconds(QStringLiteral("abc")), 600);
    EXPECT_EQ(PhotoMonitorSeconds(QString()), 600);
    EXPECT_EQ(TimeInsideText(7507), QStringLiteral("125:07"));
    EXPECT_EQ(TimeInsideText(std::nullopt), QStringLiteral("-"));
}

const QString kDoor = QStringLiteral("00003C1B2C03");
const QString kGate = QStringLiteral("00003B0A0A01");
const QString kBoard = QStringLiteral("00003C000009"); // vtype 9
const QString kPerson = QStringLiteral("1700000001001");
const QString kOther = QStringLiteral("1700000001002");

using livetest::jpeg;

class PhotoMonitorSuite : public integrationtest::IntegrationSuite {
protected:
    void SetUp() override
    {
        OpenSession({"FB_DVS", "FB_EVN"});
        vessar::mainwindow::EnsureDeviceTreeTable(Db());
        vessar::session::DbExec(vessar::session::pFIBDatabase2(), QStringLiteral("DELETE FROM uph"));
        for (const auto& [id, name, vtype, vor] : {std::tuple{kDoor, "Дверь", 0, 1}, {kGate, "Ворота", 0, 2}, {kBoard, "Щит", 9, 1}})
            Exec(QStringLiteral("INSERT INTO fb_dvs (id,name,vtype,vor) VALUES (:id,:n,:t,:v)"),
                 {{QStringLiteral("id"), id}, {QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("t"), vtype},
                  {QStringLiteral("v"), vor}});
    }
    static void photo(qint64 user, const QByteArray& bytes)
    {
        vessar::session::DbExec(vessar::session::pFIBDatabase2(), QStringLiteral("INSERT INTO uph (userid,photo) VALUES (:u,:p)"),
                                {{QStringLiteral("u"), user}, {QStringLiteral("p"), bytes}});
    }
    static PhotoMonitorEvent event(const QString& person, const QString& name, bool pht, bool refusal = false,
                                   const QString& reader = QStringLiteral("вход"), const QString& code = QStringLiteral("03"))
    {
        PhotoMonitorEvent ev;
        ev.card.id = person;
        ev.card.lname = name;
        ev.card.fname = QStringLiteral("Анна");
        ev.card.tabnum = QStringLiteral("77");
        ev.card.pht = pht;
        ev.code = code;
        ev.qualifier = QStringLiteral("00");
        ev.dvs = kDoor;
        ev.refusal = refusal;
        ev.readerText = reader;
        ev.timeText = QStringLiteral("14.12.2026 10:00:00");
        return ev;
    }
    // The window of four cells, the door's and the gate's bound, opened through the monitoring hook
    // with its database connections made through `proxy` (the window's own threads connect
    // through it; the other connections of the session are opened directly again by the case).
    // `before` runs on the window before it opens; nullptr when it does not open.
    static PhotoMonitorWindow* openThrough(testsupport::DbLinkProxy& proxy,
                                           const std::function<void(PhotoMonitorWindow*)>& before = {})
    {
        vessar::session::OpenMainConnections(proxy.through(s_dbs->mainParams()), proxy.through(s_dbs->imageParams()));
        RegisterPhotoMonitorHooks();
        PhotoMonitorWindow* w = PhotoMonitor();
        w->rebuildCells(4);
        w->bindCell(0, kDoor, QStringLiteral("Дверь"));
        w->bindCell(1, kGate, QStringLiteral("Ворота"));
        if (before)
            before(w);
        if (vessar::monitoring::monitoringControlHooks().openPhotoMonitor())
            return w;
        ADD_FAILURE() << "the photo monitor did not open";
        delete w;
        return nullptr;
    }
    // An event of Орлов (no photo) at the gate.
    static PhotoMonitorEvent atGate()
    {
        PhotoMonitorEvent ev = event(kOther, QStringLiteral("Орлов"), false);
        ev.dvs = kGate;
        return ev;
    }
};

TEST_F(PhotoMonitorSuite, BindFreeAndMenuRules)
{
    PhotoMonitorWindow w;
    w.rebuildCells(4);
    ASSERT_EQ(w.cellCount(), 4);
    EXPECT_EQ(w.minimumSize().width(), 803);
    w.bindCell(0, kDoor, QStringLiteral("Дверь (00:00:3C:1B:2C:03)"));
    w.bindCell(2, kDoor, QStringLiteral("Дверь (00:00:3C:1B:2C:03)")); // bound already: ignored
    EXPECT_EQ(w.cell(0)->boundId(), kDoor);
    EXPECT_EQ(w.cell(0)->panelColour(), kBoundColour);
    EXPECT_EQ(w.cell(2)->boundId(), QString());
    EXPECT_EQ(w.cell(2)->caption(), QStringLiteral("Не выбран"));
    EXPECT_EQ(w.boundList(), QLatin1Char('[') + kDoor + QLatin1Char(']'));
    EXPECT_EQ(w.cellForController(kDoor), 0);

    // The menu: the bound controller and the control board disabled; a controller outside the
    // operator's list not offered.
    vessar::session::state().workstation().AllowedDevices = kDoor + QLatin1Char(',') + kBoard + QLatin1Char(',');
    QVector<CellMenuItem> items = w.controllerMenuItems(QString());
    ASSERT_EQ(items.size(), 2);
    for (const CellMenuItem& it : items)
        EXPECT_FALSE(it.enabled) << it.caption.toStdString();
    EXPECT_EQ(items[0].caption, QStringLiteral("Дверь (00:00:3C:1B:2C:03)"));
    vessar::session::state().workstation().AllowedDevices.clear();
    w.freeCell(0);
    EXPECT_EQ(w.boundList(), QString());
    EXPECT_EQ(w.cell(0)->panelColour(), kUnboundColour);
    items = w.controllerMenuItems(QString());
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1].enabled); // "Дверь" (by name: Ворота, Дверь, Щит)
    EXPECT_FALSE(items[2].enabled);

    // Moving a cell to another controller frees the first; a new count unbinds everything.
    w.bindCell(1, kDoor, QStringLiteral("Дверь"));
    w.bindCell(1, kGate, QStringLiteral("Ворота"));
    EXPECT_EQ(w.boundList(), QLatin1Char('[') + kGate + QLatin1Char(']'));
    w.rebuildCells(8);
    EXPECT_EQ(w.cellCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(w.cell(i)->boundId().isEmpty());
    EXPECT_TRUE(w.boundList().isEmpty());
    EXPECT_EQ(w.layoutState().cellChoice, 3);
}

TEST_F(PhotoMonitorSuite, EventsThroughTheHook)
{
    photo(0, jpeg(Qt::green));
    photo(kPerson.toLongLong(), jpeg(Qt::red));
    photo(kOther.toLongLong(), QByteArray("not a picture"));
    RegisterPhotoMonitorHooks();
    PhotoMonitorWindow* w = PhotoMonitor();
    w->rebuildCells(4);
    w->bindCell(1, kDoor, QStringLiteral("Дверь (00:00:3C:1B:2C:03)"));
    ASSERT_TRUE(vessar::monitoring::monitoringControlHooks().openPhotoMonitor());
    // The photos and the last entries are read on the window's threads: their answers are awaited.
    auto& photoHook = vessar::monitoring::monitoringHooks().photoMonitor;
    auto hook = [&](const PhotoMonitorEvent& e) {
        photoHook(e);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->photosReading() == 0 && w->entriesReading() == 0; }, 10000));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->photosReading() == 0; }, 10000));
    EXPECT_TRUE(w->hasDefaultPicture());
    PhotoCell* cell = w->cell(1);

    w->setExtraLine(ExtraTabnum);
    hook(event(kPerson, QStringLiteral("Ларина"), true, true));
    EXPECT_EQ(cell->shownPerson(), kPerson);
    EXPECT_TRUE(cell->photoShown());
    EXPECT_EQ(QColor(cell->photo().pixel(4, 4)).red() > 200, true);
    EXPECT_TRUE(cell->refusalBand());
    EXPECT_EQ(cell->bottomText(), QStringLiteral("[14.12.2026 10:00:00] вход\r\nЛарина Анна"));
    EXPECT_EQ(cell->topText(), QStringLiteral("77"));
    EXPECT_TRUE(cell->timer()->isActive());
    EXPECT_EQ(cell->timer()->interval(), 600 * 1000);

    // The same person again: no new read, no new clearing time; the band turns white.
    cell->timer()->stop();
    vessar::session::DbExec(vessar::session::pFIBDatabase2(), QStringLiteral("DELETE FROM uph WHERE userid=:u"),
                            {{QStringLiteral("u"), kPerson.toLongLong()}});
    hook(event(kPerson, QStringLiteral("Ларина"), true, false));
    EXPECT_FALSE(cell->refusalBand());
    EXPECT_FALSE(cell->timer()->isActive());
    EXPECT_GT(QColor(cell->photo().pixel(4, 4)).red(), 200); // not read again

    // A photo that cannot be read: the default picture and the new person's name, never the old.
    hook(event(kOther, QStringLiteral("Орлов"), true));
    EXPECT_EQ(cell->shownPerson(), kOther);
    EXPECT_TRUE(cell->bottomText().contains(QStringLiteral("Орлов")));
    EXPECT_GT(QColor(cell->photo().pixel(4, 4)).green(), 200);
    EXPECT_TRUE(cell->timer()->isActive());

    // Events of unbound controllers and without a holder change nothing.
    PhotoMonitorEvent elsewhere = event(kPerson, QStringLiteral("Ларина"), true);
    elsewhere.dvs = kGate;
    hook(elsewhere);
    hook(event(QString(), QString(), false));
    EXPECT_EQ(cell->shownPerson(), kOther);

    // The clearing timer empties the cell and keeps its binding.
    w->onCellTimer(1);
    EXPECT_FALSE(cell->photoShown());
    EXPECT_EQ(cell->shownPerson(), QStringLiteral("none"));
    EXPECT_TRUE(cell->bottomText().isEmpty());
    EXPECT_EQ(cell->boundId(), kDoor);

    // "Время внутри": exit 2 h 5 min 7 s after the last entry; none gives "-"; an entry leaves it.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0, 0));
    w->SetClock([now] { return now; });
    w->setExtraLine(ExtraTimeInside);
    hook(event(kPerson, QStringLiteral("Ларина"), false, false, QStringLiteral("выход"), QStringLiteral("03")));
    EXPECT_EQ(cell->topText(), QStringLiteral("-"));
    Exec(QStringLiteral("INSERT INTO fb_evn (id,dt,dvs,evn,evnh,usr) VALUES (1,:dt,:d,3,0,:u)"),
         {{QStringLiteral("dt"), now.addSecs(-7507)}, {QStringLiteral("d"), kDoor}, {QStringLiteral("u"), kPerson.toLongLong()}});
    hook(event(kPerson, QStringLiteral("Ларина"), false, false, QStringLiteral("выход"), QStringLiteral("05")));
    EXPECT_EQ(cell->topText(), QStringLiteral("125:07"));
    hook(event(kPerson, QStringLiteral("Ларина"), false, false, QStringLiteral("вход"), QStringLiteral("03")));
    EXPECT_EQ(cell->topText(), QStringLiteral("125:07"));

    // The saved layout names the bound cells; the font dialog goes through the message seam.
    EXPECT_EQ(vessar::monitoring::monitoringControlHooks().photoMonitorState()->cells[1], kDoor);
    vessar::ui::MessageScript script;
    QFont big = w->font();
    big.setPointSize(22);
    script.font({big, Qt::blue});
    w->onChooseFont();
    EXPECT_FALSE(w->autoFont());
    EXPECT_EQ(cell->bandFont().pointSize(), 22);
    w->onAutoFont();
    EXPECT_TRUE(w->autoFont());
    w->hide();
    EXPECT_FALSE(vessar::monitoring::monitoringControlHooks().photoMonitorState().has_value());
    delete w;
}

// With the image database silent, an event shows its person's name and bands in the cell at once
// and the photo once the database answers; timers and further events in other cells go on
// meanwhile, and each cell gets its own person's photo.
TEST_F(PhotoMonitorSuite, ASilentImageDatabaseHoldsOnlyThePhotos)
{
    photo(0, jpeg(Qt::green));
    photo(kPerson.toLongLong(), jpeg(Qt::red));
    testsupport::DbLinkProxy proxy;
    // The window's photo thread connects through the relay; the other connections do not.
    PhotoMonitorWindow* w = openThrough(proxy);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->photosReading() == 0; }, 10000));
    ASSERT_TRUE(w->hasDefaultPicture());
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());
    auto& hook = vessar::monitoring::monitoringHooks().photoMonitor;

    proxy.holdFor(1500);
    testsupport::StallMeter meter;
    meter.start();
    hook(event(kPerson, QStringLiteral("Ларина"), true));
    hook(atGate());
    EXPECT_EQ(w->cell(0)->shownPerson(), kPerson);
    EXPECT_TRUE(w->cell(0)->bottomText().contains(QStringLiteral("Ларина")));
    EXPECT_EQ(w->cell(1)->shownPerson(), kOther);
    EXPECT_EQ(w->photosReading(), 2);
    QTest::qWait(300);
    EXPECT_EQ(w->photosReading(), 2); // still held
    EXPECT_GT(meter.ticks(), 0);
    meter.stop();
    std::printf("photo monitor, two events with the image database silent for 1.5 s: %s\n", qPrintable(meter.line()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->photosReading() == 0; }, 10000));
    EXPECT_GT(QColor(w->cell(0)->photo().pixel(4, 4)).red(), 200);
    EXPECT_GT(QColor(w->cell(1)->photo().pixel(4, 4)).green(), 200);
    w->hide();
    delete w;
}

// "Время внутри" is read on a connection of its own: with the database silent, an exit shows its
// person's bands at once and the time inside once the database answers, while timers and the
// events of other cells go on; an answer for a cell that has moved on is dropped, and a failed
// read leaves the top line as it was, the next exit reading on a new connection.
TEST_F(PhotoMonitorSuite, ASilentDatabaseHoldsOnlyTheTimeInside)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0, 0));
    Exec(QStringLiteral("INSERT INTO fb_evn (id,dt,dvs,evn,evnh,usr) VALUES (1,:dt,:d,3,0,:u)"),
         {{QStringLiteral("dt"), now.addSecs(-7507)}, {QStringLiteral("d"), kDoor}, {QStringLiteral("u"), kPerson.toLongLong()}});
    testsupport::DbLinkProxy proxy;
    // The window's entries thread connects through the relay (at its first read); the other
    // connections do not.
    PhotoMonitorWindow* w = openThrough(proxy, [now](PhotoMonitorWindow* opening) {
        opening->SetClock([now] { return now; });
        opening->setExtraLine(ExtraTimeInside);
    });
    ASSERT_NE(w, nullptr);
    auto& hook = vessar::monitoring::monitoringHooks().photoMonitor;
    auto settled = [&] { return QTest::qWaitFor([&] { return w->photosReading() == 0 && w->entriesReading() == 0; }, 10000); };
    const auto exitOf = [](const QString& person, const QString& name) {
        return event(person, name, false, false, QStringLiteral("выход"), QStringLiteral("03"));
    };
    hook(exitOf(kOther, QStringLiteral("Орлов")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(w->cell(0)->topText(), QStringLiteral("-"));
    vessar::session::OpenMainConnections(s_dbs->mainParams(), s_dbs->imageParams());

    proxy.holdFor(1500);
    testsupport::StallMeter meter;
    meter.start();
    hook(exitOf(kPerson, QStringLiteral("Ларина")));
    hook(atGate());
    EXPECT_EQ(w->cell(0)->shownPerson(), kPerson);
    EXPECT_TRUE(w->cell(0)->bottomText().contains(QStringLiteral("Ларина")));
    EXPECT_EQ(w->cell(1)->shownPerson(), kOther);
    QTest::qWait(300);
    EXPECT_EQ(w->entriesReading(), 1); // still held
    EXPECT_EQ(w->cell(0)->topText(), QStringLiteral("-"));
    EXPECT_GT(meter.ticks(), 0);
    meter.stop();
    std::printf("photo monitor, an exit with the database silent for 1.5 s: %s\n", qPrintable(meter.line()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(w->cell(0)->topText(), QStringLiteral("125:07"));

    // The cell cleared while the read waits: the late answer is not shown in the empty cell.
    proxy.holdFor(800);
    hook(exitOf(kPerson, QStringLiteral("Ларина")));
    w->onCellTimer(0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(w->cell(0)->topText(), QString());
    EXPECT_EQ(w->cell(0)->shownPerson(), QStringLiteral("none"));

    // A link lost in the middle of a read: the line stays; the next exit reads on a new link.
    proxy.setHeld(true);
    hook(exitOf(kOther, QStringLiteral("Орлов")));
    QTest::qWait(100);
    proxy.resetAll();
    proxy.setHeld(false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(w->cell(0)->topText(), QString());
    hook(exitOf(kOther, QStringLiteral("Орлов")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(w->cell(0)->topText(), QStringLiteral("-"));
    w->hide();
    delete w;
}

} // namespace
