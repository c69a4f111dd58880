#pragma once
#include <QString>

#include <stdexcept>

namespace vessar::mainwindow {

// A creation step failed. The window must not be used: the caller shows text() and ends the
// program.
class CreationError : public std::runtime_error {
public:
    CreationError(const QString& step, const QString& message);
    QString step() const { return m_step; }
    QString message() const { return m_message; }
    // The operator's message: what failed, the database's own words, and that the program ends.
    QString text() const;

private:
    QString m_step;
    QString m_message;
};

} // namespace vessar::mainwindow
