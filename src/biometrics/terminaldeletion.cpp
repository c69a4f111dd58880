/*
 * Tells face terminals to drop a deleted person and removes his face rows from the image database.
 * RegisterTerminalDeletion installs a callback that gathers the switches, access key and server
 * address from the session and hands them to ForgetPersonOnFaceTerminals. That function collects
 * the terminals, sends one request to each, then deletes the rows. Database errors in it are
 * caught and returned as text along with the unconfirmed terminals, since the person is already
 * deleted by then.
 */
#include "biometrics/terminaldeletion.h"

#include "biometrics/hikvisionterminals.h"
#include "biometrics/log.h"
#include "biometrics/terminalfamily.h"
#include "session/dbconnections.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

namespace vessar::biometrics {

namespace {

// Appends to the list, so the terminals of both families gather in one and keep their own command
// word. A table that does not exist adds nothing, and a row with a blank IP is dropped because a
// request could not be addressed.
void readTerminals(db::Session& mainDb, const QString& table, const QString& command, QList<DeletionTerminal>& out)
{
    if (!RelationExists(mainDb, table))
        return;
    // The table name is one of the families' own, never outside input.
    const db::Result r = session::DbQuery(mainDb, QStringLiteral("SELECT ip, port FROM %1 ORDER BY ip, port").arg(table));
    for (int i = 0; i < r.size(); ++i) {
        const QString ip = r.value(i, 0).toString().trimmed();
        if (!ip.isEmpty())
            out.push_back({command, ip, r.value(i, 1).toString().trimmed()});
    }
}

} // namespace

QString DeletionClearUserText(const DeletionTerminal& terminal, const QString& personId, const QString& accessKey)
{
    session::JsonMembers m{{QStringLiteral("command"), terminal.command},
                           {QStringLiteral("param1"), QStringLiteral("clearuser")},
                           {QStringLiteral("param2"), personId},
                           {QStringLiteral("ip"), terminal.ip}};
    // Uface terminals are addressed by IP alone.
    if (terminal.command != TerminalFamily::uface().command || TerminalFamily::uface().portInRequests)
        m.push_back({QStringLiteral("port"), terminal.port});
    m.push_back({QStringLiteral("accesskey"), accessKey});
    return session::MakeJsonObjectText(m);
}

// The three stages do not depend on each other: a failed read of the terminals does not stop the
// requests, and neither that nor an unconfirmed terminal stops the removal of the face rows.
people::FaceTerminalsForget ForgetPersonOnFaceTerminals(db::Session& mainDb, db::Session& imageDb, const QString& personId,
                                                        const TerminalDeletionSetup& setup)
{
    people::FaceTerminalsForget out;
    const TerminalFamily& tank = TerminalFamily::tank();
    const TerminalFamily& uface = TerminalFamily::uface();
    QList<DeletionTerminal> terminals;
    try {
        if (setup.ufaceOn)
            readTerminals(mainDb, uface.terminalTable, uface.command, terminals);
        if (setup.tankOn)
            readTerminals(mainDb, tank.terminalTable, tank.command, terminals);
    } catch (const db::DbError& e) {
        qCWarning(lcBiometrics) << "face terminals of a deleted person not read:" << e.message();
        // Terminals read before the failure stay in the list: if the Uface table was read and the
        // Tank one failed, the Uface terminals are still asked below.
        out.error = QStringLiteral("Пользователь удален, но терминалы Uface и Tank о нем не извещены: ") + e.message();
    }
    // Without a send function nothing is asked and no terminal is listed as unconfirmed.
    if (setup.send)
        for (const DeletionTerminal& t : std::as_const(terminals))
            if (!setup.send(DeletionClearUserText(t, personId, setup.accessKey)))
                out.unconfirmed.push_back({t.ip, t.port});

    try {
        db::Transaction tx(imageDb);
        // The module switches are not consulted here, so rows left from a family that is now off
        // go too. A table that does not exist is passed over, so it cannot fail the transaction
        // for the other.
        for (const QString& table : {uface.facesTable, tank.facesTable})
            if (RelationExists(imageDb, table))
                imageDb.exec(QStringLiteral("DELETE FROM %1 WHERE userid=:user").arg(table),
                             db::Params{{QStringLiteral("user"), personId}});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcBiometrics) << "face rows of a deleted person not removed:" << e.message();
        out.error = QStringLiteral("Пользователь удален, но его фотографии терминалов Uface и Tank не удалены: ") + e.message();
    }
    return out;
}

void RegisterTerminalDeletion()
{
    people::SetDeletedPersonFaceTerminals([](db::Session& mainDb, db::Session& imageDb, const QString& personId) {
        // The session is read inside the callback, at each deletion, so switches or a server
        // changed after registration are taken into account.
        const auto& st = session::state();
        TerminalDeletionSetup setup;
        setup.ufaceOn = st.workstation().ModuleUface;
        setup.tankOn = st.workstation().ModuleTank;
        setup.accessKey = st.serverAccessKey();
        const QString host = st.serverHost();
        const quint16 port = st.serverPort();
        // Host and port are captured by value, so the function does not depend on the locals
        // around it.
        setup.send = [host, port](const QString& json) {
            session::jsonansw answ;
            session::jsonrequestWaiting(host, port, json, answ);
            // Success needs both an empty error and the answer "task". It means the server
            // accepted the job, not that the terminal has already removed the person.
            if (!answ.error.isEmpty() || answ.answer != QLatin1String("task")) {
                qCWarning(lcBiometrics) << "terminal did not take the clear request of a deleted person:" << answ.error
                                        << answ.answer;
                return false;
            }
            return true;
        };
        return ForgetPersonOnFaceTerminals(mainDb, imageDb, personId, setup);
    });
}

} // namespace vessar::biometrics
