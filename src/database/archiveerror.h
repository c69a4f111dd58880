#pragma once
// The failure of an event archive operation, with its text for the operator.
#include <QString>

#include <stdexcept>

namespace vessar::database {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace vessar::database
