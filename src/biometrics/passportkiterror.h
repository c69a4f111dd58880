#pragma once
// What a passport recognition kit raises when an operation fails: the kind of failure (shown
// before " ERROR : " where the window reports a failed engine start) and the kit's own message.
#include <QString>

#include <stdexcept>

namespace vessar::biometrics {

class PassportKitError : public std::runtime_error {
public:
    PassportKitError(const QString& kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }
    const QString& kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    QString m_kind;
    QString m_message;
};

} // namespace vessar::biometrics
