#pragma once
// A settings file that could not be written: the file and the reason the system gave.
#include <QString>

#include <stdexcept>

namespace vessar::text {

class IniWriteError : public std::runtime_error {
public:
    IniWriteError(const QString& path, const QString& reason)
        : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), path(path), reason(reason)
    {
    }
    QString path;
    QString reason;
};

} // namespace vessar::text
