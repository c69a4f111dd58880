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

// The refusal of a save whose record another workstation deleted meanwhile: the window's list is
// out of date and is read again.
class AccessRecordGone : public AccessRefusal {
public:
    using AccessRefusal::AccessRefusal;
};

} // namespace vessar::access
