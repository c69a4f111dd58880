#pragma once
// What the frame itself asks the server: its information for the status bar and the "bye" that
// ends the session at close.
#include <QString>

#include <optional>

namespace vessar::session { struct jsonansw; }

namespace vessar::mainwindow {

// The getserverinfo request text of the session.
QString ServerInfoRequestText(const QString& accessKey);
// The server information message of a getserverinfo reply, or nothing when the reply has an
// error, an empty answer or an answer that is not a JSON object.
std::optional<QString> ServerInfoText(const vessar::session::jsonansw& reply, const QString& clientVersion, const QString& cuid);
// The "bye" request text of the session.
QString ByeRequestText(const QString& uniqueId, const QString& accessKey);
// The version text of this program (status-bar panel 11): GetFileVersionText of the program.
QString ClientVersionText();

} // namespace vessar::mainwindow
