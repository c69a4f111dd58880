#pragma once
// How the simulated server carries out a controller's settings: the task "setdvs" checks its seven
// parameters, keeps the blocks in the simulated controller and reads the controller's fire-alarm
// links from fb_fal while it runs, as the real server does; the text command "settdf" (the time
// offset) is recorded. The outcome of the next tasks is scripted: success, an error code from the
// controller, or a task that never ends. Thread-safe; handle() runs on the server thread.
#include "serversim/databaselink.h"
#include "serversim/simtypes.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace serversim {

class SetdvsBehaviour {
public:
    explicit SetdvsBehaviour(BehaviourHost& sim, const vessar::db::ConnectionParams& database);
    ~SetdvsBehaviour();

    enum class End { Success, Error, Never };
    // How the next setdvs tasks end; code: the two hexadecimal digits of an error ("0B", "8B").
    void setOutcome(End end, const QString& code = {});
    // settdf answers with an error while set.
    void setSettdfRefused(bool on);

    // The parameters param2..param7 the controller last took (empty when none).
    QStringList blocks(const QString& id) const;
    // The fb_fal links of the controller as the server read them during its last setdvs task.
    QStringList fireLinksSeen(const QString& id) const;
    // The settdf commands received ("id|hours").
    QStringList settdfSeen() const;

    static QStringList commands();
    Reply handle(const QString& command, const QJsonObject& request); // server thread

    // Whether the seven parameters have the lengths the server accepts.
    static bool ParamsWellFormed(const QStringList& params);

private:
    BehaviourHost& m_sim;
    vessar::db::ConnectionParams m_params;
    std::unique_ptr<DatabaseLink> m_db; // server thread
    mutable QMutex m_lock;
    End m_end = End::Success;
    QString m_code;
    bool m_settdfRefused = false;
    QHash<QString, QStringList> m_blocks;
    QHash<QString, QStringList> m_links;
    QStringList m_settdf;
};

} // namespace serversim
