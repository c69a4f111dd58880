#pragma once
// The controllers behind the simulated server. The installation's server talks to its
// controllers and keeps their state in fb_dvs; this class plays that part: each controller of
// fb_dvs is reachable or not, has a firmware version, CAN devices answer their command frames,
// and the synchronisation counters say what still waits to be read or loaded.
//
// Commands it answers (registered ahead of the other behaviours): setstat (confirms the pending row
// of fb_wtt and stores stat, only for a reachable controller), beep, syncrostat (the counters, or
// "ok"), clearreenter and getdvsversion (tasks that end well for a reachable controller and fail
// with code 0A otherwise), cancommand (a task answered with the device's TLV block: "0A0107NN"
// mode frames answer tag 4 "0000", "FE01" is echoed, "0101" gives the configuration as tag 3).
// process() does the rest of the server's work: a requested full load (rel 2) of a reachable
// controller ends with rel 0.
#include "serversim/databaselink.h"
#include "serversim/simtypes.h"
#include "serversim/setdvs_behaviour.h"

#include "platform/db/db.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace serversim {

class ControllersBehaviour : public QObject {
    Q_OBJECT
public:
    // How a CAN device answers its frames.
    enum class CanAnswer {
        Normal,     // after two turns of an empty answer
        InProgress, // the task never ends
        Error,      // the task ends with the answer "error"
        Slow,       // many turns of an empty answer before the answer
        Running,    // a few turns of "process" before the answer
        Refused,    // every gettask of the task is refused: {"success":0,"error":"CAN bus timeout"}
    };

    struct Controller {
        QString id;
        bool reachable = true;
        QString firmware = QStringLiteral("3.12.4");
        CanAnswer can = CanAnswer::Normal;
        // Synchronisation counters as syncrostat reports them.
        int eventsWaiting = 0;
        int changesWaiting = 0;
        bool fullLoadPending = false;
        QString errorCode;
        QString errorText;
        // A CAN device's 22 configuration bytes (read by "0101", written by "0201" + "0316" + block).
        QString canConfig = QStringLiteral("020101011A010301020301010A0000001E0000000200");
    };

    ControllersBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database, QObject* parent = nullptr);
    ~ControllersBehaviour() override;

    // Every row of fb_dvs becomes a controller, reachable when its stat is below 3 or 5.
    // Returns how many were read.
    int loadFromDatabase();
    void setController(const Controller& c);
    Controller controller(const QString& id) const;
    void setReachable(const QString& id, bool on);
    void setSyncCounters(const QString& id, int events, int changes, bool fullLoad, const QString& errorCode = {},
                         const QString& errorText = {});
    void setCanAnswer(const QString& id, CanAnswer answer);
    // The configuration block a CAN device answers to "0101" (any text, to script a bad one).
    void setCanConfig(const QString& id, const QString& block);
    // The version block of a CAN device (tags 255, 254 and the text tags 251, 252, 250).
    void setCanVersion(const QString& id, const QString& tlv);
    // A driver of the server changes what a controller reports.
    bool driveState(const QString& id, int stat, int ctr);

    // Ends the full loads requested of reachable controllers. Returns how many ended.
    int process();
    void startWatching(int intervalMs = 500);

    // setdvs and settdf (setdvs_behaviour.h).
    SetdvsBehaviour& settings() { return m_settings; }

private:
    Reply handle(const QString& command, const QJsonObject& request); // server thread
    Reply setstat(const QJsonObject& request);
    Reply syncrostat();
    Reply task(const QString& command, const QJsonObject& request);
    Reply cancommand(const QJsonObject& request);

    BehaviourHost& m_sim;
    int m_registration = 0;
    vessar::db::ConnectionParams m_params;
    DatabaseLink m_db;                      // the owner's thread (process, loadFromDatabase)
    std::unique_ptr<DatabaseLink> m_serverDb; // the server thread
    mutable QMutex m_lock;
    QHash<QString, Controller> m_controllers; // guarded by m_lock
    QHash<QString, QString> m_canVersions;    // guarded by m_lock
    QTimer m_timer;
    SetdvsBehaviour m_settings;
};

} // namespace serversim
