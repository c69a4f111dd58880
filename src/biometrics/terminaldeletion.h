#pragma once
// A deleted person must leave the face terminals that keep persons by themselves (Uface and Tank
// terminals): each terminal of a family whose module is on is asked to forget him with one
// `clearuser` request (the task is not waited for; a terminal whose request the server did not
// take is named), and the family's face rows of the person are removed from the image database.
// The person deletion calls this through the hook people offers (people cannot depend on
// biometrics).
#include "people/persondelete.h"

#include <QList>
#include <QString>

#include <functional>

namespace vessar::biometrics {

struct DeletionTerminal {
    QString command; // the family's command word: "uface", "tank"
    QString ip;
    QString port;
};

// The request to one terminal. A Uface terminal is addressed by its IP alone; a Tank terminal by
// IP and port.
QString DeletionClearUserText(const DeletionTerminal& terminal, const QString& personId, const QString& accessKey);

struct TerminalDeletionSetup {
    bool ufaceOn = false;
    bool tankOn = false;
    QString accessKey;
    // Sends one request; true when the server took it as a task.
    std::function<bool(const QString& json)> send;
};

// The terminals of the families whose module is on (tables that were never made: none), the
// requests, then the face rows in one transaction of the image database.
people::FaceTerminalsForget ForgetPersonOnFaceTerminals(db::Session& mainDb, db::Session& imageDb, const QString& personId,
                                                        const TerminalDeletionSetup& setup);

// Installs the service into the person deletion: the session's server and the module switches.
void RegisterTerminalDeletion();

} // namespace vessar::biometrics
