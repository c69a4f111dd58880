#pragma once
// An operation of the access section that is refused before anything is written: the message is
// the operator's Russian text, shown as an error.
#include <QString>

#include <stdexcept>

namespace vessar::access {

class AccessRefusal : public std::runtime_error {
public:
    explicit AccessRefusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vessar::access
