#pragma once
// Deleting a person: the queue entries for the controllers (room owners, keys that were not guest
// keys), the keys freed with a history row, the person's rows in every table, the archive copy
// when chosen, the journal row. The main database changes in one transaction and the image
// database in one transaction after it; the terminals are asked to forget the person only once
// the deletion stands, and every terminal that does not confirm is named.
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::people {

struct TerminalAddress {
    QString ip;
    QString port;
    bool operator==(const TerminalAddress&) const = default;
};

struct DeleteRequest {
    QString personId;
    bool archive = false;
    QString name;                    // surname and first name, for the journal
};

// The face terminals of other modules that keep persons by themselves (registered by the module
// that owns them): told once the deletion stands; they forget the person's face rows too. Gives
// the terminals that did not take the request, and a text when the rows could not be removed.
struct FaceTerminalsForget {
    QVector<TerminalAddress> unconfirmed;
    QString error;
};
using FaceTerminalsService =
    std::function<FaceTerminalsForget(vessar::db::Session& main, vessar::db::Session& image, const QString& personId)>;
void SetDeletedPersonFaceTerminals(FaceTerminalsService service);

struct DeleteEnvironment {
    bool hikvisionModule = false;
    QVector<int> dopNumbers;         // UserDopNumbers: the archive row carries these columns
    QString operatorLogin;
    bool dahuaAutosyncExists = false; // dahua_autosync is there
    // Asks the server to clear the person from one terminal; false when it did not confirm.
    std::function<bool(const TerminalAddress&, const QString& personId)> clearOnTerminal;
    FaceTerminalsService faceTerminals; // see SetDeletedPersonFaceTerminals
};

struct DeleteOutcome {
    bool deleted = false;
    bool gone = false;               // another workstation deleted the person already
    QString error;                   // why nothing was deleted (or the image part failed)
    QVector<TerminalAddress> unconfirmed; // terminals that did not confirm the clear request
};

// The archive choice of the dialog: mode 1 always, 2 never, else the operator's tick.
bool ArchiveChoice(int deleteArchiveMode, bool ticked);
// The question of the dialog for the row's names.
QString DeleteQuestion(const QString& surname, const QString& firstName);

// The Hikvision terminals bound to controllers of the person's access schemes, one per address.
QVector<TerminalAddress> PersonHikvisionTerminals(vessar::db::Session& main, const QString& personId);
// True when the table exists in the database.
bool TableExists(vessar::db::Session& db, const QString& upperCaseName);

// The environment of a deletion on this workstation: its modules and operator, and the server
// request that asks a terminal to forget the person.
DeleteEnvironment CurrentDeleteEnvironment();

DeleteOutcome DeletePerson(vessar::db::Session& main, vessar::db::Session& image, const DeleteRequest& request,
                           const DeleteEnvironment& env);

// Deletes the people in the list's order, each as DeletePerson would, `batch` of them by set
// statements: a batch's rows in the main database in one transaction, then its pictures in one
// transaction of the image database, then for each person the Dahua entry and the terminals.
// `outcome` gets each request's index and outcome in order (those DeletePerson gives); when it
// returns false nobody after that person is deleted. A batch the main database refuses is rolled
// back and run again one person at a time, so the people before the refused one stand deleted
// and its outcome says why.
inline constexpr int kDeleteBatch = 100;
void DeletePeople(vessar::db::Session& main, vessar::db::Session& image, const QVector<DeleteRequest>& requests,
                  const DeleteEnvironment& env, const std::function<bool(int index, const DeleteOutcome& outcome)>& outcome,
                  int batch = kDeleteBatch);

// The JSON text of the clear request to one terminal.
QString ClearUserRequestText(const TerminalAddress& terminal, const QString& personId, const QString& accessKey);

} // namespace vessar::people
