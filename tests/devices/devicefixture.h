/*
 * Gives device tests a known starting state: main connections open, device tables emptied, and an
 * unrestricted operator of type 1 on a server that counts as online. Tests write rows straight
 * into the tables with the static helpers, then build the panel, which therefore finds the data in
 * place. The connections and the session state are shared by the whole process, so SetUp sets them
 * anew for each test, and TearDown drops the panel before it closes the connections.
 */
#pragma once
// A devices section on a fresh database: controllers and sections written as the server and the
// operators leave them, the operator's limits, and a panel shown offscreen.
#include "devices/ui/devicessectionpanel.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/taskrunner.h"
#include "support/fbfixture.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <memory>

namespace devicetest {

namespace db = vessar::db;

// Runs a server task to its end, the program staying live meanwhile (what the task window does).
inline vessar::session::TaskOutcome RunTaskInLoop(const QString& command, int timeout)
{
    vessar::session::TaskRunner runner;
    QEventLoop loop;
    vessar::session::TaskOutcome out;
    // Connected before start, so the outcome cannot be missed; finished is what ends the loop.
    QObject::connect(&runner, &vessar::session::TaskRunner::finished, &loop, [&](const vessar::session::TaskOutcome& o) {
        out = o;
        loop.quit();
    });
    runner.start(command, timeout);
    loop.exec();
    return out;
}

class DevicesDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::TestDatabases& dbs = testsupport::TestDatabases::shared();
        vessar::session::OpenMainConnections(dbs.mainParams(), dbs.imageParams());
        // Must precede the deletes, as FB_DVS_TREE is among the tables they empty.
        vessar::mainwindow::EnsureDeviceTreeTable(d());
        for (const char* t : {"fb_dvs", "FB_DVS_TREE", "fb_wtt", "fb_odo2", "fb_gkey_odo", "fb_tdg", "fb_key", "fb_upd", "fb_pld"})
            d().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        operatorIs(1);
        vessar::session::state().setServerOffline(false);
        vessar::session::state().setDbLost(false);
        vessar::session::state().setOperatorLogin(QStringLiteral("Oper"));
    }
    void TearDown() override
    {
        // The panel goes while the connections are still open.
        panel.reset();
        operatorIs(1);
        vessar::session::CloseMainConnections();
    }

public:
    static db::Session& d() { return vessar::session::pFIBDatabase1(); }

    // Replaces all limits at once: operatorIs(2) also clears the device lists left by an earlier
    // call.
    static void operatorIs(int type, const QString& allowed = {}, const QStringList& observerLists = {})
    {
        vessar::session::state().setOperatorType(static_cast<quint16>(type));
        vessar::session::state().setOperatorSet(QString());
        vessar::session::state().workstation().AllowedDevices = allowed;
        vessar::session::state().workstation().ObserverDeviceLists = observerLists;
        vessar::session::state().workstation().Brask1507Mode = false;
    }

    // One fb_dvs row; a test sets the fields it cares about and leaves the rest at these defaults.
    struct Dvs {
        QString id{};
        QString name{};
        int stat = 0;
        int ctr = 0;
        int vtype = 1;
        qint64 group = 0;
        int rel = 0;
        int kcap = 0;
        int tpn = 0;
    };
    static void controller(const Dvs& c)
    {
        // An empty name becomes "Дверь " plus the id, so id 00113A000001 reads "Дверь
        // 00113A000001".
        d().exec(QStringLiteral("insert into fb_dvs (id,name,stat,ctr,vtype,group_id,rel,kcap,tpn) "
                                "values (:id,:n,:s,:c,:v,:g,:r,:k,:t)"),
                 {{"id", c.id}, {"n", c.name.isEmpty() ? QStringLiteral("Дверь ") + c.id : c.name}, {"s", c.stat}, {"c", c.ctr},
                  {"v", c.vtype}, {"g", c.group}, {"r", c.rel}, {"k", c.kcap}, {"t", c.tpn}});
    }
    // Mind the order: hasdvs comes before hasdir here, the reverse of the column list. Binding by
    // name keeps them apart.
    static void section(qint64 id, const QString& name, qint64 parent, int hasdvs = 0, int hasdir = 0)
    {
        d().exec(QStringLiteral("INSERT INTO FB_DVS_TREE (NAME, ID, PARENT, HASDIR, HASDVS) VALUES (:n,:i,:p,:dir,:dvs)"),
                 {{"n", name}, {"i", id}, {"p", parent}, {"dir", hasdir}, {"dvs", hasdvs}});
    }
    // The statement must yield one number; no row counts as 0.
    static int count(const QString& sql) { return d().scalar(sql, {}, 0).toInt(); }

    vessar::devices::DevicesSectionPanel& shownPanel()
    {
        // A second call replaces the panel, so a reference from the first call is dead afterwards.
        panel = std::make_unique<vessar::devices::DevicesSectionPanel>();
        panel->resize(1200, 800);
        panel->show();
        return *panel;
    }

    std::unique_ptr<vessar::devices::DevicesSectionPanel> panel;
    vessar::ui::MessageScript script;
};

} // namespace devicetest
