#pragma once
// Controllers on a fresh database behind the simulated server, with controller stand-ins that
// really answer on the loopback; the waits of the add, search and commands shortened.
#include "devicefixture.h"

#include "devices/controlleradd.h"
#include "devices/networksearch.h"
#include "serversim/controllerstandins.h"
#include "session/servercommands.h"
#include "session/taskrunner.h"
#include "support/linkfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <ostream>

// Texts in failure messages as the operator reads them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace devicetest {

class ControllersOnServer : public DevicesDb {
protected:
    void SetUp() override
    {
        // Comes first: the deletes below go through d(), whose connection the base class opens.
        DevicesDb::SetUp();
        for (const char* t : {"fb_SYL", "fb_gzn2", "fb_fal", "linia_cdv", "smartec_dvs", "fb_hst", "fb_ntf", "fb_evn"})
            d().exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        const auto& dbs = testsupport::TestDatabases::shared();
        sim = linktest::startLoggedIn(dbs.location(), testsupport::fbPassword());
        standIns = std::make_unique<serversim::ControllerStandIns>(*sim);
        standIns->setAddedDelayMs(30);
        standIns->setClearingPolls(1);
        vessar::session::SetCommandDatabase([] { return &vessar::session::pFIBDatabase1(); });
        vessar::session::SetControllerWaitTiming({10, 15});
        vessar::session::SetTaskTiming({0, 5, 1, 1000});
        // A pass counts as its nominal 100 ms while taking 2 ms: the 59 s limit is 590 passes.
        vessar::devices::SetSearchTiming({2, 100, 10, 59000});
        vessar::devices::SetBroadcastTiming({2, 100, 20, 9});
        vessar::devices::SetGprsTiming({2000, 2000});
    }
    void TearDown() override
    {
        standIns.reset();
        sim.reset();
        vessar::session::SetCommandDatabase({});
        vessar::session::SetControllerWaitTiming({});
        vessar::session::SetTaskTiming({});
        vessar::devices::SetSearchTiming({});
        vessar::devices::SetBroadcastTiming({});
        vessar::devices::SetGprsTiming({});
        linktest::resetLink();
        DevicesDb::TearDown();
    }

    // Rows with an equal ev_t come in no fixed order.
    static QStringList journal()
    {
        QStringList out;
        const db::Result r = d().query(QStringLiteral("select evnt from fb_SYL order by ev_t"));
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    // Ids sort as text, so "10" comes before "9"; duplicates stay, and outer blanks are cut off.
    static QStringList queued(int type)
    {
        QStringList out;
        const db::Result r = d().query(QStringLiteral("select id_upd from fb_upd where type_upd=:t order by id_upd"), {{"t", type}});
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString().trimmed();
        return out;
    }
    // Table and column names cannot be bound as parameters, so they are spliced into the
    // statement; the value is bound.
    static int rows(const char* table, const char* column, const QString& value)
    {
        return d().scalar(QStringLiteral("select count(*) from %1 where %2=:v").arg(QLatin1String(table), QLatin1String(column)),
                          {{"v", value}}, 0).toInt();
    }
    // A request without a text param1 gives an empty string, so the list keeps one entry per
    // request.
    QStringList sentParams(const QString& command) const
    {
        QStringList out;
        for (const QJsonObject& o : sim->requestsOf(command))
            out << o.value(QStringLiteral("param1")).toString();
        return out;
    }
    // Lets the event loop run until the condition holds (at most a few seconds).
    static bool runUntil(const std::function<bool()>& done, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Asks once more, so a condition met in the last pass still counts; done must bear
        // repeated calls.
        return done();
    }

    // Declared before standIns, so it is destroyed after them.
    std::unique_ptr<serversim::ServerSim> sim;
    std::unique_ptr<serversim::ControllerStandIns> standIns;
};

} // namespace devicetest
