#pragma once
// The register of Linia cameras (linia_cams): the server's camera list, the stream address of a
// camera, the start arguments of the Linia client and the save of the module page's rows.
#include "platform/db/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::video {

// One camera of the server's list ("/cameras").
struct LiniaListedCamera {
    QString name;
    QString imageUri;
    QString videoUri;
};
// The XML read line by line, tags only as written in lower case (see the module page's reader).
QVector<LiniaListedCamera> ParseLiniaCameraList(const QByteArray& body);

// "http://" + server without any "http://" (letter case ignored) + ":" + web port (9786 when
// empty) + video path.
QString LiniaStreamAddress(const QString& server, const QString& webPort, const QString& videoUri);

// What a live pop-up of a stored camera needs.
struct LiniaCameraStream {
    QString address;
    QString login;
    QString password;  // decrypted
    QString name;
};
std::optional<LiniaCameraStream> LoadLiniaCameraStream(vessar::db::Session& main, const QString& id);

// What the Linia client's archive start needs of a stored camera.
struct LiniaArchiveCamera {
    QString server;
    QString login;
    QString password;
    QString idx;
};
std::optional<LiniaArchiveCamera> LoadLiniaArchiveCamera(vessar::db::Session& main, const QString& id);

// The client's arguments for a camera's archive: -s server -l login [--pwd password] -c idx -m -a.
// Each value is one argument of its own, whatever it holds.
QStringList LiniaArchiveArguments(const LiniaArchiveCamera& camera);
// The archive at an event time: ... -c idx -t date time -a (date and time as the client has always
// received them, two words).
QStringList LiniaArchiveArgumentsAt(const LiniaArchiveCamera& camera, const QDateTime& when);

// A row of the module page (the grid's columns in order: name, server, port, web port, index,
// description, id, login, password, state, image, video).
struct LiniaRegisterRow {
    QString name, server, port, webPort, idx, descr, id, login, password, state, imageUri, videoUri;
};
// The module switch and every changed row ("d" deleted, "n" inserted, "e" updated) in one
// transaction: on failure nothing is written (throws DbError).
void SaveLiniaRegister(vessar::db::Session& main, bool moduleOn, const QVector<LiniaRegisterRow>& rows);

} // namespace vessar::video
