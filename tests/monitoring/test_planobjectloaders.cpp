// The loaders of camera and fire-panel icons in the real main window: what each module switch
// shows and hides, the cameras' toolbar drop-downs and what choosing a camera asks of the video
// windows, and the reload other sections ask for after saving modules or cameras.
#include "livefixture.h"

#include "devices/planservice.h"
#include "devices/ui/devicesregister.h"
#include "mainwindow/ui/mainwindow.h"
#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/planobjects.h"
#include "monitoring/ui/cameratoolbarmenus.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/monitoringregister.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/menubar.h"
#include "serversim/serversim.h"
#include "session/dbconnections.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include "support/shellfixture.h"

#include <gtest/gtest.h>

using namespace vessar::monitoring;
namespace session = vessar::session;
namespace mw = vessar::mainwindow;

namespace {

// Joins each action's text and tooltip, so one list comparison covers the wording, the identifier
// and the order of a menu.
QStringList captions(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << a->text() + QStringLiteral(" | ") + a->toolTip();
    return out;
}

// QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
// grandparent. A page that isn't found also gives false, so a false result alone does not prove
// that a hidden tab exists.
bool tabShown(QWidget* window, const char* page)
{
    auto* w = window->findChild<QWidget*>(QLatin1String(page));
    if (!w)
        return false;
    auto* pager = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
    return pager && pager->isTabVisible(pager->indexOf(w));
}

} // namespace

// Runs as one story whose steps build on each other: start with Linia and Trassir on, choose
// cameras, flip the modules and reload, then make a reload fail. Moving a step changes what the
// later ones find.
TEST(PlanObjectLoaders, ModuleSwitchesGovernTheirItemsAndTheReloadFollowsWhatWasSaved)
{
    // A local set of databases, not the shared one: the test drops trassir_cdv near its end, and
    // other tests still use that table in the shared set.
    testsupport::TestDatabases dbs(true);
    {
        // Both setup sessions live in this block alone, so their work is finished before the
        // server and the window start.
        vessar::db::Session m;
        m.open(dbs.mainParams());
        m.exec(QStringLiteral("UPDATE fb_min SET act=1 WHERE name IN ('linia','trassir')"));
        m.exec(QStringLiteral("UPDATE fb_min SET act=0 WHERE name='unitronik496'"));
        m.exec(QStringLiteral("DELETE FROM fb_plm"));
        m.exec(QStringLiteral("INSERT INTO fb_plm (pos,name,filename) VALUES (0,'Этаж','P0')"));
        // plan_id -1 means the object is on no plan, 0 is the page inserted above with pos 0. Each
        // camera system gets one of each kind, and the rows go in against name order ("Склад"
        // before "Вход"), so the menus checked below can't simply echo the order of insertion.
        for (const char* sql : {"DELETE FROM linia_cams", "DELETE FROM trassir_cams", "DELETE FROM unitronik",
                                "INSERT INTO linia_cams (id,name,posx,posy,plan_id,rotate) VALUES (2,'Склад',0,0,-1,0)",
                                "INSERT INTO linia_cams (id,name,posx,posy,plan_id,rotate) VALUES (1,'Вход',40,50,0,90)",
                                "INSERT INTO trassir_cams (id,name,guid,server,posx,posy,plan_id,rotate) "
                                "VALUES (5,'Двор','g5','srv1',0,0,-1,0)",
                                "INSERT INTO trassir_cams (id,name,guid,server,posx,posy,plan_id,rotate) "
                                "VALUES (6,'Ворота','g6','srv2',90,50,0,45)",
                                "INSERT INTO unitronik (id,name,parent_id,tip,posx,posy,plan_id) VALUES (1,'ППК-1',0,2,150,60,0)"})
            m.exec(QString::fromUtf8(sql));
        vessar::db::Session g;
        g.open(dbs.imageParams());
        // The id matches the filename of the plan row in the main database; that key is what ties
        // a page to its picture.
        g.exec(QStringLiteral("INSERT INTO shg (id,cnt) VALUES ('P0',:c)"), {{"c", livetest::jpeg(Qt::white, QSize(300, 200))}});
    }
    serversim::Options o;
    o.dbLocation = dbs.location();
    o.dbPassword = testsupport::fbPassword();
    serversim::ServerSim sim(o);
    ASSERT_TRUE(sim.start());
    QTemporaryDir settings;
    // Comes after sim.start(), as the session is given the ports of the running server.
    testsupport::UseTestSession(dbs, settings.path(), sim.cmdPort(), sim.eventPort());
    session::state().setOperatorLogin(QStringLiteral("admin"));
    session::state().setOperatorPassHash(QStringLiteral("21232F297A57A5A743894A0E4A801FC3"));
    session::state().setOperatorType(1);
    mw::SetKeepAliveFactory([] { return mw::KeepAlive{}; });
    vessar::ui::MessageScript script;
    // Starts from an empty registry, so the window is created with the monitoring and devices
    // sections registered here and nothing left by an earlier test.
    mw::ClearRegistry();
    RegisterMonitoringSections();
    vessar::devices::RegisterDevicesSection();
    // Both camera hooks append to this one list, so the later comparison also checks the order of
    // calls across the two systems.
    std::vector<std::pair<QString, QString>> opened;
    monitoringControlHooks().openLiniaCamera = [&](const QString& id, const QString& c) { opened.emplace_back(id, c); };
    monitoringControlHooks().openTrassirCamera = [&](const QString& id, const QString& c) { opened.emplace_back(id, c); };
    {
        // The window lives in an inner block, so it is destroyed before the hooks, the registry
        // and the keep-alive factory are reset below.
        mw::MainWindow window;
        ASSERT_TRUE(window.create());
        window.show();
        auto* panel = MonitoringPanel::of(&window);
        ASSERT_NE(panel, nullptr);
        CameraToolbarMenus* menus = CameraToolbarMenus::of(panel);
        ASSERT_NE(menus, nullptr);
        EXPECT_EQ(menus->liniaButton->objectName(), "AdvToolBarMenuButton1");
        EXPECT_EQ(menus->trassirMenu->objectName(), "AdvPopupMenu6");
        // Asks the menu anew at each call, so the same check serves before and after the reload.
        auto journalItemShown = [&] { return window.sectionMenu()->IsItemVisible(2, 4); };

        // Linia and Trassir on, the fire panel off.
        EXPECT_FALSE(menus->liniaButton->isHidden());
        EXPECT_FALSE(menus->trassirButton->isHidden());
        // Sorted by name, not by id or insertion. A Linia tooltip holds the camera's id; a Trassir
        // one holds its guid, and the text gains the server in brackets.
        EXPECT_EQ(captions(menus->liniaMenu), (QStringList{"Вход | 1", "Склад | 2"}));
        EXPECT_EQ(captions(menus->trassirMenu), (QStringList{"[srv2] Ворота | g6", "[srv1] Двор | g5"}));
        EXPECT_TRUE(tabShown(&window, "AdvOfficePage48"));
        EXPECT_TRUE(tabShown(&window, "AdvOfficePage57"));
        EXPECT_FALSE(journalItemShown());
        EXPECT_NE(panel->findChild<QLabel*>("monitor_linia_ico1"), nullptr);
        // The live Trassir icon is named by guid, "g6", and not by the row's id 6.
        EXPECT_NE(panel->findChild<QLabel*>("monitor_trassir_icog6"), nullptr);
        // The fire panel has a position on page 0 in the database, so its absence here and in the
        // plan editor comes from the module switch alone.
        EXPECT_EQ(panel->findChild<QLabel*>("monitor_unitronik_ico1"), nullptr);
        EXPECT_EQ(window.findChild<QWidget*>("plan_unitronik_ico1"), nullptr);
        EXPECT_NE(window.findChild<QWidget*>("plan_linia_ico1"), nullptr);
        // Counts the unplaced "Двор" as well: the list holds the cameras of the module, not just
        // those with an icon.
        EXPECT_EQ(CurrentPlanObjects().trassirCameras.size(), 2);

        // Runs only with the variable set; otherwise neither the resize nor the change of section
        // happens. Pending events are processed before the grab, so the picture shows the laid-out
        // panel.
        if (const QByteArray dir = qgetenv("VESSAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            window.resize(1300, 800);
            window.showSectionPanel(mw::Section::Monitoring);
            QCoreApplication::processEvents();
            panel->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("monitoring_camera_buttons.png")));
        }

        // Choosing a camera, from a drop-down or by a double click on its live icon.
        menus->trassirMenu->actions().at(1)->trigger();
        // Valid only until the reload below, which removes the Linia icons.
        QLabel* liniaIcon = panel->findChild<QLabel*>("monitor_linia_ico1");
        QTest::mouseDClick(liniaIcon, Qt::LeftButton);
        QTest::mouseDClick(panel->findChild<QLabel*>("monitor_trassir_icog6"), Qt::LeftButton);
        // Linia hands over id and plain name, Trassir guid and the name with its server. The first
        // entry comes from the menu's second action, "Двор", which has no icon on a plan.
        const std::vector<std::pair<QString, QString>> expected{
            {"g5", "[srv1] Двор"}, {"1", "Вход"}, {"g6", "[srv2] Ворота"}};
        EXPECT_EQ(opened, expected);
        QString archive;
        monitoringControlHooks().openLiniaArchive = [&](const QString& id) { archive = id; };
        // The signal is emitted directly, so no real right click is needed. The menu is shared by
        // the camera icons and is hidden before its action fires, so the chosen camera has to be
        // remembered past the hiding; archive receiving "1" proves it.
        emit liniaIcon->customContextMenuRequested(QPoint(2, 2));
        panel->livePlans->cameraMenu->hide();
        panel->livePlans->cameraMenu->actions().at(1)->trigger();
        EXPECT_EQ(archive, "1");

        // The modules section switches Linia off and the fire panel on, a Trassir camera is added:
        // the reload it asks for follows.
        session::state().workstation().ModuleLinia = false;
        // The switches are changed in the session's state, not in fb_min, so the reload must go by
        // the current state and not by what was read at start.
        session::state().workstation().ModuleUnitronik = true;
        session::pFIBDatabase1().exec(QStringLiteral(
            "INSERT INTO trassir_cams (id,name,guid,server,posx,posy,plan_id,rotate) VALUES (7,'Арка','g7','srv1',0,0,-1,0)"));
        // Control passes from the devices module to the monitoring panel: this one call must
        // refresh the drop-downs, the tabs, the journal item, the live icons and the editor's
        // icons checked below.
        vessar::devices::ReloadPlanObjects(panel);
        EXPECT_TRUE(menus->liniaButton->isHidden());
        // The menu is emptied as well as its button hidden, so no action for a switched-off camera
        // remains.
        EXPECT_TRUE(menus->liniaMenu->actions().isEmpty());
        // The camera added last comes first, since "Арка" sorts before "Ворота" and "Двор": the
        // reload builds the list in name order again.
        EXPECT_EQ(captions(menus->trassirMenu).first(), "[srv1] Арка | g7");
        EXPECT_FALSE(tabShown(&window, "AdvOfficePage48"));
        EXPECT_TRUE(tabShown(&window, "AdvOfficePage57"));
        EXPECT_TRUE(journalItemShown());
        EXPECT_EQ(panel->findChild<QLabel*>("monitor_linia_ico1"), nullptr);
        EXPECT_EQ(window.findChild<QWidget*>("plan_linia_ico1"), nullptr);
        QLabel* fire = panel->findChild<QLabel*>("monitor_unitronik_ico1");
        ASSERT_NE(fire, nullptr);
        // The 2 is the tip column of the unitronik row, carried on the icon as a dynamic property.
        EXPECT_EQ(fire->property("tip").toInt(), 2);
        // Its menu hands the object to the fire panel's commands.
        QString extinguished;
        // Receives the object's id and its hint, which is the name from the database: "1" and
        // "ППК-1" join to "1/ППК-1".
        monitoringControlHooks().unitronikExtinguish = [&](const QString& id, const QString& hint) { extinguished = id + "/" + hint; };
        emit fire->customContextMenuRequested(QPoint(2, 2));
        panel->livePlans->firePanelMenu->hide();
        panel->livePlans->firePanelMenu->actions().at(0)->trigger();
        EXPECT_EQ(extinguished, "1/ППК-1");
        EXPECT_NE(window.findChild<QWidget*>("plan_unitronik_ico1"), nullptr);
        // The controller icons and the live pages stay as they were.
        EXPECT_EQ(panel->livePlans->count(), 1);

        // A reload that cannot read leaves everything shown as it was and says why.
        session::pFIBDatabase1().exec(QStringLiteral("DROP TABLE trassir_cdv"));
        // Drops earlier messages, so the count of one below belongs to the failing reload alone.
        script.clear();
        vessar::devices::ReloadPlanObjects(panel);
        ASSERT_EQ(script.records().size(), 1u);
        // Only the fixed beginning is compared; what follows is the reason for the failure.
        EXPECT_TRUE(script.lastText().startsWith("Не удалось загрузить камеры и объекты ОПС планов: "));
        // "Арка", "Ворота" and "Двор" are still there: the failed read must not empty a menu that
        // was already filled.
        EXPECT_EQ(menus->trassirMenu->actions().size(), 3);
        EXPECT_NE(panel->findChild<QLabel*>("monitor_unitronik_ico1"), nullptr);

        window.shutDown();
    }
    // The hooks hold lambdas that capture this test's locals by reference, so they are cleared
    // before the function ends.
    monitoringControlHooks() = {};
    mw::ClearRegistry();
    mw::SetKeepAliveFactory(nullptr);
    livetest::resetState();
}
