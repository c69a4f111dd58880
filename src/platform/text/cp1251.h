#pragma once
// Code page 1251 text: the encoding of files and wire texts exchanged with other programs.
#include <QByteArray>
#include <QString>

namespace vessar::text {

// Characters without a cp1251 form become '?'.
QByteArray toCp1251(const QString& s);
QString fromCp1251(const QByteArray& b);
// True when the bytes are well-formed UTF-8.
bool isValidUtf8(const QByteArray& b);

} // namespace vessar::text
