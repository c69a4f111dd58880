// Pictures of the devices section for a reviewer's eyes (run under a real X server
// to get the open menu as well): the table, the tree with its section
// menu open, the synchronisation status window and the group window after a run.
#include "devicefixture.h"

#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicetreemodel.h"
#include "devices/ui/groupoperationdialog.h"
#include "devices/ui/syncstatusdialog.h"
#include "serversim/controllers_behaviour.h"
#include "support/linkfixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace vessar::devices;
using devicetest::DevicesDb;

namespace {

// Adds to the devices database fixture a picture writer that can also catch an open menu.
class DevicesSection : public DevicesDb {
protected:
    void save(QWidget* w, const QString& name)
    {
        QCoreApplication::processEvents();
        QTest::qWait(150);
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("VESSAR_SCREENSHOT_DIR"))).filePath(name);
        // An open menu is a window of its own, so grabbing the widget would leave it out. Under
        // X11 the whole screen is saved instead; on other platforms, such as offscreen, only the
        // widget itself.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        else
            w->grab().save(path);
    }
};

} // namespace

// The sections, controllers and sync counters are prepared first, so that the table, the tree and
// both windows all show the same data. The link to the simulated server and the session hooks are
// shared state and are undone at the end.
TEST_F(DevicesSection, SectionAsTheOperatorSeesIt)
{
    section(1700000000001, QStringLiteral("Главный корпус"), 0, 1, 1);
    // The third argument is the parent section: this one lies within "Главный корпус", while 0
    // puts a section at the top level.
    section(1700000000002, QStringLiteral("1 этаж"), 1700000000001, 1, 0);
    section(1700000000004, QStringLiteral("Территория"), 0, 1, 0);
    controller({.id = "00003A1B2C01", .name = "Главный вход", .stat = 0, .ctr = 137, .group = 1700000000001});
    controller({.id = "00003B1B2C02", .name = "Служебный вход", .stat = 1, .group = 1700000000002});
    controller({.id = "00003C1B2C03", .name = "Склад", .stat = 2, .ctr = 0x09, .group = 1700000000002});
    controller({.id = "00003D1B2C04", .name = "Серверная", .stat = 3, .group = 1700000000002});
    controller({.id = "00CA3A1B2C07", .name = "Турникет CAN", .stat = 5, .group = 1700000000004});
    controller({.id = "000BFC1B2C20", .name = "Виртуальный контроллер"});
    const auto& dbs = testsupport::TestDatabases::shared();
    auto sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
    vessar::session::SetCommandDatabase([] { return &vessar::session::pFIBDatabase1(); });
    vessar::session::SetControllerWaitTiming({20, 15});
    serversim::ControllersBehaviour controllers(*sim, dbs.mainParams());
    // Has to follow the controller() calls above, since it takes the controllers from the
    // database, and precede the counters, which are set for two of them.
    controllers.loadFromDatabase();
    controllers.setSyncCounters(QStringLiteral("00003C1B2C03"), 12, 3, false, QStringLiteral("5"), QStringLiteral("нет ответа"));
    controllers.setSyncCounters(QStringLiteral("00003A1B2C01"), 0, 40, true);

    DevicesSectionPanel& p = shownPanel();
    p.resize(1100, 720);
    p.FillDeviceTable(QStringLiteral("00003B1B2C02"), true);
    // The timer handlers are called directly, so the states are up to date in the picture without
    // waiting for the timers to fire.
    p.wathdogTimer();
    p.onPagesTimer();
    save(&p, QStringLiteral("devices-table.png"));

    p.viewSwitchButton->setChecked(true);
    // Opens the tree at a controller of section "1 этаж", whose row is needed next: visualRect
    // gives an empty rectangle for a row that is not visible.
    p.FillDeviceTree(QStringLiteral("00003C1B2C03"));
    const QModelIndex section = p.treeModel()->find([](const TVSTDvsRecord& r) { return r.sectionId == 1700000000002; });
    const QRect r = p.tree->visualRect(section);
    // visualRect counts from the viewport, not from the tree widget, so the point is mapped to the
    // screen through the viewport.
    const QPoint at = p.tree->viewport()->mapToGlobal(r.center());
    // The call returns with the menu still open, which lets save() catch it. It is hidden only
    // afterwards.
    QMenu* menu = p.onTreeContextMenu(section, &at);
    save(&p, QStringLiteral("devices-tree-menu.png"));
    menu->hide();

    SyncStatusDialog sync;
    sync.show();
    sync.updatestat();
    save(&sync, QStringLiteral("devices-syncstatus.png"));
    sync.hide();

    GroupOperationDialog group;
    group.operation = GroupOperation::ModeClosed;
    group.show();
    // Stops the window from starting by itself, so that the work runs once, from runWork() below,
    // after one controller has been made unreachable. The picture then shows a failure among the
    // results.
    group.startTimer->stop();
    controllers.setReachable(QStringLiteral("00003B1B2C02"), false);
    group.runWork();
    save(&group, QStringLiteral("devices-group.png"));
    // Clears the command database and the shortened wait timing, which would otherwise carry over
    // into later tests in the same process.
    vessar::session::SetCommandDatabase({});
    vessar::session::SetControllerWaitTiming({});
    linktest::resetLink();
    EXPECT_TRUE(group.okButton->isEnabled());
}
