#pragma once
// Passwords of outside video servers, which the workstation must send in the clear, are kept
// encrypted in the database: "enc1:" + Base64 of the Blowfish CFB-8 cipher (client.conf
// CameraPassKey) of eight random bytes followed by the UTF-8 password. A value without the mark
// (written before, or by hand) is read as the password itself.
#include <QString>

namespace vessar::session {

QString EncryptCameraPass(const QString& plain);
// The password of a stored value; a marked value that cannot be decrypted gives an empty text.
QString DecryptCameraPass(const QString& stored);

} // namespace vessar::session
